// Start-over: an account's database that cannot be opened is set aside and an empty one begins
// under a new key.
//
// Invariants:
// - No key is lost. Before the key entry is replaced, its value (whatever it holds) is copied to
//   orphaned_db_key_entry(hash, stamp) and read back; the stamp is the one in the set-aside
//   file's name, so the copy opens that file and the backups written with it. Account deletion
//   removes these copies with the account.
// - The new key is written and read back before any file moves: a store that is locked or
//   refuses writes stops the call while everything is as it was.
// - Any later failure is undone in reverse order: the new database files go, the set-aside files
//   take their names back, the key entry gets its old value back and, only once that is read
//   back, the copy goes. An undo step that fails stops the undo there, so the copy of the old
//   key stays whenever the entry itself could not be restored.
#pragma once

#include "db/account_files.hpp"
#include "db/backups.hpp"
#include "db/open_and_migrate.hpp"
#include "platform/secret_store.hpp"

namespace dovrik::db {

// The open outcome of the new, empty database; a "wrong_key" or "migration_failed" outcome has
// been undone like an error. Throws DbError or StoreError after undoing.
OpenOutcome start_over(SecretStore& store, const AccountFiles& files,
                       Clock::time_point now = Clock::now());

}  // namespace dovrik::db
