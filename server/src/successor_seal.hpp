// Sealing the pair that a refresh handed out, for a retry with the token it replaced. The key is
// derived from that replaced refresh token, which the server only ever stores hashed: only whoever
// presents the token can open the seal, and a copy of the data file reveals no usable token.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dovrik::server {

struct TokenPair {
    std::string access;
    std::string refresh;
};

// AES-256-GCM under a key derived with HMAC-SHA-256 from the replaced token; random nonce.
std::vector<std::uint8_t> seal_successor(std::string_view replaced_token, const TokenPair& pair);
// nullopt when the seal does not open with this token or is damaged.
std::optional<TokenPair> open_successor(std::string_view replaced_token,
                                        std::span<const std::uint8_t> sealed);

}  // namespace dovrik::server
