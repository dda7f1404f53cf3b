/*
 * Parses minisign public keys and checks minisign signature files with libsodium. Both entry
 * points first start libsodium, split their input into trimmed lines with lines_of and decode each
 * base64 field with base64, which turns any malformed field into a bad_signature error.
 * verify_minisign checks in a fixed order: the file's shape, the algorithm tag, the key id, the
 * signature over the message and then the global signature over the trusted comment. The trusted
 * comment is returned only after every one of these checks has passed.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "updater/update_error.hpp"

namespace dovrik::updater {
namespace {

// Strips CR, LF and spaces from the end but only spaces from the front, so "abc \r" becomes "abc";
// tabs are kept.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// Splits at each LF and trims every piece. A final LF adds no empty line because the loop stops
// once the text is used up, so "a\r\nb\n" gives ["a", "b"]. Blank lines in the middle stay as
// empty entries, which keeps the fixed line positions that verify_minisign reads.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(trim(text.substr(0, end)));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::uint8_t> base64(std::string_view text, const char* what) {
    // Decoded base64 is never longer than its text, so the input length is a big enough buffer.
    // The result is then shrunk to the decoded length: the 56 characters of a key give 42 bytes.
    std::vector<std::uint8_t> bytes(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        throw UpdateError::bad_signature(std::string(what) + " is not base64");
    }
    bytes.resize(length);
    return bytes;
}

void ensure_sodium() {
    if (sodium_init() < 0) throw UpdateError::local("libsodium could not start");
}

}  // namespace

MinisignPublicKey parse_minisign_public_key(std::string_view text) {
    ensure_sodium();
    std::string_view line;
    // Takes the first non-empty line that is not an untrusted comment, so both the bare key line
    // and a whole .pub file are accepted. When no such line exists, the empty view fails the
    // decoding or the size check below.
    for (const auto candidate : lines_of(text)) {
        if (!candidate.empty() && !candidate.starts_with("untrusted comment:")) {
            line = candidate;
            break;
        }
    }
    const auto bytes = base64(line, "the public key");
    // The 42 bytes are the 2-byte "Ed" tag, the 8-byte key id at offset 2 and the 32-byte Ed25519
    // key at offset 10.
    if (bytes.size() != 42 || bytes[0] != 'E' || bytes[1] != 'd') {
        throw UpdateError::bad_signature("the public key is not an Ed25519 minisign key");
    }
    MinisignPublicKey key;
    std::copy_n(bytes.begin() + 2, 8, key.key_id.begin());
    std::copy_n(bytes.begin() + 10, 32, key.key.begin());
    return key;
}

std::string verify_minisign(std::string_view message, std::string_view signature_file,
                            const MinisignPublicKey& key) {
    ensure_sodium();
    const auto lines = lines_of(signature_file);
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") ||
        !lines[2].starts_with("trusted comment: ")) {
        throw UpdateError::bad_signature("the signature file is not in minisign's format");
    }
    const auto signature = base64(lines[1], "the signature");
    // The 74 bytes are a 2-byte algorithm tag, the 8-byte key id at offset 2 and the 64-byte
    // signature at offset 10.
    if (signature.size() != 74) throw UpdateError::bad_signature("the signature has a wrong size");
    const bool prehashed = signature[0] == 'E' && signature[1] == 'D';
    const bool legacy = signature[0] == 'E' && signature[1] == 'd';
    if (!prehashed && !legacy) {
        throw UpdateError::bad_signature("unknown signature algorithm");
    }
    if (!std::equal(key.key_id.begin(), key.key_id.end(), signature.begin() + 2)) {
        throw UpdateError::bad_signature("signed with another key");
    }
    const std::uint8_t* sig = signature.data() + 10;
    bool good = false;
    // "ED" signatures cover the 64-byte unkeyed BLAKE2b hash of the message; "Ed" signatures cover
    // the raw message bytes.
    if (prehashed) {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(),
                           reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                           nullptr, 0);
        good = crypto_sign_verify_detached(sig, hash.data(), hash.size(), key.key.data()) == 0;
    } else {
        good =
            crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(message.data()),
                                        message.size(), key.key.data()) == 0;
    }
    if (!good) throw UpdateError::bad_signature("the signature does not match the document");

    // The global signature covers the 64 signature bytes followed by this text. Editing the
    // comment, or pairing it with another signature line, therefore fails the second check.
    const std::string_view trusted = lines[2].substr(std::string_view("trusted comment: ").size());
    const auto global = base64(lines[3], "the global signature");
    if (global.size() != crypto_sign_BYTES) {
        throw UpdateError::bad_signature("the global signature has a wrong size");
    }
    std::vector<std::uint8_t> signed_part(sig, sig + crypto_sign_BYTES);
    signed_part.insert(signed_part.end(), trusted.begin(), trusted.end());
    if (crypto_sign_verify_detached(global.data(), signed_part.data(), signed_part.size(),
                                    key.key.data()) != 0) {
        throw UpdateError::bad_signature("the trusted comment was changed");
    }
    return std::string(trusted);
}

}  // namespace dovrik::updater
