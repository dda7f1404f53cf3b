// The real window under Xvfb: the test executable dovrik-selftest is started with a probe
// (--self-test) that runs inside the real page over the real bridge. CTest runs this under xvfb-run
// and scripts/with-keyring.sh.
#include <gtest/gtest.h>
#include <httplib.h>

#include <gio/gio.h>

#include <atomic>
#include <csignal>
#include <string_view>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dovrik/crypto.hpp"
#include "platform/glib_ptr.hpp"

using namespace dovrik;
using nlohmann::json;

namespace {

// Starts the host binary with its stdout piped, and reads that output line by line. Giving each
// test its own XDG_DATA_HOME gives each test its own data folder.
class Host {
  public:
    Host(const std::vector<std::string>& args, const std::filesystem::path& data_home) {
        auto launcher = adopt(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE));
        g_subprocess_launcher_setenv(launcher.get(), "XDG_DATA_HOME", data_home.c_str(), TRUE);
        // Keeps the accessibility bus from writing to our stdout.
        g_subprocess_launcher_setenv(launcher.get(), "NO_AT_BRIDGE", "1", TRUE);
        // argv[0] is the binary's path, and the array must end with nullptr for spawnv.
        std::vector<const char*> argv{DOVRIK_HOST_BINARY};
        for (const auto& arg : args) argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        GError* raw = nullptr;
        process_ = adopt(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), &raw));
        // GErrorPtr takes ownership of raw so the error is freed on every path. Its text is read
        // before the throw, while raw is still held.
        GErrorPtr error(raw);
        if (!process_) throw std::runtime_error("cannot start the host: " + error_text(raw));
        lines_ = adopt(g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_.get())));
    }

    // The next JSON object the host printed, or nullopt at the end of its output.
    std::optional<json> next_report() {
        // Reads are blocking. Lines that do not parse as a JSON object are skipped, so other
        // output on stdout is passed over. Returns nullopt once the host closes stdout.
        for (;;) {
            GCharPtr line(
                g_data_input_stream_read_line_utf8(lines_.get(), nullptr, nullptr, nullptr));
            if (!line) return std::nullopt;
            auto parsed = json::parse(line.get(), nullptr, false);
            if (parsed.is_object()) return parsed;
        }
    }

    // The next line the host printed that contains `text`, or nullopt at the end of its output.
    std::optional<std::string> next_line_with(const std::string& text) {
        // Blocks until a line contains the text. A host that exits without printing it yields
        // nullopt.
        for (;;) {
            GCharPtr line(
                g_data_input_stream_read_line_utf8(lines_.get(), nullptr, nullptr, nullptr));
            if (!line) return std::nullopt;
            if (std::string_view(line.get()).find(text) != std::string_view::npos) {
                return std::string(line.get());
            }
        }
    }

    void terminate() { g_subprocess_send_signal(process_.get(), SIGTERM); }

    // Returns -1 if the process ended by a signal rather than exiting normally.
    int wait() {
        g_subprocess_wait(process_.get(), nullptr, nullptr);
        return g_subprocess_get_if_exited(process_.get())
                   ? g_subprocess_get_exit_status(process_.get())
                   : -1;
    }

  private:
    GObjectPtr<GSubprocess> process_;
    GObjectPtr<GDataInputStream> lines_;
};

class Window : public ::testing::Test {
  protected:
    Window()
        : data_home_(std::filesystem::temp_directory_path() /
                     ("dovrik-window-" + crypto::hex_encode(crypto::random_bytes(4)))) {
        std::filesystem::create_directories(data_home_);
    }
    ~Window() override { std::filesystem::remove_all(data_home_); }

    // The host's data folder inside XDG_DATA_HOME, and the window-state file in it.
    std::filesystem::path state_file() const {
        return data_home_ / "com.dovrik.app" / ".window-state.json";
    }

    std::filesystem::path data_home_;
};

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string file_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The probes ride only in the test executable: the product neither carries their page scripts
// nor accepts the option that would start one.
TEST(ProductBinary, CarriesNoSelfTestProbe) {
    const std::string marker = "dovrikSelfTest";
    EXPECT_NE(file_bytes(DOVRIK_HOST_BINARY).find(marker), std::string::npos);
    EXPECT_EQ(file_bytes(DOVRIK_PRODUCT_BINARY).find(marker), std::string::npos);

    // std::system returns a wait status, hence the WIFEXITED and WEXITSTATUS checks. The product
    // must exit with status 2 when given --self-test.
    const int status = std::system(
        (std::string(DOVRIK_PRODUCT_BINARY) + " --self-test bridge 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST_F(Window, PageCallsCommandsOverTheBridgeAndLinksLeaveTheView) {
    Host host({"--self-test", "bridge"}, data_home_);
    const auto report = host.next_report();
    ASSERT_TRUE(report);
    EXPECT_TRUE((*report)["ok"].get<bool>()) << report->dump(2);
    EXPECT_EQ(host.wait(), 0);
}

// Seeds the saved size. The reported viewport must match it, and after a normal exit the file must
// still hold the same width and height.
TEST_F(Window, OpensWithTheRememberedSizeAndRemembersIt) {
    std::filesystem::create_directories(state_file().parent_path());
    std::ofstream(state_file()) << R"({"main":{"width":1111,"height":777}})";
    Host host({"--self-test", "bridge"}, data_home_);
    const auto report = host.next_report();
    ASSERT_TRUE(report);
    EXPECT_EQ((*report)["viewport"], json::array({1111, 777})) << report->dump();
    EXPECT_EQ(host.wait(), 0);

    std::ifstream in(state_file());
    const auto saved = json::parse(in, nullptr, false);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["main"]["width"], 1111);
    EXPECT_EQ(saved["main"]["height"], 777);
}

TEST_F(Window, SecondLaunchBringsTheFirstWindowForwardAndExits) {
    // The single-instance probe prints a ready report and then waits for a second launch.
    Host first({"--self-test", "single-instance"}, data_home_);
    const auto ready = first.next_report();
    ASSERT_TRUE(ready);
    ASSERT_TRUE(ready->value("ready", false)) << ready->dump();

    // A launch with no arguments on the same data folder must exit with 0. The first host then
    // reports one window, activated.
    Host second({}, data_home_);
    EXPECT_EQ(second.wait(), 0) << "the second start hands over and exits";

    const auto report = first.next_report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("windows", 0), 1) << report->dump();
    EXPECT_TRUE(report->value("activated", false));
    EXPECT_EQ(first.wait(), 0);
}

TEST_F(Window, OneHostPerDataFolderWhetherWindowOrBrowserMode) {
    // Port 0 lets the host pick a free port. The test reads the actual port from the address line
    // it prints.
    Host browser({"--serve", "--port", "0"}, data_home_);
    const auto address = browser.next_line_with("http://127.0.0.1:");
    ASSERT_TRUE(address);
    const auto port_start = address->find("127.0.0.1:") + 10;
    const std::string port =
        address->substr(port_start, address->find('/', port_start) - port_start);

    // With the folder held by the browser-mode host, both another browser-mode host and a window
    // must print nothing and exit with 1.
    Host second_browser({"--serve", "--port", "0"}, data_home_);
    EXPECT_FALSE(second_browser.next_line_with("http://127.0.0.1:"));
    EXPECT_EQ(second_browser.wait(), 1) << "a second browser-mode host on the same data";
    Host window({"--self-test", "bridge"}, data_home_);
    EXPECT_FALSE(window.next_report()) << "the window ran beside a browser-mode host";
    EXPECT_EQ(window.wait(), 1);

    // Another data folder may run, but not on a port that is taken.
    const auto other_home = data_home_ / "other";
    // other_home is a separate data folder, so only the port that is already taken can make this
    // host fail.
    Host same_port({"--serve", "--port", port}, other_home);
    EXPECT_FALSE(same_port.next_line_with("http://127.0.0.1:"));
    EXPECT_EQ(same_port.wait(), 1) << "two hosts shared port " << port;

    // The browser-mode host must exit with 0 after SIGTERM.
    browser.terminate();
    EXPECT_EQ(browser.wait(), 0);

    // The other way round: the window holds the folder while it runs.
    Host first({"--self-test", "single-instance"}, data_home_);
    const auto ready = first.next_report();
    ASSERT_TRUE(ready);
    ASSERT_TRUE(ready->value("ready", false)) << ready->dump();
    // While the window holds the folder, a browser-mode host must fail, but a plain window launch
    // still hands over and exits with 0.
    Host late_browser({"--serve", "--port", "0"}, data_home_);
    EXPECT_FALSE(late_browser.next_line_with("http://127.0.0.1:"));
    EXPECT_EQ(late_browser.wait(), 1) << "a browser-mode host beside the window";
    Host second_window({}, data_home_);
    EXPECT_EQ(second_window.wait(), 0) << "a second window start still hands over";
    EXPECT_TRUE(first.next_report());
    EXPECT_EQ(first.wait(), 0);
}

TEST_F(Window, ContentSecurityPolicyKeepsThePageOffUnlistedServers) {
    // A server that would answer anyone: only the page's policy can keep the call away.
    httplib::Server server;
    std::atomic<int> requests{0};
    // Answers every request with a permissive CORS header and counts it, so the page's policy is
    // the only thing that can stop the fetch.
    server.set_pre_routing_handler([&requests](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_header("Access-Control-Allow-Origin", "*");
        res.set_content("{}", "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&server] { server.listen_after_bind(); });

    Host host({"--self-test", "fetch:http://127.0.0.1:" + std::to_string(port) + "/x"}, data_home_);
    const auto report = host.next_report();
    // Stopped only after the report arrives, so the server is live for the whole fetch. stop()
    // makes listen_after_bind return, which lets the join finish.
    server.stop();
    listener.join();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->value("ok", true)) << report->dump();
    // The probe must report a connect-src violation alone, the server must count zero requests,
    // and the host must exit with 1.
    EXPECT_EQ((*report)["violations"], json::array({"connect-src"})) << report->dump();
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(host.wait(), 1);
}

TEST_F(Window, RestartReplacesTheProcessWhichBecomesThePrimaryInstance) {
    // The report is read from the same stdout pipe and the spawned process must end with 0, so the
    // restarted process must report on the stream this test holds.
    Host host({"--self-test", "restart"}, data_home_);
    const auto report = host.next_report();
    ASSERT_TRUE(report) << "the restarted process never reported";
    EXPECT_TRUE(report->value("restarted", false)) << report->dump();
    EXPECT_EQ(host.wait(), 0);
}

}  // namespace
