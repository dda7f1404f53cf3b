/*
 * Turns a JSON Web Key Set into a map from key id to OpenSSL RSA public key and offers two sources
 * of such sets. FileJwks re-parses its file whenever the modification time differs from the last
 * load. UrlJwks fetches over HTTP and keeps the set until its Cache-Control max-age runs out; when
 * renewed() asks again, it refetches at most once per minimum interval. Each source guards its
 * cached set with a mutex and hands out shared_ptrs, so a caller keeps the set it got even after a
 * later reload replaces it.
 */
#include "jwks.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "dovrik/bounded_json.hpp"
#include "dovrik/crypto.hpp"
#include "http_client.hpp"

namespace dovrik::server {

namespace {

// Passed to http_get as the largest body it will take.
constexpr std::size_t kMaxKeySetBytes = 1024 * 1024;
// Keys whose modulus is under 2048 bits are dropped from the set.
constexpr int kMinimumRsaBits = 2048;
constexpr std::chrono::seconds kDefaultKeepFor{3600};
constexpr std::chrono::seconds kMinimumRefetchInterval{60};

// These deleters let unique_ptr and shared_ptr free the OpenSSL objects on every early return
// below.
struct BignumFree {
    void operator()(BIGNUM* bn) const noexcept { BN_free(bn); }
};
struct ParamBuildFree {
    void operator()(OSSL_PARAM_BLD* bld) const noexcept { OSSL_PARAM_BLD_free(bld); }
};
struct ParamFree {
    void operator()(OSSL_PARAM* params) const noexcept { OSSL_PARAM_free(params); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const noexcept { EVP_PKEY_CTX_free(ctx); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};

std::unique_ptr<BIGNUM, BignumFree> big_number(const std::string& base64url) {
    const auto bytes = crypto::base64url_decode(base64url);
    // A value that fails to decode, or decodes to no bytes, gives null, and the caller then
    // rejects the key.
    if (!bytes || bytes->empty()) return nullptr;
    return std::unique_ptr<BIGNUM, BignumFree>(
        BN_bin2bn(bytes->data(), static_cast<int>(bytes->size()), nullptr));
}

std::shared_ptr<EVP_PKEY> rsa_public_key(const std::string& n, const std::string& e) {
    const auto modulus = big_number(n);
    const auto exponent = big_number(e);
    // Only the modulus is checked for size; the exponent must merely decode.
    if (!modulus || !exponent || BN_num_bits(modulus.get()) < kMinimumRsaBits) return nullptr;
    std::unique_ptr<OSSL_PARAM_BLD, ParamBuildFree> build(OSSL_PARAM_BLD_new());
    if (!build || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get())) {
        return nullptr;
    }
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(build.get()));
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(
        EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return nullptr;
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        return nullptr;
    }
    // The shared_ptr carries its deleter, so the key is freed when the last KeySet holding it
    // goes.
    return std::shared_ptr<EVP_PKEY>(raw, PkeyFree{});
}

std::chrono::seconds keep_for(std::string cache_control) {
    // Lower-cased so "Max-Age=" matches too.
    for (auto& c : cache_control)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto at = cache_control.find("max-age=");
    if (at == std::string::npos) return kDefaultKeepFor;
    // When the digits run to the end of the string, find_first_not_of returns npos and substr
    // clamps the length. Example: "public, max-age=19045, must-revalidate" gives "19045", so 19045
    // s.
    const auto digits = cache_control.substr(
        at + 8, cache_control.find_first_not_of("0123456789", at + 8) - at - 8);
    // An empty or over-long number falls back to an hour, and nine digits keep stol in range.
    // "max-age=0" passes and gives zero, so the set expires at once.
    if (digits.empty() || digits.size() > 9) return kDefaultKeepFor;
    return std::chrono::seconds(std::stol(digits));
}

}  // namespace

KeySet KeySet::parse(std::string_view json_text) {
    const auto doc = parse_bounded_json_or_discarded(json_text);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("keys") ||
        !doc.at("keys").is_array()) {
        throw JwksUnavailable("the key set is not a JSON Web Key Set");
    }
    KeySet set;
    for (const auto& key : doc.at("keys")) {
        // Entries that are not objects, and keys that fail the tests below, are skipped silently,
        // so a set may end up empty without an error.
        if (!key.is_object()) continue;
        const auto text = [&](const char* name) {
            const auto found = key.find(name);
            return found != key.end() && found->is_string() ? found->get<std::string>()
                                                            : std::string();
        };
        if (text("kty") != "RSA" || text("kid").empty()) continue;
        // alg and use may be absent; when present, they must be RS256 and sig.
        if (!text("alg").empty() && text("alg") != "RS256") continue;
        if (!text("use").empty() && text("use") != "sig") continue;
        if (auto public_key = rsa_public_key(text("n"), text("e"))) {
            // emplace keeps the first key when a kid repeats.
            set.keys_.emplace(text("kid"), std::move(public_key));
        }
    }
    return set;
}

EVP_PKEY* KeySet::find(std::string_view kid) const {
    const auto found = keys_.find(kid);
    // The pointer is borrowed and stays valid only while this KeySet lives.
    return found == keys_.end() ? nullptr : found->second.get();
}

std::shared_ptr<const KeySet> FileJwks::current() {
    std::lock_guard lock(mutex_);
    std::error_code error;
    // The error_code overload turns a missing file into JwksUnavailable rather than a
    // filesystem_error.
    const auto modified = std::filesystem::last_write_time(file_, error);
    if (error) throw JwksUnavailable("cannot read the key set file " + file_.string());
    // Any change of time reloads the file, even one to an earlier time.
    if (!keys_ || modified != loaded_time_) {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) throw JwksUnavailable("cannot read the key set file " + file_.string());
        // If parse throws, neither keys_ nor loaded_time_ changes, so the previous set stays and
        // the next call tries again.
        keys_ = std::make_shared<const KeySet>(KeySet::parse(text.str()));
        loaded_time_ = modified;
    }
    return keys_;
}

std::shared_ptr<const KeySet> UrlJwks::fetch_locked() {
    HttpAnswer answer;
    try {
        answer = http_get(url_, kMaxKeySetBytes);
    } catch (const HttpFetchError& e) {
        throw JwksUnavailable(std::string("cannot fetch the key set: ") + e.what());
    }
    if (answer.status != 200) {
        throw JwksUnavailable("the key set address answered " + std::to_string(answer.status));
    }
    // A bad answer throws here before the cache and expiry change, so the old set is kept and the
    // next current() fetches again.
    keys_ = std::make_shared<const KeySet>(KeySet::parse(answer.body));
    fetched_at_ = clock_.now();
    expires_at_ = fetched_at_ + keep_for(answer.cache_control);
    return keys_;
}

std::shared_ptr<const KeySet> UrlJwks::current() {
    std::lock_guard lock(mutex_);
    // Served from the cache until it expires; after that every call fetches again.
    if (keys_ && clock_.now() < expires_at_) return keys_;
    return fetch_locked();
}

std::shared_ptr<const KeySet> UrlJwks::renewed() {
    std::lock_guard lock(mutex_);
    // Tokens with made-up key ids must not turn the server into a request amplifier.
    if (keys_ && clock_.now() < fetched_at_ + kMinimumRefetchInterval) return keys_;
    return fetch_locked();
}

std::shared_ptr<JwksSource> make_jwks_source(const std::string& location, const Clock& clock) {
    // Only the scheme decides; anything else is taken as a file path.
    if (location.starts_with("http://") || location.starts_with("https://")) {
        return std::make_shared<UrlJwks>(location, clock);
    }
    return std::make_shared<FileJwks>(location);
}

}  // namespace dovrik::server
