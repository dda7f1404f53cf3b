/*
 * Both parse functions run the one-pass bracket scan of json_depth_within first and only then
 * nlohmann's non-throwing parse, so text nested too deep is refused before any value is built.
 */
#include "dovrik/bounded_json.hpp"

#include <string>

namespace dovrik {

bool json_depth_within(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote such as \" does not
            // end the string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                // With max_depth 2, "[[[" fails on the third bracket and returns before the rest
                // of the text is scanned.
                if (++depth > max_depth) return false;
                break;
            case ']':
            case '}':
                // A closing bracket too many is the parser's to refuse.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return true;
}

nlohmann::json parse_bounded_json(std::string_view text, std::size_t max_depth) {
    if (!json_depth_within(text, max_depth)) {
        throw BoundedJsonError(JsonRefusal::TooDeep,
                               "JSON nested deeper than " + std::to_string(max_depth) + " levels");
    }
    // With nullptr and false, malformed text yields a discarded value instead of throwing, and
    // that is reported as NotJson.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) throw BoundedJsonError(JsonRefusal::NotJson, "not valid JSON");
    return value;
}

nlohmann::json parse_bounded_json_or_discarded(std::string_view text, std::size_t max_depth) {
    if (!json_depth_within(text, max_depth))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace dovrik
