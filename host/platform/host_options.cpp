/*
 * Walks the arguments from left to right into a HostOptions that starts from its defaults. Every
 * element must be either a known option or the value just consumed by one, so the list must not
 * contain the program name. A repeated option overwrites the earlier value. Relative paths become
 * absolute against the current directory at the moment of parsing.
 */
#include "platform/host_options.hpp"

#include <charconv>
#include <stdexcept>

namespace dovrik {

HostOptions parse_host_options(const std::vector<std::string>& args) {
    HostOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Consumes the next argument by advancing i, so the loop skips it. For example, {"--port"}
        // alone throws "--port needs a value".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--serve") {
            options.serve = true;
        } else if (arg == "--port") {
            const std::string& text = value();
            int port = 0;
            // from_chars must consume the whole text and the result must lie in 0..65535. "80x"
            // stops early and "70000" is out of range, so both are rejected. "-1" parses but fails
            // the port < 0 test.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
            if (error != std::errc() || end != text.data() + text.size() || port < 0 ||
                port > 65535) {
                throw std::invalid_argument("--port needs a port number, not " + text);
            }
            options.port = port;
        } else if (arg == "--dialog-dir") {
            options.dialog_dir = std::filesystem::absolute(value());
        } else if (arg == "--notify-log") {
            options.notify_log = std::filesystem::absolute(value());
        } else if (arg == "--self-test") {
            options.self_test = value();
        } else if (arg == "--update-endpoint") {
            options.update_endpoint = value();
        } else if (arg == "--update-key") {
            options.update_key = value();
        } else if (arg == "--update-installer") {
            options.update_installer = std::filesystem::absolute(value()).string();
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            throw std::invalid_argument("unknown option " + arg);
        }
    }
    return options;
}

}  // namespace dovrik
