// db_open against the real Secret Service and real SQLCipher files: the four statuses, key
// handling, version rules, and the upgrade from every older schema version.
#include <gtest/gtest.h>

#include <set>

#include "db/account_files.hpp"
#include "db/backups.hpp"
#include "db/database_service.hpp"
#include "db/encrypted_connection.hpp"
#include "db/migrations.hpp"
#include "db/open_and_migrate.hpp"
#include "test_support.hpp"

namespace dovrik::db {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::MemoryStore;
using testing::read_file;
using testing::TempDir;

// Returns the message of a CommandError thrown by `call`, or an empty string when `call` returns
// normally. Any other exception passes through.
std::string rejection_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const CommandError& error) {
        return error.message();
    }
    return "";
}

// Each test gets its own data folder and its own account in the shared test keyring.
class OpenTest : public ::testing::Test {
  protected:
    // A unique account keeps tests that share the keyring apart. `files` holds the paths for that
    // account inside this test's temporary folder.
    void SetUp() override {
        account = testing::unique_account("open");
        files = account_files(dir.path(), account);
    }
    void TearDown() override {
        // Closes the database before the keyring entries are removed. The entries removed are
        // those of the extra accounts the test recorded in created_entries, plus the fixture
        // account's key entry.
        state.clear();
        for (const std::string& entry : created_entries) store.remove(entry);
        store.remove(db_key_entry(files.account_hash));
    }

    // The argument is passed to db_open as the account. Empty means the fixture's own account.
    json open(const std::string& key = "") {
        return db_open(state, store, dir.path(), key.empty() ? account : key);
    }
    // An empty string when the keyring has no key entry.
    std::string key_entry() { return store.read(db_key_entry(files.account_hash)).value_or(""); }
    int open_version() {
        return json::parse(
            db_query(state, "PRAGMA user_version", json::array()))[0]["user_version"];
    }
    // A pattern for names_fitting that combines the account hash, the stamp shape and today's
    // local date.
    std::string daily_pattern() {
        return "daily-dovrik_" + files.account_hash + "_" + testing::kStampShape + "_daily-" +
               local_date(Clock::now()) + ".db";
    }

    TempDir dir;
    LibsecretStore store;
    DbState state;
    std::string account;
    AccountFiles files;
    std::vector<std::string> created_entries;
};

TEST_F(OpenTest, FirstOpenCreatesKeyEncryptedFileAndTodaysBackup) {
    EXPECT_EQ(open(), json::parse(R"({"status":"ok","created":true})"));
    EXPECT_TRUE(testing::fits(key_entry(), std::string(64, '%')));
    EXPECT_EQ(files.database_path.filename(), "dovrik_" + files.account_hash + ".db");
    EXPECT_EQ(open_version(), kSchemaVersion);
    db_execute(state, "CREATE TABLE probe (v TEXT)", json::array());
    // The marker holds the SQLite header text. If any page were written in plain form, one of the
    // two byte checks below would find it.
    db_execute(state, "INSERT INTO probe VALUES ('SQLite format 3 plain text marker')",
               json::array());
    db_backup(state, "check");
    const auto daily = testing::names_fitting(files.backups_dir, daily_pattern());
    // Exactly one daily backup: the manual backup just taken does not add one.
    ASSERT_EQ(daily.size(), 1u);

    // Nothing on disk is readable without the key: not the file, not its backups.
    db_close(state);
    for (const fs::path& path : {files.database_path, files.backups_dir / daily[0]}) {
        const std::string bytes = read_file(path);
        // A plain SQLite file begins with the 15 bytes compared here. The file must hold at least
        // one 4096-byte page.
        ASSERT_GE(bytes.size(), 4096u) << path;
        EXPECT_NE(bytes.substr(0, 15), "SQLite format 3") << path;
        EXPECT_EQ(bytes.find("plain text marker"), std::string::npos) << path;
    }
}

TEST_F(OpenTest, SecondOpenOfTheSameDayReusesFileAndBackup) {
    ASSERT_EQ(open()["status"], "ok");
    const std::string key = key_entry();
    db_execute(state, "CREATE TABLE kept (v)", json::array());
    db_close(state);
    EXPECT_EQ(open(), json::parse(R"({"status":"ok","created":false})"));
    EXPECT_EQ(key_entry(), key);
    // Zero rows in `kept` shows that the earlier file was opened, not replaced.
    EXPECT_EQ(json::parse(db_query(state, "SELECT count(*) AS n FROM kept", json::array()))[0]["n"],
              0);
    EXPECT_EQ(testing::names_fitting(files.backups_dir, daily_pattern()).size(), 1u);
}

TEST_F(OpenTest, KeyWithoutFileIsReusedForANewFile) {
    ASSERT_EQ(open()["status"], "ok");
    const std::string key = key_entry();
    db_close(state);
    // Only the file is removed; the key entry stays, so the new file must be created with that
    // key.
    fs::remove(files.database_path);
    EXPECT_EQ(open(), json::parse(R"({"status":"ok","created":true})"));
    EXPECT_EQ(key_entry(), key);
}

TEST_F(OpenTest, MissingKeyAnswersKeyMissingAndTouchesNothing) {
    ASSERT_EQ(open()["status"], "ok");
    db_close(state);
    store.remove(db_key_entry(files.account_hash));
    const std::string before = read_file(files.database_path);
    // The file must be byte for byte unchanged, and the next check shows that no new key entry was
    // made.
    EXPECT_EQ(open(), json::parse(R"({"status":"key_missing"})"));
    EXPECT_EQ(read_file(files.database_path), before);
    EXPECT_FALSE(store.read(db_key_entry(files.account_hash)));
}

TEST_F(OpenTest, WrongKeyWritesNothingAndKeepsTheOtherDatabaseOpen) {
    ASSERT_EQ(open()["status"], "ok");
    db_close(state);
    const std::string before = read_file(files.database_path);
    const std::string other = testing::unique_account("other");
    // Recorded so that TearDown removes this account's key entry as well.
    created_entries.push_back(db_key_entry(account_hash(other)));
    ASSERT_EQ(open(other)["status"], "ok");
    db_execute(state, "CREATE TABLE other_marker (v)", json::array());

    // Valid hex of the right length that does not match the file's key. The open therefore gets as
    // far as decryption and answers wrong_key, not the damaged-entry error.
    store.write(db_key_entry(files.account_hash), std::string(64, 'a'));
    EXPECT_EQ(open(), json::parse(R"({"status":"wrong_key"})"));
    EXPECT_EQ(read_file(files.database_path), before);
    EXPECT_FALSE(fs::exists(fs::path(files.database_path.string() + "-wal")));
    EXPECT_FALSE(fs::exists(files.data_dir / ("dovrik_" + files.account_hash + ".db-wal")));
    // The failed open did not replace the open database: the other account's file still takes
    // writes.
    EXPECT_EQ(db_execute(state, "INSERT INTO other_marker VALUES (1)", json::array())["changes"],
              1);
    EXPECT_EQ(state.lock().slot->database_path, account_files(dir.path(), other).database_path);
}

TEST_F(OpenTest, DamagedKeyEntryRejectsWithoutTouchingTheFile) {
    ASSERT_EQ(open()["status"], "ok");
    db_close(state);
    const std::string before = read_file(files.database_path);
    // Cases: not hex at all, the right length with non-hex letters, two characters short, two too
    // long, and an odd length.
    for (const std::string& damaged :
         {std::string("not hex at all"), std::string(64, 'z'), std::string(62, 'a'),
          std::string(66, 'a'), std::string(63, 'a')}) {
        store.write(db_key_entry(files.account_hash), damaged);
        EXPECT_EQ(rejection_of([&] { open(); }), "ключ в хранилище повреждён") << damaged;
    }
    EXPECT_EQ(read_file(files.database_path), before);
    EXPECT_FALSE(state.lock().slot.has_value());
}

TEST_F(OpenTest, UnavailableStoreRejectsAndCreatesNothing) {
    MemoryStore locked;
    // The store's failure text appears at the end of the rejection message. The next check shows
    // the data folder was not even created.
    locked.failure = "Cannot create an item in a locked collection";
    EXPECT_EQ(rejection_of([&] { db_open(state, locked, dir.path(), account); }),
              "системное хранилище недоступно: Cannot create an item in a locked collection");
    EXPECT_FALSE(fs::exists(files.data_dir));
}

TEST_F(OpenTest, OpeningAnotherAccountReplacesTheOpenDatabase) {
    ASSERT_EQ(open()["status"], "ok");
    const std::string second = testing::unique_account("second");
    created_entries.push_back(db_key_entry(account_hash(second)));
    ASSERT_EQ(open(second)["status"], "ok");
    EXPECT_EQ(state.lock().slot->database_path, account_files(dir.path(), second).database_path);
    // The first file is closed: its WAL was folded back and removed on close.
    EXPECT_FALSE(fs::exists(files.data_dir / ("dovrik_" + files.account_hash + ".db-wal")));
}

TEST_F(OpenTest, VersionAheadOrNegativeIsRefusedAndTheFileStaysAsItWas) {
    // One version ahead, far ahead, and negative.
    for (const int version : {kSchemaVersion + 1, 1000, -1}) {
        ASSERT_EQ(open()["status"], "ok");
        // Sets the version through the host's own connection, outside db_open.
        state.lock().slot->connection.exec("PRAGMA user_version = " + std::to_string(version));
        db_close(state);
        const std::string before = read_file(files.database_path);
        const json answer = open();
        EXPECT_EQ(answer["status"], "migration_failed") << version;
        EXPECT_TRUE(answer["message"].get<std::string>().starts_with("ошибка миграции: "))
            << answer.dump();
        // The message names the offending version.
        EXPECT_NE(answer["message"].get<std::string>().find(std::to_string(version)),
                  std::string::npos);
        EXPECT_EQ(read_file(files.database_path), before) << version;
        EXPECT_FALSE(state.lock().slot.has_value());
        // Put the file back so the next round opens it.
        MemoryStore keyed;
        // The saved key text is copied into a MemoryStore so that load_db_key can turn it into a
        // key. The version is then reset so the next round's open succeeds.
        keyed.entries[db_key_entry(files.account_hash)] = key_entry();
        auto connection =
            open_encrypted(files.database_path, *load_db_key(keyed, files.account_hash));
        connection->exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    }
}

// Tables only: indexes, views and triggers are not counted.
std::set<std::string> table_names(sqlite::Connection& connection) {
    std::set<std::string> names;
    sqlite::Statement statement =
        connection.prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
    while (statement.step() == sqlite::Statement::Step::Row) {
        names.emplace(statement.column_text(0));
    }
    return names;
}

// A migration that cannot apply rolls back every script of the run: the file keeps its old
// version and the pre-migration copy stays beside it. A migration is made to fail by creating,
// one version earlier, a table of the name it is about to create.
TEST(FailedMigration, LeavesTheOldVersionAndThePreMigrationCopy) {
    TempDir scratch_dir;
    const DbKey key = DbKey::random();
    // This scratch file is migrated one version at a time to learn which tables each migration
    // adds.
    auto scratch = open_encrypted(scratch_dir.path() / "scratch.db", key);
    migrate(*scratch, 1);
    for (int n = 2; n <= kSchemaVersion; ++n) {
        const std::set<std::string> before = table_names(*scratch);
        migrate(*scratch, n);
        for (const std::string& table : table_names(*scratch)) {
            // Keeps only the tables that migration n added.
            if (before.count(table)) continue;
            TempDir dir;
            MemoryStore store;
            DbState state;
            const AccountFiles files = account_files(dir.path(), "failing");
            store.write(db_key_entry(files.account_hash), crypto::hex_encode(key.bytes()));
            {
                // Builds the file at version n - 1, then adds a table with the name migration n is
                // about to create, so that script fails.
                auto outcome = open_and_migrate(files.database_path, files.backups_dir, key,
                                                {.target_version = n - 1});
                std::get<OpenDatabase>(outcome).connection.exec("CREATE TABLE \"" + table +
                                                                "\" (blocker INTEGER)");
            }
            const json answer = db_open(state, store, dir.path(), "failing");
            // The script tolerates the existing table, so another table or migration is tried.
            if (answer["status"] == "ok") continue;  // the script tolerates an existing table

            SCOPED_TRACE("migration " + std::to_string(n) + " blocked by table " + table);
            EXPECT_EQ(answer["status"], "migration_failed");
            // Migrations are stored from index 0, so migration n sits at n - 1.
            const std::string name(embedded_migrations()[static_cast<std::size_t>(n - 1)].name);
            EXPECT_TRUE(
                answer["message"].get<std::string>().starts_with("ошибка миграции: " + name))
                << answer.dump();
            EXPECT_FALSE(state.lock().slot.has_value());
            EXPECT_EQ(testing::names_fitting(files.backups_dir,
                                             "premigration-dovrik_" + files.account_hash + "_" +
                                                 testing::kStampShape + "_premigration-v" +
                                                 std::to_string(n - 1) + ".db")
                          .size(),
                      1u);
            auto connection = open_encrypted(files.database_path, key);
            EXPECT_EQ(read_user_version(*connection), n - 1);
            // The only extra table is the blocker: nothing from migration n remains.
            EXPECT_EQ(table_names(*connection).size(), before.size() + 1);
            // The first case that blocks is enough to end the test.
            return;
        }
    }
    GTEST_SKIP() << "no migration after the first creates a table yet";
}

class UpgradeTest : public ::testing::TestWithParam<int> {};

TEST_P(UpgradeTest, OlderFileOpensAtTheCurrentVersionWithAPreMigrationBackup) {
    const int version = GetParam();
    TempDir dir;
    MemoryStore store;
    DbState state;
    const AccountFiles files = account_files(dir.path(), "upgrade");
    const DbKey key = create_db_key(store, files.account_hash);
    {
        auto outcome = open_and_migrate(files.database_path, files.backups_dir, key,
                                        {.target_version = version});
        ASSERT_EQ(read_user_version(std::get<OpenDatabase>(outcome).connection), version);
    }
    EXPECT_EQ(db_open(state, store, dir.path(), "upgrade"),
              json::parse(R"({"status":"ok","created":false})"));
    EXPECT_EQ(json::parse(db_query(state, "PRAGMA user_version", json::array()))[0]["user_version"],
              kSchemaVersion);
    // An empty result means the upgraded data breaks no foreign key.
    EXPECT_EQ(json::parse(db_query(state, "PRAGMA foreign_key_check", json::array())),
              json::array());
    const auto backups = testing::names_fitting(
        files.backups_dir, "premigration-dovrik_" + files.account_hash + "_" +
                               testing::kStampShape + "_premigration-v" + std::to_string(version) +
                               ".db");
    ASSERT_EQ(backups.size(), 1u);
    // The copy was taken before the migrations ran.
    auto copy = open_encrypted(files.backups_dir / backups[0], key);
    EXPECT_EQ(read_user_version(*copy), version);
}

// Range excludes its end. If kSchemaVersion were 5, versions 1 to 4 would each be run.
INSTANTIATE_TEST_SUITE_P(EveryOlderVersion, UpgradeTest, ::testing::Range(1, kSchemaVersion));

TEST(NewFile, GetsNoPreMigrationBackup) {
    TempDir dir;
    MemoryStore store;
    DbState state;
    ASSERT_EQ(db_open(state, store, dir.path(), "fresh")["status"], "ok");
    // A new file has no older version to copy, so no premigration name appears.
    EXPECT_TRUE(testing::names_fitting(dir.path() / "backups", "premigration-.*").empty());
}

}  // namespace
}  // namespace dovrik::db
