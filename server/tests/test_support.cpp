/*
 * Runs a real ApiServer on a loopback port in a background thread, backed either by a throw-away
 * SQLite folder or, when DOVRIK_TEST_POSTGRES_URL is set, by a PostgreSQL schema made for one
 * test. SetUp fills in the configuration, lets the configure hook change it, and then calls
 * start_server. start_server binds, listens on a thread, waits until the server runs and opens an
 * httplib client; stop_server undoes this in reverse order. The HTTP helpers add bearer headers,
 * the Telegram helpers chain start, confirmation page and poll, and count_rows reads the store
 * directly.
 */
#include "test_support.hpp"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include "dovrik/crypto.hpp"
#include "postgres_database.hpp"

namespace dovrik::server::testing {

// mkdtemp fills in the XXXXXX in place and creates the folder, so the path is used only after it
// succeeds.
TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dovrik-server-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

json body_of(const httplib::Result& result) {
    // A failed request gives null. Parsing with exceptions off yields a discarded value for text
    // that is not JSON, and that is also turned into null.
    if (!result) return nullptr;
    auto value = json::parse(result->body, nullptr, false);
    return value.is_discarded() ? json(nullptr) : value;
}

std::optional<std::string> test_postgres_url() {
    const char* url = std::getenv("DOVRIK_TEST_POSTGRES_URL");
    // An unset or empty variable both mean SQLite.
    if (!url || !*url) return std::nullopt;
    return std::string(url);
}

TestSchema::TestSchema(const std::string& server_url)
    : server_url_(server_url), name_("test_" + crypto::hex_encode(crypto::random_bytes(8))) {
    pg::Connection::open(server_url_).exec("CREATE SCHEMA " + name_);
    // Appends options=-csearch_path%3D<name> (%3D is '=') so that every connection searches only
    // this schema. It uses & when the URL already has a query: host/db becomes
    // host/db?options=..., and host/db?sslmode=x becomes host/db?sslmode=x&options=....
    url_ = server_url_ + (server_url_.find('?') == std::string::npos ? "?" : "&") +
           "options=-csearch_path%3D" + name_;
}

TestSchema::~TestSchema() {
    // A destructor must not throw, so a failed drop is only reported on stderr.
    try {
        pg::Connection::open(server_url_).exec("DROP SCHEMA " + name_ + " CASCADE");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dropping the test schema %s failed: %s\n", name_.c_str(),
                     error.what());
    }
}

TestDatabase::TestDatabase(const std::filesystem::path& dir) {
    ServerConfig config;
    config.data_dir = dir;
    config.read_connections = 2;
    if (const auto url = test_postgres_url()) {
        schema = std::make_unique<TestSchema>(*url);
        config.database_url = schema->url();
    }
    db = open_database(config);
}

void wait_until_running(const ApiServer& server) {
    // Up to 5000 sleeps of 1 ms, about five seconds. It returns quietly if the server never
    // reports running, and the next request then shows the failure.
    for (int i = 0; i < 5000 && !server.running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ServerTest::SetUp() {
    config_.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, so tests can run side by side.
    config_.port = 0;
    config_.data_dir = dir_.path() / "data";
    config_.access_log = false;
    config_.worker_threads = 8;
    config_.read_connections = 2;
    std::filesystem::create_directories(config_.data_dir);
    if (const auto url = test_postgres_url()) {
        schema_ = std::make_unique<TestSchema>(*url);
        config_.database_url = schema_->url();
    }
    // The hook runs after the defaults and the schema are set, so a suite's overrides win, and
    // before the server is built, so they take effect.
    configure(config_);
    start_server();
}

void ServerTest::TearDown() {
    stop_server();
}

void ServerTest::start_server() {
    server_ = std::make_unique<ApiServer>(config_, clock_, jwks());
    // Binding on the test thread gives the port before listen blocks on the listener thread.
    const int port = server_->bind();
    listener_ = std::thread([this] { server_->listen(); });
    // Without this wait, a stop_server that comes soon after could run before listen starts and
    // leave the thread blocked forever.
    wait_until_running(*server_);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
    client_->set_connection_timeout(5);
    client_->set_read_timeout(10);
}

void ServerTest::stop_server() {
    // Returning early lets TearDown follow a test that already stopped the server itself.
    if (!server_) return;
    client_.reset();
    server_->stop();
    // server_ is reset only after the join, because the listener thread still uses it.
    if (listener_.joinable()) listener_.join();
    server_.reset();
}

namespace {
httplib::Headers auth_headers(const std::string& bearer) {
    // An empty bearer sends no Authorization header at all, not an empty one.
    if (bearer.empty()) return {};
    return {{"Authorization", "Bearer " + bearer}};
}
}  // namespace

httplib::Result ServerTest::get(const std::string& path, const std::string& bearer) {
    return client_->Get(path.c_str(), auth_headers(bearer));
}

httplib::Result ServerTest::del(const std::string& path, const std::string& bearer) {
    return client_->Delete(path.c_str(), auth_headers(bearer));
}

httplib::Result ServerTest::post(const std::string& path, const json& body,
                                 const std::string& bearer) {
    return client_->Post(path.c_str(), auth_headers(bearer), body.dump(), "application/json");
}

httplib::Result ServerTest::patch(const std::string& path, const json& body,
                                  const std::string& bearer) {
    return client_->Patch(path.c_str(), auth_headers(bearer), body.dump(), "application/json");
}

httplib::Result ServerTest::post_empty(const std::string& path, const std::string& bearer) {
    return client_->Post(path, auth_headers(bearer));
}

std::string ServerTest::path_of(const std::string& url) {
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

std::string ServerTest::page_secret(const std::string& html) {
    const std::string marker = "name=\"secret\" value=\"";
    const auto start = html.find(marker);
    if (start == std::string::npos) return {};
    const auto value = start + marker.size();
    // Takes the text up to the next quote after the marker. It gives an empty string when the page
    // has no secret field.
    return html.substr(value, html.find('"', value) - value);
}

httplib::Result ServerTest::answer_page(const std::string& url, const std::string& answer,
                                        const std::string& name) {
    auto page = client_->Get(path_of(url).c_str());
    if (!page) return page;
    // The secret comes from a fresh load of the page. The name field is left out when empty, so an
    // empty name sends no name at all.
    httplib::Params form{{"secret", page_secret(page->body)}, {"answer", answer}};
    if (!name.empty()) form.emplace("name", name);
    return client_->Post(path_of(url).c_str(), form);
}

json ServerTest::device() {
    return {{"platform", "linux"}, {"app_version", "0.19.0"}};
}
json ServerTest::consent() {
    return {{"age18", true}, {"terms", true}};
}

json ServerTest::start_telegram(bool with_consent) {
    json body = {{"device", device()}};
    if (with_consent) body["consent"] = consent();
    const auto res = post("/auth/telegram/start", body);
    // EXPECT rather than ASSERT, so the body (null on failure) is still returned; callers then
    // fail on the missing fields.
    EXPECT_TRUE(res && res->status == 200);
    return body_of(res);
}

SignedIn ServerTest::signed_in_from(const json& answer) {
    SignedIn s;
    // value() with defaults keeps missing fields empty or false instead of throwing, so a failed
    // sign-in shows up in the test's own checks.
    s.access = answer.value("access", "");
    s.refresh = answer.value("refresh", "");
    s.device_id = answer.value("device_id", "");
    s.user = answer.value("user", json::object());
    s.is_new = answer.value("is_new", false);
    return s;
}

SignedIn ServerTest::sign_in_telegram(const std::string& name, bool with_consent) {
    const json started = start_telegram(with_consent);
    const auto confirmed = answer_page(started.at("start_url"), "yes", name);
    EXPECT_TRUE(confirmed && confirmed->status == 200);
    const auto polled = post("/auth/telegram/poll", {{"poll_token", started.at("poll_token")}});
    EXPECT_TRUE(polled && polled->status == 200) << (polled ? polled->body : "no answer");
    return signed_in_from(body_of(polled));
}

std::int64_t ServerTest::count_rows(const std::string& sql) {
    std::unique_ptr<Database> own;
    // Reads through the running server's database. With no server, it opens one from config_ that
    // lives in own for the length of this call.
    Database& db = server_ ? server_->database() : *(own = open_database(config_));
    return db.read([&](DbSession& session) {
        auto count = session.query(sql);
        // Expects a query that answers one row and reads its first column, as a count(*) does.
        count.next();
        return count->column_int64(0);
    });
}

}  // namespace dovrik::server::testing
