// What every request meets: CORS, size limits, media types, unknown routes; and the real
// executable started with the committed configuration.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

class HttpBoundary : public ServerTest {
  protected:
    void configure(ServerConfig& config) override {
        // 4096 bytes is small enough for a 5000-byte field to overflow it, and the large start
        // allowance keeps the 60 concurrent starts below from being rate limited.
        config.max_body_bytes = 4096;
        config.rate_limits.sign_in_start = {6000, 100};
    }
};

TEST_F(HttpBoundary, PreflightIsAnsweredForTheAppsOriginsOnly) {
    // Both origins belong to the app; each preflight gets 204, echoes the origin, and allows
    // Authorization and PATCH.
    for (const char* origin : {"dovrik://app", "http://127.0.0.1:8787"}) {
        SCOPED_TRACE(origin);
        const auto res = client_->Options(
            "/me", {{"Origin", origin},
                    {"Access-Control-Request-Method", "GET"},
                    {"Access-Control-Request-Headers", "authorization, content-type"}});
        EXPECT_EQ(res->status, 204);
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), origin);
        EXPECT_NE(res->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
                  std::string::npos);
        EXPECT_NE(res->get_header_value("Access-Control-Allow-Methods").find("PATCH"),
                  std::string::npos);
    }
    const auto foreign = client_->Options(
        "/me", {{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "GET"}});
    // A preflight from a foreign origin is refused outright with 403.
    EXPECT_EQ(foreign->status, 403);
    EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin"));
}

TEST_F(HttpBoundary, AnswersNameTheAllowedOriginAndNeverAWildcard) {
    const auto allowed = client_->Get("/geo", {{"Origin", "dovrik://app"}});
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "dovrik://app");
    const auto error = client_->Get("/me", {{"Origin", "http://127.0.0.1:8787"}});
    EXPECT_EQ(error->status, 401);
    // CORS headers are set on error answers too, so the app can read the 401.
    EXPECT_EQ(error->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8787");
    const auto foreign = client_->Get("/geo", {{"Origin", "https://evil.example"}});
    EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin"));
    // A request with no Origin gets no CORS header.
    EXPECT_FALSE(client_->Get("/geo")->has_header("Access-Control-Allow-Origin"));
}

TEST_F(HttpBoundary, OversizedBodiesAre413WithACode) {
    const SignedIn anna = sign_in_telegram("Anna");
    const json big = {{"text", std::string(5000, 'x')}};
    const auto res = post("/feedback", big, anna.access);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(body_of(res).value("error", ""), "payload_too_large");
    // The size limit applies to a sign-in start too, where the request carries no session.
    EXPECT_EQ(post("/auth/telegram/start", {{"device", device()}, {"pad", std::string(5000, 'x')}})
                  ->status,
              413);
}

TEST_F(HttpBoundary, AHundredHeaderFieldsAreServedAndMoreRefused) {
    httplib::Headers headers;
    // The client adds Host, Accept, User-Agent and Connection of its own.
    for (int i = 0; i < 96; ++i) headers.emplace("X-Field-" + std::to_string(i), "x");
    EXPECT_EQ(client_->Get("/geo", headers)->status, 200);
    headers.emplace("X-Field-last", "x");
    headers.emplace("X-Field-extra", "x");
    const auto refused = client_->Get("/geo", headers);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(client_->Get("/geo")->status, 200) << "the next connection is served";
}

TEST_F(HttpBoundary, JsonEndpointsWantJson) {
    // The body is valid JSON, so the 415 comes from the Content-Type alone; a form post is refused
    // the same way.
    const auto res = client_->Post("/auth/refresh", R"({"refresh": "x"})", "text/plain");
    EXPECT_EQ(res->status, 415);
    EXPECT_EQ(body_of(res).at("error"), "unsupported_media_type");
    const auto form = client_->Post("/auth/telegram/start", httplib::Params{{"device", "x"}});
    EXPECT_EQ(form->status, 415);
}

TEST_F(HttpBoundary, UnknownRoutesAre404WithACode) {
    const auto res = get("/nothing/here");
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(body_of(res).at("error"), "not_found");
}

TEST_F(HttpBoundary, ConcurrentSignInsAndReadsAllSucceed) {
    std::vector<std::thread> threads;
    // Failures are counted across threads, so one atomic is shared by all six.
    std::atomic<int> failures = 0;
    for (int t = 0; t < 6; ++t) {
        // Each thread has its own client, so six connections run at once, and ten starts each make
        // the 60 rows checked below.
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", server_->port());
            for (int i = 0; i < 10; ++i) {
                const auto started = client.Post(
                    "/auth/telegram/start", json{{"device", device()}}.dump(), "application/json");
                if (!started || started->status != 200) ++failures;
                const auto me = client.Get("/geo");
                if (!me || me->status != 200) ++failures;
            }
            (void)t;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(count_rows("SELECT count(*) FROM telegram_logins"), 60);
}

// Bodies big enough to nest 100,000 deep, so that only the depth limit stands in the way.
class DeepBodies : public ServerTest {
  protected:
    // One MiB fits the largest case: objects take six bytes per level, so 100,000 levels come to
    // about 600,000 bytes.
    void configure(ServerConfig& config) override { config.max_body_bytes = 1024 * 1024; }

    // A notification patch whose ignored extra field nests `depth` levels inside the body.
    static std::string patch_with_extra(std::size_t depth, bool objects = false) {
        // The function opens depth levels, puts 1 at the bottom and closes them in reverse; the
        // brackets inside the note string must not count toward the depth.
        std::string extra;
        for (std::size_t i = 0; i < depth; ++i) extra += objects ? "{\"a\":" : "[";
        extra += "1";
        extra.append(depth, objects ? '}' : ']');
        return R"({"planTime":"07:00","note":"[[[{{{ not counted","extra":)" + extra + "}";
    }
};

TEST_F(DeepBodies, DeeplyNestedBodiesAreRefusedWith400UpToTheLimitTheyPass) {
    const SignedIn anna = sign_in_telegram("Anna");
    const httplib::Headers auth = {{"Authorization", "Bearer " + anna.access}};
    struct Case {
        std::size_t extra_depth;
        bool objects;
        int status;
    };
    // The body itself is level 1, so an extra field 63 deep reaches the limit of 64.
    for (const auto& [depth, objects, status] :
         {Case{100000, false, 400}, Case{100000, true, 400}, Case{64, false, 400},
          Case{63, false, 200}, Case{63, true, 200}}) {
        SCOPED_TRACE(std::to_string(depth) + (objects ? " objects" : " arrays"));
        const auto res = client_->Patch("/me/notifications", auth, patch_with_extra(depth, objects),
                                        "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, status);
        // A depth refusal names its cause in the message, which must contain the word deeper.
        if (status == 400) {
            EXPECT_EQ(body_of(res).value("error", ""), "invalid_json");
            EXPECT_NE(body_of(res).value("message", "").find("deeper"), std::string::npos);
        }
    }
    // Unauthenticated endpoints too, and the server is still there afterwards.
    std::string deep_refresh =
        R"({"refresh":)" + std::string(100000, '[') + "\"x\"" + std::string(100000, ']') + "}";
    // The refresh route, which takes no session, gets the same depth limit.
    const auto refresh = client_->Post("/auth/refresh", deep_refresh, "application/json");
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->status, 400);
    EXPECT_EQ(body_of(refresh).value("error", ""), "invalid_json");
    EXPECT_EQ(get("/me", anna.access)->status, 200);
}

// The executable as scripts/run.sh starts it, on a free port and a private data folder.
TEST(ServerBinary, StartsWithTheCommittedConfigurationAndStopsOnSigterm) {
    TempDir dir;
    int err_pipe[2];
    // The child's stderr goes into this pipe, and the server prints its listening address there;
    // that is how the test learns the port picked for --port 0.
    ASSERT_EQ(pipe(err_pipe), 0);
    const std::string config = std::string(DOVRIK_SERVER_SOURCE_DIR) + "/dovrik-server.json";
    const std::string data = (dir.path() / "data").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(err_pipe[1], STDERR_FILENO);
        close(err_pipe[0]);
        execl(DOVRIK_SERVER_BINARY, DOVRIK_SERVER_BINARY, "--config", config.c_str(), "--port", "0",
              "--data-dir", data.c_str(), static_cast<char*>(nullptr));
        // This runs only if execl fails; _exit skips exit handlers inherited from the parent's
        // process state.
        _exit(127);
    }
    // The parent closes its write end so that reading reaches end of file if the child exits
    // without printing.
    close(err_pipe[1]);
    // Stops the child on every way out of the test, failed assertions included.
    struct Stopper {
        pid_t pid;
        int status = -1;
        // status stays -1 until the first wait, so the child is signalled and reaped once, whether
        // the test calls wait_for_exit or unwinds past it.
        int wait_for_exit() {
            if (status == -1) {
                kill(pid, SIGTERM);
                waitpid(pid, &status, 0);
            }
            return status;
        }
        ~Stopper() { wait_for_exit(); }
    } stopper{child};
    std::unique_ptr<FILE, decltype(&fclose)> err(fdopen(err_pipe[0], "r"), fclose);
    char line[256] = {};
    // Only one line is read; any other line fails the assertion below and shows its text.
    const std::string text = fgets(line, sizeof line, err.get()) ? line : "";
    const std::string prefix = "listening on http://127.0.0.1:";
    const auto at = text.find(prefix);
    ASSERT_NE(at, std::string::npos) << text;
    // stoi reads the port digits after the prefix and stops at the first character that is not a
    // digit.
    httplib::Client client("127.0.0.1", std::stoi(text.substr(at + prefix.size())));
    const auto geo = client.Get("/geo");
    ASSERT_TRUE(geo);
    EXPECT_EQ(geo->status, 200);
    // With the committed configuration, the server answers an empty country and an unverified
    // crisis list.
    EXPECT_EQ(geo->body, R"({"country":""})");
    EXPECT_EQ(body_of(client.Get("/crisis-contacts")).at("verified"), false);
    const int status = stopper.wait_for_exit();
    // SIGTERM must end the server normally with exit status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "dovrik-server.db"));
    // The data folder must be owner-only, 0700, and the database must grant nothing to group or
    // others.
    EXPECT_EQ(
        std::filesystem::status(dir.path() / "data").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(dir.path() / "data" / "dovrik-server.db").permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

}  // namespace
}  // namespace dovrik::server::testing
