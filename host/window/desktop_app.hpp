// The desktop application: one GtkApplication (single instance through D-Bus), the main window
// with its web view on the embedded interface, and the command bridge.
#pragma once

#include "platform/host_options.hpp"
#include "window/window_probe.hpp"

namespace dovrik {

// Runs until the main window closes and returns the exit status. `argv` is the process's own
// command line, reused when the interface asks for a restart. `probes` is empty in the product;
// the test executable passes its factory, which options.self_test then names a probe of.
int run_desktop_app(char** argv, const HostOptions& options, const WindowProbeFactory& probes = {});

}  // namespace dovrik
