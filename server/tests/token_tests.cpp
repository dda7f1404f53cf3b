// Access and refresh tokens: rotation, reuse detection, expiry, sign-out and the 401 rule.
#include <fstream>
#include <iterator>

#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

class Tokens : public ServerTest {
  protected:
    httplib::Result refresh(const std::string& token) {
        return post("/auth/refresh", {{"refresh", token}});
    }
};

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
    const SignedIn desktop = sign_in_telegram("Anna");
    const json rotated = body_of(refresh(laptop.refresh));

    const auto reuse = refresh(laptop.refresh);
    EXPECT_EQ(reuse->status, 401);
    EXPECT_EQ(body_of(reuse).at("error"), "unauthorized");
    // Whoever holds the newer tokens of that sign-in is out as well.
    EXPECT_EQ(refresh(rotated.at("refresh"))->status, 401);
    EXPECT_EQ(get("/me", rotated.at("access"))->status, 401);
    EXPECT_EQ(get("/me", laptop.access)->status, 401);
    // The other device's sign-in is untouched.
    EXPECT_EQ(get("/me", desktop.access)->status, 200);
    EXPECT_EQ(refresh(desktop.refresh)->status, 200);
}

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
    clock_.advance(std::chrono::hours(24 * 90));
    EXPECT_EQ(refresh(session.refresh)->status, 401);
}

TEST_F(Tokens, LogoutEndsTheSignIn) {
    const SignedIn session = sign_in_telegram("Anna");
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
    EXPECT_EQ(refresh("never-issued")->status, 401);
}

TEST_F(Tokens, EveryAuthenticatedEndpointAnswers401WithoutAValidToken) {
    const SignedIn session = sign_in_telegram("Anna");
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
            if (req.method == "PATCH" || std::string(endpoint.path) == "/feedback") {
                req.body = R"({"text": "hello there"})";
                req.set_header("Content-Type", "application/json");
            }
            httplib::Response res;
            httplib::Error error;
            ASSERT_TRUE(client_->send(req, res, error));
            EXPECT_EQ(res.status, 401);
            EXPECT_EQ(json::parse(res.body, nullptr, false).value("error", ""), "unauthorized");
            EXPECT_EQ(res.get_header_value("WWW-Authenticate"), "Bearer");
        }
    }
}

TEST_F(Tokens, TheDataFileHoldsNoTokenInTheClear) {
    const SignedIn session = sign_in_telegram("Anna");
    const json pair = body_of(refresh(session.refresh));
    server_->prune();
    stop_server();  // folds the write-ahead log into the main file
    std::string contents;
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream in(config_.database_file().string() + suffix, std::ios::binary);
        contents.append(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(contents.empty());
    for (const std::string& token :
         {session.access, session.refresh, pair.at("access").get<std::string>(),
          pair.at("refresh").get<std::string>()}) {
        EXPECT_EQ(contents.find(token), std::string::npos);
    }
}

TEST_F(Tokens, PruningDropsWhatCanNoLongerBeUsed) {
    const SignedIn session = sign_in_telegram("Anna");
    start_telegram();
    clock_.advance(std::chrono::hours(24 * 91));
    server_->prune();
    EXPECT_EQ(count_rows("SELECT count(*) FROM access_tokens"), 0);
    EXPECT_EQ(count_rows("SELECT count(*) FROM refresh_tokens"), 0);
    EXPECT_EQ(count_rows("SELECT count(*) FROM sessions"), 0);
    EXPECT_EQ(count_rows("SELECT count(*) FROM telegram_logins"), 0);
    EXPECT_EQ(count_rows("SELECT count(*) FROM accounts"), 1);
}

}  // namespace
}  // namespace dovrik::server::testing
