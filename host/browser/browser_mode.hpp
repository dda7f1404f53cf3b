// Browser mode: the host without a window, its interface and commands served over loopback
// HTTP until SIGINT or SIGTERM.
#pragma once

#include "platform/host_options.hpp"

namespace dovrik {

// Returns the process exit status.
int run_browser_mode(const HostOptions& options);

}  // namespace dovrik
