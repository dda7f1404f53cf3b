// The host's GTK-free pieces: embedded files, the content security policy, the remembered
// window state, the data folder's lock, the command line and the web view's compositing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "assets/asset_table.hpp"
#include "assets/content_security_policy.hpp"
#include "assets/content_types.hpp"
#include "dovrik/crypto.hpp"
#include "platform/build_config.hpp"
#include "platform/compositing.hpp"
#include "platform/host_options.hpp"
#include "platform/instance_lock.hpp"
#include "platform/window_state.hpp"

using namespace dovrik;

// Each case pairs a raw request with the file path it should resolve to, or nullopt where the
// request is rejected. The query and fragment are dropped, so "/index.html?x=1#top" gives
// "/index.html". Percent escapes are decoded, so "/a%20b.css" gives "/a b.css". Router pages such
// as /goals map to /index.html, while "/missing.js" keeps its own path even though no such file
// exists. Requests are rejected when they decode to a ".." segment (in either letter case), start
// with a doubled slash, hold a malformed or cut-off escape, or decode to a NUL byte.
TEST(AssetTable, RequestPathsResolveToFiles) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html?x=1#top", "/index.html"},
        {"/goals", "/index.html"},  // a page of the interface's router
        {"/goals/2026-01", "/index.html"},
        {"/missing.js", "/missing.js"},  // a file that does not exist stays a miss
        {"/a%20b.css", "/a b.css"},
        {"/../etc/passwd", std::nullopt},
        {"/%2e%2e/secret", std::nullopt},
        {"/x/%2E%2E/y", std::nullopt},
        {"//etc/passwd", std::nullopt},
        {"/bad%zz", std::nullopt},
        {"/cut%2", std::nullopt},
        {"/nul%00.js", std::nullopt},
    };
    for (const auto& [request, expected] : cases) {
        // The request is streamed into the failure message so that a mismatch names the case that
        // failed.
        EXPECT_EQ(resolve_asset_path(request), expected) << request;
    }
}

// Needs at least one embedded file. "/" loads as /index.html with the HTML type. Finding a "<" in
// the body shows the stored bytes came back decompressed into markup. A missing file and a path
// the resolver rejects both give an empty result.
TEST(AssetTable, StartPageIsEmbeddedAndDecompresses) {
    ASSERT_GT(embedded_asset_count(), 0u);
    const auto page = load_asset("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->path, "/index.html");
    EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<"), std::string::npos);
    EXPECT_FALSE(load_asset("/missing.js"));
    EXPECT_FALSE(load_asset("/../index.html"));
}

// The type comes from the file's extension, compared without regard to case, so ".CSS" matches
// css. A name with no extension gets application/octet-stream, and so does a dot that sits only in
// a directory name, as in "/dir.v2/file".
TEST(ContentTypes, ByExtensionIgnoringCase) {
    EXPECT_EQ(content_type_for("/assets/app-1.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(content_type_for("/assets/app.CSS"), "text/css; charset=utf-8");
    EXPECT_EQ(content_type_for("/assets/m.wasm"), "application/wasm");
    EXPECT_EQ(content_type_for("/bg/goals.webp"), "image/webp");
    EXPECT_EQ(content_type_for("/fonts/x.woff2"), "font/woff2");
    EXPECT_EQ(content_type_for("/LICENSE"), "application/octet-stream");
    EXPECT_EQ(content_type_for("/dir.v2/file"), "application/octet-stream");
}

TEST(ContentSecurityPolicy, DirectivesInOrderWithConfiguredServers) {
    const std::string csp = content_security_policy();
    EXPECT_TRUE(
        csp.starts_with("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
                        "img-src 'self' data: asset:; style-src 'self' 'unsafe-inline'; "
                        "connect-src 'self' ipc: http://127.0.0.1:8787"))
        << csp;
    for (const auto url : build_config::kApiBaseUrls) {
        EXPECT_NE(csp.find(" " + std::string(url)), std::string::npos) << url;
    }
    EXPECT_NE(csp.find(std::string(build_config::kGoogleApiHost)), std::string::npos);
    // Not framed, no form posts, no other base address.
    EXPECT_TRUE(csp.ends_with("; frame-ancestors 'none'; form-action 'none'; base-uri 'none'"))
        << csp;
}

// The expected connect-src text ends in a space, so port 41234 cannot match as the front of a
// longer number. No "8787" may appear anywhere, so a page served in browser mode cannot reach the
// development port.
TEST(ContentSecurityPolicy, BrowserModeNamesTheRealPortInsteadOfTheDevelopmentServer) {
    const std::string csp = content_security_policy(41234);
    EXPECT_NE(csp.find("connect-src 'self' ipc: http://127.0.0.1:41234 "), std::string::npos)
        << csp;
    EXPECT_EQ(csp.find("8787"), std::string::npos) << "another local program's port";
    EXPECT_TRUE(csp.ends_with("; frame-ancestors 'none'; form-action 'none'; base-uri 'none'"));
}

// Each test gets a fresh root under the temp directory, named with 4 random bytes in hex. folder_
// lies two levels below the root and is not created here, so the code under test must create it
// together with its parents. The destructor removes the whole root, lock file included.
class DataFolder : public ::testing::Test {
  protected:
    DataFolder()
        : root_(std::filesystem::temp_directory_path() /
                ("dovrik-lock-" + crypto::hex_encode(crypto::random_bytes(4)))),
          folder_(root_ / "share" / "com.dovrik.app") {}
    ~DataFolder() override { std::filesystem::remove_all(root_); }

    // Returns only the permission bits, with the file type masked off. If stat fails, the
    // zero-initialized struct yields 0, which matches no expected mode.
    static unsigned mode_of(const std::filesystem::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 0777;
    }

    std::filesystem::path root_;
    std::filesystem::path folder_;
};

TEST_F(DataFolder, OneHostAtATimeAndTheSecondLearnsWhichProcessHasIt) {
    // Held in an optional so the test can release this lock partway through with reset() and then
    // prove the folder is free again.
    std::optional<InstanceLock> first(std::in_place, folder_);
    EXPECT_EQ(mode_of(folder_), 0700u);
    // The lock's constructor creates the folder as 0700 and the lock file as 0600.
    EXPECT_EQ(mode_of(folder_ / kInstanceLockFile), 0600u);

    // A second open of the file conflicts even inside one process, as a second host would.
    try {
        InstanceLock second(folder_);
        // Reached only if the second constructor returned instead of throwing InstanceLockBusy.
        ADD_FAILURE() << "two locks on one folder";
    } catch (const InstanceLockBusy& busy) {
        // holder() reports the pid of the process holding the lock, here this test's own, and the
        // message names the folder.
        EXPECT_EQ(busy.holder(), ::getpid());
        EXPECT_NE(std::string(busy.what()).find(folder_.string()), std::string::npos);
    }

    // Let go (as at the process's end), the folder is free again.
    first.reset();
    EXPECT_NO_THROW(InstanceLock again(folder_));
}

// Shows that the lock narrows a folder that already exists with 0755 to 0700, and not only folders
// it creates.
TEST_F(DataFolder, AnExistingFolderIsMadePrivate) {
    std::filesystem::create_directories(folder_);
    std::filesystem::permissions(folder_, std::filesystem::perms(0755));
    InstanceLock lock(folder_);
    EXPECT_EQ(mode_of(folder_), 0700u);
}

TEST_F(DataFolder, TheWindowStateFileIsPrivate) {
    // folder_ does not exist yet in this fixture, so a true result means save_window_state created
    // the missing folders before writing the file as 0600.
    ASSERT_TRUE(save_window_state(folder_ / kWindowStateFile, kMainWindowLabel, WindowState{}));
    EXPECT_EQ(mode_of(folder_ / kWindowStateFile), 0600u);
}

// dir_ is left uncreated, so loading from the missing file exercises the defaults path.
class WindowStateFile : public ::testing::Test {
  protected:
    WindowStateFile()
        : dir_(std::filesystem::temp_directory_path() /
               ("dovrik-ws-" + crypto::hex_encode(crypto::random_bytes(4)))) {}
    ~WindowStateFile() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path file() const { return dir_ / kWindowStateFile; }
    std::filesystem::path dir_;
};

TEST_F(WindowStateFile, RoundTripKeepsEverySettingAndOtherWindows) {
    // A file that does not exist yields the defaults: 1280 by 800 and no position.
    const WindowState defaults = load_window_state(file(), kMainWindowLabel);
    EXPECT_EQ(defaults.width, 1280);
    EXPECT_EQ(defaults.height, 800);
    EXPECT_FALSE(defaults.x);

    WindowState state{1500, 900, -20, 40, true, true, false, true};
    // Saves the "other" window first, so that writing "main" afterwards must keep the other entry
    // in the same file.
    ASSERT_TRUE(save_window_state(file(), "other", WindowState{}));
    ASSERT_TRUE(save_window_state(file(), kMainWindowLabel, state));
    const WindowState loaded = load_window_state(file(), kMainWindowLabel);
    EXPECT_EQ(loaded.width, 1500);
    EXPECT_EQ(loaded.height, 900);
    // A negative x survives the round trip unchanged.
    EXPECT_EQ(loaded.x, -20);
    EXPECT_EQ(loaded.y, 40);
    EXPECT_TRUE(loaded.maximized);
    EXPECT_FALSE(loaded.decorated);
    EXPECT_TRUE(loaded.fullscreen);
    EXPECT_EQ(load_window_state(file(), "other").width, 1280);
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".tmp"));
}

TEST_F(WindowStateFile, DamagedOrTooSmallStateFallsBackToSaneValues) {
    std::filesystem::create_directories(dir_);
    // The temporary ofstream is closed at the end of this statement, so the file is complete
    // before the load below reads it.
    std::ofstream(file()) << "{ not json";
    EXPECT_EQ(load_window_state(file(), kMainWindowLabel).width, 1280);

    // Each field falls back on its own. A width of 200 is raised to kMinWindowWidth. A height of
    // the wrong type gives 800. An x without a y drops the position altogether. A maximized value
    // that is not a boolean gives false.
    std::ofstream(file(), std::ios::trunc)
        << R"({"main":{"width":200,"height":"tall","x":5,"maximized":"yes"}})";
    const WindowState state = load_window_state(file(), kMainWindowLabel);
    EXPECT_EQ(state.width, kMinWindowWidth);
    EXPECT_EQ(state.height, 800);
    EXPECT_FALSE(state.x) << "a position needs both coordinates";
    EXPECT_FALSE(state.maximized);
}

// No arguments mean window mode, and --serve alone uses port 8787. The value after --port must be
// a whole decimal number inside the port range. "80a" fails on its trailing letters, "70000" is
// out of range, and a missing value, a non-number or an unknown flag also throw invalid_argument.
TEST(HostOptions, ParsesTheCommandLine) {
    EXPECT_FALSE(parse_host_options({}).serve);
    const HostOptions serve = parse_host_options({"--serve", "--port", "9001"});
    EXPECT_TRUE(serve.serve);
    EXPECT_EQ(serve.port, 9001);
    EXPECT_EQ(parse_host_options({"--serve"}).port, 8787);
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--port"},
                                                {"--port", "x"},
                                                {"--port", "70000"},
                                                {"--port", "80a"},
                                                {"--unknown"}}) {
        EXPECT_THROW(parse_host_options(bad), std::invalid_argument);
    }
}

// Unset, "auto" or an unknown string accelerate only when a render node exists and rendering is
// not software. "on" forces acceleration even without a node and with software rendering, and
// "off" always disables it. For example, {unset, node, software} gives false.
TEST(Compositing, AcceleratedOnlyWithAGpuThatRendersItself) {
    struct Case {
        std::optional<std::string> requested;
        bool render_node;
        bool software;
        bool accelerated;
    };
    for (const auto& c : std::vector<Case>{
             {std::nullopt, true, false, true},
             {std::nullopt, false, false, false},  // no GPU: Xvfb, most virtual machines
             {std::nullopt, true, true, false},    // llvmpipe forced on a GPU machine
             {"auto", true, false, true},
             {"on", false, true, true},
             {"off", true, false, false},
             {"yes please", false, false, false},  // unknown: decided as auto
         }) {
        // The message prints all three inputs, with an unset request shown as "(unset)".
        EXPECT_EQ(choose_accelerated_compositing({c.requested, c.render_node, c.software}),
                  c.accelerated)
            << c.requested.value_or("(unset)") << " " << c.render_node << " " << c.software;
    }
}
