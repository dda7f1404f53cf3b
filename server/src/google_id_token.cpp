/*
 * Checks a Google ID token and turns it into a GoogleIdentity, throwing InvalidIdToken with a
 * reason at the first check that fails. The token is split at its two dots. The header must name
 * RS256 and a key id, and the signature over the raw "header.payload" bytes is checked against
 * that key from the JwksSource. Only after the signature holds are the claims decoded and checked:
 * issuer, audience, expiry, issue time and subject. Email and name are optional extras that are
 * dropped, not rejected, when they do not qualify.
 */
#include "google_id_token.hpp"

#include <nlohmann/json.hpp>
#include <vector>

#include "dovrik/bounded_json.hpp"
#include "dovrik/crypto.hpp"

namespace dovrik::server {

namespace {

using nlohmann::json;

// Tolerated difference between Google's clock and ours.
constexpr std::int64_t kClockSkewSeconds = 60;
// Longer tokens are refused before any decoding, which bounds the Base64 and JSON work one request
// can cause.
constexpr std::size_t kMaxTokenLength = 16 * 1024;

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const noexcept { EVP_MD_CTX_free(ctx); }
};

// Base64url-decodes one JWT segment and parses it with the bounded parser; `what` only names the
// segment in the error. Valid JSON that is not an object, such as an array or a number, is refused
// like a parse failure.
json decode_part(std::string_view part, const char* what) {
    const auto bytes = crypto::base64url_decode(part);
    if (!bytes) throw InvalidIdToken(std::string("the token's ") + what + " is not Base64url");
    auto value = parse_bounded_json_or_discarded(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (value.is_discarded() || !value.is_object()) {
        throw InvalidIdToken(std::string("the token's ") + what + " is not a JSON object");
    }
    return value;
}

// Verifies a SHA-256 signature with the given public key over the token's bytes exactly as
// received, never re-encoded. Any OpenSSL failure, including a context that cannot be allocated,
// counts as a mismatch.
bool verify_rs256(EVP_PKEY* key, std::string_view signed_part,
                  const std::vector<std::uint8_t>& signature) {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1) {
        return false;
    }
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(signed_part.data()),
                            signed_part.size()) == 1;
}

// An absent optional claim yields 0, and the caller only asks for one it has seen. An absent
// required claim or a non-number throws.
std::int64_t time_claim(const json& claims, const char* name, bool required) {
    const auto found = claims.find(name);
    if (found == claims.end()) {
        if (required) throw InvalidIdToken(std::string("the token has no `") + name + "`");
        return 0;
    }
    if (!found->is_number()) {
        throw InvalidIdToken(std::string("the token's `") + name + "` is not a number");
    }
    return found->get<std::int64_t>();
}

// `aud` may be one string or an array; non-string entries are skipped, and any other type never
// matches.
bool audience_matches(const json& aud, const std::string& client_id) {
    if (aud.is_string()) return aud.get<std::string>() == client_id;
    if (aud.is_array()) {
        for (const auto& item : aud) {
            if (item.is_string() && item.get<std::string>() == client_id) return true;
        }
    }
    return false;
}

}  // namespace

GoogleIdentity GoogleIdTokenVerifier::verify(std::string_view id_token) const {
    if (!enabled()) throw InvalidIdToken("Google sign-in is not configured");
    if (id_token.size() > kMaxTokenLength) throw InvalidIdToken("the token is too long");
    const auto first_dot = id_token.find('.');
    const auto second_dot =
        first_dot == std::string_view::npos ? first_dot : id_token.find('.', first_dot + 1);
    // Exactly two dots: "a.b" leaves second_dot at npos and "a.b.c.d" finds a third dot, so both
    // are refused. Empty segments pass here and fail in the decoding.
    if (second_dot == std::string_view::npos ||
        id_token.find('.', second_dot + 1) != std::string_view::npos) {
        throw InvalidIdToken("the token is not a signed JWT");
    }
    const auto header = decode_part(id_token.substr(0, first_dot), "header");
    // The algorithm is fixed here, never taken from the token: "none" or HS256 with the public
    // key as secret must not get through.
    const auto alg = header.find("alg");
    if (alg == header.end() || !alg->is_string() || alg->get<std::string>() != "RS256") {
        throw InvalidIdToken("the token is not signed with RS256");
    }
    const auto kid_field = header.find("kid");
    if (kid_field == header.end() || !kid_field->is_string()) {
        throw InvalidIdToken("the token names no signing key");
    }
    const std::string kid = kid_field->get<std::string>();
    const auto signature = crypto::base64url_decode(id_token.substr(second_dot + 1));
    if (!signature) throw InvalidIdToken("the token's signature is not Base64url");

    // On a miss the key set is renewed once and searched again, so a newly rotated Google key is
    // picked up; a second miss is final.
    auto keys = keys_->current();
    EVP_PKEY* key = keys->find(kid);
    if (!key) {
        keys = keys_->renewed();
        key = keys->find(kid);
    }
    if (!key) throw InvalidIdToken("the token is signed with an unknown key");
    // The signature is checked before the claims are decoded, so no claim from an unsigned or
    // forged payload is ever looked at.
    if (!verify_rs256(key, id_token.substr(0, second_dot), *signature)) {
        throw InvalidIdToken("the token's signature does not match");
    }

    const auto claims =
        decode_part(id_token.substr(first_dot + 1, second_dot - first_dot - 1), "claims");
    const auto iss = claims.find("iss");
    if (iss == claims.end() || !iss->is_string() ||
        (iss->get<std::string>() != "accounts.google.com" &&
         iss->get<std::string>() != "https://accounts.google.com")) {
        throw InvalidIdToken("the token was not issued by Google");
    }
    if (!claims.contains("aud") || !audience_matches(claims.at("aud"), client_id_)) {
        throw InvalidIdToken("the token was issued for another client");
    }
    const auto now = unix_seconds(clock_.now());
    // With 60 s of skew, exp = now − 60 is expired, while exp = now − 59 still passes.
    if (time_claim(claims, "exp", true) + kClockSkewSeconds <= now) {
        throw InvalidIdToken("the token has expired");
    }
    // Optional: an iat up to 60 s ahead of our clock passes; now + 61 is refused.
    if (claims.contains("iat") && time_claim(claims, "iat", false) - kClockSkewSeconds > now) {
        throw InvalidIdToken("the token was issued in the future");
    }
    const auto sub = claims.find("sub");
    if (sub == claims.end() || !sub->is_string() || sub->get<std::string>().empty() ||
        sub->get<std::string>().size() > 255) {
        throw InvalidIdToken("the token has no subject");
    }

    GoogleIdentity identity;
    identity.sub = sub->get<std::string>();
    // Only an address Google has verified may stand for the account.
    const auto verified = claims.find("email_verified");
    // Google may send the flag as a boolean or as the string "true"; any other value leaves the
    // email out.
    const bool email_verified = verified != claims.end() &&
                                ((verified->is_boolean() && verified->get<bool>()) ||
                                 (verified->is_string() && verified->get<std::string>() == "true"));
    const auto email = claims.find("email");
    // An over-long email or name is dropped silently instead of failing the sign-in.
    if (email_verified && email != claims.end() && email->is_string() &&
        email->get<std::string>().size() <= 320) {
        identity.email = email->get<std::string>();
    }
    const auto name = claims.find("name");
    if (name != claims.end() && name->is_string() && name->get<std::string>().size() <= 256) {
        identity.name = name->get<std::string>();
    }
    return identity;
}

}  // namespace dovrik::server
