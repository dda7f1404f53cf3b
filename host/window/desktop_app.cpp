#include "window/desktop_app.hpp"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "commands/host_commands.hpp"
#include "commands/platform_commands.hpp"
#include "platform/app_paths.hpp"
#include "platform/compositing.hpp"
#include "platform/glib_ptr.hpp"
#include "platform/instance_lock.hpp"
#include "platform/task_pool.hpp"
#include "updater/updater_settings.hpp"
#include "window/bridge_handler.hpp"
#include "window/download_saver.hpp"
#include "window/gtk_platform.hpp"
#include "window/scheme_handler.hpp"
#include "window/window_state_tracker.hpp"

namespace dovrik {
namespace {

constexpr const char* kStartupFailed = "ошибка запуска приложения: ";

// The one window, labelled "main": the web view on dovrik://app and the bridge into it.
class MainWindow {
  public:
    MainWindow(GtkApplication* app, const Dispatcher& dispatcher, GtkPlatform& platform,
               WindowProbe* probe)
        : platform_(platform), probe_(probe) {
        window_ = retain(gtk_application_window_new(app));
        auto* window = GTK_WINDOW(window_.get());
        gtk_window_set_title(window, kProductName);
        gtk_widget_set_name(window_.get(), kMainWindowLabel);
        GdkGeometry limits{};
        limits.min_width = kMinWindowWidth;
        limits.min_height = kMinWindowHeight;
        gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
        tracker_ = std::make_unique<WindowStateTracker>(window, app_data_dir() / kWindowStateFile);
        g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);

        // Local storage and caches live with the application's data, not in a shared profile.
        const auto data_dir = (app_data_dir() / "webview").string();
        const auto cache_dir =
            (std::filesystem::path(g_get_user_cache_dir()) / kAppId / "webview").string();
        auto data_manager = adopt(
            webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                            "base-cache-directory", cache_dir.c_str(), nullptr));
        context_ = adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));
        register_app_scheme(context_.get());
        downloads_ = std::make_unique<DownloadSaver>(context_.get(), platform_, window, probe_);

        content_ = adopt(webkit_user_content_manager_new());
        bridge_ = std::make_unique<BridgeHandler>(content_.get(), dispatcher);
        if (probe_ != nullptr) probe_->attach(content_.get(), *bridge_);

        auto* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                             "user-content-manager", content_.get(), nullptr));
        view_ = WEBKIT_WEB_VIEW(view);
        // Software-rendered OpenGL makes compositing the page cost more than it saves.
        webkit_settings_set_hardware_acceleration_policy(
            webkit_web_view_get_settings(view_),
            choose_accelerated_compositing(current_compositing_facts())
                ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
        g_signal_connect(view, "create", G_CALLBACK(on_create), this);
        if (probe_ != nullptr) {
            // The probe's clicks carry no user gesture; without this WebKit's popup blocker
            // would swallow target=_blank before the policy decision under test.
            webkit_settings_set_javascript_can_open_windows_automatically(
                webkit_web_view_get_settings(view_), TRUE);
            probe_->watch_view(view_);
        }
        g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                         nullptr);
        gtk_container_add(GTK_CONTAINER(window), view);
        platform_.set_parent(window);

        webkit_web_view_load_uri(view_, kStartUri);
        gtk_widget_show_all(window_.get());
    }

    ~MainWindow() {
        platform_.set_parent(nullptr);
        // Destroying the window drops every signal handler on it and its view, so the parts
        // that disconnect their own handlers go first. Quitting without a close (restart) still
        // remembers the window.
        tracker_->save_now();
        tracker_.reset();
        bridge_.reset();
        downloads_.reset();
        gtk_widget_destroy(window_.get());
    }

    void present() {
        auto* window = GTK_WINDOW(window_.get());
        gtk_window_deiconify(window);
        gtk_window_present(window);
    }

  private:
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
        static_cast<MainWindow*>(self)->tracker_->save_now();
        return FALSE;
    }

    // The view only ever shows the embedded interface: web links go to the system browser,
    // everything else is refused.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const std::string uri =
            webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // A file the interface made itself (an export handed over as a Blob) is saved through
        // the save dialog, never shown in the view.
        if (uri.starts_with(std::string("blob:") + kAppOrigin + "/")) {
            webkit_policy_decision_download(decision);
            return TRUE;
        }
        const bool inside_app = uri.starts_with(std::string(kAppOrigin) + "/") ||
                                uri == "about:blank" || uri == "about:srcdoc";
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && inside_app) return FALSE;
        webkit_policy_decision_ignore(decision);
        if (is_openable_link(uri)) static_cast<MainWindow*>(self)->open_externally(uri);
        return TRUE;
    }

    // window.open() and target=_blank: the application has one window, so a web link goes to
    // the system browser and nothing else opens.
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
        const std::string uri =
            webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (is_openable_link(uri)) static_cast<MainWindow*>(self)->open_externally(uri);
        return nullptr;
    }

    void open_externally(const std::string& uri) {
        if (probe_ != nullptr) {
            probe_->record_opened_link(uri);
            return;
        }
        try {
            platform_.open_url(uri);
        } catch (const CommandError& e) {
            std::cerr << e.message() << std::endl;
        }
    }

    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer) {
        std::cerr << "the interface's web process ended (reason " << reason << "); reloading"
                  << std::endl;
        webkit_web_view_reload(view);
    }

    GtkPlatform& platform_;
    WindowProbe* probe_;
    GObjectPtr<GtkWidget> window_;
    GObjectPtr<WebKitWebContext> context_;
    GObjectPtr<WebKitUserContentManager> content_;
    WebKitWebView* view_ = nullptr;  // owned by the window
    std::unique_ptr<BridgeHandler> bridge_;
    std::unique_ptr<DownloadSaver> downloads_;
    std::unique_ptr<WindowStateTracker> tracker_;
};

class DesktopApp {
  public:
    DesktopApp(const HostOptions& options, const WindowProbeFactory& probes)
        // Single instance: GApplication owns the D-Bus name "com.dovrik.app"; a second start
        // only activates the first one.
        : app_(adopt(gtk_application_new(kAppId, G_APPLICATION_DEFAULT_FLAGS))),
          platform_(G_APPLICATION(app_.get())),
          updater_(updater::configured_updater(options)),
          services_{db_state_, store_, platform_, app_data_dir(), &updater_},
          table_(make_command_table(services_)),
          pool_(4),
          dispatcher_(table_, pool_, g_main_context_default()) {
        if (options.self_test && probes) {
            probe_ = probes(*options.self_test, [this](int status) {
                exit_status_ = status;
                g_application_quit(G_APPLICATION(app_.get()));
            });
            platform_.set_probe(probe_.get());
        }
        g_signal_connect(app_.get(), "activate", G_CALLBACK(on_activate), this);
        g_signal_connect(app_.get(), "shutdown", G_CALLBACK(on_shutdown), this);
    }

    int run(const char* argv0) {
        // Registering first turns a missing or refusing session bus into our own start-up
        // error instead of a silent exit.
        GError* raw = nullptr;
        if (!g_application_register(G_APPLICATION(app_.get()), nullptr, &raw)) {
            GErrorPtr error(raw);
            throw std::runtime_error(error_text(raw));
        }
        // A second window start only hands over to the first; the primary instance takes the
        // data folder's lock before anything touches the folder, so a browser-mode host on the
        // same folder keeps it out (and the other way round).
        if (!g_application_get_is_remote(G_APPLICATION(app_.get()))) {
            lock_.emplace(app_data_dir());
        }
        // The command line is ours; GApplication only sees the program name.
        char* args[] = {const_cast<char*>(argv0), nullptr};
        const int status = g_application_run(G_APPLICATION(app_.get()), 1, args);
        if (status != 0) return status;
        return exit_status_;
    }

    bool restart_requested() const { return platform_.restart_requested(); }

    // Lets go of the D-Bus name now, so a restarted process becomes the primary instance.
    void release_bus() {
        if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_.get()))) {
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
        }
    }

  private:
    static void on_activate(GApplication*, gpointer self) {
        auto* app = static_cast<DesktopApp*>(self);
        if (app->window_) {
            // A second launch: bring the existing window to the front, never open another.
            app->window_->present();
            if (app->probe_) {
                app->probe_->on_activated_again(
                    g_list_length(gtk_application_get_windows(app->app_.get())));
            }
            return;
        }
        app->window_ = std::make_unique<MainWindow>(app->app_.get(), app->dispatcher_,
                                                    app->platform_, app->probe_.get());
    }

    static void on_shutdown(GApplication*, gpointer self) {
        auto* app = static_cast<DesktopApp*>(self);
        app->window_.reset();
        app->db_state_.clear();
    }

    // First, so it is let go of last, after everything that may touch the data.
    std::optional<InstanceLock> lock_;
    GObjectPtr<GtkApplication> app_;
    GtkPlatform platform_;
    DbState db_state_;
    LibsecretStore store_;
    updater::Updater updater_;
    HostServices services_;
    CommandTable table_;
    TaskPool pool_;
    Dispatcher dispatcher_;
    std::unique_ptr<WindowProbe> probe_;
    std::unique_ptr<MainWindow> window_;
    int exit_status_ = 0;
};

// Started from a desktop menu nobody sees standard error, so the refusal is shown as well.
void show_refusal(const std::string& text) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_CLOSE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), kProductName);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace

int run_desktop_app(char** argv, const HostOptions& options, const WindowProbeFactory& probes) {
    if (!gtk_init_check(nullptr, nullptr)) {
        std::cerr << kStartupFailed << "no display to open the window on; start with --serve for "
                  << "browser mode" << std::endl;
        return 1;
    }
    bool restart = false;
    int status = 0;
    try {
        DesktopApp app(options, probes);
        status = app.run(argv[0]);
        restart = app.restart_requested();
        if (restart) app.release_bus();
    } catch (const InstanceLockBusy& e) {
        const std::string text = std::string(kStartupFailed) + e.what() +
                                 "; use that one (in browser mode, the address it printed) or "
                                 "stop it first";
        std::cerr << text << std::endl;
        if (!options.self_test) show_refusal(text);
        return 1;
    } catch (const std::exception& e) {
        std::cerr << kStartupFailed << e.what() << std::endl;
        return 1;
    }
    if (restart) {
        execv("/proc/self/exe", argv);
        std::cerr << kStartupFailed << "restart failed" << std::endl;
        return 1;
    }
    return status;
}

}  // namespace dovrik
