// Files the page offers for download (an export handed over as a Blob with a file name) are
// saved where the person chooses in the native save dialog, under the name the page suggests.
// Without this WebKit would put them into the Downloads folder unasked.
//
// Invariants:
// - Nothing is written before a path was picked in the save dialog (in dovrik-selftest the probe
//   may pick it); a cancelled dialog cancels the download, so nothing is saved.
// - Every download of the view gets an answer, a destination or a cancellation: none waits
//   forever.
// - Once a download has ended, the page that offered it hears how, as a `dovrik-download` event
//   on its window with `detail` {name: the suggested name, outcome: "saved", "cancelled" or
//   "failed"}, so it reports a saved file only once it is saved.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>

#include "commands/platform.hpp"
#include "platform/glib_ptr.hpp"
#include "window/window_probe.hpp"

namespace dovrik {

class DownloadSaver {
  public:
    // `platform` asks for the path; `probe` (none in the product) hears how each download
    // ended. Both, and `parent`, must outlive the saver.
    DownloadSaver(WebKitWebContext* context, Platform& platform, GtkWindow* parent,
                  WindowProbe* probe);
    ~DownloadSaver();
    DownloadSaver(const DownloadSaver&) = delete;
    DownloadSaver& operator=(const DownloadSaver&) = delete;

  private:
    static void on_started(WebKitWebContext* context, WebKitDownload* download, gpointer self);
    static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name,
                                          gpointer self);
    static void on_failed(WebKitDownload* download, GError* error, gpointer self);
    static void on_finished(WebKitDownload* download, gpointer self);
    void show_failure(const std::string& text);

    struct Running {
        GObjectPtr<WebKitDownload> download;
        std::string suggested_name;
        std::optional<std::string> error;  // set by "failed", which comes before "finished"
        bool cancelled = false;
    };

    GObjectPtr<WebKitWebContext> context_;
    Platform& platform_;
    GtkWindow* parent_;
    WindowProbe* probe_;
    gulong started_id_ = 0;
    std::map<WebKitDownload*, Running> running_;
};

}  // namespace dovrik
