// Rolling copies of an account's encrypted database file, and setting an unreadable file aside
// for start-over. Copies stay encrypted with the account's key; nothing is restored
// automatically.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace dovrik::db {

using Clock = std::chrono::system_clock;

// Prefixes name the kind of a backup; a kind's group for one account is every file that starts
// with prefix + stem + "_".
inline constexpr std::string_view kManualPrefix = "manual-";  // also pre-import backups
inline constexpr std::string_view kPremigrationPrefix = "premigration-";
inline constexpr std::string_view kDailyPrefix = "daily-";
inline constexpr std::size_t kManualRetention = 5;
inline constexpr std::size_t kPremigrationRetention = 5;
inline constexpr std::size_t kDailyRetention = 7;

// UTC, e.g. 20261203T071502045Z.
std::string backup_timestamp(Clock::time_point time);
// The local calendar date, e.g. 2026-12-03.
std::string local_date(Clock::time_point time);

// The label of a manual backup: the first 32 characters of `reason` that are ASCII letters,
// digits or "-".
std::string manual_label(std::string_view reason);
std::string premigration_label(int version);
std::string daily_label(const std::string& date);

// "dovrik_" + account hash for the account's database file.
std::string backup_stem(const std::filesystem::path& database_path);

// Copies the main database file (the caller has checkpointed the WAL) into `backups_dir` as
// prefix + stem + "_" + timestamp + "_" + label + ".db", then deletes the oldest files of its
// group beyond `retention`. Answers the new file's path; throws DbError (file system).
std::filesystem::path write_backup(const std::filesystem::path& database_path,
                                   const std::filesystem::path& backups_dir,
                                   const std::string& label, std::size_t retention,
                                   std::string_view prefix, Clock::time_point now = Clock::now());

// Whether a per-day backup of `stem` for `date` exists; a directory that cannot be listed
// answers false.
bool daily_backup_done(const std::filesystem::path& backups_dir, const std::string& stem,
                       const std::string& date);

// Renames the database file (and its "db-wal" and "db-shm" companions, when present) to
// S.db.orphaned-<UTC time>; answers the new path of the database file. Throws DbError.
std::filesystem::path set_aside(const std::filesystem::path& database_path,
                                Clock::time_point now = Clock::now());

}  // namespace dovrik::db
