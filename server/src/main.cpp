// dovrik-server: the reference API server. Usage:
//   dovrik-server --config FILE [--port N] [--data-dir DIR] [--check-config]
//   dovrik-server --version
// Exit codes: 0 stopped by a signal, 1 failure, 2 bad arguments, 3 database unreachable at start.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "api_server.hpp"
#include "config.hpp"

namespace {

// Distinct from 1 (bad configuration or other failure) so that a supervisor can tell an outage of
// the database from a mistake: systemd restarts on it after RestartSec.
constexpr int kDatabaseUnavailableExit = 3;

void print_usage() {
    std::fprintf(stderr,
                 "usage: dovrik-server --config FILE [--port N] [--data-dir DIR] [--check-config]\n"
                 "       dovrik-server --version\n"
                 "  --port and --data-dir override the configuration file.\n"
                 "  --check-config reads the configuration, reports what is wrong and exits.\n");
}

struct Arguments {
    std::filesystem::path config;
    std::optional<int> port;
    std::optional<std::filesystem::path> data_dir;
    bool check_only = false;
    bool version = false;
};

std::optional<Arguments> parse_arguments(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") return std::nullopt;
        if (name == "--version") {
            args.version = true;
            continue;
        }
        if (name == "--check-config") {
            args.check_only = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        if (name == "--config") {
            args.config = value;
        } else if (name == "--port") {
            try {
                std::size_t used = 0;
                const int port = std::stoi(value, &used);
                if (used != value.size() || port < 0 || port > 65535) return std::nullopt;
                args.port = port;
            } catch (const std::exception&) {
                return std::nullopt;
            }
        } else if (name == "--data-dir") {
            args.data_dir = std::filesystem::absolute(value);
        } else {
            return std::nullopt;
        }
    }
    if (args.config.empty() && !args.version) return std::nullopt;
    return args;
}

// The data folder holds hashed tokens and account links: only its owner may look inside.
void ensure_private_folder(const std::filesystem::path& folder) {
    if (std::filesystem::exists(folder)) return;
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

// Each open connection holds a socket and each read connection its files; the usual soft limit
// of 1024 descriptors would refuse connections long before max_connections.
void raise_descriptor_limit(std::size_t connections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur < limit.rlim_max) {
        const rlim_t soft = limit.rlim_cur;
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) limit.rlim_cur = soft;
    }
    if (limit.rlim_cur < connections + 256) {
        std::fprintf(stderr,
                     "dovrik-server: only %llu open files are allowed; max_connections %zu may "
                     "not be reached\n",
                     static_cast<unsigned long long>(limit.rlim_cur), connections);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = parse_arguments(argc, argv);
    if (!args) {
        print_usage();
        return 2;
    }
    if (args->version) {
        std::printf("dovrik-server %s\n", DOVRIK_VERSION);
        return 0;
    }
    // The data file and its journal hold names, e-mail addresses and feedback: owner only.
    umask(077);
    try {
        auto config = dovrik::server::load_config(args->config);
        if (args->port) config.port = *args->port;
        if (args->data_dir) config.data_dir = *args->data_dir;
        if (args->check_only) {
            std::printf("%s: configuration is valid\n", args->config.c_str());
            return 0;
        }
        ensure_private_folder(config.data_dir);
        raise_descriptor_limit(config.max_connections);

        // Signals are taken by one thread with sigwait, so the worker threads never see them.
        sigset_t stop_signals;
        sigemptyset(&stop_signals);
        sigaddset(&stop_signals, SIGINT);
        sigaddset(&stop_signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
        signal(SIGPIPE, SIG_IGN);

        static const dovrik::server::SystemClock clock;
        dovrik::server::ApiServer server(config, clock);
        const int port = server.bind();
        std::fprintf(stderr, "dovrik-server listening on http://%s:%d\n", config.host.c_str(),
                     port);
        std::fflush(stderr);

        std::thread signal_waiter([&server, stop_signals] {
            int received = 0;
            sigwait(&stop_signals, &received);
            server.stop();
        });
        server.listen();
        // listen() also returns when the socket fails; wake the waiter so it can be joined.
        pthread_kill(signal_waiter.native_handle(), SIGTERM);
        signal_waiter.join();
        std::fprintf(stderr, "dovrik-server stopped\n");
        return 0;
    } catch (const dovrik::server::DatabaseUnavailable& error) {
        // Nothing is served without the data: stop before listening, with a code of its own.
        std::fprintf(stderr, "dovrik-server: %s\n", error.what());
        return kDatabaseUnavailableExit;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dovrik-server: %s\n", error.what());
        return 1;
    }
}
