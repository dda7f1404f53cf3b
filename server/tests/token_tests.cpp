// Access and refresh tokens: rotation, reuse detection, expiry, sign-out and the 401 rule.
#include <array>
#include <fstream>
#include <iterator>
#include <thread>

#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

// Adds a helper that posts one refresh token to /auth/refresh.
class Tokens : public ServerTest {
  protected:
    httplib::Result refresh(const std::string& token) {
        return post("/auth/refresh", {{"refresh", token}});
    }
};

// Each refresh hands out a new refresh and a new access token, and the new pair works both for /me
// and for the next refresh.
TEST_F(Tokens, RefreshRotatesAndTheNewPairWorks) {
    const SignedIn session = sign_in_telegram("Anna");
    const auto res = refresh(session.refresh);
    ASSERT_EQ(res->status, 200);
    const json pair = body_of(res);
    EXPECT_NE(pair.at("refresh"), session.refresh);
    EXPECT_NE(pair.at("access"), session.access);
    EXPECT_EQ(get("/me", pair.at("access"))->status, 200);
    EXPECT_EQ(refresh(pair.at("refresh"))->status, 200);
}

TEST_F(Tokens, ReusingASupersededRefreshTokenEndsThatSignInOnly) {
    const SignedIn laptop = sign_in_telegram("Anna");
    // The second sign-in of the same user is a separate session with its own tokens.
    const SignedIn desktop = sign_in_telegram("Anna");
    const json rotated = body_of(refresh(laptop.refresh));

    // This is the first refresh of laptop's token after its rotation; thirty seconds later it
    // counts as reuse, not a retry.
    clock_.advance(std::chrono::seconds(30));  // past the grace window for retries
    const auto reuse = refresh(laptop.refresh);
    EXPECT_EQ(reuse->status, 401);
    EXPECT_EQ(body_of(reuse).at("error"), "unauthorized");
    // Whoever holds the newer tokens of that sign-in is out as well.
    EXPECT_EQ(refresh(rotated.at("refresh"))->status, 401);
    EXPECT_EQ(get("/me", rotated.at("access"))->status, 401);
    // Even the laptop's original access token, not yet fifteen minutes old, stops working.
    EXPECT_EQ(get("/me", laptop.access)->status, 401);
    // The other device's sign-in is untouched.
    EXPECT_EQ(get("/me", desktop.access)->status, 200);
    EXPECT_EQ(refresh(desktop.refresh)->status, 200);
}

// A retry within 29 seconds gets the very same pair, even after a restart, so the server keeps
// that pair in the store rather than in memory.
TEST_F(Tokens, ARetryWithTheReplacedTokenGetsTheSamePairOnceEvenAfterARestart) {
    const SignedIn session = sign_in_telegram("Anna");
    const auto first = refresh(session.refresh);
    ASSERT_EQ(first->status, 200);
    const json pair = body_of(first);

    // The answer was lost; the client retries with the token it still holds.
    clock_.advance(std::chrono::seconds(29));
    // Stops and starts a fresh ApiServer on the same data and clock.
    stop_server();
    start_server();
    const auto retry = refresh(session.refresh);
    ASSERT_EQ(retry->status, 200);
    // The whole body must match, including the access token.
    EXPECT_EQ(body_of(retry), pair);
    EXPECT_EQ(get("/me", pair.at("access"))->status, 200);

    // A third use is no retry any more: the whole sign-in ends.
    EXPECT_EQ(refresh(session.refresh)->status, 401);
    EXPECT_EQ(get("/me", pair.at("access"))->status, 401);
    EXPECT_EQ(refresh(pair.at("refresh"))->status, 401);
}

// The replaced token becomes a replay in two ways: once its successor has itself been used, or
// once thirty seconds have passed.
TEST_F(Tokens, TheReplacedTokenIsAReplayOnceItsSuccessorWasUsedOrTheWindowPassed) {
    const SignedIn moved_on = sign_in_telegram("Anna");
    const json second = body_of(refresh(moved_on.refresh));
    const json third = body_of(refresh(second.at("refresh")));
    // The first token is still within the window, but its successor was already rotated, so it
    // ends the sign-in, newest access token included.
    EXPECT_EQ(refresh(moved_on.refresh)->status, 401);
    EXPECT_EQ(get("/me", third.at("access"))->status, 401);

    const SignedIn late = sign_in_telegram("Boris");
    const json pair = body_of(refresh(late.refresh));
    clock_.advance(std::chrono::seconds(30));
    EXPECT_EQ(refresh(late.refresh)->status, 401);
    EXPECT_EQ(get("/me", pair.at("access"))->status, 401);
}

// Loosens the limits on starting a sign-in and on the confirmation page, both of which every round
// below hits.
class RacingRefreshes : public Tokens {
  protected:
    void configure(ServerConfig& config) override {
        config.rate_limits.sign_in_start = {6000, 100};
        config.rate_limits.confirm_page = {6000, 100};
    }
};

TEST_F(RacingRefreshes, TwoRefreshesWithOneTokenKeepTheSignIn) {
    // Twenty rounds make it likely that at least one pair of requests really overlaps on the
    // server.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const SignedIn session = sign_in_telegram("Anna");
        struct Answer {
            int status = 0;
            json body;
        };
        std::array<Answer, 2> answers;
        std::vector<std::thread> racers;
        for (auto& answer : answers) {
            // Each racer opens its own client, so the two posts go over separate connections and
            // can arrive together.
            racers.emplace_back([&, slot = &answer] {
                httplib::Client client("127.0.0.1", server_->port());
                const auto res = client.Post(
                    "/auth/refresh", json{{"refresh", session.refresh}}.dump(), "application/json");
                // On a failed request the slot keeps status 0, which the ASSERTs below then catch.
                if (res) *slot = Answer{res->status, body_of(res)};
            });
        }
        for (auto& racer : racers) racer.join();
        ASSERT_EQ(answers[0].status, 200);
        ASSERT_EQ(answers[1].status, 200);
        // Both racers get the identical pair, so one refresh rotates and the other is served as a
        // retry, not treated as reuse.
        EXPECT_EQ(answers[0].body, answers[1].body);
        const json pair = answers[0].body;
        EXPECT_EQ(get("/me", pair.at("access"))->status, 200);
        EXPECT_EQ(refresh(pair.at("refresh"))->status, 200);
    }
}

// Access tokens last fifteen minutes: still valid at 14:59 and refused at exactly 15:00, while the
// refresh token still works.
TEST_F(Tokens, AccessTokensExpireAndARefreshBringsANewOne) {
    const SignedIn session = sign_in_telegram("Anna");
    clock_.advance(std::chrono::minutes(15) - std::chrono::seconds(1));
    EXPECT_EQ(get("/me", session.access)->status, 200);
    clock_.advance(std::chrono::seconds(1));
    EXPECT_EQ(get("/me", session.access)->status, 401);
    const json pair = body_of(refresh(session.refresh));
    EXPECT_EQ(get("/me", pair.at("access"))->status, 200);
}

TEST_F(Tokens, RefreshTokensLapseAfterNinetyDaysUnused) {
    const SignedIn session = sign_in_telegram("Anna");
    // Exactly ninety days without use already lapses the refresh token.
    clock_.advance(std::chrono::hours(24 * 90));
    EXPECT_EQ(refresh(session.refresh)->status, 401);
}

TEST_F(Tokens, LogoutEndsTheSignIn) {
    const SignedIn session = sign_in_telegram("Anna");
    // Logout answers 204 with no body, and both of the session's tokens stop working.
    EXPECT_EQ(post("/auth/logout", {{"refresh", session.refresh}})->status, 204);
    EXPECT_EQ(refresh(session.refresh)->status, 401);
    EXPECT_EQ(get("/me", session.access)->status, 401);
    // Signing out twice, or with a token the server never issued, is not an error.
    EXPECT_EQ(post("/auth/logout", {{"refresh", session.refresh}})->status, 204);
    EXPECT_EQ(post("/auth/logout", {{"refresh", "unknown"}})->status, 204);
}

TEST_F(Tokens, BadRefreshBodiesAre400NotA401) {
    // A 401 would make the client sign the user out; a malformed request is not a bad token.
    for (const json& body : {json::object(), json{{"refresh", 5}}, json{{"refresh", ""}}}) {
        SCOPED_TRACE(body.dump());
        EXPECT_EQ(post("/auth/refresh", body)->status, 400);
        EXPECT_EQ(post("/auth/logout", body)->status, 400);
    }
    // Only a well-formed but unknown token gets 401.
    EXPECT_EQ(refresh("never-issued")->status, 401);
}

TEST_F(Tokens, EveryAuthenticatedEndpointAnswers401WithoutAValidToken) {
    const SignedIn session = sign_in_telegram("Anna");
    // After logout, the session's access token fills the signed-out row below.
    ASSERT_EQ(post("/auth/logout", {{"refresh", session.refresh}})->status, 204);
    struct Endpoint {
        const char* method;
        const char* path;
    };
    const std::vector<Endpoint> endpoints = {
        {"GET", "/me"},
        {"DELETE", "/me"},
        {"GET", "/me/notifications"},
        {"PATCH", "/me/notifications"},
        {"GET", "/telegram/status"},
        {"POST", "/telegram/link"},
        {"DELETE", "/telegram/link"},
        {"POST", "/feedback"},
        {"POST", "/auth/google/link"},
    };
    // Every endpoint is tried with no header, a non-bearer scheme, an empty bearer, an unknown
    // token and a revoked token.
    const std::vector<std::pair<const char*, httplib::Headers>> credentials = {
        {"none", {}},
        {"not bearer", {{"Authorization", "Basic YWRtaW46YWRtaW4="}}},
        {"empty bearer", {{"Authorization", "Bearer "}}},
        {"unknown token", {{"Authorization", "Bearer not-a-token"}}},
        {"signed out", {{"Authorization", "Bearer " + session.access}}},
    };
    for (const auto& endpoint : endpoints) {
        for (const auto& [what, headers] : credentials) {
            SCOPED_TRACE(std::string(endpoint.method) + " " + endpoint.path + " / " + what);
            httplib::Request req;
            req.method = endpoint.method;
            req.path = endpoint.path;
            req.headers = headers;
            // PATCH and /feedback get a valid JSON body, so any refusal cannot come from a missing
            // body.
            if (req.method == "PATCH" || std::string(endpoint.path) == "/feedback") {
                req.body = R"({"text": "hello there"})";
                req.set_header("Content-Type", "application/json");
            }
            httplib::Response res;
            httplib::Error error;
            // send returns false only when the request itself fails, which would leave res empty.
            ASSERT_TRUE(client_->send(req, res, error));
            EXPECT_EQ(res.status, 401);
            EXPECT_EQ(json::parse(res.body, nullptr, false).value("error", ""), "unauthorized");
            // Each 401 also carries the Bearer challenge header.
            EXPECT_EQ(res.get_header_value("WWW-Authenticate"), "Bearer");
        }
    }
}

TEST_F(Tokens, TheDataFileHoldsNoTokenInTheClear) {
    SKIP_ON_POSTGRES("reads the SQLite file");
    const SignedIn session = sign_in_telegram("Anna");
    // The pair kept for a retry within the grace window is in the file too, sealed.
    const json pair = body_of(refresh(session.refresh));
    stop_server();  // folds the write-ahead log into the main file
    std::string contents;
    // Reads the main file and any write-ahead log left over; a missing file adds nothing.
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream in(config_.database_file().string() + suffix, std::ios::binary);
        contents.append(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(contents.empty());
    for (const std::string& token :
         {session.access, session.refresh, pair.at("access").get<std::string>(),
          pair.at("refresh").get<std::string>()}) {
        // None of the four tokens may appear in the raw bytes of the data files.
        EXPECT_EQ(contents.find(token), std::string::npos);
    }
}

TEST_F(Tokens, PruningDropsWhatCanNoLongerBeUsed) {
    const SignedIn session = sign_in_telegram("Anna");
    // Leaves a Telegram login that is never answered, so pruning must drop that too.
    start_telegram();
    // Ninety-one days is past both the refresh lapse and the login's ten minutes.
    clock_.advance(std::chrono::hours(24 * 91));
    server_->prune();
    EXPECT_EQ(count_rows("SELECT count(*) FROM access_tokens"), 0);
    EXPECT_EQ(count_rows("SELECT count(*) FROM refresh_tokens"), 0);
    EXPECT_EQ(count_rows("SELECT count(*) FROM sessions"), 0);
    EXPECT_EQ(count_rows("SELECT count(*) FROM telegram_logins"), 0);
    // Pruning keeps the account while removing its tokens and sessions.
    EXPECT_EQ(count_rows("SELECT count(*) FROM accounts"), 1);
}

}  // namespace
}  // namespace dovrik::server::testing
