// Browser mode over real loopback HTTP: the token handshake, the refusals, calls that reach
// the real command table (with the real Secret Service), and clients without the key that try
// to hold the server up.
#include <arpa/inet.h>
#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "assets/asset_table.hpp"
#include "assets/content_security_policy.hpp"
#include "browser/browser_platform.hpp"
#include "browser/browser_server.hpp"
#include "commands/host_commands.hpp"
#include "dovrik/crypto.hpp"
#include "platform/glib_ptr.hpp"
#include "platform/main_context.hpp"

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

// A raw loopback connection, for clients no well-behaved library would be.
class RawConnection {
  public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot connect");
        }
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Sends what the socket takes now; false once the peer is gone.
    bool send_some(std::string_view bytes, std::size_t& sent) {
        const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        sent += static_cast<std::size_t>(n);
        return true;
    }
    void send_all(std::string_view bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size() && wait(POLLOUT, 1000)) {
            if (!send_some(bytes.substr(sent), sent)) break;
        }
    }
    // Whatever has arrived within `ms`.
    std::string receive(int ms) {
        std::string received;
        char buffer[4096];
        while (wait(POLLIN, ms)) {
            const auto n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }
    bool wait(short events, int ms) const {
        pollfd entry{fd_, events, 0};
        return ::poll(&entry, 1, ms) > 0;
    }
    // True when the peer has answered or closed.
    bool readable() const { return wait(POLLIN, 0); }

  private:
    int fd_;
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
    EXPECT_NE(res->body.find("<"), std::string::npos);

    // The page's policy names the port it is really served on, not the development server's.
    const std::string csp = res->get_header_value("Content-Security-Policy");
    EXPECT_EQ(csp, content_security_policy(port_));
    EXPECT_NE(csp.find("connect-src 'self' ipc: http://" + host() + " "), std::string::npos) << csp;
    for (const char* directive :
         {"frame-ancestors 'none'", "form-action 'none'", "base-uri 'none'"}) {
        EXPECT_NE(csp.find(directive), std::string::npos) << directive;
    }

    // The key stays good for the whole run: the address works again, e.g. in another browser.
    res = client_.Get("/?token=test-token-0123456789");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303);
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

TEST_F(BrowserMode, TheAddressWithoutTheKeyShowsAPageSayingWhereTheKeyIs) {
    struct Case {
        const char* accept_language;
        const char* lang;
        const char* phrase;
    };
    const std::vector<Case> cases = {
        {nullptr, "ru", "Откройте адрес"},
        {"en-US,en;q=0.9", "en", "Open the address"},
        {"de-DE,de;q=0.9,en;q=0.8", "de", "Öffne die Adresse"},
        {"fr-FR,fr;q=0.9,pl;q=0.5", "pl", "Otwórz adres"},
        {"ru;q=0.2, EN;q=0.8", "en", "Open the address"},
        {"fr-CA, ja", "ru", "Откройте адрес"},  // nothing we speak: Russian first
        {"en;q=0, de;q=0.1", "de", "Öffne die Adresse"},
    };
    for (const auto& c : cases) {
        httplib::Headers headers = {{"Accept", "text/html,application/xhtml+xml,*/*;q=0.8"}};
        if (c.accept_language) headers.emplace("Accept-Language", c.accept_language);
        for (const char* path : {"/", "/goals", "/?token=key-of-an-earlier-run"}) {
            const auto res = client_.Get(path, headers);
            ASSERT_TRUE(res) << path;
            EXPECT_EQ(res->status, 403) << path;
            EXPECT_FALSE(res->has_header("Set-Cookie"));
            EXPECT_TRUE(res->get_header_value("Content-Type").starts_with("text/html")) << path;
            EXPECT_EQ(res->get_header_value("Content-Security-Policy"),
                      content_security_policy(port_));
            EXPECT_NE(res->body.find(std::string("<html lang=\"") + c.lang + "\""),
                      std::string::npos)
                << c.lang << " for " << (c.accept_language ? c.accept_language : "none");
            EXPECT_NE(res->body.find(c.phrase), std::string::npos) << c.lang;
            // Self-contained: nothing to load, nothing to run, and no key in it.
            for (const char* outside : {"<script", "src=", "href=", "test-token", "@import"}) {
                EXPECT_EQ(res->body.find(outside), std::string::npos) << outside;
            }
        }
    }

    // Scripts, files and calls without the key still get the JSON refusal.
    auto res = client_.Get("/assets/app.js", {{"Accept", "*/*"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_TRUE(json::parse(res->body).is_string());
    res = post("app_info", json::object(), {{"Accept", "text/html"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_TRUE(json::parse(res->body).is_string());
}

TEST_F(BrowserMode, ASecondServerCannotShareThePort) {
    BrowserServer second(dispatcher_, ui_.context(), "another-token");
    EXPECT_THROW(second.bind(port_), std::runtime_error);
    for (int i = 0; i < 8; ++i) {
        const auto res = post("app_info", json::object(), with_cookie());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << "every call reaches the one server with this key";
    }
}

TEST_F(BrowserMode, ConnectionsWithoutTheKeyDoNotHoldUpARealCall) {
    const std::string head_start = "POST /bridge/db_query HTTP/1.1\r\nHost: " + host() +
                                   "\r\nContent-Type: application/json\r\nX-Slow: ";
    // More silent and dripping connections than a small server has workers.
    std::vector<std::unique_ptr<RawConnection>> idle;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port_));
        slow.push_back(std::make_unique<RawConnection>(port_));
        slow.back()->send_all(head_start);
    }
    std::atomic<bool> dripping{true};
    std::thread dripper([&] {
        while (dripping) {
            for (auto& connection : slow) connection->send_all("x");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });

    // A body far over any limit, without the key: refused from its head alone.
    constexpr std::size_t kHugeBody = 256u << 20;
    RawConnection huge(port_);
    huge.send_all("POST /bridge/db_batch HTTP/1.1\r\nHost: " + host() +
                  "\r\nContent-Type: application/json\r\nContent-Length: " +
                  std::to_string(kHugeBody) + "\r\n\r\n");
    // Keeps pushing after the answer: the server must close instead of reading on.
    const std::string chunk(1 << 20, 'a');
    std::size_t sent = 0;
    std::string answer;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sent < kHugeBody && std::chrono::steady_clock::now() < give_up) {
        if (!huge.wait(POLLOUT | POLLIN, 100)) continue;
        if (huge.readable()) answer += huge.receive(0);
        if (!huge.send_some(std::string_view(chunk).substr(0, kHugeBody - sent), sent)) break;
    }
    answer += huge.receive(500);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 403")) << answer.substr(0, 200);
    EXPECT_LT(sent, 64u << 20) << "the server read the body of a refused request";

    // Meanwhile a real call goes through at once (the limits are far from any timing noise:
    // before, it waited for seconds or for ever).
    httplib::Client page("127.0.0.1", port_);
    page.set_connection_timeout(std::chrono::seconds(3));
    page.set_read_timeout(std::chrono::seconds(3));
    for (int i = 0; i < 3; ++i) {
        const auto res = page.Post("/bridge/app_info", with_cookie(), "{}", "application/json");
        ASSERT_TRUE(res) << "the call waited behind connections without the key";
        EXPECT_EQ(res->status, 200);
    }
    dripping = false;
    dripper.join();
}

TEST_F(BrowserMode, OversizedBodiesAreRefusedBeforeTheyAreRead) {
    RawConnection connection(port_);
    connection.send_all("POST /bridge/db_batch HTTP/1.1\r\nHost: " + host() +
                        "\r\nCookie: " + "dovrik_token=" + kToken +
                        "\r\nContent-Type: application/json\r\nContent-Length: " +
                        std::to_string((64u << 20) + 1) + "\r\n\r\n");
    const std::string answer = connection.receive(2000);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer.substr(0, 200);

    // A body the size of a medical file's parameter goes through, on a connection that stays
    // usable for the next call.
    httplib::Client page("127.0.0.1", port_);
    page.set_keep_alive(true);
    page.set_read_timeout(std::chrono::seconds(60));  // sanitizer builds parse slowly
    const std::string statement =
        R"({"sql":"SELECT ?","params":[")" + std::string(9u << 20, 'Q') + R"("]})";
    auto res = page.Post("/bridge/db_query", with_cookie(), statement, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422) << "read whole and handed to the command";
    EXPECT_EQ(json::parse(res->body), "база данных не открыта");
    res = page.Post("/bridge/app_info", with_cookie(), "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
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

TEST_F(BrowserMode, ExportsAreDownloadsAndImportsAreUploadsThroughTheWindowsOwnCommands) {
    const std::string account = "transfer-" + crypto::hex_encode(crypto::random_bytes(8));
    auto res = post("db_open", {{"googleSub", account}}, with_cookie());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    res = post("db_execute",
               {{"sql", "INSERT INTO settings (key, value) VALUES ('x.mark', '\"before\"')"},
                {"params", json::array()}},
               with_cookie());
    ASSERT_EQ(res->status, 200) << res->body;

    // The command's own refusal reaches the page, and nothing is offered for download.
    res = client_.Post(
        "/transfer/export", with_cookie(),
        json{{"kind", "encrypted"}, {"googleSub", account}, {"password", "short"}}.dump(),
        "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422) << res->body;
    res = client_.Post("/transfer/export", with_cookie(),
                       json{{"kind", "encrypted"},
                            {"googleSub", account},
                            {"password", "long enough password"},
                            {"name", "../dovrik-2026-03-10.dovrik"}}
                           .dump(),
                       "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const auto offered = json::parse(res->body);
    EXPECT_EQ(offered["name"], "dovrik.dovrik") << "a name with a path part is not used";
    const std::string link = offered["download"];

    res = client_.Get(link.c_str(), with_cookie());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Disposition"),
              "attachment; filename=\"dovrik.dovrik\"");
    const std::string exported = res->body;
    EXPECT_GT(exported.size(), 100u);
    res = client_.Get(link.c_str(), with_cookie());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404) << "a download is handed out once";
    res = client_.Get(link.c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);

    post("db_execute",
         {{"sql", "UPDATE settings SET value = '\"after\"' WHERE key = 'x.mark'"},
          {"params", json::array()}},
         with_cookie());
    const auto upload = [&](const std::string& bytes, const std::string& password) {
        const httplib::MultipartFormDataItems items = {
            {"file", bytes, "backup.dovrik", "application/octet-stream"},
            {"googleSub", account, "", ""},
            {"password", password, "", ""},
            {"allowOtherAccount", "false", "", ""},
        };
        return client_.Post("/transfer/import", with_cookie(), items);
    };
    res = upload("not an export", "long enough password");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422) << res->body;
    res = upload(exported, "wrong password!!");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422) << res->body;
    res = upload(exported, "long enough password");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(json::parse(res->body)["status"], "ok");
    res = post(
        "db_query",
        {{"sql", "SELECT value FROM settings WHERE key = 'x.mark'"}, {"params", json::array()}},
        with_cookie());
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("before"), std::string::npos) << res->body;

    res = client_.Post("/transfer/import", with_cookie(), "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    post("db_close", json::object(), with_cookie());
}
