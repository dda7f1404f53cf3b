// Browser mode over real loopback HTTP: the token handshake, the refusals, and calls that reach
// the real command table (with the real Secret Service).
#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <thread>

#include "commands/host_commands.hpp"
#include "dovrik/crypto.hpp"
#include "lib/asset_table.hpp"
#include "lib/browser_platform.hpp"
#include "lib/browser_server.hpp"
#include "lib/content_security_policy.hpp"
#include "lib/glib_ptr.hpp"
#include "lib/main_context.hpp"

using namespace dovrik;
using nlohmann::json;

namespace {

// A UI thread of its own, so the test thread can act as the browser.
class UiThread {
  public:
    UiThread() : context_(g_main_context_new()), loop_(g_main_loop_new(context_.get(), FALSE)) {
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_.get());
            g_main_loop_run(loop_.get());
            g_main_context_pop_thread_default(context_.get());
        });
        while (!g_main_loop_is_running(loop_.get())) std::this_thread::yield();
    }
    ~UiThread() {
        invoke_on(context_.get(), [loop = loop_.get()] { g_main_loop_quit(loop); });
        thread_.join();
    }
    GMainContext* context() const { return context_.get(); }

  private:
    GMainContextPtr context_;
    GMainLoopPtr loop_;
    std::thread thread_;
};

class BrowserMode : public ::testing::Test {
  protected:
    BrowserMode()
        : dialog_dir_(std::filesystem::temp_directory_path() /
                      ("dovrik-dialogs-" + crypto::hex_encode(crypto::random_bytes(4)))),
          platform_(dialog_dir_),
          services_{db_state_, store_, platform_, dialog_dir_ / "data"},
          table_(make_command_table(services_)),
          dispatcher_(table_, pool_, ui_.context()),
          server_(dispatcher_, ui_.context(), kToken) {
        std::filesystem::create_directories(dialog_dir_);
        server_.start();
    }
    ~BrowserMode() override {
        server_.stop();
        std::filesystem::remove_all(dialog_dir_);
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    httplib::Headers with_cookie(httplib::Headers headers = {}) const {
        headers.emplace("Cookie", std::string("other=1; dovrik_token=") + kToken);
        return headers;
    }
    httplib::Result post(const std::string& command, const json& args,
                         const httplib::Headers& headers) {
        return client_.Post(("/bridge/" + command).c_str(), headers, args.dump(),
                            "application/json");
    }

    static constexpr const char* kToken = "test-token-0123456789";
    std::filesystem::path dialog_dir_;
    UiThread ui_;
    DbState db_state_;
    LibsecretStore store_;
    BrowserPlatform platform_;
    HostServices services_;
    CommandTable table_;
    TaskPool pool_{2};
    Dispatcher dispatcher_;
    BrowserServer server_;
    int port_ = server_.bind(0);
    httplib::Client client_{"127.0.0.1", port_};
};

TEST_F(BrowserMode, TokenInTheAddressBecomesAStrictHttpOnlyCookie) {
    EXPECT_TRUE(server_.start_address().starts_with("http://" + host() + "/?token="));

    auto res = client_.Get("/?token=test-token-0123456789");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Location"), "/");
    EXPECT_EQ(res->get_header_value("Set-Cookie"),
              "dovrik_token=test-token-0123456789; HttpOnly; SameSite=Strict; Path=/");

    res = client_.Get("/goals?view=month&token=test-token-0123456789");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Location"), "/goals?view=month");

    res = client_.Get("/", with_cookie());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(res->get_header_value("Content-Type").starts_with("text/html"));
    EXPECT_EQ(res->get_header_value("Content-Security-Policy"), content_security_policy());
    EXPECT_NE(res->body.find("<"), std::string::npos);
}

TEST_F(BrowserMode, RequestsWithoutTheRightTokenHostOrOriginAreRefused) {
    struct Case {
        const char* what;
        httplib::Headers headers;
    };
    const std::vector<Case> cases = {
        {"no token", {}},
        {"wrong token", {{"Cookie", "dovrik_token=test-token-0123456788"}}},
        {"token prefix", {{"Cookie", "dovrik_token=test-token"}}},
        {"foreign Host", with_cookie({{"Host", "localhost:" + std::to_string(port_)}})},
        {"other port", with_cookie({{"Host", "127.0.0.1:1"}})},
        {"rebinding name", with_cookie({{"Host", "evil.example:" + std::to_string(port_)}})},
        {"foreign Origin", with_cookie({{"Origin", "http://evil.example"}})},
        {"other loopback origin",
         with_cookie({{"Origin", "http://localhost:" + std::to_string(port_)}})},
        {"null origin", with_cookie({{"Origin", "null"}})},
    };
    for (const auto& c : cases) {
        auto res = post("app_info", json::object(), c.headers);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 403) << c.what;
        EXPECT_TRUE(json::parse(res->body).is_string()) << c.what;
        res = client_.Get("/index.html", c.headers);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 403) << c.what;
    }
    auto res = client_.Get("/?token=wrong");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_FALSE(res->has_header("Set-Cookie"));
}

TEST_F(BrowserMode, CallsAnswerJsonOrAMessageWithAFittingStatus) {
    const auto own_origin = with_cookie({{"Origin", "http://" + host()}});
    auto res = post("app_info", json::object(), own_origin);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(json::parse(res->body)["mode"], "browser");

    struct Case {
        const char* command;
        json args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no_such_command", json::object(), 404, "неизвестная команда: no_such_command"},
        {"App_info", json::object(), 404, "неизвестная команда: App_info"},
        {"sync_key_get", {{"googlesub", "x"}}, 400, "не передан аргумент googleSub"},
        {"db_query",
         {{"sql", "SELECT 1"}, {"params", json::array()}},
         422,
         "база данных не открыта"},
    };
    for (const auto& c : cases) {
        res = post(c.command, c.args, with_cookie());
        ASSERT_TRUE(res) << c.command;
        EXPECT_EQ(res->status, c.status) << c.command;
        EXPECT_EQ(json::parse(res->body), c.message) << c.command;
    }
    res = client_.Post("/bridge/app_info", with_cookie(), "{not json", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
}

TEST_F(BrowserMode, CredentialCommandsReachTheRealStore) {
    const std::string account = "browser-" + crypto::hex_encode(crypto::random_bytes(8));
    auto res = post("sync_key_set", {{"googleSub", account}, {"key", "k-browser"}}, with_cookie());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->body, "null");
    res = post("sync_key_get", {{"googleSub", account}}, with_cookie());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"("k-browser")");
    post("sync_key_delete", {{"googleSub", account}}, with_cookie());
}

TEST_F(BrowserMode, DesktopFacilitiesAnswerSoThePageCanCarryOn) {
    auto res = post("open_url", {{"url", "https://example.com"}}, with_cookie());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"({"opened":false})");
    res = post("notify_permission", json::object(), with_cookie());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"("denied")");

    // The dialog-dir hook: a save answers inside the folder whatever name the page suggests.
    const json filters = {{{"name", "Dovrik"}, {"extensions", {"dovrik"}}}};
    res = post("dialog_save", {{"suggestedName", "../../escape.dovrik"}, {"filters", filters}},
               with_cookie());
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body), (dialog_dir_ / "escape.dovrik").string());

    res = post("dialog_open", {{"filters", filters}}, with_cookie());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "null") << "no matching file yet";
    std::ofstream(dialog_dir_ / "notes.txt") << "x";
    std::ofstream(dialog_dir_ / "backup.DOVRIK") << "x";
    res = post("dialog_open", {{"filters", filters}}, with_cookie());
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body), (dialog_dir_ / "backup.DOVRIK").string());
}

}  // namespace

TEST_F(BrowserMode, FilesGoOutAsStoredBrotliOrPlainAsTheBrowserAccepts) {
    client_.set_decompress(false);
    const auto plain = load_asset("/index.html");
    ASSERT_TRUE(plain);

    auto res = client_.Get("/index.html", with_cookie({{"Accept-Encoding", "gzip, deflate, br"}}));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Encoding"), "br");
    std::string decoded(plain->body.size(), '\0');
    std::size_t size = decoded.size();
    ASSERT_EQ(BrotliDecoderDecompress(res->body.size(),
                                      reinterpret_cast<const std::uint8_t*>(res->body.data()),
                                      &size, reinterpret_cast<std::uint8_t*>(decoded.data())),
              BROTLI_DECODER_RESULT_SUCCESS);
    EXPECT_EQ(decoded, plain->body);

    for (const char* accepted : {"gzip, deflate", "br;q=0"}) {
        res = client_.Get("/index.html", with_cookie({{"Accept-Encoding", accepted}}));
        ASSERT_TRUE(res);
        EXPECT_FALSE(res->has_header("Content-Encoding")) << accepted;
        EXPECT_EQ(res->body, plain->body) << accepted;
        EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
    }
}

TEST_F(BrowserMode, ArgumentsNestedTooDeepAreRefusedNotRecursedInto) {
    for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{"{\"a\":", "}"}}) {
        std::string deep;
        for (int i = 0; i < 100000; ++i) deep += open;
        deep += "1";
        for (int i = 0; i < 100000; ++i) deep += close;
        const auto res =
            client_.Post("/bridge/db_query", with_cookie(),
                         "{\"sql\":\"SELECT 1\",\"params\":" + deep + "}", "application/json");
        ASSERT_TRUE(res) << open;
        EXPECT_EQ(res->status, 400) << open;
        EXPECT_EQ(json::parse(res->body), "тело запроса должно быть JSON") << open;
    }
}
