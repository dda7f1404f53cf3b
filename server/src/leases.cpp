/*
 * Gives named, time-limited leases kept in the database's leases table, so that one holder at a
 * time owns a name until the lease runs out. Each Leases object is a single holder, with an id
 * fixed at construction; try_take both takes and renews, and release gives up only a lease this
 * holder still owns.
 */
#include "leases.hpp"

#include "tokens.hpp"

namespace dovrik::server {

Leases::Leases(Database& db, const Clock& clock) : db_(db), clock_(clock), holder_(new_uuid()) {}

bool Leases::try_take(std::string_view name, std::chrono::seconds hold) {
    const auto now = unix_seconds(clock_.now());
    return db_.write([&](DbSession& tx) {
        // The row comes back only when this instance holds the lease afterwards.
        auto take = tx.query(
            "INSERT INTO leases (name, holder, expires_at) VALUES (?, ?, ?) "
            "ON CONFLICT (name) DO UPDATE SET holder = excluded.holder, "
            "expires_at = excluded.expires_at "
            "WHERE leases.expires_at <= ? OR leases.holder = ? RETURNING holder");
        take->bind_text(1, name);
        take->bind_text(2, holder_);
        // Example: with hold 30 s taken at now 1000, expires_at is 1030. Another holder fails at
        // 1029 and succeeds at 1030, because the test is <=.
        take->bind_int64(3, now + hold.count());
        take->bind_int64(4, now);
        take->bind_text(5, holder_);
        // A conflicting row that fails the WHERE is not updated and returns no row, so next() is
        // false.
        return take.next();
    });
}

void Leases::release(std::string_view name) {
    db_.write([&](DbSession& tx) {
        // Matching on holder leaves alone a lease that another holder has since taken over after
        // it expired.
        auto drop = tx.query("DELETE FROM leases WHERE name = ? AND holder = ?");
        drop->bind_text(1, name);
        drop->bind_text(2, holder_);
        drop.next();
    });
}

}  // namespace dovrik::server
