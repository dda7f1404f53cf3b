// Reading JSON that comes from outside the process with a bound on how deeply it nests.
//
// nlohmann's parser keeps its own stack, but copying, comparing and writing a value recurse once
// per level, so a document nested tens of thousands deep overflows a thread's stack in whatever
// touches it next. The depth is counted by a linear scan of the text before anything is built,
// which costs nothing for the shallow documents this system exchanges and refuses a hostile one
// without allocating for it.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace dovrik {

// Deeper than anything the interface, the server's clients or its data files send (they nest a
// handful of levels), far below what a thread's stack can take.
inline constexpr std::size_t kMaxJsonDepth = 64;

enum class JsonRefusal { NotJson, TooDeep };

class BoundedJsonError : public std::runtime_error {
  public:
    BoundedJsonError(JsonRefusal refusal, const std::string& message)
        : std::runtime_error(message), refusal_(refusal) {}
    JsonRefusal refusal() const noexcept { return refusal_; }

  private:
    JsonRefusal refusal_;
};

// True when no array or object in the text sits more than max_depth levels deep (a top-level
// array is level 1). Brackets inside strings do not count. Meant as a guard in front of a parser:
// for text that is not JSON the answer says nothing about its validity.
bool json_depth_within(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// Parses the text; throws BoundedJsonError when it is not JSON or nests deeper than max_depth.
nlohmann::json parse_bounded_json(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// As nlohmann::json::parse(text, nullptr, false): a discarded value (is_discarded()) when the
// text is not JSON or nests deeper than max_depth.
nlohmann::json parse_bounded_json_or_discarded(std::string_view text,
                                               std::size_t max_depth = kMaxJsonDepth);

}  // namespace dovrik
