/*
 * Turns a request body into a JSON object and reads typed fields from it, raising an ApiError with
 * status 400 for every bad input. parse_object runs first; the field readers then take its result.
 * optional_text, optional_flag and optional_object treat an absent field and a JSON null alike,
 * and throw only when a value is present but wrong. is_valid_utf8 stands apart and checks UTF-8
 * byte by byte.
 */
#include "request_body.hpp"

#include "api_error.hpp"
#include "dovrik/bounded_json.hpp"

namespace dovrik::server {

using nlohmann::json;

json parse_object(std::string_view body) {
    json value;
    try {
        value = parse_bounded_json(body);
    } catch (const BoundedJsonError& error) {
        // Only a refusal for depth gets its own message, which names the limit; every other
        // refusal shares the generic one.
        if (error.refusal() == JsonRefusal::TooDeep) {
            throw ApiError(
                400, "invalid_json",
                "the body nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        }
        throw ApiError(400, "invalid_json", "the body is not valid JSON");
    }
    // A scalar or array at the top level stops here, so the readers below always call find on an
    // object.
    if (!value.is_object()) throw ApiError(400, "invalid_json", "the body must be a JSON object");
    return value;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            code = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            code = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            code = byte & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length, this rejects overlong forms: C0 80 decodes to 0 with length 2, below
        // 0x80, so it fails.
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // Surrogates and values above 0x10FFFF fail too; F4 90 80 80 decodes to 0x110000.
        if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::optional<std::string> optional_text(const json& object, const char* field,
                                         std::size_t max_length) {
    const auto found = object.find(field);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) throw invalid_request(std::string("`") + field + "` must be a text");
    auto text = found->get<std::string>();
    // An empty text is an error, not the same as absent; the length limit counts bytes, not
    // characters.
    if (text.empty()) throw invalid_request(std::string("`") + field + "` must not be empty");
    if (text.size() > max_length) {
        throw invalid_request(std::string("`") + field + "` is longer than " +
                              std::to_string(max_length) + " bytes");
    }
    return text;
}

std::string required_text(const json& object, const char* field, std::size_t max_length) {
    auto text = optional_text(object, field, max_length);
    // A value that is present but wrong fails earlier, with optional_text's message.
    if (!text) throw invalid_request(std::string("`") + field + "` is required");
    return *text;
}

bool optional_flag(const json& object, const char* field) {
    const auto found = object.find(field);
    if (found == object.end() || found->is_null()) return false;
    if (!found->is_boolean()) {
        throw invalid_request(std::string("`") + field + "` must be true or false");
    }
    return found->get<bool>();
}

const json* optional_object(const json& object, const char* field) {
    const auto found = object.find(field);
    if (found == object.end() || found->is_null()) return nullptr;
    if (!found->is_object()) {
        throw invalid_request(std::string("`") + field + "` must be an object");
    }
    // Points into `object`, so it is valid only while that JSON value lives.
    return &*found;
}

}  // namespace dovrik::server
