/*
 * Takes over every download started in the web context. on_started records each one in running_
 * and hooks its signals. on_decide_destination asks the platform for a save path and answers
 * WebKit through a callback. on_failed and on_finished record the outcome and then report it.
 * running_ is the state these callbacks share, keyed by the download pointer; an entry lives from
 * download-started until finished, which disconnects the handlers and erases it. The page hears
 * the result as a window event, and a probe, when present, also gets the destination and the
 * error.
 */
#include "window/download_saver.hpp"

#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace dovrik {
namespace {

constexpr const char* kSaveFailed = "не удалось сохранить файл: ";

// The filter of the save dialog: files with the suggested name's extension.
std::vector<FileFilter> filters_for(const std::string& suggested_name) {
    // Only the last extension counts: "report.tar.gz" gives ".gz".
    const std::string extension = std::filesystem::path(suggested_name).extension().string();
    // A name without an extension, or one ending in a bare dot (extension "."), yields no filter,
    // so the dialog shows all files.
    if (extension.size() < 2) return {};
    // The filter's name keeps the dot and its pattern drops it: ".csv" becomes {".csv", {"csv"}}.
    return {FileFilter{extension, {extension.substr(1)}}};
}

// Tells the page of `download` how it ended. The values go in as JSON, never as script text.
void tell_page(WebKitDownload* download, const std::string& suggested_name, const char* outcome) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    if (view == nullptr) return;  // the page is gone
    const nlohmann::json detail{{"name", suggested_name}, {"outcome", outcome}};
    // A name that is not UTF-8 is sent with replacement characters rather than thrown over.
    const std::string payload =
        detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The JSON text is also a valid JavaScript object literal, so it goes straight into the event
    // constructor.
    const std::string script =
        "window.dispatchEvent(new CustomEvent('dovrik-download', {detail: " + payload + "}));";
    // No callback is given: the script's result and any error are not awaited.
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

}  // namespace

DownloadSaver::DownloadSaver(WebKitWebContext* context, Platform& platform, GtkWindow* parent,
                             WindowProbe* probe)
    : context_(retain(context)), platform_(platform), parent_(parent), probe_(probe) {
    // The handler id is kept so the destructor can disconnect it, because `this` is the signal
    // data.
    started_id_ = g_signal_connect(context, "download-started", G_CALLBACK(on_started), this);
}

DownloadSaver::~DownloadSaver() {
    g_signal_handler_disconnect(context_.get(), started_id_);
    // Otherwise a download still running would keep three handlers pointing at a destroyed saver;
    // disconnecting by data removes all of them on each.
    for (auto& [download, running] : running_) {
        g_signal_handlers_disconnect_by_data(download, this);
    }
}

void DownloadSaver::on_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* saver = static_cast<DownloadSaver*>(self);
    // The entry holds its own reference, so the pointer used as the key stays valid until
    // on_finished erases it. emplace leaves any existing entry for the same pointer untouched.
    saver->running_.emplace(download, Running{retain(download), {}, std::nullopt, false});
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), self);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), self);
}

gboolean DownloadSaver::on_decide_destination(WebKitDownload* download, gchar* suggested_name,
                                              gpointer self) {
    auto* saver = static_cast<DownloadSaver*>(self);
    const std::string name = suggested_name ? suggested_name : "";
    // The name is recorded only for downloads seen by on_started; the dialog still opens for the
    // others.
    if (const auto found = saver->running_.find(download); found != saver->running_.end()) {
        found->second.suggested_name = name;
    }
    FileDialogRequest request{std::nullopt, name, filters_for(name)};
    // The answer holds its own reference: the dialog may outlive the window.
    std::shared_ptr<WebKitDownload> held(static_cast<WebKitDownload*>(g_object_ref(download)),
                                         g_object_unref);
    auto answer = [held](std::optional<std::string> path) {
        if (!path) {
            webkit_download_cancel(held.get());
            return;
        }
        GError* raw = nullptr;
        // A path that cannot become a file URI cancels the download rather than leaving it
        // waiting.
        GCharPtr uri(g_filename_to_uri(path->c_str(), nullptr, &raw));
        GErrorPtr error(raw);
        if (!uri) {
            webkit_download_cancel(held.get());
            return;
        }
        // The save dialog has already asked before replacing a file.
        webkit_download_set_allow_overwrite(held.get(), TRUE);
        webkit_download_set_destination(held.get(), uri.get());
    };
    try {
        // The platform may call `answer` right away (a probe) or later, from the dialog's
        // response.
        saver->platform_.choose_save_path(request, answer);
    } catch (const std::exception& e) {
        std::cerr << kSaveFailed << e.what() << std::endl;
        // If choosing fails outright the download is cancelled here, so it does not wait.
        webkit_download_cancel(download);
    }
    return TRUE;  // answered now or once the dialog closes
}

void DownloadSaver::on_failed(WebKitDownload* download, GError* error, gpointer self) {
    auto* saver = static_cast<DownloadSaver*>(self);
    const auto found = saver->running_.find(download);
    if (found == saver->running_.end()) return;
    // The error text is kept even for a user cancellation, so a probe still receives a reason.
    found->second.error = error_text(error);
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
        found->second.cancelled = true;
        return;  // the person chose not to save: nothing to tell
    }
    saver->show_failure(kSaveFailed + error_text(error));
}

void DownloadSaver::on_finished(WebKitDownload* download, gpointer self) {
    auto* saver = static_cast<DownloadSaver*>(self);
    const auto found = saver->running_.find(download);
    if (found == saver->running_.end()) return;
    // Disconnecting first keeps any later signal of this download away from the saver. The entry
    // is moved out before erase so its fields stay usable below.
    g_signal_handlers_disconnect_by_data(download, self);
    const Running running = std::move(found->second);
    saver->running_.erase(found);
    // Cancelled is checked first because a cancellation also set error: it reports "cancelled",
    // any other failure "failed", and no failure "saved".
    const char* outcome = running.cancelled ? "cancelled" : running.error ? "failed" : "saved";
    tell_page(download, running.suggested_name, outcome);
    if (saver->probe_ == nullptr) return;
    std::string destination;
    // The destination is given as a file path when the URI converts, else as the raw URI; it stays
    // empty when none was set.
    if (const char* uri = webkit_download_get_destination(download)) {
        GCharPtr path(g_filename_from_uri(uri, nullptr, nullptr));
        destination = path ? path.get() : uri;
    }
    saver->probe_->on_download_finished(destination, running.error);
}

void DownloadSaver::show_failure(const std::string& text) {
    std::cerr << text << std::endl;
    if (probe_ != nullptr) return;  // a test reads the probe's report, no window can be clicked
    GtkWidget* dialog =
        gtk_message_dialog_new(parent_, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                               GTK_BUTTONS_CLOSE, "%s", text.c_str());
    // Any response destroys the dialog; DESTROY_WITH_PARENT also removes it if the window goes
    // first.
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

}  // namespace dovrik
