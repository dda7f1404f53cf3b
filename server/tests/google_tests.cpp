// Google sign-in and linking with ID tokens signed by keys made for the test.
#include <stdlib.h>

#include <fstream>

#include "test_keys.hpp"
#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

// The audience that claims() puts in every token and the client id that both fixtures configure;
// the wrong-audience and audience-list cases are judged against it.
constexpr const char* kClientId = "dovrik-test.apps.googleusercontent.com";

class GoogleSignIn : public ServerTest {
  protected:
    // GoogleKeysByAddress inherits this suite setup, so it runs for that suite too; the early
    // return keeps the keys made first, so tokens and key sets match for the whole run.
    static void SetUpTestSuite() {
        if (google_key) return;
        google_key = std::make_unique<TestKey>("google-key-1");
        stranger_key = std::make_unique<TestKey>("google-key-1");  // same id, different key
    }

    void configure(ServerConfig& config) override {
        const auto file = dir_.path() / "jwks.json";
        // Only google_key goes into the key set file, so a token from stranger_key, which has the
        // same key id, can fail on its signature alone.
        std::ofstream(file) << key_set({google_key.get()}).dump();
        config.google.client_id = kClientId;
        config.google.jwks = file.string();
    }

    // These claims pass every check: the token is issued now by the test clock and expires an hour
    // later, so expiry is judged against clock_ and not the wall clock. Tests change one field to
    // produce each refusal.
    json claims(const std::string& sub = "110248495921238986420") const {
        const auto now = unix_seconds(clock_.now());
        return {{"iss", "https://accounts.google.com"},
                {"aud", kClientId},
                {"sub", sub},
                {"email", "anna@example.com"},
                {"email_verified", true},
                {"name", "Anna Example"},
                {"iat", now},
                {"exp", now + 3600}};
    }

    // Consent is sent by default because a first sign-in without it is refused with 403; passing
    // false exercises an account that already exists.
    httplib::Result sign_in(const std::string& id_token, bool with_consent = true) {
        json body = {{"id_token", id_token}, {"device", device()}};
        if (with_consent) body["consent"] = consent();
        return post("/auth/google", body);
    }

    // These are static so the keys last across tests, and the keys server's capture-less lambda
    // can reach them.
    static inline std::unique_ptr<TestKey> google_key;
    static inline std::unique_ptr<TestKey> stranger_key;
};

TEST_F(GoogleSignIn, AValidTokenSignsInAndFindsTheSameAccountLater) {
    const auto first = sign_in(google_key->sign(claims()));
    ASSERT_EQ(first->status, 200) << first->body;
    const json answer = body_of(first);
    // is_new is true only on this first call; the later sign-in with the same sub expects false
    // and the same account_key.
    EXPECT_TRUE(answer.at("is_new").get<bool>());
    EXPECT_EQ(answer.at("user").at("google_sub"), "110248495921238986420");
    EXPECT_EQ(answer.at("user").at("email"), "anna@example.com");
    EXPECT_EQ(answer.at("user").at("name"), "Anna Example");
    for (const char* field : {"access", "refresh", "device_id"}) {
        EXPECT_FALSE(answer.at(field).get<std::string>().empty()) << field;
    }
    const json me = body_of(get("/me", answer.at("access")));
    EXPECT_EQ(me.at("has_google"), true);
    EXPECT_EQ(me.at("has_telegram"), false);
    EXPECT_EQ(me.at("email"), "anna@example.com");

    // No consent is sent this time: the account is found by its Google sub, so the 403 of a first
    // sign-in does not apply.
    const json again = body_of(sign_in(google_key->sign(claims()), /*with_consent=*/false));
    EXPECT_FALSE(again.at("is_new").get<bool>());
    EXPECT_EQ(again.at("user").at("account_key"), answer.at("user").at("account_key"));
}

TEST_F(GoogleSignIn, UnacceptableTokensAreRefused) {
    const auto now = unix_seconds(clock_.now());
    const auto with = [&](const char* key, json value) {
        json c = claims();
        c[key] = std::move(value);
        return c;
    };
    json no_sub = claims();
    no_sub.erase("sub");
    // Each case changes one thing in a valid token, and each must get 400 invalid_id_token.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"signed by another key", stranger_key->sign(claims())},
        {"wrong audience",
         google_key->sign(with("aud", "someone-else.apps.googleusercontent.com"))},
        {"expired", google_key->sign(with("exp", now - 120))},
        {"wrong issuer", google_key->sign(with("iss", "https://evil.example.com"))},
        {"no subject", google_key->sign(no_sub)},
        {"unknown key id", google_key->sign(claims(), {{"alg", "RS256"}, {"kid", "google-key-9"}})},
        {"alg none", unsigned_token({{"alg", "none"}, {"kid", "google-key-1"}}, claims()) + "."},
        {"alg HS256", google_key->sign(claims(), {{"alg", "HS256"}, {"kid", "google-key-1"}})},
        {"tampered claims",
         [&] {
             // This joins the header and payload of a token claiming sub victim to the signature
             // of a good token, so only the signature check can catch it.
             const std::string good = google_key->sign(claims());
             const std::string forged = google_key->sign(with("sub", "victim"));
             const auto dot1 = good.find('.');
             const auto dot2 = good.find('.', dot1 + 1);
             const auto forged_dot1 = forged.find('.');
             const auto forged_dot2 = forged.find('.', forged_dot1 + 1);
             return forged.substr(0, forged_dot2) + good.substr(dot2);
         }()},
        {"not a JWT", "abc.def"},
        {"garbage", "!!!.###.$$$"},
    };
    for (const auto& [name, token] : cases) {
        SCOPED_TRACE(name);
        const auto res = sign_in(token);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(body_of(res).value("error", ""), "invalid_id_token");
    }
    // None of the refused tokens may leave an account behind.
    EXPECT_EQ(count_rows("SELECT count(*) FROM accounts"), 0);
}

TEST_F(GoogleSignIn, BothGoogleIssuerSpellingsAndAudienceListsAreAccepted) {
    // Distinct subs make each sign-in create its own account, so each one is judged only on its
    // own claims.
    json plain_issuer = claims("1");
    plain_issuer["iss"] = "accounts.google.com";
    EXPECT_EQ(sign_in(google_key->sign(plain_issuer))->status, 200);
    json listed = claims("2");
    // An aud list is accepted when the client id is one of its entries, here the second.
    listed["aud"] = json::array({"other", kClientId});
    EXPECT_EQ(sign_in(google_key->sign(listed))->status, 200);
}

TEST_F(GoogleSignIn, AnUnverifiedEmailIsNotTaken) {
    json c = claims();
    c["email_verified"] = false;
    const json answer = body_of(sign_in(google_key->sign(c)));
    EXPECT_TRUE(answer.at("user").at("email").is_null());
}

TEST_F(GoogleSignIn, AFirstSignInNeedsConsent) {
    const auto res = sign_in(google_key->sign(claims()), /*with_consent=*/false);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(body_of(res).at("error"), "consent_required");
}

TEST_F(GoogleSignIn, LinkingGoogleToATelegramAccount) {
    const SignedIn anna = sign_in_telegram("Anna");
    const auto linked =
        post("/auth/google/link", {{"id_token", google_key->sign(claims())}}, anna.access);
    ASSERT_EQ(linked->status, 204) << linked->body;
    const json me = body_of(get("/me", anna.access));
    EXPECT_EQ(me.at("has_google"), true);
    EXPECT_EQ(me.at("has_telegram"), true);
    EXPECT_EQ(me.at("email"), "anna@example.com");

    // Google now leads to the same account, so the same local database.
    const json via_google = body_of(sign_in(google_key->sign(claims())));
    // After linking, the sub belongs to Anna's account, so sign-in returns her account_key instead
    // of making a new account.
    EXPECT_EQ(via_google.at("user").at("account_key"), anna.user.at("account_key"));
    EXPECT_FALSE(via_google.at("is_new").get<bool>());

    // With Google as a way back in, Telegram can be disconnected.
    EXPECT_EQ(del("/telegram/link", anna.access)->status, 204);
    EXPECT_EQ(body_of(get("/telegram/status", anna.access)).at("linked"), false);

    // Another account cannot take that Google identity.
    const SignedIn boris = sign_in_telegram("Boris");
    // Boris's token carries the sub already linked to Anna, so linking is refused with 409.
    const auto taken =
        post("/auth/google/link", {{"id_token", google_key->sign(claims())}}, boris.access);
    EXPECT_EQ(taken->status, 409);
    EXPECT_EQ(body_of(taken).at("error"), "google_linked_elsewhere");
}

TEST_F(GoogleSignIn, ABadTokenWhenLinkingIsA400SoTheClientKeepsItsSession) {
    const SignedIn anna = sign_in_telegram("Anna");
    json expired = claims();
    // The token expired an hour ago on the test clock and every other claim is valid, so the
    // refusal comes from expiry.
    expired["exp"] = unix_seconds(clock_.now()) - 3600;
    const auto res =
        post("/auth/google/link", {{"id_token", google_key->sign(expired)}}, anna.access);
    // The answer is 400 and not an authentication failure: the token is bad, not the bearer
    // session.
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(body_of(res).at("error"), "invalid_id_token");
}

// The key set fetched over HTTP with libcurl, as from Google's address.
class GoogleKeysByAddress : public GoogleSignIn {
  protected:
    // The keys server is bound first, so keys_port_ holds its real port before the base SetUp
    // runs; configure() builds the key set URL from that port.
    void SetUp() override {
        // A proxy from the environment must not stand between the server and a loopback address.
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        keys_server_.Get("/certs", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "public, max-age=300");
            res.set_content(key_set({google_key.get()}).dump(), "application/json");
        });
        keys_port_ = keys_server_.bind_to_any_port("127.0.0.1");
        keys_thread_ = std::thread([this] { keys_server_.listen_after_bind(); });
        GoogleSignIn::SetUp();
    }
    void TearDown() override {
        // The server under test stops before the keys server; join waits for listen_after_bind to
        // return after stop().
        GoogleSignIn::TearDown();
        keys_server_.stop();
        keys_thread_.join();
    }
    void configure(ServerConfig& config) override {
        config.google.client_id = kClientId;
        config.google.jwks = "http://127.0.0.1:" + std::to_string(keys_port_) + "/certs";
    }

    httplib::Server keys_server_;
    int keys_port_ = 0;
    std::thread keys_thread_;
};

TEST_F(GoogleKeysByAddress, SignsInWithKeysFetchedFromTheAddress) {
    EXPECT_EQ(sign_in(google_key->sign(claims()))->status, 200);
    // A fresh sub is used, and the key id matches, but the fetched set holds only google_key, so
    // the signature fails.
    EXPECT_EQ(sign_in(stranger_key->sign(claims("3")))->status, 400);
}

class GoogleNotConfigured : public ServerTest {};

TEST_F(GoogleNotConfigured, GoogleSignInIsUnavailable) {
    // The a.b.c token would be invalid anyway, but an unconfigured server reports 503 instead of a
    // token error.
    const auto res = post("/auth/google", {{"id_token", "a.b.c"}, {"device", device()}});
    EXPECT_EQ(res->status, 503);
    EXPECT_EQ(body_of(res).at("error"), "google_unavailable");
}

}  // namespace
}  // namespace dovrik::server::testing
