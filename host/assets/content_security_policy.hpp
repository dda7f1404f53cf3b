// The content security policy that every HTML answer carries.
#pragma once

#include <string>

namespace dovrik {

// Built from the build configuration: the API servers and Google's REST host may be reached.
std::string content_security_policy();

}  // namespace dovrik
