// Daily exchange rates as the server answers them.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace dovrik::server {

// Units of a currency per 1 USD as a decimal text, keyed by (date "YYYY-MM-DD", quote code).
using RateTable = std::map<std::pair<std::string, std::string>, std::string>;

}  // namespace dovrik::server
