/*
 * Implements the database commands over the shared DbState: opening or starting over puts an
 * OpenDatabase into it, and the statement and backup commands lock the state and work on that
 * database, throwing DbError::not_open when none is open. Opening finds the account's files and
 * key, creates a new key only when no database file exists yet, and hands the result of
 * open_and_migrate to settle.
 */
#include "db/database_service.hpp"

#include <system_error>

#include "db/account_files.hpp"
#include "db/backups.hpp"
#include "db/db_error.hpp"
#include "db/db_key.hpp"
#include "db/encrypted_connection.hpp"
#include "db/open_and_migrate.hpp"
#include "db/start_over.hpp"
#include "db/statements.hpp"

namespace dovrik::db {
namespace {

using json = nlohmann::json;

json status(const char* name) {
    return json{{"status", name}};
}

// Stores an opened database in the slot, or turns the other outcomes into their status objects.
json settle(DbState& state, OpenOutcome outcome, bool created) {
    // A wrong key or a failed migration leaves the state as it is; only an opened database is
    // moved into it through swap_in.
    if (std::holds_alternative<WrongKey>(outcome)) return status("wrong_key");
    if (auto* failed = std::get_if<MigrationFailed>(&outcome)) {
        return json{{"status", "migration_failed"}, {"message", failed->message}};
    }
    state.swap_in(std::move(std::get<OpenDatabase>(outcome)));
    return json{{"status", "ok"}, {"created", created}};
}

// Takes the Locked guard, so callers reach the database only through state.lock().
OpenDatabase& open_slot(DbState::Locked& locked) {
    if (!locked.slot) throw DbError::not_open();
    return *locked.slot;
}

}  // namespace

json db_open(DbState& state, SecretStore& store, const std::filesystem::path& app_dir,
             const std::string& google_sub) {
    const AccountFiles files = account_files(app_dir, google_sub);
    std::error_code ignored;
    // A failed existence check counts as no file, so the open then goes on as for a new account.
    const bool existed = std::filesystem::exists(files.database_path, ignored);

    std::optional<DbKey> key = load_db_key(store, files.account_hash);
    if (!key) {
        // Without its key an existing file is unreadable; a new key would only hide that.
        if (existed) return status("key_missing");
        key = create_db_key(store, files.account_hash);
    }
    // `created` is true only when no database file existed before the open.
    return settle(state, open_and_migrate(files.database_path, files.backups_dir, *key), !existed);
}

void db_close(DbState& state) {
    state.clear();
}

json db_execute(DbState& state, const std::string& sql, const json& params) {
    auto locked = state.lock();
    return to_json(execute_statement(open_slot(locked), sql, params));
}

std::string db_query(DbState& state, const std::string& sql, const json& params) {
    auto locked = state.lock();
    return query_rows(open_slot(locked), sql, params);
}

std::string db_query_batch(DbState& state, const json& statements) {
    auto locked = state.lock();
    return query_batch(open_slot(locked), statements);
}

std::string db_batch(DbState& state, const json& statements) {
    auto locked = state.lock();
    return to_json_text(run_batch(open_slot(locked), statements));
}

void db_backup(DbState& state, const std::string& reason) {
    auto locked = state.lock();
    OpenDatabase& database = open_slot(locked);
    const std::string label = manual_label(reason);
    // write_backup copies only the main file, so the WAL is checkpointed first; changes still held
    // in the WAL would otherwise be missing from the backup.
    checkpoint_wal(database.connection);
    write_backup(database.database_path, database.backups_dir, label, kManualRetention,
                 kManualPrefix);
}

json db_start_over(DbState& state, SecretStore& store, const std::filesystem::path& app_dir,
                   const std::string& google_sub) {
    // The open database is cleared before start_over touches its files; the answer reports created
    // as true because a new, empty database is opened.
    state.clear();
    return settle(state, start_over(store, account_files(app_dir, google_sub)), true);
}

}  // namespace dovrik::db
