// Kills a process with SIGKILL while it takes manual backups (db_backup) of a large database,
// again and again, and checks every file that carries a backup's name: it must open with the
// key and pass PRAGMA quick_check (goal: 0 incomplete backup-named files). Also prints how many
// kills fell while a copy was in progress and how long one backup takes.
// Usage: build/bench/backups/dovrik_backup_crash_bench [rounds=30] [MiB=200] [folder=/tmp]
// Takes a few minutes and about 9 times the database size on disk; never run by CTest.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/backups.hpp"
#include "db/database_service.hpp"
#include "db/encrypted_connection.hpp"
#include "db/open_and_migrate.hpp"
#include "dovrik/crypto.hpp"

using namespace dovrik;
using json = nlohmann::json;
namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;

namespace {

// Opens the encrypted database with its backup folder, creating and migrating it as needed, and
// moves it into state. Any other outcome ends the process with status 1.
void open_into(DbState& state, const fs::path& database, const fs::path& backups,
               const db::DbKey& key) {
    auto outcome = db::open_and_migrate(database, backups, key);
    if (!std::holds_alternative<db::OpenDatabase>(outcome)) {
        std::fprintf(stderr, "the database does not open\n");
        std::exit(1);
    }
    state.swap_in(std::move(std::get<db::OpenDatabase>(outcome)));
}

// Inserts 64 KiB random blobs in batches of 256, which is 16 MiB per batch, until at least bytes
// are written. For 200 MiB that takes 13 batches, or 208 MiB.
void fill(DbState& state, std::int64_t bytes) {
    db::db_execute(state, "CREATE TABLE IF NOT EXISTS filler (payload BLOB NOT NULL)",
                   json::array());
    for (std::int64_t written = 0; written < bytes; written += 16 << 20) {
        json statements = json::array();
        for (int i = 0; i < 256; ++i) {
            statements.push_back(
                {{"sql", "INSERT INTO filler (payload) VALUES (randomblob(65536))"}});
        }
        db::db_batch(state, statements);
    }
}

// The child: backups without end, one 8-byte number on the pipe after each answered one.
[[noreturn]] void take_backups(const fs::path& database, const fs::path& backups,
                               const db::DbKey& key, int out) {
    // The child opens its own connection; the parent's state was closed before any fork.
    DbState state;
    open_into(state, database, backups, key);
    for (std::int64_t n = 1;; ++n) {
        // A SIGKILL can land anywhere in this call. The number written after it tells the parent
        // that this backup finished.
        db::db_backup(state, "bench");
        // _exit skips the parent's atexit handlers and static destructors, which a forked child
        // must not run.
        if (write(out, &n, sizeof n) != sizeof n) _exit(4);
    }
}

// Opens the backup in place without writing anything beside it.
bool whole(const fs::path& path, const db::DbKey& key) {
    try {
        // With immutable=1, SQLite treats the file as unchanging, so no journal or WAL file is
        // created or looked for beside the backup.
        sqlite::Connection connection = sqlite::Connection::open(
            "file:" + path.string() + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        // The key is given as a hex blob literal. A wrong key or a torn file makes a later step
        // fail or throw, and each such case returns false.
        connection.exec("PRAGMA key = \"x'" + crypto::hex_encode(key.bytes()) + "'\"");
        sqlite::Statement check = connection.prepare("PRAGMA quick_check");
        if (check.step() != sqlite::Statement::Step::Row || check.column_text(0) != "ok") {
            return false;
        }
        sqlite::Statement tables = connection.prepare("SELECT count(*) FROM sqlite_master");
        // quick_check can report ok on an empty file, so at least one schema entry is required as
        // well.
        return tables.step() == sqlite::Statement::Step::Row && tables.column_int64(0) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Files with the incomplete prefix are left out here; main counts them separately as kills during
// a copy.
bool backup_named(const std::string& name) {
    return name.starts_with(db::kManualPrefix) || name.starts_with(db::kDailyPrefix) ||
           name.starts_with(db::kPremigrationPrefix);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    const std::int64_t mib = argc > 2 ? std::atoll(argv[2]) : 200;
    const fs::path base = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
    std::string pattern = (base / "dovrik-backup-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path dir = pattern;
    const fs::path database = dir / "data" / "dovrik_0123456789abcdef.db";
    const fs::path backups = dir / "backups";
    const db::DbKey key = db::DbKey::random();

    double backup_seconds = 0;
    {
        DbState state;
        open_into(state, database, backups, key);
        // mib << 20 turns MiB into bytes.
        fill(state, mib << 20);
        const auto started = std::chrono::steady_clock::now();
        // This timed backup sets the range of the kill delays below.
        db::db_backup(state, "timing");
        backup_seconds = Seconds(std::chrono::steady_clock::now() - started).count();
        std::printf("one backup of %.0f MiB: %.2f s\n",
                    static_cast<double>(fs::file_size(database)) / (1 << 20), backup_seconds);
    }

    std::mt19937 random(std::random_device{}());
    // Delays run from 0 to twice one backup's time in ms. A 1.5 s backup gives 0–3000 ms, so kills
    // fall both during copies and between them.
    std::uniform_int_distribution<int> delay_ms(0, static_cast<int>(backup_seconds * 2000));
    // Each backup-named file is verified only once across all rounds.
    std::set<std::string> checked;
    int incomplete_named = 0, cut_short = 0, answered = 0;
    std::size_t fewest_in_group = 1000, most_in_group = 0;
    // Manual backups of this database share this prefix; counting them shows how many retention
    // keeps after each kill.
    const std::string group = std::string(db::kManualPrefix) + "dovrik_0123456789abcdef_";

    for (int round = 0; round < rounds; ++round) {
        int pipe_fds[2];
        // A fresh pipe each round; the child writes one number per finished backup.
        if (pipe(pipe_fds) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(pipe_fds[0]);
            // take_backups never returns, so the child never runs the parent code below.
            take_backups(database, backups, key, pipe_fds[1]);
        }
        // The parent closes its write end, so the reads after the kill hit end-of-file instead of
        // blocking.
        close(pipe_fds[1]);
        std::int64_t number = 0;
        // Blocks until the child's first backup this round is done, so every kill follows at least
        // one finished backup.
        if (read(pipe_fds[0], &number, sizeof number) != sizeof number) return 1;  // one done
        ++answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
        // SIGKILL leaves the child no chance to clean up, as in a crash. waitpid reaps it before
        // the folder is scanned.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        while (read(pipe_fds[0], &number, sizeof number) == sizeof number) ++answered;
        close(pipe_fds[0]);

        std::size_t in_group = 0;
        for (const auto& entry : fs::directory_iterator(backups)) {
            const std::string name = entry.path().filename().string();
            // A leftover incomplete-prefixed file means a kill fell during a copy.
            if (name.starts_with(db::kIncompletePrefix)) ++cut_short;
            if (!backup_named(name)) continue;
            if (name.starts_with(group)) ++in_group;
            if (checked.count(name)) continue;  // a backup is never written again
            checked.insert(name);
            if (!whole(entry.path(), key)) {
                ++incomplete_named;
                std::printf("incomplete: %s\n", name.c_str());
            }
        }
        fewest_in_group = std::min(fewest_in_group, in_group);
        most_in_group = std::max(most_in_group, in_group);
    }

    std::printf("rounds: %d, kills during a copy in progress: %d, backups answered: %d\n", rounds,
                cut_short, answered);
    std::printf("backup-named files checked: %zu, incomplete: %d (goal 0)\n", checked.size(),
                incomplete_named);
    std::printf("manual backups kept after a kill: %zu to %zu (retention 5)\n", fewest_in_group,
                most_in_group);

    // The check itself must see a cut-short copy: a backup cut to half its length.
    bool checker_sees_cuts = false;
    // Halves the first manual backup found and expects whole() to reject it. A check that passed
    // every file would otherwise also report 0 incomplete.
    for (const auto& entry : fs::directory_iterator(backups)) {
        if (!entry.path().filename().string().starts_with(group)) continue;
        fs::resize_file(entry.path(), fs::file_size(entry.path()) / 2);
        checker_sees_cuts = !whole(entry.path(), key);
        break;
    }
    std::printf("the check finds a backup cut to half its length: %s\n",
                checker_sees_cuts ? "yes" : "NO");
    fs::remove_all(dir);
    // Exits 0 only when no backup-named file failed and the check was shown to catch a cut file. A
    // folder with no manual backup leaves checker_sees_cuts false, so the run fails.
    return incomplete_named == 0 && checker_sees_cuts ? 0 : 1;
}
