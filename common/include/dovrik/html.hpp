#pragma once

#include <string>
#include <string_view>

namespace dovrik::html {

// Text made safe to place between tags and inside quoted attribute values.
std::string escape(std::string_view text);

}  // namespace dovrik::html
