// The content security policy that every HTML answer carries.
#pragma once

#include <optional>
#include <string>

namespace dovrik {

// Built from the build configuration: the API servers and Google's REST host may be reached.
// The window's policy lists the local development server (127.0.0.1:8787); browser mode passes
// the port it really serves on, which replaces that address, so the page may reach no other
// local program. The page may not be framed, post forms or change its base address.
std::string content_security_policy(std::optional<int> served_port = std::nullopt);

}  // namespace dovrik
