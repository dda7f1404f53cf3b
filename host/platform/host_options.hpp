// The host's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dovrik {

struct HostOptions {
    bool serve = false;  // browser mode instead of the window
    int port = 8787;
    // Test hook of browser mode: dialogs answer with paths inside this folder.
    std::optional<std::filesystem::path> dialog_dir;
    // Test hook of browser mode: notifications are allowed and appended to this file, one JSON
    // object with "title" and "body" a line, so tests can see what a person would have seen.
    std::optional<std::filesystem::path> notify_log;
    // Test hook of the window: a probe that the page runs and reports (see self_test.hpp).
    std::optional<std::string> self_test;
    bool help = false;
    bool version = false;  // print the version and stop
    // Where updates come from instead of the build configuration's servers and key: for a
    // private update server, and for tests with a local one.
    std::optional<std::string> update_endpoint;
    std::optional<std::string> update_key;
    // Test hook of the updater: this program gets the verified package's path instead of
    // "pkexec apt-get install -y".
    std::optional<std::string> update_installer;
};

// Throws std::invalid_argument with a usage message for an unknown or incomplete option.
HostOptions parse_host_options(const std::vector<std::string>& args);

inline constexpr const char* kUsage =
    "usage: dovrik [--version] [--serve [--port N] [--dialog-dir DIR] [--notify-log FILE]]\n"
    "  (no option)     open the application window\n"
    "  --version       print the version and exit\n"
    "  --serve         browser mode: serve the interface on http://127.0.0.1:PORT only\n"
    "  --port N        browser mode's port (default 8787)\n"
    "  --dialog-dir D  browser mode test hook: file dialogs answer paths inside D\n"
    "  --notify-log F  browser mode test hook: notifications are appended to F\n"
    "  --update-endpoint URL, --update-key KEY  another update server and its minisign key\n"
    "  --update-installer P  test hook: P installs the verified update package\n";

}  // namespace dovrik
