// Small cryptographic and encoding helpers over OpenSSL, shared by host and server.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dovrik::crypto {

std::vector<std::uint8_t> sha256(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> sha256(std::string_view text);
// SHA-256 of the text's bytes as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view text);

// Bytes from the operating system's cryptographic random source; throws on failure.
std::vector<std::uint8_t> random_bytes(std::size_t count);

std::string hex_encode(std::span<const std::uint8_t> bytes);
// Accepts upper- and lowercase digits; nullopt for odd length or a non-hex character.
std::optional<std::vector<std::uint8_t>> hex_decode(std::string_view hex);

std::string base64url_encode(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> base64url_decode(std::string_view text);

}  // namespace dovrik::crypto
