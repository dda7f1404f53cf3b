// The seam through which a test probe rides along inside the real window. The product passes
// no probe factory, so none of this is reachable from a normal start; the test executable
// dovrik-selftest (self_test/) supplies one.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "commands/platform.hpp"
#include "window/bridge_handler.hpp"

namespace dovrik {

class WindowProbe {
  public:
    virtual ~WindowProbe() = default;

    // Installs the probe's script and report handler into the page's content manager.
    virtual void attach(WebKitUserContentManager* manager, BridgeHandler& bridge) = 0;
    // The window's view, once created; it lives as long as the probe's window.
    virtual void watch_view(WebKitWebView* /*view*/) {}
    // A link that the window would have handed to the system browser.
    virtual void record_opened_link(const std::string& url) = 0;
    // A second launch activated this instance; `windows` is the number of open windows.
    virtual void on_activated_again(unsigned windows) = 0;
    // A native file dialog is about to open; a probe that answers it (true) stands in for the
    // person, since no test can click a native dialog.
    virtual bool answer_file_dialog(const FileDialogRequest&, bool /*save*/, const DialogAnswer&) {
        return false;
    }
    // A download of the page ended: written to `destination`, or not, with the reason.
    virtual void on_download_finished(const std::string& /*destination*/,
                                      const std::optional<std::string>& /*error*/) {}
};

// Builds the probe named on the command line; `finish` ends the application with that exit
// status. Throws std::invalid_argument for an unknown probe.
using WindowProbeFactory = std::function<std::unique_ptr<WindowProbe>(
    const std::string& probe, std::function<void(int exit_status)> finish)>;

}  // namespace dovrik
