// The open sequence shared by db_open, db_start_over and import: unlock the file, back it up
// before migrating, migrate, take the day's backup.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "db/backups.hpp"
#include "db/db_key.hpp"
#include "db/migrations.hpp"
#include "db/open_database.hpp"

namespace dovrik::db {

struct WrongKey {};
struct MigrationFailed {
    std::string message;
};
using OpenOutcome = std::variant<OpenDatabase, WrongKey, MigrationFailed>;

struct OpenOptions {
    // Tests bring a file to an older schema with a lower target.
    int target_version = kSchemaVersion;
    // Names the backups and decides the local day of the per-day backup.
    Clock::time_point now = Clock::now();
};

// Throws DbError for failures other than the two outcomes (file system, SQLite).
OpenOutcome open_and_migrate(const std::filesystem::path& database_path,
                             const std::filesystem::path& backups_dir, const DbKey& key,
                             const OpenOptions& options = {});

}  // namespace dovrik::db
