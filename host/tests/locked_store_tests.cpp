// The commands against the real Secret Service while its login collection is locked and no
// unlock prompt can be shown: a locked store is an error with its text, never "absent", and
// nothing is changed on the way. These tests lock the test keyring, so CTest runs them alone.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "commands/credential_commands.hpp"
#include "commands/db_commands.hpp"
#include "db/database_service.hpp"
#include "db/db_key.hpp"
#include "dovrik/crypto.hpp"
#include "platform/glib_ptr.hpp"
#include "test_support.hpp"

using namespace dovrik;
using dovrik::testing::call;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The bus name of the Secret Service, and below it the object path of the login collection.
constexpr const char* kSecrets = "org.freedesktop.secrets";
constexpr const char* kLogin = "/org/freedesktop/secrets/collection/login";
// The password scripts/with-keyring.sh starts the test keyring with.
constexpr const char* kKeyringPassword = "dovrik-test";

// Makes a synchronous call on the service object with a 5000 ms timeout. A D-Bus error is freed
// and rethrown as runtime_error prefixed with the method name. On success the caller owns the
// reply and must unref it.
GVariant* call_secrets(GDBusConnection* bus, const char* interface, const char* method,
                       GVariant* args) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, kSecrets, "/org/freedesktop/secrets", interface, method,
                                    args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (error) {
        const std::string text = error_text(error);
        g_error_free(error);
        throw std::runtime_error(std::string(method) + ": " + text);
    }
    return reply;
}

// Locks and unlocks the login collection of the private test keyring over D-Bus. Locking needs
// no prompt; unlocking goes through gnome-keyring's own master-password call, which takes the
// password in a plain-text session of the same connection.
class LoginCollection {
  public:
    LoginCollection() {
        GError* error = nullptr;
        // adopt takes ownership of the returned connection reference. Throws if no session bus can
        // be reached.
        bus_ = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
        if (error) throw std::runtime_error(error_text(error));
    }
    void lock() {
        const char* paths[] = {kLogin, nullptr};
        // "(^ao)" builds the array of object paths from the NULL-terminated C array. Only the
        // reply's lifetime matters here, so it is dropped at once.
        g_variant_unref(call_secrets(bus_.get(), "org.freedesktop.Secret.Service", "Lock",
                                     g_variant_new("(^ao)", paths)));
    }
    void unlock() {
        // Opens a "plain" session with empty input, which the unlock call below needs to carry the
        // password.
        GVariant* opened = call_secrets(bus_.get(), "org.freedesktop.Secret.Service", "OpenSession",
                                        g_variant_new("(sv)", "plain", g_variant_new_string("")));
        GVariant* output = nullptr;
        const char* session = nullptr;
        // "&o" borrows the session path from inside opened, so opened must stay alive until the
        // unlock call is made.
        g_variant_get(opened, "(v&o)", &output, &session);
        // The Secret struct holds the session, empty parameters, the password bytes without their
        // terminator, and a content type. The floating values built here are consumed by the call.
        GVariant* secret = g_variant_new(
            "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, kKeyringPassword,
                                      std::strlen(kKeyringPassword), 1),
            "text/plain");
        g_variant_unref(call_secrets(
            bus_.get(), "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
            "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", kLogin, secret)));
        // Released only after the call, because session points into opened.
        g_variant_unref(output);
        g_variant_unref(opened);
    }

  private:
    GObjectPtr<GDBusConnection> bus_;
};

class LockedStore : public ::testing::Test {
  protected:
    // The members are declared in an order where table_ and pool_ come before dispatcher_, so both
    // exist when dispatcher_ is built from them.
    LockedStore() : dispatcher_(table_, pool_, g_main_context_default()) {
        // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array. The
        // folder it creates is unique.
        char pattern[] = "/tmp/dovrik-locked-XXXXXX";
        app_dir_ = mkdtemp(pattern);
        add_credential_commands(table_, store_, db_state_);
        add_db_commands(table_, db_state_, store_, app_dir_);
    }
    void SetUp() override { login_.unlock(); }  // whatever an earlier run left behind
    // Unlocks first, because removing entries from a locked collection fails. Clears db_state_ to
    // close the database before its files are deleted. Then removes every db-key entry for this
    // account, the sync key, the session and the folder.
    void TearDown() override {
        login_.unlock();
        db_state_.clear();
        for (const std::string& entry : store_.list("db-key-" + hash_)) store_.remove(entry);
        store_.remove("device-sync-" + hash_);
        store_.remove(entries::kSession);
        fs::remove_all(app_dir_);
    }

    Outcome run(const char* command, const json& args = json::object()) {
        return call(dispatcher_, command, args);
    }
    std::vector<std::string> data_files() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(app_dir_ / "data")) {
            names.push_back(entry.path().filename().string());
        }
        // Sorted so that the before-and-after comparison does not depend on the order of directory
        // iteration.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A random account per run keeps these entries apart from other runs and from real data.
    // account_ is declared before hash_ and sub_, which are built from it.
    const std::string account_ = "locked-" + crypto::hex_encode(crypto::random_bytes(8));
    const std::string hash_ = db::account_hash(account_);
    const json sub_ = {{"googleSub", account_}};
    // Taken from StoreError::locked() so that the checks follow the message's actual wording.
    const std::string locked_text_ = StoreError::locked().message();
    LoginCollection login_;
    LibsecretStore store_;
    DbState db_state_;
    fs::path app_dir_;
    CommandTable table_;
    TaskPool pool_{1};
    Dispatcher dispatcher_;
};

TEST_F(LockedStore, EveryReadIsAnErrorAndNothingChanges) {
    // Builds a known state while the collection is unlocked: a new database with one table, a
    // session, a sync key, and a closed database. The key and the list of data files are captured
    // for comparison after the lock.
    ASSERT_EQ(run("db_open", sub_).text, R"({"created":true,"status":"ok"})");
    ASSERT_TRUE(
        run("db_execute", {{"sql", "CREATE TABLE kept (v)"}, {"params", json::array()}}).is_ok());
    const json session = {{"google_sub", account_}, {"refresh_token", "rt"}, {"device_id", "dev"}};
    ASSERT_TRUE(run("session_set", {{"session", session}}).is_ok());
    ASSERT_TRUE(run("sync_key_set", {{"googleSub", account_}, {"key", "sync"}}).is_ok());
    ASSERT_TRUE(run("db_close").is_ok());
    const std::string key = store_.read(db::db_key_entry(hash_)).value();
    const auto files_before = data_files();

    login_.lock();
    const std::string stranger = "never-stored-" + crypto::hex_encode(crypto::random_bytes(8));
    // Every call must fail with exactly the locked text. The stranger's account checks that a
    // locked store is not read as "nothing stored", which would let db_open create a new database
    // and key.
    const std::pair<const char*, json> calls[] = {
        {"db_open", sub_},
        {"db_start_over", sub_},
        {"session_get", json::object()},
        {"sync_key_get", sub_},
        {"sync_key_delete", sub_},
        // An entry that was never written cannot be told apart from one locked away.
        {"sync_key_get", {{"googleSub", stranger}}},
        {"db_open", {{"googleSub", stranger}}},
    };
    for (const auto& [command, args] : calls) {
        const Outcome outcome = run(command, args);
        EXPECT_EQ(outcome.kind, Outcome::Kind::failed) << command << " answered " << outcome.text;
        EXPECT_EQ(outcome.text, locked_text_) << command;
    }
    // db_start_over set no file aside, and the stranger's db_open created none.
    EXPECT_EQ(data_files(), files_before) << "nothing set aside, nothing created";
    EXPECT_FALSE(fs::exists(app_dir_ / "data" / ("dovrik_" + db::account_hash(stranger) + ".db")));

    // After unlocking, the same key is still there. There is still only one key entry, and the
    // database reopens with its table empty. The session has email and name as null because they
    // were never set, and sync_key_delete left the sync key in place.
    login_.unlock();
    EXPECT_EQ(store_.read(db::db_key_entry(hash_)), key);
    EXPECT_EQ(store_.list("db-key-" + hash_), std::vector<std::string>{db::db_key_entry(hash_)});
    EXPECT_EQ(run("db_open", sub_).text, R"({"created":false,"status":"ok"})");
    EXPECT_EQ(
        run("db_query", {{"sql", "SELECT count(*) AS n FROM kept"}, {"params", json::array()}})
            .text,
        R"([{"n":0}])");
    EXPECT_EQ(json::parse(run("session_get").text), json({{"google_sub", account_},
                                                          {"email", nullptr},
                                                          {"name", nullptr},
                                                          {"refresh_token", "rt"},
                                                          {"device_id", "dev"}}));
    EXPECT_EQ(run("sync_key_get", sub_).text, R"("sync")");
}

TEST_F(LockedStore, AccountDeletionDoesNotClaimToHaveRemovedLockedKeys) {
    ASSERT_TRUE(run("db_open", sub_).is_ok());
    // db_start_over keeps the old key next to the new one, which gives the two entries counted
    // below.
    ASSERT_TRUE(run("db_start_over", sub_).is_ok());  // also keeps the first key for its file
    ASSERT_EQ(store_.list("db-key-" + hash_).size(), 2u);

    login_.lock();
    // With the keys locked away, local account deletion must fail with the locked text and not
    // report success.
    const Outcome deleted = run("account_delete_local", sub_);
    EXPECT_EQ(deleted.kind, Outcome::Kind::failed) << deleted.text;
    EXPECT_EQ(deleted.text, locked_text_);

    login_.unlock();
    EXPECT_EQ(store_.list("db-key-" + hash_).size(), 2u) << "the keys are still there to remove";
    // Once unlocked, the same deletion succeeds and removes both keys.
    EXPECT_TRUE(run("account_delete_local", sub_).is_ok());
    EXPECT_TRUE(store_.list("db-key-" + hash_).empty());
}

}  // namespace
