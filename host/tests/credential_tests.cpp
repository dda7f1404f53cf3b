// The credential commands against the real Secret Service (gnome-keyring in the private D-Bus
// session that scripts/with-keyring.sh provides).
#include <gtest/gtest.h>

#include "commands/credential_commands.hpp"
#include "commands/db_commands.hpp"
#include "dovrik/crypto.hpp"
#include "test_support.hpp"

using namespace dovrik;
using dovrik::testing::call;
using nlohmann::json;

namespace {

class KeyringCommands : public ::testing::Test {
  protected:
    // Members are built in declaration order, so store_, db_state_, table_ and pool_ all exist
    // before dispatcher_ is built from table_ and pool_. The dispatcher answers on the default
    // GLib main context.
    KeyringCommands() : dispatcher_(table_, pool_, g_main_context_default()) {
        // Both command groups share store_ and db_state_, which lets a test clear the session and
        // then see the effect on the database through db_query.
        add_credential_commands(table_, store_, db_state_);
        add_db_commands(table_, db_state_, store_, std::filesystem::temp_directory_path());
        // The shared entries are one per computer user: start every test without them.
        store_.remove(entries::kSession);
        // Only the two shared entries are reset here. Per-account sync keys survive between tests,
        // which is why each test draws its own account through new_account.
        store_.remove(entries::kDeviceKey);
    }

    // A fresh account key per test, so tests never see each other's per-account entries.
    static std::string new_account() {
        // 8 random bytes hex-encode to 16 characters, so each call gives "acct-" followed by 16
        // hex digits, and repeats across runs are improbable.
        return "acct-" + crypto::hex_encode(crypto::random_bytes(8));
    }

    LibsecretStore store_;
    DbState db_state_;
    CommandTable table_;
    TaskPool pool_{1};
    Dispatcher dispatcher_;
};

TEST_F(KeyringCommands, SyncKeyLifecycle) {
    const json account = {{"googleSub", new_account()}};
    // A missing entry answers the JSON text null and is not a failure.
    EXPECT_EQ(call(dispatcher_, "sync_key_get", account).text, "null");
    ASSERT_EQ(
        call(dispatcher_, "sync_key_set", {{"googleSub", account["googleSub"]}, {"key", "abc"}})
            .text,
        "null");
    EXPECT_EQ(call(dispatcher_, "sync_key_get", account).text, R"("abc")");
    EXPECT_EQ(call(dispatcher_, "sync_key_delete", account).text, "null");
    EXPECT_EQ(call(dispatcher_, "sync_key_get", account).text, "null");
    // Deleting a key that is already gone still answers null, so sync_key_delete can be repeated.
    EXPECT_EQ(call(dispatcher_, "sync_key_delete", account).text, "null");
    EXPECT_EQ(call(dispatcher_, "sync_key_get", account).text, "null");
}

TEST_F(KeyringCommands, TwoAccountsKeepSeparateSyncKeys) {
    const std::string first = new_account();
    const std::string second = new_account();
    ASSERT_TRUE(call(dispatcher_, "sync_key_set", {{"googleSub", first}, {"key", "one"}}).is_ok());
    ASSERT_TRUE(call(dispatcher_, "sync_key_set", {{"googleSub", second}, {"key", "two"}}).is_ok());
    EXPECT_EQ(call(dispatcher_, "sync_key_get", {{"googleSub", first}}).text, R"("one")");
    EXPECT_EQ(call(dispatcher_, "sync_key_get", {{"googleSub", second}}).text, R"("two")");
    ASSERT_TRUE(call(dispatcher_, "sync_key_delete", {{"googleSub", first}}).is_ok());
    // Deleting the first account's key leaves the second one readable, which shows the entries are
    // kept apart by googleSub.
    EXPECT_EQ(call(dispatcher_, "sync_key_get", {{"googleSub", second}}).text, R"("two")");
}

TEST_F(KeyringCommands, DeviceKeyIsStoredUnchangedAndReplaced) {
    EXPECT_EQ(call(dispatcher_, "device_key_get").text, "null");
    // Quotes, a newline and non-ASCII letters check that the value comes back byte for byte, only
    // escaped as a JSON string.
    const std::string value = "ключ \"с\" кавычками\n и строкой";
    ASSERT_TRUE(call(dispatcher_, "device_key_set", {{"value", value}}).is_ok());
    EXPECT_EQ(call(dispatcher_, "device_key_get").text, json(value).dump());
    // A second set replaces the stored value rather than adding a second one.
    ASSERT_TRUE(call(dispatcher_, "device_key_set", {{"value", "second"}}).is_ok());
    EXPECT_EQ(call(dispatcher_, "device_key_get").text, R"("second")");
}

TEST_F(KeyringCommands, SessionWithoutEmailComesBackWithEmailNull) {
    EXPECT_EQ(call(dispatcher_, "session_get").text, "null");
    // The session has no email and carries an unknown field, so the test covers both filling in
    // and dropping.
    const json session = {{"google_sub", "sub-1"},
                          {"name", "Анна"},
                          {"refresh_token", "rt"},
                          {"device_id", "dev-1"},
                          {"extra", "dropped"}};
    ASSERT_EQ(call(dispatcher_, "session_set", {{"session", session}}).text, "null");
    // The answer lists the fields in a fixed order, adds email as null and leaves out the extra
    // field.
    EXPECT_EQ(
        call(dispatcher_, "session_get").text,
        R"({"google_sub":"sub-1","email":null,"name":"Анна","refresh_token":"rt","device_id":"dev-1"})");
}

TEST_F(KeyringCommands, DamagedSessionRejectsUntilCleared) {
    // Writing straight to the store skips the checks in session_set, so the entry can be made
    // unparseable.
    store_.write(entries::kSession, "not json {");
    const Outcome damaged = call(dispatcher_, "session_get");
    EXPECT_EQ(damaged.kind, Outcome::Kind::failed);
    EXPECT_EQ(damaged.text, "ключ в хранилище повреждён");
    // A failed read must not repair or delete the entry.
    EXPECT_EQ(store_.read(entries::kSession), "not json {") << "the damaged entry stays as it was";

    // This text is valid JSON but has no device_id. It is still reported as damaged, so
    // session_get checks the required fields and not only the syntax.
    store_.write(entries::kSession, R"({"google_sub":"g","refresh_token":"r"})");
    EXPECT_EQ(call(dispatcher_, "session_get").text, "ключ в хранилище повреждён");

    // session_clear removes even a damaged entry, and afterwards session_get returns to null.
    EXPECT_EQ(call(dispatcher_, "session_clear").text, "null");
    EXPECT_EQ(call(dispatcher_, "session_get").text, "null");
    EXPECT_EQ(call(dispatcher_, "session_clear").text, "null") << "clearing twice is fine";
}

TEST_F(KeyringCommands, SessionClearClosesTheOpenDatabase) {
    // An in-memory SQLite connection placed in the shared DbState acts as the open database that
    // session_clear is expected to close.
    db_state_.swap_in(db::OpenDatabase{
        sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), "", "",
        ""});
    ASSERT_TRUE(
        call(dispatcher_, "session_set",
             {{"session", {{"google_sub", "g"}, {"refresh_token", "r"}, {"device_id", "d"}}}})
            .is_ok());
    ASSERT_EQ(call(dispatcher_, "session_clear").text, "null");
    // Clearing the session empties the database slot as well as the keyring entry.
    EXPECT_FALSE(db_state_.lock().slot.has_value());
    const Outcome query =
        call(dispatcher_, "db_query", {{"sql", "SELECT 1"}, {"params", json::array()}});
    // With the slot empty, db_query fails with the "database not open" message instead of running.
    EXPECT_EQ(query.kind, Outcome::Kind::failed);
    EXPECT_EQ(query.text, "база данных не открыта");
}

}  // namespace
