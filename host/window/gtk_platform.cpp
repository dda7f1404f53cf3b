/*
 * Implements the Platform interface with GTK and GIO for the desktop window. File dialogs go
 * through run_dialog. It lets a test probe answer first; otherwise it opens a native chooser and
 * hands ownership to the response handler through PendingDialog. parent_ and probe_ are read on
 * each call, so set_parent and set_probe take effect for dialogs opened after them. Notifications
 * are offered only when the session bus shows a notification service. restart only sets a flag and
 * quits the application, leaving the relaunch to whoever reads restart_requested.
 */
#include "window/gtk_platform.hpp"

#include <array>
#include <cctype>
#include <memory>

#include "commands/platform_commands.hpp"
#include "platform/glib_ptr.hpp"

namespace dovrik {
namespace {

// GTK's glob patterns are case-sensitive: "dovrik" becomes "*.[dD][oO][vV][rR][iI][kK]".
std::string case_insensitive_pattern(const std::string& extension) {
    // A "*" extension means all files and passes through without escaping.
    if (extension == "*") return "*";
    std::string pattern = "*.";
    for (const unsigned char c : extension) {
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
            pattern += ']';
        } else if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') {
            pattern += '\\';
            pattern += static_cast<char>(c);
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

// Lives from show() until the user answers; owns the native dialog.
struct PendingDialog {
    GObjectPtr<GtkFileChooserNative> dialog;
    DialogAnswer answer;
};

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Takes back the ownership released in run_dialog; the dialog's reference and the answer are
    // freed when this returns.
    std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
    std::optional<std::string> path;
    // Cancel, close and every other response answer with no path.
    if (response == GTK_RESPONSE_ACCEPT) {
        GCharPtr filename(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        if (filename) path = filename.get();
    }
    pending->answer(path);
}

bool bus_has_notification_service(GDBusConnection* bus) {
    static constexpr std::array<const char*, 3> kServices = {
        "org.freedesktop.Notifications", "org.gtk.Notifications", "org.freedesktop.portal.Desktop"};
    // ListNames covers services running now, and ListActivatableNames covers those the bus can
    // start on demand; a match in either is enough.
    for (const char* method : {"ListNames", "ListActivatableNames"}) {
        GError* raw = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
            nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &raw);
        GErrorPtr error(raw);
        if (reply == nullptr) continue;
        std::unique_ptr<GVariant, decltype(&g_variant_unref)> owned(reply, g_variant_unref);
        GVariantIter* names = nullptr;
        g_variant_get(reply, "(as)", &names);
        std::unique_ptr<GVariantIter, decltype(&g_variant_iter_free)> iter(names,
                                                                           g_variant_iter_free);
        const gchar* name = nullptr;
        while (g_variant_iter_next(iter.get(), "&s", &name)) {
            for (const char* service : kServices) {
                if (g_strcmp0(name, service) == 0) return true;
            }
        }
    }
    return false;
}

}  // namespace

void GtkPlatform::open_in_system_browser(const std::string& url) {
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) {
        GErrorPtr error(raw);
        // error_text reads raw while `error` owns it; it is freed as the throw unwinds.
        throw PlatformError::cannot_open_link(error_text(raw));
    }
}

GtkPlatform::GtkPlatform(GApplication* app, Opener opener)
    : app_(app), opener_(std::move(opener)) {}

bool GtkPlatform::open_url(const std::string& url) {
    // Any exception from the opener propagates to the caller; otherwise the link counts as opened.
    opener_(url);
    return true;
}

void GtkPlatform::run_dialog(const FileDialogRequest& request, bool save, DialogAnswer answer) {
    // A probe that answers takes over the call entirely, and no native dialog is created.
    if (probe_ != nullptr && probe_->answer_file_dialog(request, save, answer)) return;
    // With no title given, GTK uses its default.
    const char* title = request.title ? request.title->c_str() : nullptr;
    auto dialog = adopt(gtk_file_chooser_native_new(
        title, parent_, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
        nullptr));
    auto* chooser = GTK_FILE_CHOOSER(dialog.get());
    for (const auto& filter : request.filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating: the chooser sinks it
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto& extension : filter.extensions) {
            gtk_file_filter_add_pattern(gtk_filter, case_insensitive_pattern(extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
    if (save) {
        // The chooser asks before replacing a file, which is why a chosen save path may then be
        // written over.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!request.suggested_name.empty()) {
            gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
        }
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
    // The native pointer is taken before `dialog` is moved into the pending record, which leaves
    // `dialog` empty.
    GtkNativeDialog* native = GTK_NATIVE_DIALOG(dialog.get());
    auto pending =
        std::make_unique<PendingDialog>(PendingDialog{std::move(dialog), std::move(answer)});
    // From here the raw pointer belongs to the signal until on_dialog_response wraps it again.
    g_signal_connect(native, "response", G_CALLBACK(on_dialog_response), pending.release());
    gtk_native_dialog_show(native);
}

void GtkPlatform::choose_save_path(const FileDialogRequest& request, DialogAnswer answer) {
    run_dialog(request, /*save=*/true, std::move(answer));
}

void GtkPlatform::choose_open_path(const FileDialogRequest& request, DialogAnswer answer) {
    run_dialog(request, /*save=*/false, std::move(answer));
}

bool GtkPlatform::notifications_allowed() {
    GDBusConnection* bus = g_application_get_dbus_connection(app_);
    // An application with no D-Bus connection reports that notifications are not allowed.
    return bus != nullptr && bus_has_notification_service(bus);
}

void GtkPlatform::notify(const std::string& title, const std::string& body) {
    auto notification = adopt(g_notification_new(title.c_str()));
    g_notification_set_body(notification.get(), body.c_str());
    g_application_send_notification(app_, nullptr, notification.get());
}

void GtkPlatform::restart() {
    // The flag is set at once, so it is already true when the event loop ends.
    restart_requested_ = true;
    // Quit from the next loop iteration, so the page still receives this call's answer.
    g_idle_add(
        [](gpointer app) -> gboolean {
            g_application_quit(static_cast<GApplication*>(app));
            return G_SOURCE_REMOVE;
        },
        app_);
}

}  // namespace dovrik
