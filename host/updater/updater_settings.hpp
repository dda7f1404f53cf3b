// The updater as this build and command line configure it.
#pragma once

#include "platform/host_options.hpp"
#include "updater/updater.hpp"

namespace dovrik::updater {

// The build configuration's servers and key, the running version, and the command line's
// overrides.
UpdaterConfig configured_updater(const HostOptions& options);

}  // namespace dovrik::updater
