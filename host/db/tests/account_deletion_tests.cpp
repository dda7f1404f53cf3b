// Deleting an account's local data: its files, backups and keys go; another account's stay.
#include <gtest/gtest.h>

#include "db/account_files.hpp"
#include "db/database_service.hpp"
#include "test_support.hpp"

namespace dovrik::db {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::file_names;
using testing::TempDir;

// Returns true as soon as one name holds `part` anywhere in it, so a single check covers the live
// file, its companions and any set-aside or backup copy that shares the stem. An empty list gives
// false.
bool any_contains(const std::vector<std::string>& names, const std::string& part) {
    for (const auto& name : names) {
        if (name.find(part) != std::string::npos) return true;
    }
    return false;
}

// The two account names get random suffixes because LibsecretStore entries outlive the temporary
// folder, so an earlier run's entries cannot match this run's hashes. Both accounts share one
// folder and one DbState, so the deletion has to pick out the leaving account's files by hash
// alone.
TEST(AccountDeletion, RemovesEveryTraceOfOneAccountAndNothingOfAnother) {
    TempDir dir;
    LibsecretStore store;
    DbState state;
    const std::string leaving = "deletion-leaving-" + crypto::hex_encode(crypto::random_bytes(4));
    const std::string staying = "deletion-staying-" + crypto::hex_encode(crypto::random_bytes(4));
    const AccountFiles gone = account_files(dir.path(), leaving);
    const AccountFiles kept = account_files(dir.path(), staying);

    ASSERT_EQ(db_open(state, store, dir.path(), staying)["status"], "ok");
    db_backup(state, "kept");
    // The first start-over finds no file for this account, so nothing is set aside. The second
    // sets the first one's file aside and keeps its key under a second entry, which the size check
    // of 2 below counts.
    ASSERT_EQ(db_start_over(state, store, dir.path(), leaving)["status"], "ok");  // no set-aside
    ASSERT_EQ(db_start_over(state, store, dir.path(), leaving)["status"], "ok");  // one set-aside
    // The slot now holds the leaving account, so this backup belongs to it and not to the staying
    // one.
    db_backup(state, "gone");
    for (const auto* files : {&gone, &kept}) {
        store.write("device-sync-" + files->account_hash, "sync key");
        store.write("google-calendar-" + files->account_hash, "refresh token");
    }
    // These two entries carry no account hash; the checks after the deletion expect them removed
    // as well.
    store.write("device-key", "device");
    store.write("session", R"({"google_sub":"x","refresh_token":"r","device_id":"d"})");
    ASSERT_TRUE(any_contains(file_names(gone.data_dir), ".db.orphaned-"));
    // The key entry and the old key that start-over kept for the set-aside file.
    ASSERT_EQ(store.list("db-key-" + gone.account_hash).size(), 2u);

    account_delete_local(state, store, dir.path(), leaving);

    // The deleted account was the open one, so the slot is empty afterwards and any query fails.
    EXPECT_THROW(db_query(state, "SELECT 1", json::array()), CommandError);
    const std::string gone_stem = "dovrik_" + gone.account_hash;
    EXPECT_FALSE(any_contains(file_names(gone.data_dir), gone_stem));
    EXPECT_FALSE(any_contains(file_names(gone.backups_dir), gone_stem));
    for (const std::string entry : {"db-key-", "device-sync-", "google-calendar-"}) {
        EXPECT_FALSE(store.read(entry + gone.account_hash)) << entry;
        EXPECT_TRUE(store.read(entry + kept.account_hash)) << entry;
    }
    // The "db-key-" prefix also covers the kept old key of the set-aside file, so an empty list
    // shows both key entries went.
    EXPECT_EQ(store.list("db-key-" + gone.account_hash), std::vector<std::string>{});
    EXPECT_FALSE(store.read("device-key"));
    EXPECT_FALSE(store.read("session"));

    const std::string kept_stem = "dovrik_" + kept.account_hash;
    EXPECT_TRUE(fs::exists(kept.database_path));
    // The manual backup comes from the backup taken while this account was open; the daily one
    // comes from its open.
    EXPECT_TRUE(any_contains(file_names(kept.backups_dir), "manual-" + kept_stem + "_"));
    EXPECT_TRUE(any_contains(file_names(kept.backups_dir), "daily-" + kept_stem + "_"));
    // "created": false shows that the kept key still opens the kept file.
    EXPECT_EQ(db_open(state, store, dir.path(), staying),
              json::parse(R"({"status":"ok","created":false})"));

    // The next open of the deleted account starts a new, empty database.
    EXPECT_EQ(db_open(state, store, dir.path(), leaving),
              json::parse(R"({"status":"ok","created":true})"));

    // These removals keep the persistent store free of this run's entries. The gone account's
    // entries were already deleted, and its new open may have written a fresh key.
    for (const auto* files : {&gone, &kept}) {
        for (const std::string entry : {"db-key-", "device-sync-", "google-calendar-"}) {
            store.remove(entry + files->account_hash);
        }
    }
    state.clear();
}

// MemoryStore keeps the store in memory. With no files and no entries the deletion succeeds, yet
// it still asks the store: a store that fails makes it throw StoreError even though there is
// nothing to delete.
TEST(AccountDeletion, NothingToDeleteStillSucceeds) {
    TempDir dir;
    testing::MemoryStore store;
    DbState state;
    EXPECT_NO_THROW(account_delete_local(state, store, dir.path(), "never-used"));
    store.failure = "locked";
    EXPECT_THROW(account_delete_local(state, store, dir.path(), "never-used"), StoreError);
}

}  // namespace
}  // namespace dovrik::db
