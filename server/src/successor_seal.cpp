/*
 * Encrypts the token pair that a refresh issued so that the same pair can be handed out again when
 * the replaced refresh token is presented a second time, and decrypts it for that retry. key_for
 * turns the replaced token into a 32-byte AES-256-GCM key by HMAC-SHA-256, so seal_successor and
 * open_successor must be given the same token. A seal is laid out as a 12-byte random nonce, then
 * the ciphertext of "access\nrefresh", then the 16-byte GCM tag.
 */
#include "successor_seal.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "dovrik/crypto.hpp"

namespace dovrik::server {

namespace {

// These two sizes fix the seal's layout and are used to slice it in both directions.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
// Every key is derived from this label, so changing it means seals made earlier no longer open.
constexpr std::string_view kKeyLabel = "dovrik refresh successor v1";

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// The token serves as the HMAC key and the label as the message. This throws when OpenSSL fails or
// returns anything other than 32 bytes.
std::array<std::uint8_t, 32> key_for(std::string_view token) {
    std::array<std::uint8_t, 32> key{};
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), token.data(), static_cast<int>(token.size()),
              reinterpret_cast<const unsigned char*>(kKeyLabel.data()), kKeyLabel.size(),
              key.data(), &size) ||
        size != key.size()) {
        throw std::runtime_error("HMAC-SHA-256 failed");
    }
    return key;
}

}  // namespace

std::vector<std::uint8_t> seal_successor(std::string_view replaced_token, const TokenPair& pair) {
    // open_successor splits at the first newline, so a newline inside the access token would move
    // the split.
    const std::string plain = pair.access + "\n" + pair.refresh;
    const auto key = key_for(replaced_token);
    std::vector<std::uint8_t> sealed = crypto::random_bytes(kNonceBytes);
    // GCM output is as long as its input. For a 100-byte plain the vector grows to 12 + 100 + 16 =
    // 128 bytes, and the random nonce at its front also serves as the IV.
    sealed.resize(kNonceBytes + plain.size() + kTagBytes);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    int final_written = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), sealed.data() + kNonceBytes, &written,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), sealed.data() + kNonceBytes + written, &final_written) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                            sealed.data() + kNonceBytes + plain.size()) != 1) {
        // CipherCtx frees the context on this throw as well as on return.
        throw std::runtime_error("sealing the refreshed tokens failed");
    }
    return sealed;
}

std::optional<TokenPair> open_successor(std::string_view replaced_token,
                                        std::span<const std::uint8_t> sealed) {
    // Fewer than 28 bytes cannot hold the nonce and the tag. Exactly 28 bytes decrypts to an empty
    // plain, which has no newline and so yields nullopt.
    if (sealed.size() < kNonceBytes + kTagBytes) return std::nullopt;
    const auto key = key_for(replaced_token);
    const std::size_t text_size = sealed.size() - kNonceBytes - kTagBytes;
    std::string plain(text_size, '\0');
    std::array<std::uint8_t, kTagBytes> tag{};
    // The tag must be set before DecryptFinal, which verifies it. A wrong token or a changed byte
    // fails there and returns nullopt instead of throwing.
    std::copy(sealed.end() - kTagBytes, sealed.end(), tag.begin());
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    int final_written = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                          sealed.data() + kNonceBytes, static_cast<int>(text_size)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + written,
                            &final_written) != 1) {
        return std::nullopt;
    }
    const auto newline = plain.find('\n');
    if (newline == std::string::npos) return std::nullopt;
    // For "a1\nr2" this gives access "a1" and refresh "r2". Any later newlines stay inside
    // refresh.
    return TokenPair{plain.substr(0, newline), plain.substr(newline + 1)};
}

}  // namespace dovrik::server
