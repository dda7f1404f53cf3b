// Checks Google ID tokens: an RS256 signature by one of Google's keys, Google as the issuer,
// this server's OAuth client as the audience, and a token that has not expired.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "clock.hpp"
#include "jwks.hpp"

namespace dovrik::server {

// The token is not acceptable; the text says why (it never contains the token).
class InvalidIdToken : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct GoogleIdentity {
    std::string sub;
    std::optional<std::string> email;
    std::optional<std::string> name;
};

class GoogleIdTokenVerifier {
  public:
    GoogleIdTokenVerifier(std::string client_id, std::shared_ptr<JwksSource> keys,
                          const Clock& clock)
        : client_id_(std::move(client_id)), keys_(std::move(keys)), clock_(clock) {}

    bool enabled() const noexcept { return !client_id_.empty() && keys_; }
    // Throws InvalidIdToken, or JwksUnavailable when the keys cannot be had.
    GoogleIdentity verify(std::string_view id_token) const;

  private:
    std::string client_id_;
    std::shared_ptr<JwksSource> keys_;
    const Clock& clock_;
};

}  // namespace dovrik::server
