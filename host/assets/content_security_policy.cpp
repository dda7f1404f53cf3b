/*
 * Builds the policy string for HTML answers: connect-src allows the page's own origin, the ipc:
 * scheme, one loopback address, each configured API base URL and the Google host when it is set,
 * and every other directive is fixed text.
 */
#include "assets/content_security_policy.hpp"

#include "platform/build_config.hpp"

namespace dovrik {
namespace {

constexpr int kDevelopmentServerPort = 8787;

}  // namespace

std::string content_security_policy(std::optional<int> served_port) {
    std::string connect = "connect-src 'self' ipc: http://127.0.0.1:" +
                          std::to_string(served_port.value_or(kDevelopmentServerPort));
    for (const auto url : build_config::kApiBaseUrls) connect += " " + std::string(url);
    if (!build_config::kGoogleApiHost.empty()) {
        connect += " " + std::string(build_config::kGoogleApiHost);
    }
    return "default-src 'self'; "
           "script-src 'self' 'wasm-unsafe-eval'; "
           "img-src 'self' data: asset:; "
           "style-src 'self' 'unsafe-inline'; " +
           connect +
           "; "
           "frame-ancestors 'none'; "
           "form-action 'none'; "
           "base-uri 'none'";
}

}  // namespace dovrik
