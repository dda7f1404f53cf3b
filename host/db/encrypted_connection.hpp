// Opening an account's SQLCipher file with its raw key and the connection settings every open
// applies, in their fixed order.
#pragma once

#include <filesystem>
#include <optional>

#include "db/db_key.hpp"
#include "dovrik/sqlite.hpp"

namespace dovrik::db {

// The connection, or nullopt when the key does not open the file (nothing is written then).
// Other failures throw DbError (file system or SQLite).
std::optional<sqlite::Connection> open_encrypted(const std::filesystem::path& path,
                                                 const DbKey& key);

// Moves every committed change into the main file and empties the WAL, so that a plain copy
// of the main file is complete. Throws DbError.
void checkpoint_wal(sqlite::Connection& connection);

}  // namespace dovrik::db
