#include "assets/content_security_policy.hpp"

#include "platform/build_config.hpp"

namespace dovrik {

std::string content_security_policy() {
    std::string connect = "connect-src 'self' ipc: http://127.0.0.1:8787";
    for (const auto url : build_config::kApiBaseUrls) connect += " " + std::string(url);
    if (!build_config::kGoogleApiHost.empty()) {
        connect += " " + std::string(build_config::kGoogleApiHost);
    }
    return "default-src 'self'; "
           "script-src 'self' 'wasm-unsafe-eval'; "
           "img-src 'self' data: asset:; "
           "style-src 'self' 'unsafe-inline'; " +
           connect;
}

}  // namespace dovrik
