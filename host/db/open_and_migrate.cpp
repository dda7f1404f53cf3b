/*
 * Opens an account database with its key and keeps a pre-migration copy when an existing schema is
 * older than the target. It then migrates and takes at most one daily backup per local date. A
 * wrong key, a migration failure or a pre-migration backup failure comes back as a variant
 * outcome; other failures throw.
 */
#include "db/open_and_migrate.hpp"

#include "db/db_error.hpp"
#include "db/encrypted_connection.hpp"

namespace dovrik::db {
namespace {

// A day's backup is a convenience: a failure here must never keep the user from their data.
void take_daily_backup(sqlite::Connection& connection, const std::filesystem::path& database_path,
                       const std::filesystem::path& backups_dir, Clock::time_point now) noexcept {
    try {
        const std::string date = local_date(now);
        // Returns early when a backup for this local date already exists.
        if (daily_backup_done(backups_dir, backup_stem(database_path), date)) return;
        checkpoint_wal(connection);
        write_backup(database_path, backups_dir, daily_label(date), kDailyRetention, kDailyPrefix,
                     now);
    } catch (...) {
    }
}

}  // namespace

OpenOutcome open_and_migrate(const std::filesystem::path& database_path,
                             const std::filesystem::path& backups_dir, const DbKey& key,
                             const OpenOptions& options) {
    std::optional<sqlite::Connection> connection = open_encrypted(database_path, key);
    if (!connection) return WrongKey{};

    const int version = read_user_version(*connection);
    // A file at version 0 has no applied migrations to save, and a schema already at the target
    // needs no safety copy.
    if (version > 0 && version < options.target_version) {
        try {
            checkpoint_wal(*connection);
            write_backup(database_path, backups_dir, premigration_label(version),
                         kPremigrationRetention, kPremigrationPrefix, options.now);
        } catch (const CommandError& failure) {
            // Without its backup, the migration is not attempted and the file stays at its old
            // version.
            return MigrationFailed{failure.message()};
        }
    }
    try {
        migrate(*connection, options.target_version);
    } catch (const CommandError& failure) {
        return MigrationFailed{failure.message()};
    }

    take_daily_backup(*connection, database_path, backups_dir, options.now);
    return OpenDatabase{std::move(*connection), database_path, database_path.parent_path(),
                        backups_dir};
}

}  // namespace dovrik::db
