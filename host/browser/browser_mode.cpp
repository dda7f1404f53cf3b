/*
 * Runs the host without a window: it takes the data folder's instance lock, builds the command
 * services, dispatcher and loopback HTTP server, prints the server's start address, then runs the
 * default main loop until SIGINT or SIGTERM. On a signal, a stopper thread stops the server first,
 * because requests still in progress need this loop to finish their calls, and only then quits the
 * loop. After the loop returns, the signal sources are removed and the stopper is joined.
 */
#include "browser/browser_mode.hpp"

#include <glib-unix.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <thread>

#include "browser/browser_platform.hpp"
#include "browser/browser_server.hpp"
#include "commands/host_commands.hpp"
#include "platform/app_paths.hpp"
#include "platform/glib_ptr.hpp"
#include "platform/instance_lock.hpp"
#include "platform/main_context.hpp"
#include "platform/task_pool.hpp"
#include "updater/updater_settings.hpp"

namespace dovrik {
namespace {

// Shared by both signal sources; it lives on the stack of run_browser_mode, whose sources are
// removed before it goes out of scope.
struct ShutDown {
    BrowserServer& server;
    GMainLoop* loop;
    std::thread stopper;
};

gboolean on_signal(gpointer data) {
    auto* shut_down = static_cast<ShutDown*>(data);
    // Only the first signal starts a stopper; later signals find it joinable and do nothing.
    if (!shut_down->stopper.joinable()) {
        // Requests in progress wait for this loop, so it keeps running until they are done.
        shut_down->stopper = std::thread([shut_down] {
            shut_down->server.stop();
            // The quit is queued on the loop's own context, so it runs only after server.stop()
            // has returned.
            invoke_on(g_main_loop_get_context(shut_down->loop),
                      [loop = shut_down->loop] { g_main_loop_quit(loop); });
        });
    }
    // Keeping the source lets it stay valid until the g_source_remove calls below.
    return G_SOURCE_CONTINUE;
}

}  // namespace

int run_browser_mode(const HostOptions& options) {
    constexpr const char* kStartupFailed = "ошибка запуска приложения: ";
    // Before anything touches the data: one host per data folder.
    std::optional<InstanceLock> lock;
    try {
        lock.emplace(app_data_dir());
    } catch (const InstanceLockBusy& e) {
        std::cerr << kStartupFailed << e.what()
                  << "; open the address it printed (or its window), or stop it first" << std::endl;
        return 1;
    } catch (const std::exception& e) {
        std::cerr << kStartupFailed << e.what() << std::endl;
        return 1;
    }

    GMainContext* ui = g_main_context_default();
    GMainLoopPtr loop(g_main_loop_new(ui, FALSE));

    DbState db_state;
    LibsecretStore store;
    BrowserPlatform platform(options.dialog_dir, options.notify_log);
    updater::Updater updater(updater::configured_updater(options));
    HostServices services{db_state, store, platform, app_data_dir(), &updater};
    const CommandTable table = make_command_table(services);
    TaskPool pool(4);
    const Dispatcher dispatcher(table, pool, ui);

    // Declared after the dispatcher and pool, so it is destroyed first and its destructor's stop()
    // still finds them alive.
    BrowserServer server(dispatcher, ui, new_browser_token());
    try {
        server.bind(options.port);
    } catch (const std::exception& e) {
        std::cerr << kStartupFailed << e.what()
                  << "; stop the program that uses it or choose another port with --port N"
                  << std::endl;
        return 1;
    }
    server.start();
    std::cout << "Dovrik is serving its interface at " << server.start_address() << "\n"
              << "Open this address in your browser. It holds this run's access key and stays "
                 "valid until Dovrik stops (Ctrl+C stops it)."
              << std::endl;

    ShutDown shut_down{server, loop.get(), {}};
    const guint sigint = g_unix_signal_add(SIGINT, on_signal, &shut_down);
    const guint sigterm = g_unix_signal_add(SIGTERM, on_signal, &shut_down);
    g_main_loop_run(loop.get());
    g_source_remove(sigint);
    g_source_remove(sigterm);
    // A std::thread that is still joinable would call std::terminate when shut_down is destroyed.
    if (shut_down.stopper.joinable()) shut_down.stopper.join();
    return 0;
}

}  // namespace dovrik
