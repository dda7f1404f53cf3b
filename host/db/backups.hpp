// Rolling copies of an account's encrypted database file, and setting an unreadable file aside
// for start-over. Copies stay encrypted with the account's key; nothing is restored
// automatically.
//
// Invariants:
// - A file that bears a backup name (prefix + stem + "_" + timestamp + "_" + label + ".db") is
//   complete: it gets that name only by an atomic rename of a copy that was written in full and
//   flushed to the disk, and the folder is flushed after the rename.
// - A copy in progress is named kIncompletePrefix + stem + "_" ..., which no retention group and
//   no per-day check matches; it carries the stem, so deleting the account's files removes it,
//   and the next backup of the same stem removes one that a crash left behind.
// - Pruning runs only after the new backup has its name, deletes the oldest other members of its
//   group by name order, and never deletes the backup just written, whatever the clock said when
//   the others were named.
// - A backup name or a set-aside name never replaces an existing file.
// - Backups, set-aside files and the backups folder are private to the user (0600 / 0700).
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace dovrik::db {

using Clock = std::chrono::system_clock;

// Prefixes name the kind of a backup; a kind's group for one account is every file that starts
// with prefix + stem + "_".
inline constexpr std::string_view kManualPrefix = "manual-";  // also pre-import backups
inline constexpr std::string_view kPremigrationPrefix = "premigration-";
inline constexpr std::string_view kDailyPrefix = "daily-";
// A copy that has not reached its backup name yet.
inline constexpr std::string_view kIncompletePrefix = "incomplete-";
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
// prefix + stem + "_" + timestamp + "_" + label + ".db", then deletes the oldest other files of
// its group so that `retention` remain. Answers the new file's path; throws DbError (file
// system). When the copy fails nothing is pruned; when pruning fails the new backup stays.
std::filesystem::path write_backup(const std::filesystem::path& database_path,
                                   const std::filesystem::path& backups_dir,
                                   const std::string& label, std::size_t retention,
                                   std::string_view prefix, Clock::time_point now = Clock::now());

// Whether a per-day backup of `stem` for `date` exists; a directory that cannot be listed
// answers false.
bool daily_backup_done(const std::filesystem::path& backups_dir, const std::string& stem,
                       const std::string& date);

// Where start-over puts a database file: S.db.orphaned-<stamp>, <stamp> being the UTC time as
// 20261203T071502Z.
struct SetAsidePlace {
    std::filesystem::path path;
    std::string stamp;
};

// The set-aside place for `now`, moved on by whole seconds while the file or one of its
// companions exists there, or while `stamp_taken` says the stamp is used elsewhere.
SetAsidePlace set_aside_place(const std::filesystem::path& database_path, Clock::time_point now,
                              const std::function<bool(const std::string&)>& stamp_taken = {});

// Renames the database file (and its "db-wal" and "db-shm" companions, when present) to
// `place`. On failure the renames already done are undone before DbError is thrown.
void set_aside_to(const std::filesystem::path& database_path, const SetAsidePlace& place);

// Undoes set_aside_to: the set-aside files take their old names back, replacing nothing.
void put_back(const std::filesystem::path& database_path, const SetAsidePlace& place);

// set_aside_to(set_aside_place(now)); answers the new path of the database file.
std::filesystem::path set_aside(const std::filesystem::path& database_path,
                                Clock::time_point now = Clock::now());

}  // namespace dovrik::db
