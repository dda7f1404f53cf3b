// The three data commands' bodies: the encrypted export, its import and the open export. Each
// either returns its result or throws a CommandError (TransferError, or a DbError/StoreError
// passed through unchanged where the import reports a database or credential message as is).
//
// Invariants:
// - The exported database carries a fresh random key of its own; the account's key never
//   leaves the credential store, and an import re-keys the file to the key this computer has.
// - Temporary files (".export-<hex>.db", ".import-<hex>.db" and their companions) exist only
//   while a command runs; those of a killed host go at the next start
//   (remove_stale_temporaries).
// - An export replaces its target only when the new file is whole and on the disk
//   (replace_file): a failure or a kill leaves the file that was there.
// - Until the database slot is taken, an import has changed nothing: an "other_account" answer
//   or any failure of the file's checks leaves the open database and its file as they were.
// - The account's file is replaced only by one atomic rename of a complete, re-keyed database
//   (after a pre-import backup), so a crash leaves the old database or the new one.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "db/backups.hpp"
#include "db/db_state.hpp"
#include "platform/secret_store.hpp"

namespace dovrik::transfer {

struct ExportOptions {
    db::Clock::time_point now = db::Clock::now();
};

void export_encrypted(DbState& state, const std::filesystem::path& app_dir,
                      const std::string& google_sub, const std::filesystem::path& path,
                      const std::string& password, const ExportOptions& options = {});

// {"status":"ok"} or {"status":"other_account","created_at":...}.
nlohmann::json import_export(DbState& state, SecretStore& store,
                             const std::filesystem::path& app_dir, const std::string& google_sub,
                             const std::filesystem::path& path, const std::string& password,
                             bool allow_other_account);

void export_open(DbState& state, const std::filesystem::path& path);

// Removes the temporary files that exports and imports of a killed host left in the data
// folder under `app_dir`; those of a running one stay. Never throws.
void remove_leftover_temporaries(const std::filesystem::path& app_dir) noexcept;

// The manifest's time: RFC 3339 in UTC with "+00:00", a fraction of 3, 6 or 9 digits only when
// the time has one.
std::string rfc3339_utc(db::Clock::time_point time);

}  // namespace dovrik::transfer
