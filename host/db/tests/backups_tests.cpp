// Backup naming and retention, the per-day backup, set-aside and start-over.
#include <gtest/gtest.h>

#include "db/account_files.hpp"
#include "db/backups.hpp"
#include "db/database_service.hpp"
#include "db/open_and_migrate.hpp"
#include "test_support.hpp"

namespace dovrik::db {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::file_names;
using testing::MemoryStore;
using testing::TempDir;

// 2026-12-03 07:15:02.045 UTC.
const Clock::time_point kMorning = Clock::time_point(std::chrono::milliseconds(1796282102045));

std::vector<std::string> starting_with(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& name : file_names(dir)) {
        if (name.starts_with(prefix)) found.push_back(name);
    }
    return found;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(BackupNames, TimestampsAndLabels) {
    EXPECT_EQ(backup_timestamp(kMorning), "20261203T071502045Z");
    EXPECT_EQ(backup_timestamp(kMorning + std::chrono::milliseconds(955)), "20261203T071503000Z");
    EXPECT_EQ(premigration_label(23), "premigration-v23");
    EXPECT_EQ(daily_label("2026-12-03"), "daily-2026-12-03");
    EXPECT_EQ(backup_stem("/x/data/dovrik_3f9a0c5e7b21d4a8.db"), "dovrik_3f9a0c5e7b21d4a8");

    const std::pair<std::string, std::string> reasons[] = {
        {"pre-update", "pre-update"},
        {"Перед обновлением!", ""},
        {std::string(40, 'x'), std::string(32, 'x')},
        {"a b_c-d/é1.", "abc-d1"},
        {std::string(31, 'y') + "ж-z", std::string(31, 'y') + "-"},
    };
    for (const auto& [reason, label] : reasons) EXPECT_EQ(manual_label(reason), label) << reason;
}

class BackupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files = account_files(dir.path(), "backups");
        fs::create_directories(files.data_dir);
        write_file(files.database_path, "encrypted bytes");
    }
    std::string group(std::string_view prefix) {
        return std::string(prefix) + "dovrik_" + files.account_hash + "_";
    }

    TempDir dir;
    AccountFiles files;
};

TEST_F(BackupTest, WriteBackupNamesTheCopyAndPrunesItsGroup) {
    const fs::path first = write_backup(files.database_path, files.backups_dir, "pre-update", 5,
                                        kManualPrefix, kMorning);
    EXPECT_EQ(first,
              files.backups_dir / (group(kManualPrefix) + "20261203T071502045Z_pre-update.db"));
    EXPECT_EQ(testing::read_file(first), "encrypted bytes");
    for (int i = 1; i < 6; ++i) {
        write_backup(files.database_path, files.backups_dir, "pre-update", 5, kManualPrefix,
                     kMorning + std::chrono::seconds(i));
    }
    const auto manual = starting_with(files.backups_dir, group(kManualPrefix));
    ASSERT_EQ(manual.size(), 5u);
    EXPECT_EQ(manual.front(), group(kManualPrefix) + "20261203T071503045Z_pre-update.db");

    // A pre-import backup counts against the same five; other kinds are their own groups.
    write_backup(files.database_path, files.backups_dir, "preimport", 5, kManualPrefix,
                 kMorning + std::chrono::seconds(10));
    write_backup(files.database_path, files.backups_dir, "premigration-v3", 5, kPremigrationPrefix,
                 kMorning);
    const auto after = starting_with(files.backups_dir, group(kManualPrefix));
    ASSERT_EQ(after.size(), 5u);
    EXPECT_TRUE(after.back().ends_with("_preimport.db"));
    EXPECT_EQ(starting_with(files.backups_dir, group(kPremigrationPrefix)).size(), 1u);
}

TEST(ManualBackup, SixBackupsKeepTheFiveNewestOfTheAccount) {
    TempDir dir;
    MemoryStore store;
    DbState state;
    ASSERT_EQ(db_open(state, store, dir.path(), "manual")["status"], "ok");
    const std::string group = "manual-dovrik_" + account_hash("manual") + "_";
    db_backup(state, "pre-update");
    const std::string oldest = starting_with(dir.path() / "backups", group).at(0);
    for (int i = 0; i < 5; ++i) db_backup(state, "pre-update");
    const auto kept = starting_with(dir.path() / "backups", group);
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), oldest), 0);
    for (const std::string& name : kept) EXPECT_TRUE(name.ends_with("Z_pre-update.db")) << name;

    db_backup(state, "Перед обновлением!");
    EXPECT_TRUE(starting_with(dir.path() / "backups", group).back().ends_with("Z_.db"));
}

TEST_F(BackupTest, BackupsInTheSameMillisecondKeepDistinctNames) {
    const fs::path a =
        write_backup(files.database_path, files.backups_dir, "x", 5, kManualPrefix, kMorning);
    const fs::path b =
        write_backup(files.database_path, files.backups_dir, "x", 5, kManualPrefix, kMorning);
    EXPECT_NE(a, b);
    EXPECT_EQ(b.filename(), group(kManualPrefix) + "20261203T071502046Z_x.db");
    EXPECT_EQ(starting_with(files.backups_dir, group(kManualPrefix)).size(), 2u);
}

TEST_F(BackupTest, FailedCopyReportsAndPrunesNothing) {
    for (int i = 0; i < 5; ++i) {
        write_backup(files.database_path, files.backups_dir, "a", 5, kManualPrefix,
                     kMorning + std::chrono::seconds(i));
    }
    fs::remove(files.database_path);
    try {
        write_backup(files.database_path, files.backups_dir, "b", 5, kManualPrefix,
                     kMorning + std::chrono::hours(1));
        FAIL() << "copy of a missing file succeeded";
    } catch (const CommandError& error) {
        EXPECT_EQ(error.message(), "ошибка файловой системы: No such file or directory");
    }
    EXPECT_EQ(starting_with(files.backups_dir, group(kManualPrefix)).size(), 5u);
}

TEST_F(BackupTest, DailyBackupDoneMatchesStemKindAndDate) {
    EXPECT_FALSE(
        daily_backup_done(files.backups_dir, "dovrik_" + files.account_hash, "2026-12-03"));
    write_backup(files.database_path, files.backups_dir, "daily-2026-12-03", 7, kDailyPrefix,
                 kMorning);
    write_backup(files.database_path, files.backups_dir, "daily-2026-12-04", 5, kManualPrefix,
                 kMorning);
    EXPECT_TRUE(daily_backup_done(files.backups_dir, "dovrik_" + files.account_hash, "2026-12-03"));
    EXPECT_FALSE(
        daily_backup_done(files.backups_dir, "dovrik_" + files.account_hash, "2026-12-04"));
    EXPECT_FALSE(daily_backup_done(files.backups_dir, "dovrik_0000000000000000", "2026-12-03"));
}

TEST(DailyBackup, OncePerLocalDaySevenDaysKeptPerAccount) {
    TempDir dir;
    MemoryStore store;
    const AccountFiles first = account_files(dir.path(), "first");
    const AccountFiles second = account_files(dir.path(), "second");
    const DbKey first_key = create_db_key(store, first.account_hash);
    const DbKey second_key = create_db_key(store, second.account_hash);
    const auto open_on = [&](const AccountFiles& files, const DbKey& key, Clock::time_point now) {
        auto outcome = open_and_migrate(files.database_path, files.backups_dir, key, {.now = now});
        ASSERT_TRUE(std::holds_alternative<OpenDatabase>(outcome));
    };
    const auto daily_of = [&](const AccountFiles& files) {
        return starting_with(files.backups_dir, "daily-dovrik_" + files.account_hash + "_");
    };

    open_on(second, second_key, kMorning);
    for (int day = 0; day < 8; ++day) {
        const Clock::time_point now = kMorning + std::chrono::hours(24 * day);
        open_on(first, first_key, now);
        open_on(first, first_key, now + std::chrono::minutes(30));
    }
    const auto kept = daily_of(first);
    ASSERT_EQ(kept.size(), 7u);
    EXPECT_TRUE(
        kept.front().ends_with("_daily-" + local_date(kMorning + std::chrono::hours(24)) + ".db"));
    EXPECT_TRUE(kept.back().ends_with("_daily-" +
                                      local_date(kMorning + std::chrono::hours(24 * 7)) + ".db"));
    EXPECT_EQ(daily_of(second).size(), 1u);
}

TEST_F(BackupTest, SetAsideRenamesTheFileAndItsCompanions) {
    const std::string stem = "dovrik_" + files.account_hash;
    write_file(files.data_dir / (stem + ".db-wal"), "wal");
    const fs::path moved = set_aside(files.database_path, kMorning);
    EXPECT_EQ(moved, files.data_dir / (stem + ".db.orphaned-20261203T071502Z"));
    EXPECT_EQ(file_names(files.data_dir),
              (std::vector<std::string>{stem + ".db.orphaned-20261203T071502Z",
                                        stem + ".db.orphaned-20261203T071502Z-db-wal"}));
    EXPECT_EQ(testing::read_file(moved.string() + "-db-wal"), "wal");

    // A second set-aside in the same second must not replace the first one.
    write_file(files.database_path, "newer");
    write_file(files.data_dir / (stem + ".db-shm"), "shm");
    const fs::path again = set_aside(files.database_path, kMorning);
    EXPECT_EQ(again, files.data_dir / (stem + ".db.orphaned-20261203T071503Z"));
    EXPECT_EQ(testing::read_file(moved), "encrypted bytes");
    EXPECT_EQ(testing::read_file(again.string() + "-db-shm"), "shm");
    EXPECT_EQ(file_names(files.data_dir).size(), 4u);
}

class StartOverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        account = testing::unique_account("start-over");
        files = account_files(dir.path(), account);
    }
    void TearDown() override {
        state.clear();
        store.remove(db_key_entry(files.account_hash));
    }
    std::string key_entry() { return store.read(db_key_entry(files.account_hash)).value_or(""); }

    TempDir dir;
    LibsecretStore store;
    DbState state;
    std::string account;
    AccountFiles files;
};

TEST_F(StartOverTest, WithoutAFileCreatesKeyAndEmptyDatabase) {
    EXPECT_EQ(db_start_over(state, store, dir.path(), account),
              json::parse(R"({"status":"ok","created":true})"));
    EXPECT_EQ(key_entry().size(), 64u);
    EXPECT_EQ(file_names(files.data_dir),
              (std::vector<std::string>{files.database_path.filename().string(),
                                        files.database_path.filename().string() + "-shm",
                                        files.database_path.filename().string() + "-wal"}));
    EXPECT_EQ(json::parse(db_query(state, "PRAGMA user_version", json::array()))[0]["user_version"],
              kSchemaVersion);
}

TEST_F(StartOverTest, SetsTheOldFileAndItsWalAsideWithANewKey) {
    ASSERT_EQ(db_open(state, store, dir.path(), account)["status"], "ok");
    db_execute(state, "CREATE TABLE old_data (v)", json::array());
    const std::string old_key = key_entry();
    db_close(state);
    // What a crash leaves behind beside a file that no longer opens.
    const std::string stem = "dovrik_" + files.account_hash;
    write_file(files.data_dir / (stem + ".db-wal"), "leftover");
    const std::string old_bytes = testing::read_file(files.database_path);

    EXPECT_EQ(db_start_over(state, store, dir.path(), account),
              json::parse(R"({"status":"ok","created":true})"));
    EXPECT_NE(key_entry(), old_key);
    const std::string orphan = stem + ".db.orphaned-########T######Z";
    std::vector<std::string> orphans;
    for (const std::string& name : file_names(files.data_dir)) {
        if (name.find("orphaned") != std::string::npos) orphans.push_back(name);
    }
    ASSERT_EQ(orphans.size(), 2u);
    EXPECT_TRUE(testing::fits(orphans[0], orphan)) << orphans[0];
    EXPECT_EQ(orphans[1], orphans[0] + "-db-wal");
    EXPECT_EQ(testing::read_file(files.data_dir / orphans[0]), old_bytes);
    EXPECT_EQ(testing::read_file(files.data_dir / orphans[1]), "leftover");
    EXPECT_EQ(
        db_query(state, "SELECT name FROM sqlite_master WHERE name = 'old_data'", json::array()),
        "[]");
    // Today's backup of the set-aside file counts for the new one: same stem, same day.
    EXPECT_EQ(starting_with(files.backups_dir, "daily-" + stem + "_").size(), 1u);
}

TEST_F(StartOverTest, EmptiesTheSlotEvenWhenItFails) {
    ASSERT_EQ(db_open(state, store, dir.path(), account)["status"], "ok");
    MemoryStore locked;
    locked.failure = "locked";
    EXPECT_THROW(db_start_over(state, locked, dir.path(), account), StoreError);
    EXPECT_FALSE(state.lock().slot.has_value());
}

}  // namespace
}  // namespace dovrik::db
