/*
 * Implements the per-day AI request counter. Each call turns the clock's current time into a UTC
 * day number and works on that account's (account, day) row inside one database write: try_take
 * inserts or raises the count, give_back lowers it, and prune deletes rows of old days.
 */
#include "ai_usage.hpp"

namespace dovrik::server {

AiUsage::AiUsage(Database& db, std::int64_t daily_limit, const Clock& clock)
    : db_(db), limit_(daily_limit), clock_(clock) {}

std::int64_t AiUsage::today() const {
    const std::int64_t seconds = unix_seconds(clock_.now());
    // Floor division, so times before the epoch fall on the earlier day: -1 second gives (-1 -
    // 86399) / 86400 = -1, where plain truncation would give 0.
    return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
}

bool AiUsage::try_take(std::int64_t account_id) {
    if (limit_ == 0) return true;
    // The row comes back only when the count was raised: at the limit the update is skipped.
    return db_.write([&](DbSession& tx) {
        auto take = tx.query(
            "INSERT INTO ai_usage (account_id, day, used) VALUES (?, ?, 1) "
            "ON CONFLICT (account_id, day) DO UPDATE SET used = ai_usage.used + 1 "
            "WHERE ai_usage.used < ? RETURNING used");
        take->bind_int64(1, account_id);
        take->bind_int64(2, today());
        take->bind_int64(3, limit_);
        // Example: with a limit of 3 and used already 3, the WHERE fails, nothing is returned and
        // the answer is false.
        return take.next();
    });
}

void AiUsage::give_back(std::int64_t account_id) {
    if (limit_ == 0) return;
    db_.write([&](DbSession& tx) {
        auto undo = tx.query(
            "UPDATE ai_usage SET used = used - 1 WHERE account_id = ? AND day = ? AND used > 0");
        undo->bind_int64(1, account_id);
        undo->bind_int64(2, today());
        undo.next();
    });
}

std::int64_t AiUsage::prune() {
    return db_.write([&](DbSession& tx) {
        auto remove = tx.query("DELETE FROM ai_usage WHERE day < ?");
        // Keeps today's and yesterday's rows: if today is day 20000, rows for day 19998 and
        // earlier go.
        remove->bind_int64(1, today() - 1);
        remove.next();
        return tx.changes();
    });
}

}  // namespace dovrik::server
