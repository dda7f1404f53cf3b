// A real server on an ephemeral loopback port with a hand-moved clock, and the HTTP helpers the
// contract tests share.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "api_server.hpp"
#include "clock.hpp"
#include "config.hpp"
#include "database.hpp"

namespace dovrik::server::testing {

using nlohmann::json;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The PostgreSQL server the suite runs against, when DOVRIK_TEST_POSTGRES_URL names one
// (scripts/test-server-postgres.sh starts a throw-away cluster and sets it); nullopt: SQLite.
std::optional<std::string> test_postgres_url();

// A schema of its own on the test PostgreSQL server for one test, dropped with everything in it.
class TestSchema {
  public:
    explicit TestSchema(const std::string& server_url);
    ~TestSchema();
    TestSchema(const TestSchema&) = delete;
    TestSchema& operator=(const TestSchema&) = delete;
    // The server's address with this schema as the only one searched.
    const std::string& url() const { return url_; }

  private:
    std::string server_url_;
    std::string name_;
    std::string url_;
};

// The engine under test: a fresh SQLite file in `dir`, or a fresh PostgreSQL schema.
struct TestDatabase {
    explicit TestDatabase(const std::filesystem::path& dir);
    std::unique_ptr<TestSchema> schema;
    std::unique_ptr<Database> db;
};

// Skips the test (with a reason) when the suite runs against PostgreSQL.
#define SKIP_ON_POSTGRES(why) \
    if (::dovrik::server::testing::test_postgres_url()) GTEST_SKIP() << (why)

// Waits until a server started on another thread listens, so that a stop() reaches it.
void wait_until_running(const ApiServer& server);

struct SignedIn {
    std::string access;
    std::string refresh;
    std::string device_id;
    json user;
    bool is_new = false;
};

// The answer's body as JSON, or null when it is not JSON.
json body_of(const httplib::Result& result);

class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Hooks for suites that need another configuration or their own keys.
    virtual void configure(ServerConfig&) {}
    virtual std::shared_ptr<JwksSource> jwks() { return nullptr; }

    void start_server();
    void stop_server();

    httplib::Result get(const std::string& path, const std::string& bearer = "");
    httplib::Result del(const std::string& path, const std::string& bearer = "");
    httplib::Result post(const std::string& path, const json& body, const std::string& bearer = "");
    httplib::Result patch(const std::string& path, const json& body,
                          const std::string& bearer = "");
    // POST without a body, as the client sends /telegram/link.
    httplib::Result post_empty(const std::string& path, const std::string& bearer);

    // The path part of an address the server handed out.
    static std::string path_of(const std::string& url);
    // Loads the confirmation page and answers it as the named Telegram user.
    httplib::Result answer_page(const std::string& url, const std::string& answer,
                                const std::string& name);
    static std::string page_secret(const std::string& html);

    static json device();
    static json consent();
    json start_telegram(bool with_consent = true);
    // The whole Telegram flow: start, confirm on the page, poll.
    SignedIn sign_in_telegram(const std::string& name, bool with_consent = true);
    static SignedIn signed_in_from(const json& answer);

    std::int64_t count_rows(const std::string& sql);

    TempDir dir_;
    std::unique_ptr<TestSchema> schema_;
    ManualClock clock_{std::chrono::system_clock::now()};
    ServerConfig config_;
    std::unique_ptr<ApiServer> server_;
    std::thread listener_;
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace dovrik::server::testing
