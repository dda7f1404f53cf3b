/*
 * Issues, rotates, checks and prunes bearer tokens, keeping only each token's SHA-256 hash in the
 * database. start_session writes a session row and then its first access and refresh tokens inside
 * the caller's transaction. rotate runs in its own write transaction: it issues a new pair, marks
 * the old refresh token superseded and records the successor's hash. When a grace window is
 * configured, it also stores the new pair sealed, so that a quick retry can be given that pair
 * again. Any other reuse deletes the session. prune removes expired tokens, stale sealed pairs and
 * sessions left with no refresh tokens.
 */
#include "tokens.hpp"

#include <cstdio>

#include "api_error.hpp"
#include "dovrik/crypto.hpp"

namespace dovrik::server {

namespace {
// Tokens are 43 characters; anything much longer is not one of ours and is not worth hashing.
constexpr std::size_t kMaxTokenLength = 256;
}  // namespace

std::string new_token() {
    return crypto::base64url_encode(crypto::random_bytes(32));
}

std::vector<std::uint8_t> token_hash(std::string_view token) {
    return crypto::sha256(token);
}

std::string new_uuid() {
    auto bytes = crypto::random_bytes(16);
    // Sets the version nibble to 4 and the variant bits to binary 10, which is the RFC 4122
    // random-UUID layout.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    const std::string hex = crypto::hex_encode(bytes);
    // 16 bytes give 32 hex characters, split into groups of 8-4-4-4-12.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20);
}

std::string TokenService::issue_access(DbSession& tx, std::int64_t session_id) {
    std::string token = new_token();
    auto insert =
        tx.query("INSERT INTO access_tokens (token_hash, session_id, expires_at) VALUES (?, ?, ?)");
    insert->bind_blob(1, token_hash(token));
    insert->bind_int64(2, session_id);
    // The expiry is stored as Unix seconds; authenticate accepts the token only while expires_at
    // is strictly greater than now.
    insert->bind_int64(3, unix_seconds(clock_.now() + access_ttl_));
    insert.next();
    return token;
}

std::string TokenService::issue_refresh(DbSession& tx, std::int64_t session_id) {
    std::string token = new_token();
    auto insert = tx.query(
        "INSERT INTO refresh_tokens (token_hash, session_id, expires_at) VALUES (?, ?, ?)");
    insert->bind_blob(1, token_hash(token));
    insert->bind_int64(2, session_id);
    insert->bind_int64(3, unix_seconds(clock_.now() + refresh_ttl_));
    insert.next();
    return token;
}

IssuedTokens TokenService::start_session(DbSession& tx, std::int64_t account_id,
                                         std::string_view method, const DeviceInfo& device) {
    IssuedTokens issued;
    issued.device_id = new_uuid();
    std::int64_t session_id = 0;
    {
        auto insert = tx.query(
            "INSERT INTO sessions (account_id, device_id, method, platform, app_version, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?) RETURNING id");
        insert->bind_int64(1, account_id);
        insert->bind_text(2, issued.device_id);
        insert->bind_text(3, method);
        insert->bind_text(4, device.platform);
        insert->bind_text(5, device.app_version);
        insert->bind_int64(6, unix_seconds(clock_.now()));
        insert.next();
        // The id from RETURNING is the session that both tokens below belong to. The block scope
        // ends the insert statement before the token inserts run.
        session_id = insert->column_int64(0);
    }
    issued.access = issue_access(tx, session_id);
    issued.refresh = issue_refresh(tx, session_id);
    return issued;
}

RotatedTokens TokenService::rotate(std::string_view refresh_token) {
    // Length is checked before hashing or touching the database, so empty or oversized input fails
    // at once.
    if (refresh_token.empty() || refresh_token.size() > kMaxTokenLength) throw unauthorized();
    enum class Verdict { Rotated, Retried, Unknown, Reused };
    RotatedTokens rotated;
    // The revocation after a reuse must be committed, so the verdict leaves the transaction as
    // a value and the 401 is raised only after it.
    const Verdict verdict = db_.write([&](DbSession& tx) {
        const auto hash = token_hash(refresh_token);
        const auto now = unix_seconds(clock_.now());
        std::int64_t session_id = 0;
        std::int64_t expires_at = 0;
        bool superseded = false;
        std::optional<std::int64_t> replaced_at;
        std::vector<std::uint8_t> successor_hash;
        std::vector<std::uint8_t> sealed;
        {
            auto find = tx.query(
                "SELECT session_id, expires_at, superseded, replaced_at, successor_hash, "
                "sealed_successor FROM refresh_tokens WHERE token_hash = ?");
            find->bind_blob(1, hash);
            // An unknown hash changes nothing and later becomes a 401.
            if (!find.next()) return Verdict::Unknown;
            session_id = find->column_int64(0);
            expires_at = find->column_int64(1);
            superseded = find->column_int64(2) != 0;
            if (!find->column_is_null(3)) replaced_at = find->column_int64(3);
            const auto blob = [&](int column) {
                const auto bytes = find->column_blob(column);
                return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
            };
            successor_hash = blob(4);
            sealed = blob(5);
        }
        if (superseded) {
            if (const auto again =
                    retried_pair(tx, refresh_token, replaced_at, successor_hash, sealed, now)) {
                // Clearing the seal allows only one retry: the same old token presented again
                // finds sealed empty, retried_pair returns nothing, and the session is deleted.
                auto forget = tx.query(
                    "UPDATE refresh_tokens SET sealed_successor = NULL WHERE token_hash = ?");
                forget->bind_blob(1, hash);
                forget.next();
                rotated = *again;
                return Verdict::Retried;
            }
            // Deleting the session ends every token of this sign-in, because authenticate only
            // accepts access tokens that join to a live session row.
            auto revoke = tx.query("DELETE FROM sessions WHERE id = ?");
            revoke->bind_int64(1, session_id);
            revoke.next();
            return Verdict::Reused;
        }
        // An expired, unsuperseded token is refused but stays in the table until prune removes it.
        if (expires_at <= now) return Verdict::Unknown;
        rotated.access = issue_access(tx, session_id);
        rotated.refresh = issue_refresh(tx, session_id);
        {
            auto retire = tx.query(
                "UPDATE refresh_tokens SET superseded = 1, replaced_at = ?, successor_hash = ?, "
                "sealed_successor = ? WHERE token_hash = ?");
            retire->bind_int64(1, now);
            retire->bind_blob(2, token_hash(rotated.refresh));
            // With no grace window nothing is sealed, so retried_pair always declines and any
            // reuse of a traded token revokes the sign-in.
            if (refresh_grace_.count() > 0) {
                retire->bind_blob(3, seal_successor(refresh_token, rotated));
            } else {
                retire->bind_null(3);
            }
            retire->bind_blob(4, hash);
            retire.next();
        }
        return Verdict::Rotated;
    });
    if (verdict == Verdict::Reused) {
        std::fprintf(stderr, "a superseded refresh token was presented; its sign-in is revoked\n");
    }
    // Unknown and Reused both end in 401. Because the lambda returned normally, the session
    // deletion for Reused has already been committed.
    if (verdict != Verdict::Rotated && verdict != Verdict::Retried) throw unauthorized();
    return rotated;
}

std::optional<RotatedTokens> TokenService::retried_pair(
    DbSession& tx, std::string_view refresh_token, std::optional<std::int64_t> replaced_at,
    const std::vector<std::uint8_t>& successor_hash, const std::vector<std::uint8_t>& sealed,
    std::int64_t now) {
    // Example: replaced_at = 1000 and a grace of 30 allow retries while now is 1000 through 1029;
    // at 1030 the old token counts as reused.
    if (sealed.empty() || !replaced_at || now >= *replaced_at + refresh_grace_.count()) {
        return std::nullopt;
    }
    // Once the successor has been traded in turn, the client has moved on: an old token coming
    // back now is a replay.
    auto successor = tx.query("SELECT superseded FROM refresh_tokens WHERE token_hash = ?");
    successor->bind_blob(1, successor_hash);
    // A successor that is gone, for instance pruned or deleted with its session, also disqualifies
    // the retry.
    if (!successor.next() || successor->column_int64(0) != 0) return std::nullopt;
    return open_successor(refresh_token, sealed);
}

void TokenService::revoke(std::string_view refresh_token) {
    if (refresh_token.empty() || refresh_token.size() > kMaxTokenLength) return;
    db_.write([&](DbSession& tx) {
        auto revoke = tx.query(
            "DELETE FROM sessions WHERE id = "
            "(SELECT session_id FROM refresh_tokens WHERE token_hash = ?)");
        revoke->bind_blob(1, token_hash(refresh_token));
        revoke.next();
    });
}

Caller TokenService::authenticate(std::string_view access_token) {
    return db_.read([&](DbSession& db) { return authenticate(db, access_token); });
}

Caller TokenService::authenticate(DbSession& db, std::string_view access_token) {
    if (access_token.empty() || access_token.size() > kMaxTokenLength) throw unauthorized();
    auto find = db.query(
        "SELECT s.account_id, s.id FROM access_tokens t JOIN sessions s "
        "ON s.id = t.session_id WHERE t.token_hash = ? AND t.expires_at > ?");
    find->bind_blob(1, token_hash(access_token));
    find->bind_int64(2, unix_seconds(clock_.now()));
    if (!find.next()) throw unauthorized();
    return Caller{find->column_int64(0), find->column_int64(1)};
}

Account TokenService::signed_in_account(DbSession& db, std::string_view access_token) {
    if (access_token.empty() || access_token.size() > kMaxTokenLength) throw unauthorized();
    auto account = accounts::find_by_access_token(db, token_hash(access_token), clock_.now());
    if (!account) throw unauthorized();
    return std::move(*account);
}

std::int64_t TokenService::prune() {
    const auto now = unix_seconds(clock_.now());
    return db_.write([&](DbSession& tx) {
        std::int64_t removed = 0;
        for (const char* sql : {"DELETE FROM access_tokens WHERE expires_at <= ?",
                                "DELETE FROM refresh_tokens WHERE expires_at <= ?"}) {
            auto remove = tx.query(sql);
            remove->bind_int64(1, now);
            remove.next();
            removed += tx.changes();
        }
        // A sealed pair is only for a retry within the grace window.
        {
            auto forget = tx.query(
                "UPDATE refresh_tokens SET sealed_successor = NULL "
                "WHERE sealed_successor IS NOT NULL AND replaced_at <= ?");
            // Matches retried_pair's cutoff: a seal is dropped once now >= replaced_at + grace,
            // the point at which it could no longer be used.
            forget->bind_int64(1, now - refresh_grace_.count());
            forget.next();
        }
        // A sign-in whose every refresh token has lapsed can never be resumed.
        tx.run(
            "DELETE FROM sessions WHERE NOT EXISTS "
            "(SELECT 1 FROM refresh_tokens r WHERE r.session_id = sessions.id)");
        // A superseded refresh token still counts as a row, so it keeps its session until it
        // expires and is deleted above.
        removed += tx.changes();
        return removed;
    });
}

}  // namespace dovrik::server
