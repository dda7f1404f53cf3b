// Processes killed with SIGKILL at a random moment: a writer leaves a file that opens, passes the
// integrity check, holds every batch it answered and no batch in part; a backup leaves whole
// backups only.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "child_process.hpp"
#include "db/backups.hpp"
#include "db/database_service.hpp"
#include "db/encrypted_connection.hpp"
#include "db/open_and_migrate.hpp"
#include "test_support.hpp"

namespace dovrik::db {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;

constexpr int kRowsPerBatch = 25;  // as in crash_writer.cpp

TEST(CrashSafety, KilledWriterLeavesWholeAnsweredBatches) {
    testing::TempDir dir;
    const fs::path database = dir.path() / "data" / "dovrik_crashcrashcrash0.db";
    const fs::path backups = dir.path() / "backups";
    const DbKey key = DbKey::random();
    const WipedString key_line(crypto::hex_encode(key.bytes()) + "\n");

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::set<std::int64_t> answered;

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ChildProcess writer({DOVRIK_CRASH_WRITER, database.string(), backups.string()},
                            key_line.str());
        std::vector<std::int64_t> batches;
        writer.read_numbers(batches, true);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300'000)(random)));
        const int status = writer.kill_and_wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;
        writer.read_numbers(batches, false);
        ASSERT_FALSE(batches.empty());
        answered.insert(batches.begin(), batches.end());

        auto connection = open_encrypted(database, key);
        ASSERT_TRUE(connection);
        sqlite::Statement check = connection->prepare("PRAGMA integrity_check");
        ASSERT_EQ(check.step(), sqlite::Statement::Step::Row);
        EXPECT_EQ(check.column_text(0), "ok");

        std::map<std::int64_t, std::int64_t> rows_per_batch;
        sqlite::Statement rows =
            connection->prepare("SELECT batch, count(*) FROM crash_log GROUP BY batch");
        while (rows.step() == sqlite::Statement::Step::Row) {
            rows_per_batch[rows.column_int64(0)] = rows.column_int64(1);
        }
        for (const auto& [batch, count] : rows_per_batch) {
            EXPECT_EQ(count, kRowsPerBatch) << "batch " << batch << " is half applied";
        }
        for (const std::int64_t batch : answered) {
            EXPECT_TRUE(rows_per_batch.count(batch)) << "answered batch " << batch << " is lost";
        }
        // At most the one batch that committed just before its answer could be written.
        EXPECT_LE(rows_per_batch.rbegin()->first, *answered.rbegin() + 1);
    }
}

// A copy of the backup at `path` (opening it leaves no companion files among the backups) opens
// with `key`, passes SQLite's quick check and holds a schema.
bool whole_backup(const fs::path& path, const DbKey& key, const fs::path& scratch) {
    const fs::path copy = scratch / "check.db";
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix);
    fs::copy_file(path, copy);
    try {
        auto connection = open_encrypted(copy, key);
        if (!connection) return false;
        sqlite::Statement check = connection->prepare("PRAGMA quick_check");
        if (check.step() != sqlite::Statement::Step::Row || check.column_text(0) != "ok") {
            return false;
        }
        sqlite::Statement rows = connection->prepare("SELECT count(*) FROM sqlite_master");
        return rows.step() == sqlite::Statement::Step::Row && rows.column_int64(0) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool is_backup_name(const std::string& name) {
    for (const std::string_view prefix : {kManualPrefix, kDailyPrefix, kPremigrationPrefix}) {
        if (name.starts_with(prefix)) return true;
    }
    return false;
}

// Backups killed at any moment leave no file with a backup's name that does not open, and never
// cost a good backup its place in the retention count.
TEST(CrashSafety, KilledBackupsLeaveOnlyWholeBackups) {
    testing::TempDir dir;
    testing::TempDir scratch;
    const fs::path database = dir.path() / "data" / "dovrik_backupcrash00000.db";
    const fs::path backups = dir.path() / "backups";
    const std::string group = std::string(kManualPrefix) + "dovrik_backupcrash00000_";
    const DbKey key = DbKey::random();
    const WipedString key_line(crypto::hex_encode(key.bytes()) + "\n");

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::size_t answered = 0;
    int cut_short = 0;

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ChildProcess writer({DOVRIK_CRASH_BACKUP_WRITER, database.string(), backups.string(), "16"},
                            key_line.str());
        std::vector<std::int64_t> numbers;
        writer.read_numbers(numbers, true);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 250'000)(random)));
        const int status = writer.kill_and_wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;
        writer.read_numbers(numbers, false);
        answered += numbers.size();

        std::size_t in_group = 0;
        for (const std::string& name : testing::file_names(backups)) {
            if (name.starts_with(kIncompletePrefix)) ++cut_short;
            if (!is_backup_name(name)) continue;
            EXPECT_TRUE(whole_backup(backups / name, key, scratch.path())) << name;
            if (name.starts_with(group)) ++in_group;
        }
        // The retention count holds whole backups only: the five last answered ones at least,
        // and one more when the kill fell between the new name and the pruning.
        EXPECT_GE(in_group, std::min<std::size_t>(answered, kManualRetention));
        EXPECT_LE(in_group, kManualRetention + 1);
    }
    std::cout << "kills that cut a copy short: " << cut_short << " of 8\n";

    // The next backup clears what the kills cut short.
    DbState state;
    auto outcome = open_and_migrate(database, backups, key);
    ASSERT_TRUE(std::holds_alternative<OpenDatabase>(outcome));
    state.swap_in(std::move(std::get<OpenDatabase>(outcome)));
    db_backup(state, "after");
    for (const std::string& name : testing::file_names(backups)) {
        EXPECT_FALSE(name.starts_with(kIncompletePrefix)) << name;
    }
}

}  // namespace
}  // namespace dovrik::db
