// Device sync's server side: each account's password-wrapped key and the opaque blobs its
// devices push, numbered in the order they were stored.
//
// Invariants:
// - Sequence numbers of an account are handed out by one UPDATE of its sync_accounts row, in the
//   transaction that stores the blobs, so the row lock orders every push of the account: a push
//   commits before the next one numbers its blobs. Whoever sees blob n therefore sees every blob
//   below n, and a pull that continues after its last number never skips one.
// - The sync_accounts row stays after "start over" (its key columns NULL, its blobs gone), so a
//   number is never handed out twice for an account.
// - used_bytes is the sum of the account's blob sizes; a push that would exceed the quota stores
//   nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database.hpp"

namespace dovrik::server::sync {

inline constexpr std::size_t kMaxItemsPerPush = 20;
// A pull page holds at most this many blobs and, past its first blob, at most this many bytes.
inline constexpr std::size_t kPageItems = 100;
inline constexpr std::int64_t kPageBytes = 4 * 1024 * 1024;

struct WrappedKey {
    std::string wrapped;
    std::string salt;
    std::int64_t iterations = 0;
    std::string key_id;
};

std::optional<WrappedKey> load_key(DbSession& db, std::int64_t account_id);
// Stores a first key (409 when the account has another one; the same key again is accepted) or,
// with `rewrap`, a new wrapping of the current key (404 without a key, 409 for another key_id).
void put_key(DbSession& tx, std::int64_t account_id, const WrappedKey& key, bool rewrap);
// Drops the key and every blob of the account.
void drop(DbSession& tx, std::int64_t account_id);

// Stores the blobs under consecutive numbers and returns the last one. 404 when the account has
// no sync, 409 when `key_id` is not its key, 413 when the blobs would exceed `quota_bytes`.
std::int64_t push(Database& db, std::int64_t account_id, const std::string& device_id,
                  const std::string& key_id, const std::vector<std::string>& items,
                  std::int64_t quota_bytes);

struct PulledItem {
    std::string device_id;
    std::string blob;
};

struct Page {
    std::vector<PulledItem> items;
    // The number of the last blob in the page, or `after` when it is empty.
    std::int64_t last_seq = 0;
    bool more = false;
};

// The blobs numbered above `after`, in order, bounded by kPageItems and kPageBytes. 404 when the
// account has no sync, 409 when `key_id` is given and is not its key.
Page pull(Database& db, std::int64_t account_id, std::int64_t after,
          const std::optional<std::string>& key_id, std::size_t page_items = kPageItems,
          std::int64_t page_bytes = kPageBytes);

}  // namespace dovrik::server::sync
