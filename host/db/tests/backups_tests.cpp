// Backup naming and retention, the per-day backup, set-aside and start-over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "db/account_files.hpp"
#include "db/backups.hpp"
#include "db/database_service.hpp"
#include "db/encrypted_connection.hpp"
#include "db/open_and_migrate.hpp"
#include "db/start_over.hpp"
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

// Keeps the names in the order file_names gives them. The front() and back() checks below rely on
// that order putting older timestamps first.
std::vector<std::string> starting_with(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& name : file_names(dir)) {
        if (name.starts_with(prefix)) found.push_back(name);
    }
    return found;
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// next line reads or copies the file.
void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(BackupNames, TimestampsAndLabels) {
    // Adding 955 ms to a time ending in .045 carries into the next second and gives a millisecond
    // field of 000.
    EXPECT_EQ(backup_timestamp(kMorning), "20261203T071502045Z");
    EXPECT_EQ(backup_timestamp(kMorning + std::chrono::milliseconds(955)), "20261203T071503000Z");
    EXPECT_EQ(premigration_label(23), "premigration-v23");
    EXPECT_EQ(daily_label("2026-12-03"), "daily-2026-12-03");
    EXPECT_EQ(backup_stem("/x/data/dovrik_3f9a0c5e7b21d4a8.db"), "dovrik_3f9a0c5e7b21d4a8");

    // From these cases, manual_label keeps only ASCII letters, digits and '-', then cuts the
    // result to 32 characters. In the last case the two-byte letter is dropped before the cut: 31
    // 'y' plus '-' make 32 and 'z' falls off. A cut made on bytes first would have split that
    // letter instead.
    const std::pair<std::string, std::string> reasons[] = {
        {"pre-update", "pre-update"},
        {"Перед обновлением!", ""},
        {std::string(40, 'x'), std::string(32, 'x')},
        {"a b_c-d/é1.", "abc-d1"},
        {std::string(31, 'y') + "ж-z", std::string(31, 'y') + "-"},
    };
    for (const auto& [reason, label] : reasons) EXPECT_EQ(manual_label(reason), label) << reason;
}

// The database file here is plain bytes, since write_backup only copies it and never opens it.
// group() builds the prefix that one kind of backup of this account shares: kind, stem, then '_'.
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

// Each name is the group, the millisecond timestamp, '_', the reason and ".db". Six backups one
// second apart with a limit of 5 drop the first, so the front is the one taken at +1 s.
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

// This runs through db_backup on an open account, so the clock is the real one and the six names
// differ only by their timestamps. The first name is kept aside to show that the oldest is the one
// pruned.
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

    // This reason is made only of characters manual_label drops, so the label is empty and the
    // name ends right after the timestamp's 'Z' and the '_'.
    db_backup(state, "Перед обновлением!");
    EXPECT_TRUE(starting_with(dir.path() / "backups", group).back().ends_with("Z_.db"));
}

// Two copies named in the same millisecond do not overwrite each other: the second moves one
// millisecond later, from 045 to 046.
TEST_F(BackupTest, BackupsInTheSameMillisecondKeepDistinctNames) {
    const fs::path a =
        write_backup(files.database_path, files.backups_dir, "x", 5, kManualPrefix, kMorning);
    const fs::path b =
        write_backup(files.database_path, files.backups_dir, "x", 5, kManualPrefix, kMorning);
    EXPECT_NE(a, b);
    EXPECT_EQ(b.filename(), group(kManualPrefix) + "20261203T071502046Z_x.db");
    EXPECT_EQ(starting_with(files.backups_dir, group(kManualPrefix)).size(), 2u);
}

// Removing the source makes the copy fail. The five earlier backups all survive, so pruning runs
// only after a copy succeeds.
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
        // The text is the interface's filesystem error message followed by the system's reason.
        EXPECT_EQ(error.message(), "ошибка файловой системы: No such file or directory");
    }
    EXPECT_EQ(starting_with(files.backups_dir, group(kManualPrefix)).size(), 5u);
}

// The five earlier names sort after the fresh one, so pruning by name alone would delete the copy
// just made. The expected list shows the fresh copy kept and the ahead copy at +0 s removed
// instead, leaving +1 s to +4 s.
TEST_F(BackupTest, TheBackupJustWrittenStaysWhenTheClockWentBack) {
    // Backups named while the clock ran 400 days ahead sort after every later one.
    const Clock::time_point ahead = kMorning + std::chrono::hours(24 * 400);
    for (int i = 0; i < 5; ++i) {
        write_backup(files.database_path, files.backups_dir, "ahead", 5, kManualPrefix,
                     ahead + std::chrono::seconds(i));
    }
    const fs::path fresh =
        write_backup(files.database_path, files.backups_dir, "now", 5, kManualPrefix, kMorning);
    EXPECT_EQ(fresh.filename(), group(kManualPrefix) + "20261203T071502045Z_now.db");
    EXPECT_EQ(testing::read_file(fresh), "encrypted bytes");
    // The oldest of the others went instead.
    EXPECT_EQ(
        starting_with(files.backups_dir, group(kManualPrefix)),
        (std::vector<std::string>{
            fresh.filename().string(),
            group(kManualPrefix) + backup_timestamp(ahead + std::chrono::seconds(1)) + "_ahead.db",
            group(kManualPrefix) + backup_timestamp(ahead + std::chrono::seconds(2)) + "_ahead.db",
            group(kManualPrefix) + backup_timestamp(ahead + std::chrono::seconds(3)) + "_ahead.db",
            group(kManualPrefix) + backup_timestamp(ahead + std::chrono::seconds(4)) + "_ahead.db",
        }));
}

TEST_F(BackupTest, CopiesCutShortByACrashNeverCountAndTheNextBackupClearsThem) {
    for (int i = 0; i < 5; ++i) {
        write_backup(files.database_path, files.backups_dir, "a", 5, kManualPrefix,
                     kMorning + std::chrono::seconds(i));
    }
    const auto good = starting_with(files.backups_dir, group(kManualPrefix));
    // What a crash in the middle of a copy leaves behind, for this account and another one.
    const std::string other_stem = "dovrik_0000000000000000";
    const std::vector<std::string> leftovers = {
        std::string(kIncompletePrefix) + group(kManualPrefix) + "20261203T071509045Z_a.db",
        std::string(kIncompletePrefix) + group(kDailyPrefix) +
            "20261203T071509045Z_daily-2026-12-03.db",
        std::string(kIncompletePrefix) + group(kPremigrationPrefix) +
            "20261203T071509045Z_premigration-v3.db",
    };
    for (const std::string& name : leftovers) write_file(files.backups_dir / name, "cut short");
    const std::string foreign =
        std::string(kIncompletePrefix) + "manual-" + other_stem + "_20261203T071509045Z_a.db";
    write_file(files.backups_dir / foreign, "another account's copy in progress");
    // The cut-short daily copy for this date carries the incomplete prefix, so it does not count
    // as a daily backup done.
    EXPECT_FALSE(
        daily_backup_done(files.backups_dir, "dovrik_" + files.account_hash, "2026-12-03"));

    // Six complete manual backups against a limit of 5 drop the oldest good one; the leftovers did
    // not count toward the limit. This write also removes this account's leftovers in every group,
    // while the other account's file stays.
    const fs::path fresh = write_backup(files.database_path, files.backups_dir, "b", 5,
                                        kManualPrefix, kMorning + std::chrono::seconds(10));
    std::vector<std::string> expected(good.begin() + 1, good.end());
    expected.push_back(fresh.filename().string());
    EXPECT_EQ(starting_with(files.backups_dir, group(kManualPrefix)), expected);
    EXPECT_EQ(starting_with(files.backups_dir, std::string(kIncompletePrefix)),
              std::vector<std::string>{foreign});
}

// The check needs the daily prefix, this stem and the date all together. A daily-style reason
// written under kManualPrefix does not count, and neither does the same date under another stem.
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

// open_and_migrate takes its clock from the options, so the test can step whole days. Two opens
// half an hour apart make one daily backup per day. Over eight days that is eight backups, and
// keeping seven drops the first day's, so the front is day 1 and the back is day 7. The second
// account, opened once, keeps its own single backup.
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

// The set-aside name adds ".orphaned-" and a timestamp to the second. A companion takes that name
// plus "-db-wal" or "-db-shm", so it still pairs with its file.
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

// LibsecretStore entries outlive the temporary folder. The unique account name and TearDown's
// removal of the key entry and every set-aside key entry for the hash keep runs from affecting
// each other. key_entry() answers "" when the entry is missing.
class StartOverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        account = testing::unique_account("start-over");
        files = account_files(dir.path(), account);
    }
    void TearDown() override {
        state.clear();
        store.remove(db_key_entry(files.account_hash));
        for (const std::string& entry : store.list(orphaned_db_key_prefix(files.account_hash))) {
            store.remove(entry);
        }
    }
    std::string key_entry() { return store.read(db_key_entry(files.account_hash)).value_or(""); }

    TempDir dir;
    LibsecretStore store;
    DbState state;
    std::string account;
    AccountFiles files;
};

// A 64-character entry is the hex text of the key; the test below decodes it into a DbKey. The new
// database already has its -shm and -wal companions and stands at the current schema version.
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
    // Each '#' stands for one digit of the set-aside timestamp, as testing::fits matches it.
    const std::string orphan = stem + ".db.orphaned-########T######Z";
    std::vector<std::string> orphans;
    for (const std::string& name : file_names(files.data_dir)) {
        if (name.find("orphaned") != std::string::npos) orphans.push_back(name);
    }
    ASSERT_EQ(orphans.size(), 2u);
    EXPECT_TRUE(testing::fits(orphans[0], orphan)) << orphans[0];
    // Sorted names put the set-aside file first and its WAL, with "-db-wal" appended, second.
    EXPECT_EQ(orphans[1], orphans[0] + "-db-wal");
    EXPECT_EQ(testing::read_file(files.data_dir / orphans[0]), old_bytes);
    EXPECT_EQ(testing::read_file(files.data_dir / orphans[1]), "leftover");

    // The old key stays, under an entry tied to the set-aside file, and still opens it.
    const std::string stamp = orphans[0].substr(orphans[0].rfind('-') + 1);
    EXPECT_EQ(store.list(orphaned_db_key_prefix(files.account_hash)),
              std::vector<std::string>{orphaned_db_key_entry(files.account_hash, stamp)});
    EXPECT_EQ(store.read(orphaned_db_key_entry(files.account_hash, stamp)), old_key);
    TempDir scratch;
    // The old key is checked on a copy in a scratch folder, so opening it leaves the set-aside
    // file in the data folder as it is.
    fs::copy_file(files.data_dir / orphans[0], scratch.path() / "old.db");
    const auto kept_key = crypto::hex_decode(old_key);
    auto old = open_encrypted(
        scratch.path() / "old.db",
        DbKey(std::span<const std::uint8_t, DbKey::kSize>(kept_key->data(), DbKey::kSize)));
    ASSERT_TRUE(old);
    sqlite::Statement probe =
        old->prepare("SELECT count(*) FROM sqlite_master WHERE name = 'old_data'");
    ASSERT_EQ(probe.step(), sqlite::Statement::Step::Row);
    EXPECT_EQ(probe.column_int64(0), 1);
    EXPECT_EQ(
        db_query(state, "SELECT name FROM sqlite_master WHERE name = 'old_data'", json::array()),
        "[]");
    // Today's backup of the set-aside file counts for the new one: same stem, same day.
    EXPECT_EQ(starting_with(files.backups_dir, "daily-" + stem + "_").size(), 1u);
}

// Calling start_over directly with a fixed clock puts both set-asides in one second. The second
// takes the stamp one second later, so each old key keeps its own entry and neither overwrites the
// other.
TEST_F(StartOverTest, TwoStartOversInOneSecondKeepBothOldKeys) {
    ASSERT_EQ(db_open(state, store, dir.path(), account)["status"], "ok");
    db_close(state);
    const std::string first_key = key_entry();
    ASSERT_TRUE(std::holds_alternative<OpenDatabase>(start_over(store, files, kMorning)));
    const std::string second_key = key_entry();
    ASSERT_TRUE(std::holds_alternative<OpenDatabase>(start_over(store, files, kMorning)));
    EXPECT_EQ(store.read(orphaned_db_key_entry(files.account_hash, "20261203T071502Z")), first_key);
    EXPECT_EQ(store.read(orphaned_db_key_entry(files.account_hash, "20261203T071503Z")),
              second_key);
    EXPECT_TRUE(fs::exists(files.data_dir /
                           ("dovrik_" + files.account_hash + ".db.orphaned-20261203T071503Z")));
}

// Whatever step fails, the account is left as it was: the same file under its own name, the
// same key in its entry, and no copies of either.
TEST(StartOverFailure, LeavesTheFileAndTheKeyAsTheyWere) {
    // Each breakage hits a different step: the store failing to write, the store dropping writes
    // without an error, and the new database's WAL being impossible to create. Each runs once with
    // the key entry present and once without it.
    struct Case {
        const char* name;
        std::function<void(MemoryStore&, const AccountFiles&)> break_it;
    };
    const Case cases[] = {
        {"the store refuses writes",
         [](MemoryStore& store, const AccountFiles&) { store.write_failure = "locked"; }},
        {"the store loses writes",
         [](MemoryStore& store, const AccountFiles&) { store.lose_writes = true; }},
        {"the new database cannot be made",
         [](MemoryStore&, const AccountFiles& files) {
             // Its write-ahead log would have to be made through a link to nowhere.
             fs::create_symlink("/nonexistent/dovrik-wal", files.database_path.string() + "-wal");
         }},
    };
    for (const bool had_key : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (had_key ? "" : ", the key entry missing"));
            TempDir dir;
            MemoryStore store;
            DbState state;
            const AccountFiles files = account_files(dir.path(), "failing start-over");
            ASSERT_EQ(db_open(state, store, dir.path(), "failing start-over")["status"], "ok");
            db_execute(state, "CREATE TABLE kept (v)", json::array());
            db_close(state);
            if (!had_key) store.entries.clear();
            const auto entries_before = store.entries;
            const std::string bytes_before = testing::read_file(files.database_path);
            c.break_it(store, files);
            // The names are read after break_it, so the planted link counts as part of the state
            // that must survive.
            const auto names_before = file_names(files.data_dir);

            json answer;
            try {
                answer = db_start_over(state, store, dir.path(), "failing start-over");
            } catch (const CommandError& error) {
                answer = error.message();
            }
            EXPECT_NE(answer, json::parse(R"({"status":"ok","created":true})")) << answer;
            EXPECT_EQ(file_names(files.data_dir), names_before) << answer;
            EXPECT_TRUE(testing::read_file(files.database_path) == bytes_before);
            EXPECT_EQ(store.entries, entries_before);
            EXPECT_FALSE(state.lock().slot.has_value());
        }
    }
}

// The slot is emptied even though the store then throws, so no database of this account stays open
// after a failed start-over.
TEST_F(StartOverTest, EmptiesTheSlotEvenWhenItFails) {
    ASSERT_EQ(db_open(state, store, dir.path(), account)["status"], "ok");
    MemoryStore locked;
    locked.failure = "locked";
    EXPECT_THROW(db_start_over(state, locked, dir.path(), account), StoreError);
    EXPECT_FALSE(state.lock().slot.has_value());
}

class UmaskGuard {
  public:
    // umask returns the mask it replaces; the destructor puts that mask back, so later tests run
    // with the mask they started with.
    explicit UmaskGuard(mode_t mask) : previous_(umask(mask)) {}
    ~UmaskGuard() { umask(previous_); }

  private:
    mode_t previous_;
};

mode_t mode_of(const fs::path& path) {
    // lstat reports on a link itself rather than its target. Masking with 07777 keeps the
    // permission and special bits and drops the file type.
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(PrivateFiles, AccountFoldersAndFilesAreTheUsersAloneWhateverTheUmask) {
    // A zero umask would leave new files and folders open to others, so the modes checked below
    // have to come from the code under test.
    const UmaskGuard open_umask(0);
    TempDir dir;
    MemoryStore store;
    DbState state;
    const AccountFiles files = account_files(dir.path() / "app", "private");
    // A data folder that an older version left open to others.
    fs::create_directories(files.data_dir);
    // Folder permissions are widened on purpose, to show that opening the account narrows an
    // existing folder and not only a new one.
    fs::permissions(files.data_dir, fs::perms::all);

    ASSERT_EQ(db_open(state, store, dir.path() / "app", "private")["status"], "ok");
    db_execute(state, "CREATE TABLE t (v)", json::array());
    db_backup(state, "private");
    ASSERT_EQ(db_start_over(state, store, dir.path() / "app", "private")["status"], "ok");

    for (const fs::path& folder : {files.data_dir, files.backups_dir}) {
        EXPECT_EQ(mode_of(folder), 0700u) << folder;
    }
    std::size_t checked = 0;
    for (const fs::path& folder : {files.data_dir, files.backups_dir}) {
        for (const std::string& name : file_names(folder)) {
            EXPECT_EQ(mode_of(folder / name), 0600u) << name;
            ++checked;
        }
    }
    // The database with its two companions, the set-aside file, the daily and manual backups.
    EXPECT_GE(checked, 6u);
}

}  // namespace
}  // namespace dovrik::db
