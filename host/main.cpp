// The Dovrik host: the application window, or browser mode with --serve.
#include <iostream>
#include <string>
#include <vector>

#include "browser/browser_mode.hpp"
#include "lib/startup_checks.hpp"
#include "platform/host_options.hpp"
#ifdef DOVRIK_WITH_WINDOW
#include "window/desktop_app.hpp"
#endif

int main(int argc, char** argv) {
    dovrik::HostOptions options;
    try {
        options = dovrik::parse_host_options(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << "\n" << dovrik::kUsage;
        return 2;
    }
    if (options.help) {
        std::cout << dovrik::kUsage;
        return 0;
    }
    if (dovrik::sqlcipher_version().empty()) {
        std::cerr << "ошибка запуска приложения: SQLite собран без шифрования SQLCipher"
                  << std::endl;
        return 1;
    }
    if (options.serve) return dovrik::run_browser_mode(options);
#ifdef DOVRIK_WITH_WINDOW
    return dovrik::run_desktop_app(argv, options);
#else
    std::cerr << "ошибка запуска приложения: this build has no window; start it with --serve"
              << std::endl;
    return 1;
#endif
}
