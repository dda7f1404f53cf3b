// A writer killed with SIGKILL at a random moment leaves a file that opens, passes the
// integrity check, holds every batch it answered and no batch in part.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "db/encrypted_connection.hpp"
#include "test_support.hpp"

extern char** environ;

namespace dovrik::db {
namespace {

namespace fs = std::filesystem;

constexpr int kRowsPerBatch = 25;  // as in crash_writer.cpp

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (read >= 0) close(read);
        read = -1;
    }
    void close_write() {
        if (write >= 0) close(write);
        write = -1;
    }
};

// Reads whole 8-byte batch numbers until end of file, or until one arrives when `until_first`.
void read_batches(int fd, std::vector<std::int64_t>& batches, bool until_first) {
    std::int64_t number = 0;
    std::size_t have = 0;
    const auto started = std::chrono::steady_clock::now();
    while (true) {
        pollfd poll_fd{fd, POLLIN, 0};
        ASSERT_GE(poll(&poll_fd, 1, 1000), 0);
        ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60))
            << "the writer answered no batch";
        if (poll_fd.revents == 0) continue;
        const ssize_t got =
            ::read(fd, reinterpret_cast<char*>(&number) + have, sizeof number - have);
        if (got <= 0) return;
        have += static_cast<std::size_t>(got);
        if (have == sizeof number) {
            batches.push_back(number);
            have = 0;
            if (until_first) return;
        }
    }
}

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
        Pipe input;
        Pipe output;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, input.write);
        posix_spawn_file_actions_addclose(&actions, output.read);
        const std::string writer = DOVRIK_CRASH_WRITER;
        char* argv[] = {const_cast<char*>(writer.c_str()), const_cast<char*>(database.c_str()),
                        const_cast<char*>(backups.c_str()), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, writer.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        input.close_read();
        output.close_write();
        ASSERT_EQ(::write(input.write, key_line.str().data(), key_line.str().size()),
                  static_cast<ssize_t>(key_line.str().size()));
        input.close_write();

        std::vector<std::int64_t> batches;
        read_batches(output.read, batches, true);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300'000)(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;
        read_batches(output.read, batches, false);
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

}  // namespace
}  // namespace dovrik::db
