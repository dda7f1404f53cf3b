// Reading and checking JSON request bodies. Every failure is an ApiError with status 400 whose
// message names the field, so a client developer sees what to fix.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace dovrik::server {

// The body must be one JSON object.
nlohmann::json parse_object(std::string_view body);

// A required text of 1..max_length bytes of valid UTF-8.
std::string required_text(const nlohmann::json& object, const char* field, std::size_t max_length);
std::optional<std::string> optional_text(const nlohmann::json& object, const char* field,
                                         std::size_t max_length);
// An optional boolean; absence reads as false.
bool optional_flag(const nlohmann::json& object, const char* field);
const nlohmann::json* optional_object(const nlohmann::json& object, const char* field);

bool is_valid_utf8(std::string_view text);

}  // namespace dovrik::server
