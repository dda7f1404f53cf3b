// The desktop application: one GtkApplication (single instance through D-Bus), the main window
// with its web view on the embedded interface, and the command bridge.
#pragma once

#include "platform/host_options.hpp"

namespace dovrik {

// Runs until the main window closes and returns the exit status. `argv` is the process's own
// command line, reused when the interface asks for a restart.
int run_desktop_app(char** argv, const HostOptions& options);

}  // namespace dovrik
