// Sign-in with Telegram through the server's confirmation page, over real HTTP.
#include "test_support.hpp"
#include "text_checks.hpp"

namespace dovrik::server::testing {
namespace {

// Adds only a poll helper; each test still gets its own server, folder or schema, and clock
// through ServerTest::SetUp.
class TelegramSignIn : public ServerTest {
  protected:
    // Polls with the start answer's poll_token. Tests call it more than once with the same token
    // to see pending, signed in and then already_used.
    httplib::Result poll(const json& started) {
        return post("/auth/telegram/poll", {{"poll_token", started.at("poll_token")}});
    }
};

TEST_F(TelegramSignIn, StartAnswersLinkCodeTokenAndTenMinuteExpiry) {
    const json started = start_telegram();
    const std::string start_url = started.at("start_url");
    // The link must carry this server's own port, which the system chose at bind time.
    EXPECT_TRUE(start_url.starts_with("http://127.0.0.1:" + std::to_string(server_->port()) +
                                      "/telegram/confirm/"));
    EXPECT_TRUE(is_digits(started.at("confirm_code").get<std::string>()) &&
                started.at("confirm_code").get<std::string>().size() == 6);
    // 43 characters is the unpadded base64url length of 32 bytes.
    EXPECT_GE(started.at("poll_token").get<std::string>().size(), 43u);
    // The round trip through unix_seconds drops fractions of a second, so the server must report
    // expires_at in whole seconds, ten minutes after the start.
    const auto expected_expiry =
        from_unix_seconds(unix_seconds(clock_.now() + std::chrono::minutes(10)));
    EXPECT_EQ(started.at("expires_at"), iso_utc(expected_expiry));
}

TEST_F(TelegramSignIn, ConfirmedOnThePageThePollAnswersTokensOnce) {
    const json started = start_telegram();

    const auto waiting = poll(started);
    ASSERT_EQ(waiting->status, 200);
    // Before the page is answered, the poll still answers 200, but with no tokens.
    EXPECT_FALSE(body_of(waiting).contains("access"));

    const auto page = get(path_of(started.at("start_url")));
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find(started.at("confirm_code").get<std::string>()), std::string::npos);
    EXPECT_NE(page->body.find("Yes, sign in"), std::string::npos);
    EXPECT_NE(page->body.find(">No<"), std::string::npos);

    // answer_page loads the page first for its secret and then posts the answer with the name.
    ASSERT_EQ(answer_page(started.at("start_url"), "yes", "Anna")->status, 200);
    const auto signed_in = poll(started);
    ASSERT_EQ(signed_in->status, 200);
    const json answer = body_of(signed_in);
    for (const char* field : {"access", "refresh", "device_id"}) {
        EXPECT_FALSE(answer.at(field).get<std::string>().empty()) << field;
    }
    EXPECT_TRUE(answer.at("is_new").get<bool>());
    EXPECT_TRUE(answer.at("user").at("account_key").get<std::string>().starts_with("acc_"));
    // An account made through Telegram has neither a Google subject nor an email.
    EXPECT_TRUE(answer.at("user").at("google_sub").is_null());
    EXPECT_TRUE(answer.at("user").at("email").is_null());
    EXPECT_EQ(answer.at("user").at("name"), "Anna");
    EXPECT_EQ(get("/me", answer.at("access"))->status, 200);

    // The tokens are handed out once; a second poll must not open another sign-in.
    const auto again = poll(started);
    // A second poll after the tokens were handed out is refused with 409.
    EXPECT_EQ(again->status, 409);
    EXPECT_EQ(body_of(again).at("error"), "already_used");
    // Exactly one session despite two 200 polls, so the refused poll made none.
    EXPECT_EQ(count_rows("SELECT count(*) FROM sessions"), 1);
}

TEST_F(TelegramSignIn, SameTelegramUserReachesTheSameAccountAnotherUserAnother) {
    const SignedIn first = sign_in_telegram("Anna");
    const SignedIn again = sign_in_telegram("Anna", /*with_consent=*/false);
    const SignedIn other = sign_in_telegram("Boris");
    EXPECT_TRUE(first.is_new);
    EXPECT_FALSE(again.is_new);
    EXPECT_EQ(again.user.at("account_key"), first.user.at("account_key"));
    EXPECT_NE(again.device_id, first.device_id);
    EXPECT_TRUE(other.is_new);
    EXPECT_NE(other.user.at("account_key"), first.user.at("account_key"));
}

// Each case acts on a fresh login and then polls. Every case must end in its own status and error
// code with no session created.
TEST_F(TelegramSignIn, FailureCodesOfThePoll) {
    struct Case {
        const char* name;
        std::function<void(const json& started)> act;
        int status;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"declined with No",
         [&](const json& s) { EXPECT_EQ(answer_page(s.at("start_url"), "no", "")->status, 200); },
         403, "rejected"},
        {"first sign-in without consent",
         [&](const json& s) {
             EXPECT_EQ(answer_page(s.at("start_url"), "yes", "Newcomer")->status, 200);
         },
         403, "consent_required"},
        {"ten minutes passed unconfirmed",
         [&](const json&) { clock_.advance(std::chrono::minutes(10)); }, 410, "expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the consent case starts without consent; the others send it, so their failure comes
        // from the act alone.
        const json started = start_telegram(std::string(c.name) != "first sign-in without consent");
        c.act(started);
        const auto res = poll(started);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(body_of(res).value("error", ""), c.error);
        EXPECT_EQ(count_rows("SELECT count(*) FROM sessions"), 0);
    }
}

// A confirmation at 9:59 followed by a poll at 10:29 still signs in, so the ten minutes limit the
// answer on the page, not the poll that follows.
TEST_F(TelegramSignIn, ConfirmationJustBeforeExpiryStillSignsIn) {
    const json started = start_telegram();
    clock_.advance(std::chrono::seconds(9 * 60 + 59));
    ASSERT_EQ(answer_page(started.at("start_url"), "yes", "Anna")->status, 200);
    clock_.advance(std::chrono::seconds(30));
    EXPECT_EQ(poll(started)->status, 200);
}

TEST_F(TelegramSignIn, ExpiredPageCannotBeAnswered) {
    const json started = start_telegram();
    const auto page = get(path_of(started.at("start_url")));
    // The secret is taken while the page is still valid, so the late POST below is refused because
    // of the expiry alone.
    const std::string secret = page_secret(page->body);
    clock_.advance(std::chrono::minutes(11));
    // Once expired, the page itself answers 410 rather than 404.
    EXPECT_EQ(get(path_of(started.at("start_url")))->status, 410);
    const auto late =
        client_->Post(path_of(started.at("start_url")).c_str(),
                      httplib::Params{{"secret", secret}, {"answer", "yes"}, {"name", "Anna"}});
    EXPECT_EQ(late->status, 410);
    EXPECT_EQ(body_of(poll(started)).value("error", ""), "expired");
}

TEST_F(TelegramSignIn, PageAnswersWithoutItsSecretAreRefused) {
    const json started = start_telegram();
    const std::string path = path_of(started.at("start_url"));
    const std::string secret = page_secret(get(path)->body);
    ASSERT_FALSE(secret.empty());
    // A missing, altered or empty secret is each refused with 403, whether the answer is yes or
    // no.
    const std::vector<std::pair<const char*, httplib::Params>> forged = {
        {"no secret", {{"answer", "yes"}, {"name", "Mallory"}}},
        {"wrong secret", {{"secret", secret + "x"}, {"answer", "yes"}, {"name", "Mallory"}}},
        {"empty secret", {{"secret", ""}, {"answer", "no"}}},
    };
    for (const auto& [name, form] : forged) {
        SCOPED_TRACE(name);
        EXPECT_EQ(client_->Post(path.c_str(), form)->status, 403);
    }
    EXPECT_FALSE(body_of(poll(started)).contains("access"));
    // The forged posts changed nothing: the login is still pending.
    EXPECT_EQ(body_of(poll(started)).value("status", ""), "pending");
}

TEST_F(TelegramSignIn, PageRefusesABlankNameAndStaysOpen) {
    const json started = start_telegram();
    // Empty, whitespace-only and control-character names are refused with 400.
    for (const char* name : {"", "   ", "\x01"}) {
        EXPECT_EQ(answer_page(started.at("start_url"), "yes", name)->status, 400);
    }
    // A 65-character name is also too long.
    EXPECT_EQ(answer_page(started.at("start_url"), "yes", std::string(65, 'a'))->status, 400);
    // The refusals leave the login pending, so the page can still be answered.
    EXPECT_EQ(body_of(poll(started)).value("status", ""), "pending");
}

TEST_F(TelegramSignIn, ASecondAnswerIsRefused) {
    const json started = start_telegram();
    const std::string path = path_of(started.at("start_url"));
    const std::string secret = page_secret(get(path)->body);
    // The first answer, No, is taken. The later Yes with the same secret gets 409, and the poll
    // still reports the first answer.
    ASSERT_EQ(client_->Post(path, httplib::Params{{"secret", secret}, {"answer", "no"}})->status,
              200);
    const auto second = client_->Post(
        path, httplib::Params{{"secret", secret}, {"answer", "yes"}, {"name", "Anna"}});
    EXPECT_EQ(second->status, 409);
    EXPECT_EQ(body_of(poll(started)).value("error", ""), "rejected");
}

TEST_F(TelegramSignIn, PageIsNotFramedCachedOrScripted) {
    const json started = start_telegram();
    const auto page = get(path_of(started.at("start_url")));
    EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
    const std::string csp = page->get_header_value("Content-Security-Policy");
    EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos);
    // Besides the CSP header, the page body must contain no script tag.
    EXPECT_EQ(page->body.find("<script"), std::string::npos);
}

TEST_F(TelegramSignIn, UnknownHandlesAndPollTokens) {
    // Unknown handles get 404 on the page and on the poll, and the poll answers a not_found error
    // code.
    EXPECT_EQ(get("/telegram/confirm/doesnotexist")->status, 404);
    const auto res = post("/auth/telegram/poll", {{"poll_token", "doesnotexist"}});
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(body_of(res).at("error"), "not_found");
}

// Each body is broken in one way: not JSON, the wrong top-level type, a missing device, wrong
// field types, an empty version, or a malformed consent.
TEST_F(TelegramSignIn, MalformedBodiesAreRejectedWithACode) {
    struct Case {
        const char* path;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/auth/telegram/start", "not json"},
        {"/auth/telegram/start", "[1, 2]"},
        {"/auth/telegram/start", R"({"consent": {"age18": true, "terms": true}})"},
        {"/auth/telegram/start", R"({"device": "linux"})"},
        {"/auth/telegram/start", R"({"device": {"platform": 7, "app_version": "0.19.0"}})"},
        {"/auth/telegram/start", R"({"device": {"platform": "linux", "app_version": ""}})"},
        {"/auth/telegram/start",
         R"({"device": {"platform": "linux", "app_version": "1"}, "consent": true})"},
        {"/auth/telegram/start",
         R"({"device": {"platform": "linux", "app_version": "1"}, "consent": {"age18": "yes"}})"},
        {"/auth/telegram/poll", "{}"},
        {"/auth/telegram/poll", R"({"poll_token": 12})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto res = client_->Post(c.path, c.body, "application/json");
        EXPECT_EQ(res->status, 400);
        const std::string code = body_of(res).value("error", "");
        // Either code is accepted, since which one applies depends on whether the text parses as
        // JSON.
        EXPECT_TRUE(code == "invalid_json" || code == "invalid_request") << code;
    }
}

}  // namespace
}  // namespace dovrik::server::testing
