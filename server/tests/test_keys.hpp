// RSA key pairs made at test time and ID tokens signed with them, standing in for Google's.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace dovrik::server::testing {

class TestKey {
  public:
    explicit TestKey(std::string kid);
    const std::string& kid() const { return kid_; }
    // This key's public half as a JSON Web Key.
    nlohmann::json jwk() const;
    // header.claims.signature with RS256 under this key; the header's kid is this key's
    // unless `header` names another.
    std::string sign(const nlohmann::json& claims, nlohmann::json header = nullptr) const;

  private:
    struct Free {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    std::string kid_;
    std::unique_ptr<EVP_PKEY, Free> key_;
};

nlohmann::json key_set(std::initializer_list<const TestKey*> keys);
std::string unsigned_token(const nlohmann::json& header, const nlohmann::json& claims);

}  // namespace dovrik::server::testing
