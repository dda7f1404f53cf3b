// Bearer tokens. Both kinds are 32 random bytes handed out once in Base64url and kept only as
// SHA-256 hashes, so a copy of the data file lets nobody act as a user. Access tokens are
// opaque rather than signed: every request looks its token up, which makes sign-out, reuse
// detection and account deletion take effect at once instead of when a signed token expires.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "accounts.hpp"
#include "clock.hpp"
#include "database.hpp"
#include "successor_seal.hpp"

namespace dovrik::server {

struct DeviceInfo {
    std::string platform;
    std::string app_version;
};

struct IssuedTokens {
    std::string access;
    std::string refresh;
    std::string device_id;
};

using RotatedTokens = TokenPair;

// Who is calling, as proven by a valid access token.
struct Caller {
    std::int64_t account_id = 0;
    std::int64_t session_id = 0;
};

class TokenService {
  public:
    TokenService(Database& db, const Clock& clock, std::chrono::seconds access_ttl,
                 std::chrono::seconds refresh_ttl, std::chrono::seconds refresh_grace)
        : db_(db),
          clock_(clock),
          access_ttl_(access_ttl),
          refresh_ttl_(refresh_ttl),
          refresh_grace_(refresh_grace) {}

    // Opens a new sign-in for the account inside the caller's write transaction.
    IssuedTokens start_session(DbSession& tx, std::int64_t account_id, std::string_view method,
                               const DeviceInfo& device);
    // Trades a refresh token for a new pair. The token just traded, presented again within the
    // grace window while its successor is still unused, gets the same pair once more: that is a
    // client retrying after a lost answer, or two refreshes racing. Any other use of a traded
    // token means it leaked, and the whole sign-in is ended. Throws 401.
    RotatedTokens rotate(std::string_view refresh_token);
    // Ends the sign-in the refresh token belongs to; unknown tokens are ignored.
    void revoke(std::string_view refresh_token);
    // Throws 401 for a missing, unknown or expired token.
    Caller authenticate(std::string_view access_token);
    // The same on a connection the caller already holds, so that a request reads its caller
    // and its data on one read connection.
    Caller authenticate(DbSession& db, std::string_view access_token);
    // The account of the access token's sign-in in one statement; 401 as authenticate().
    Account signed_in_account(DbSession& db, std::string_view access_token);
    // Drops what can no longer be used; returns the number of rows removed.
    std::int64_t prune();

  private:
    std::string issue_access(DbSession& tx, std::int64_t session_id);
    // The pair handed out for the superseded token, when this use is an allowed retry.
    std::optional<RotatedTokens> retried_pair(DbSession& tx, std::string_view refresh_token,
                                              std::optional<std::int64_t> replaced_at,
                                              const std::vector<std::uint8_t>& successor_hash,
                                              const std::vector<std::uint8_t>& sealed,
                                              std::int64_t now);
    std::string issue_refresh(DbSession& tx, std::int64_t session_id);

    Database& db_;
    const Clock& clock_;
    std::chrono::seconds access_ttl_;
    std::chrono::seconds refresh_ttl_;
    std::chrono::seconds refresh_grace_;
};

// A fresh random token and the hash under which it is stored.
std::string new_token();
std::vector<std::uint8_t> token_hash(std::string_view token);
// A random version-4 UUID in its usual text form.
std::string new_uuid();

}  // namespace dovrik::server
