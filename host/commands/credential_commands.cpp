#include "commands/credential_commands.hpp"

#include <optional>

#include "commands/session_record.hpp"
#include "db/database_service.hpp"

namespace dovrik {

// Sync-key entries are named by account_hash of the account key, not by the raw key.
std::string entries::device_sync(const std::string& account_key) {
    return "device-sync-" + db::account_hash(account_key);
}

namespace {

// A missing entry answers JSON null, and a present one answers a JSON string.
nlohmann::json text_or_null(const std::optional<std::string>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

// Registers the credential-store commands, all on the UI thread. Each Prepare reads its arguments
// into the body's captures, so a missing or ill-typed argument is refused before the store is
// touched. Sync keys live under a per-account entry name built by entries::device_sync. The
// session goes through SessionRecord on both write and read, so only a record that parses is
// stored or handed back. `store` and `db_state` are captured by reference.
void add_credential_commands(CommandTable& table, SecretStore& store, DbState& db_state) {
    table.add("device_key_get", RunsOn::ui_thread, [&store](const Arguments&) {
        return answer([&store] { return text_or_null(store.read(entries::kDeviceKey)); });
    });
    table.add("device_key_set", RunsOn::ui_thread, [&store](const Arguments& args) {
        // "value" is read while the capture is built, so its refusal comes from Prepare, not the
        // body.
        return answer(
            [&store, value = args.string("value")] { store.write(entries::kDeviceKey, value); });
    });
    table.add("sync_key_get", RunsOn::ui_thread, [&store](const Arguments& args) {
        return answer([&store, entry = entries::device_sync(args.string("googleSub"))] {
            return text_or_null(store.read(entry));
        });
    });
    table.add("sync_key_set", RunsOn::ui_thread, [&store](const Arguments& args) {
        return answer([&store, entry = entries::device_sync(args.string("googleSub")),
                       key = args.string("key")] { store.write(entry, key); });
    });
    table.add("sync_key_delete", RunsOn::ui_thread, [&store](const Arguments& args) {
        return answer([&store, entry = entries::device_sync(args.string("googleSub"))] {
            store.remove(entry);
        });
    });
    table.add("session_get", RunsOn::ui_thread, [&store](const Arguments&) {
        return answer([&store]() -> std::string {
            const auto stored = store.read(entries::kSession);
            // The body returns JSON text directly, so this answers JSON null.
            if (!stored) return "null";
            const auto record = SessionRecord::parse(*stored);
            // Stored text that no longer parses is reported as a damaged store rather than passed
            // to the page.
            if (!record) throw StoreError::damaged();
            // A std::string result is sent unchanged by answer(), so serialise must produce JSON
            // text.
            return record->serialise();
        });
    });
    table.add("session_set", RunsOn::ui_thread, [&store](const Arguments& args) {
        // from_arguments runs in Prepare on the nested reader, so its refusals name fields as
        // "session.<field>".
        return answer([&store, record = SessionRecord::from_arguments(args.nested("session"))] {
            store.write(entries::kSession, record.serialise());
        });
    });
    table.add("session_clear", RunsOn::ui_thread, [&store, &db_state](const Arguments&) {
        return answer([&store, &db_state] {
            // Signing out: the account's database closes before its session goes, so nothing
            // can reach it until the next db_open, even if the store then fails.
            db_state.clear();
            // The database is cleared first; if this removal then throws, the failure is answered
            // but the database stays closed.
            store.remove(entries::kSession);
        });
    });
}

}  // namespace dovrik
