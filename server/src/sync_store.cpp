/*
 * Keeps each account's wrapped sync key and its numbered blobs in two tables. sync_accounts holds
 * one row per account, with the key columns, last_seq and used_bytes; sync_items holds the blobs
 * by account and seq. put_key and drop run inside the caller's transaction, while push and pull
 * open their own through Database. A NULL key_id means sync is off. When a conditional statement
 * matches nothing, current_key_id decides between 404 for no key and 409 for another key.
 */
#include "sync_store.hpp"

#include "api_error.hpp"

namespace dovrik::server::sync {

namespace {

// Both errors are built in several places, so each exists once to keep its status and wording the
// same.
ApiError sync_not_enabled() {
    return ApiError(404, "sync_not_enabled", "device sync is not enabled for this account");
}
ApiError key_changed() {
    return ApiError(409, "key_changed", "the sync key was replaced on another device");
}

// The account's current key_id; nullopt when sync is off.
std::optional<std::string> current_key_id(DbSession& db, std::int64_t account_id) {
    auto select = db.query("SELECT key_id FROM sync_accounts WHERE account_id = ?");
    select->bind_int64(1, account_id);
    // nullopt covers both an account that never had a row and one whose key was cleared by drop.
    if (!select.next() || select->column_is_null(0)) return std::nullopt;
    return std::string(select->column_text(0));
}

}  // namespace

std::optional<WrappedKey> load_key(DbSession& db, std::int64_t account_id) {
    // Rows whose key was cleared are skipped, so after a start over the GET route reports exists
    // false.
    auto select = db.query(
        "SELECT wrapped, salt, iterations, key_id FROM sync_accounts "
        "WHERE account_id = ? AND key_id IS NOT NULL");
    select->bind_int64(1, account_id);
    if (!select.next()) return std::nullopt;
    return WrappedKey{std::string(select->column_text(0)), std::string(select->column_text(1)),
                      select->column_int64(2), std::string(select->column_text(3))};
}

void put_key(DbSession& tx, std::int64_t account_id, const WrappedKey& key, bool rewrap) {
    if (rewrap) {
        // This matches only the row whose key_id equals the sent one, and it never changes key_id
        // itself.
        auto update = tx.query(
            "UPDATE sync_accounts SET wrapped = ?, salt = ?, iterations = ? "
            "WHERE account_id = ? AND key_id = ?");
        update->bind_text(1, key.wrapped);
        update->bind_text(2, key.salt);
        update->bind_int64(3, key.iterations);
        update->bind_int64(4, account_id);
        update->bind_text(5, key.key_id);
        update.next();
        // Exactly one changed row means the rewrap took effect. Otherwise the row is read again in
        // the same transaction to choose between 404 and 409.
        if (tx.changes() == 1) return;
        if (!current_key_id(tx, account_id)) throw sync_not_enabled();
        throw key_changed();
    }
    // A first key, or the very same key again (an enable retried after its answer was lost).
    auto insert = tx.query(
        "INSERT INTO sync_accounts (account_id, wrapped, salt, iterations, key_id) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT (account_id) DO UPDATE SET "
        "wrapped = excluded.wrapped, salt = excluded.salt, iterations = excluded.iterations, "
        "key_id = excluded.key_id "
        "WHERE sync_accounts.key_id IS NULL OR (sync_accounts.key_id = excluded.key_id AND "
        "sync_accounts.wrapped = excluded.wrapped AND sync_accounts.salt = excluded.salt AND "
        "sync_accounts.iterations = excluded.iterations) RETURNING account_id");
    // There are four cases. No row means a plain insert. A row whose key was cleared is
    // overwritten while keeping last_seq. A row with the same four values is rewritten unchanged.
    // A row with any other key matches the WHERE on neither side.
    insert->bind_int64(1, account_id);
    insert->bind_text(2, key.wrapped);
    insert->bind_text(3, key.salt);
    insert->bind_int64(4, key.iterations);
    insert->bind_text(5, key.key_id);
    // RETURNING yields a row only when something was inserted or updated. The fourth case
    // therefore arrives here with no row and gets 409.
    if (!insert.next()) {
        throw ApiError(409, "key_exists", "device sync is already enabled for this account");
    }
}

void drop(DbSession& tx, std::int64_t account_id) {
    // The row is kept and last_seq is left alone, so blob numbers continue after a start over and
    // are not reused.
    auto clear = tx.query(
        "UPDATE sync_accounts SET wrapped = NULL, salt = NULL, iterations = NULL, key_id = NULL, "
        "used_bytes = 0 WHERE account_id = ?");
    clear->bind_int64(1, account_id);
    clear.next();
    // Clearing used_bytes and deleting the blobs happen in the same transaction, which keeps
    // used_bytes equal to the sum of the remaining sizes, namely zero.
    auto remove = tx.query("DELETE FROM sync_items WHERE account_id = ?");
    remove->bind_int64(1, account_id);
    remove.next();
}

std::int64_t push(Database& db, std::int64_t account_id, const std::string& device_id,
                  const std::string& key_id, const std::vector<std::string>& items,
                  std::int64_t quota_bytes) {
    // The sizes are summed before the transaction opens. They are the lengths of the Base64 text
    // as received.
    std::int64_t bytes = 0;
    for (const auto& item : items) bytes += static_cast<std::int64_t>(item.size());
    const auto count = static_cast<std::int64_t>(items.size());
    return db.write_row_locked([&](DbSession& tx) {
        // Numbers the blobs and holds the account's row until commit: the next push of this
        // account waits here, so numbers are committed in their order.
        auto take = tx.query(
            "UPDATE sync_accounts SET last_seq = last_seq + ?, used_bytes = used_bytes + ? "
            "WHERE account_id = ? AND key_id = ? AND used_bytes + ? <= ? RETURNING last_seq");
        // One statement takes the numbers, charges the bytes and checks the quota. With used 900,
        // quota 1000 and 200 new bytes, 1100 > 1000 matches no row and nothing is stored.
        take->bind_int64(1, count);
        take->bind_int64(2, bytes);
        take->bind_int64(3, account_id);
        take->bind_text(4, key_id);
        take->bind_int64(5, bytes);
        take->bind_int64(6, quota_bytes);
        // When nothing matched, the reason is found in order: no key gives 404, another key gives
        // 409, and with the right key only the quota can have failed.
        if (!take.next()) {
            const auto current = current_key_id(tx, account_id);
            if (!current) throw sync_not_enabled();
            if (*current != key_id) throw key_changed();
            throw ApiError(413, "quota_exceeded",
                           "the account's sync storage is full (" + std::to_string(quota_bytes) +
                               " bytes); start over to free it");
        }
        const std::int64_t last = take->column_int64(0);
        // RETURNING gives last_seq after the addition. With last_seq 10 and 3 blobs the update
        // yields 13, seq starts at 10, and the blobs get 11, 12 and 13.
        std::int64_t seq = last - count;
        for (const auto& item : items) {
            auto insert = tx.query(
                "INSERT INTO sync_items (account_id, seq, device_id, size, blob) "
                "VALUES (?, ?, ?, ?, ?)");
            insert->bind_int64(1, account_id);
            insert->bind_int64(2, ++seq);
            insert->bind_text(3, device_id);
            insert->bind_int64(4, static_cast<std::int64_t>(item.size()));
            insert->bind_text(5, item);
            insert.next();
        }
        return last;
    });
}

Page pull(Database& db, std::int64_t account_id, std::int64_t after,
          const std::optional<std::string>& key_id, std::size_t page_items,
          std::int64_t page_bytes) {
    return db.read([&](DbSession& db) {
        // The key is checked before any blob is read, so a dropped or replaced key gives 404 or
        // 409 even when blobs above after exist.
        const auto current = current_key_id(db, account_id);
        if (!current) throw sync_not_enabled();
        if (key_id && *key_id != *current) throw key_changed();

        // Sizes first, so that the page's bound is found without reading any blob.
        Page page;
        page.last_seq = after;
        std::int64_t until = after;
        {
            auto sizes = db.query(
                "SELECT seq, size FROM sync_items WHERE account_id = ? AND seq > ? "
                "ORDER BY seq LIMIT ?");
            sizes->bind_int64(1, account_id);
            sizes->bind_int64(2, after);
            // One row beyond page_items is fetched so that reaching the limit can tell whether
            // further blobs exist.
            sizes->bind_int64(3, static_cast<std::int64_t>(page_items) + 1);
            std::size_t taken = 0;
            std::int64_t bytes = 0;
            while (sizes.next()) {
                const std::int64_t size = sizes->column_int64(1);
                // The first blob is always taken, even when it alone exceeds page_bytes. With a 4
                // MiB bound and sizes of 3 MiB then 2 MiB, the second would reach 5 MiB, so the
                // page holds one blob and more is true.
                if (taken == page_items || (taken > 0 && bytes + size > page_bytes)) {
                    page.more = true;
                    break;
                }
                ++taken;
                bytes += size;
                until = sizes->column_int64(0);
            }
        }
        // With nothing above after, the page is empty and last_seq stays at after.
        if (until == after) return page;
        auto blobs = db.query(
            "SELECT seq, device_id, blob FROM sync_items WHERE account_id = ? AND seq > ? "
            "AND seq <= ? ORDER BY seq");
        blobs->bind_int64(1, account_id);
        blobs->bind_int64(2, after);
        blobs->bind_int64(3, until);
        while (blobs.next()) {
            page.items.push_back(
                {std::string(blobs->column_text(1)), std::string(blobs->column_text(2))});
            // last_seq follows the rows actually read, so it names the last blob in the page.
            page.last_seq = blobs->column_int64(0);
        }
        return page;
    });
}

}  // namespace dovrik::server::sync
