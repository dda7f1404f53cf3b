// The database commands' bodies. Each either returns its result or throws a CommandError
// (DbError or StoreError) whose message is the exact text the interface receives.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "db/db_state.hpp"
#include "dovrik/crypto.hpp"
#include "platform/secret_store.hpp"

namespace dovrik::db {

// First 16 hex digits of SHA-256 of the account key: names per-account files and entries.
inline std::string account_hash(const std::string& account_key) {
    return crypto::sha256_hex(account_key).substr(0, 16);
}

// Open status object: {"status":"ok","created":bool} | {"status":"key_missing"} |
// {"status":"wrong_key"} | {"status":"migration_failed","message":...}.
nlohmann::json db_open(DbState& state, SecretStore& store, const std::filesystem::path& app_dir,
                       const std::string& google_sub);
void db_close(DbState& state);
// {"changes":n,"last_id":n}
nlohmann::json db_execute(DbState& state, const std::string& sql, const nlohmann::json& params);
// The array of row objects, already serialised as JSON text (the hot path avoids a DOM).
std::string db_query(DbState& state, const std::string& sql, const nlohmann::json& params);
// `statements`: array of {"sql": string, "params"?: array}; the caller has checked the shape.
// Each statement is checked and run as db_query runs it, all in one read transaction; the
// answer holds per statement {"rows":[...]} or {"error":"text"} (see statements.hpp).
std::string db_query_batch(DbState& state, const nlohmann::json& statements);
// `statements`: array of {"sql": string, "params"?: array}; the caller has checked the shape.
// The array of execute results, already serialised as JSON text.
std::string db_batch(DbState& state, const nlohmann::json& statements);
void db_backup(DbState& state, const std::string& reason);
// Removes every local trace of the account: its database files (set-aside ones included), its
// backups and its credential entries (the kept keys of set-aside files included), plus the
// computer's session and device key.
void account_delete_local(DbState& state, SecretStore& store, const std::filesystem::path& app_dir,
                          const std::string& google_sub);
// Sets the account's database aside and opens a new, empty one under a new key; the old key is
// kept for the set-aside file (see start_over.hpp). On failure everything is as it was.
nlohmann::json db_start_over(DbState& state, SecretStore& store,
                             const std::filesystem::path& app_dir, const std::string& google_sub);

}  // namespace dovrik::db
