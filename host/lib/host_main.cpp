#include "lib/host_main.hpp"

#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "browser/browser_mode.hpp"
#include "lib/startup_checks.hpp"
#include "platform/app_paths.hpp"
#include "platform/host_options.hpp"
#ifdef DOVRIK_WITH_WINDOW
#include "window/desktop_app.hpp"
#endif

namespace dovrik {
namespace {

// Reads the command line into `options`; prints the problem and the usage when it cannot.
bool read_options(int argc, char** argv, bool probes_available, HostOptions& options) {
    try {
        options = parse_host_options(std::vector<std::string>(argv + 1, argv + argc));
        if (options.self_test && !probes_available) {
            throw std::invalid_argument("unknown option --self-test");
        }
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << "\n" << kUsage;
        return false;
    }
    return true;
}

}  // namespace

#ifdef DOVRIK_WITH_WINDOW
int run_host(int argc, char** argv, const WindowProbeFactory& probes) {
    const bool probes_available = static_cast<bool>(probes);
#else
int run_host(int argc, char** argv) {
    const bool probes_available = false;
#endif
    HostOptions options;
    if (!read_options(argc, argv, probes_available, options)) return 2;
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.version) {
        std::cout << kProductName << " " << kVersion << "\n";
        return 0;
    }
    if (sqlcipher_version().empty()) {
        std::cerr << "ошибка запуска приложения: SQLite собран без шифрования SQLCipher"
                  << std::endl;
        return 1;
    }
    if (options.serve) return run_browser_mode(options);
#ifdef DOVRIK_WITH_WINDOW
    return run_desktop_app(argv, options, probes);
#else
    std::cerr << "ошибка запуска приложения: this build has no window; start it with --serve"
              << std::endl;
    return 1;
#endif
}

}  // namespace dovrik
