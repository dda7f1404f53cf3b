/*
 * Makes a fresh 2048-bit RSA key for each TestKey, publishes its public half as a JSON Web Key,
 * and signs RS256 tokens with it, so tests can act as an ID-token issuer. b64 and bignum_param
 * turn text and key numbers into base64url. unsigned_token joins the encoded header and claims,
 * which sign then signs and extends with the signature. key_set gathers the JWKs of several keys
 * into one {"keys": [...]} document.
 */
#include "test_keys.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/rsa.h>

#include <stdexcept>
#include <vector>

#include "dovrik/crypto.hpp"

namespace dovrik::server::testing {

namespace {

// Encodes the text's raw bytes, with no terminator, as base64url; used for the JSON header and
// claims segments.
std::string b64(std::string_view text) {
    return crypto::base64url_encode(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// EVP_PKEY_get_bn_param allocates the BIGNUM, so the unique_ptr frees it on every return path.
// BN_bn2bin writes the number big-endian with no leading zero bytes, which is the form the JWK n
// and e fields use.
std::string bignum_param(EVP_PKEY* key, const char* name) {
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) throw std::runtime_error("no RSA param");
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(raw, BN_free);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(BN_num_bytes(bn.get())));
    BN_bn2bin(bn.get(), bytes.data());
    return crypto::base64url_encode(bytes);
}

}  // namespace

// EVP_RSA_gen answers null on failure, so a TestKey either holds a usable key or is never built.
TestKey::TestKey(std::string kid) : kid_(std::move(kid)), key_(EVP_RSA_gen(2048)) {
    if (!key_) throw std::runtime_error("RSA key generation failed");
}

nlohmann::json TestKey::jwk() const {
    return {{"kty", "RSA"},
            {"alg", "RS256"},
            {"use", "sig"},
            {"kid", kid_},
            {"n", bignum_param(key_.get(), OSSL_PKEY_PARAM_RSA_N)},
            {"e", bignum_param(key_.get(), OSSL_PKEY_PARAM_RSA_E)}};
}

// The dumps are compact, with no indentation, and the segments are joined with a dot; this string
// is exactly what sign signs.
std::string unsigned_token(const nlohmann::json& header, const nlohmann::json& claims) {
    return b64(header.dump()) + "." + b64(claims.dump());
}

std::string TestKey::sign(const nlohmann::json& claims, nlohmann::json header) const {
    // A null header gets the default RS256/JWT one with this key's kid; a test can pass its own
    // header to name another kid or algorithm while still signing with this key.
    if (header.is_null()) header = {{"alg", "RS256"}, {"typ", "JWT"}, {"kid", kid_}};
    const std::string signing_input = unsigned_token(header, claims);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t length = 0;
    // EVP_DigestSign called with a null buffer only reports the largest signature length, so the
    // buffer can be sized before the real call.
    if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length,
                       reinterpret_cast<const unsigned char*>(signing_input.data()),
                       signing_input.size()) != 1) {
        throw std::runtime_error("signing failed");
    }
    std::vector<std::uint8_t> signature(length);
    if (EVP_DigestSign(ctx.get(), signature.data(), &length,
                       reinterpret_cast<const unsigned char*>(signing_input.data()),
                       signing_input.size()) != 1) {
        throw std::runtime_error("signing failed");
    }
    // The second call sets length to the bytes actually written, which can be shorter than the
    // first estimate.
    signature.resize(length);
    return signing_input + "." + crypto::base64url_encode(signature);
}

// The keys keep the order they are passed in; an empty list gives {"keys": []}.
nlohmann::json key_set(std::initializer_list<const TestKey*> keys) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto* key : keys) list.push_back(key->jwk());
    return {{"keys", list}};
}

}  // namespace dovrik::server::testing
