// Verifying minisign signatures (Ed25519) with libsodium.
//
// A public key is the base64 of "Ed" + 8-byte key id + 32-byte key (the second line of a
// minisign .pub file; the whole file is accepted too). A signature file has four lines: an
// untrusted comment, the base64 of algorithm (2 bytes) + key id + 64-byte signature, the trusted
// comment, and the base64 of the global signature over signature + trusted comment. "ED" signs
// the BLAKE2b-512 hash of the message (minisign's default since 0.8), "Ed" the message itself.
// A signature is good only when the key ids match and both signatures verify.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dovrik::updater {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

// Throws UpdateError::bad_signature when the text is not a minisign public key.
MinisignPublicKey parse_minisign_public_key(std::string_view text);

// Returns the trusted comment; throws UpdateError::bad_signature on any mismatch.
std::string verify_minisign(std::string_view message, std::string_view signature_file,
                            const MinisignPublicKey& key);

}  // namespace dovrik::updater
