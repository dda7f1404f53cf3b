// Start-up of the host: read the command line, check the SQLite build, then run the window or
// browser mode until it ends. Answers the process's exit status.
#pragma once

#ifdef DOVRIK_WITH_WINDOW
#include "window/window_probe.hpp"
#endif

namespace dovrik {

#ifdef DOVRIK_WITH_WINDOW
// `probes` is empty for the product; only the test executable passes a factory, and only then
// is `--self-test PROBE` accepted.
int run_host(int argc, char** argv, const WindowProbeFactory& probes = {});
#else
int run_host(int argc, char** argv);
#endif

}  // namespace dovrik
