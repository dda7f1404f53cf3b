// The base of every error family the host reports. A command body throws a typed error; the
// command boundary turns it into exactly message() and rejects the call with that text.
#pragma once

#include <stdexcept>
#include <string>

namespace dovrik {

class CommandError : public std::runtime_error {
  public:
    explicit CommandError(const std::string& message) : std::runtime_error(message) {}
    // The complete text the interface receives.
    std::string message() const { return what(); }
};

}  // namespace dovrik
