// The seam through which a test probe rides along inside the real window. The product passes
// no probe factory, so none of this is reachable from a normal start; the test executable
// dovrik-selftest (self_test/) supplies one.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "window/bridge_handler.hpp"

namespace dovrik {

class WindowProbe {
  public:
    virtual ~WindowProbe() = default;

    // Installs the probe's script and report handler into the page's content manager.
    virtual void attach(WebKitUserContentManager* manager, BridgeHandler& bridge) = 0;
    // A link that the window would have handed to the system browser.
    virtual void record_opened_link(const std::string& url) = 0;
    // A second launch activated this instance; `windows` is the number of open windows.
    virtual void on_activated_again(unsigned windows) = 0;
};

// Builds the probe named on the command line; `finish` ends the application with that exit
// status. Throws std::invalid_argument for an unknown probe.
using WindowProbeFactory = std::function<std::unique_ptr<WindowProbe>(
    const std::string& probe, std::function<void(int exit_status)> finish)>;

}  // namespace dovrik
