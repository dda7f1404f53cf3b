// An import killed with SIGKILL at any moment leaves the old database or the new one, whole; an
// export killed while it writes over an existing file leaves that file or the whole new one.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "child_process.hpp"
#include "data_transfer/data_transfer.hpp"
#include "db/encrypted_connection.hpp"
#include "transfer_support.hpp"

namespace dovrik::transfer {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using namespace std::chrono_literals;
using db::testing::ChildProcess;

// Which generation the file holds: every row of the marker table must agree.
std::string generation(const fs::path& database, const db::DbKey& key) {
    std::optional<sqlite::Connection> connection = db::open_encrypted(database, key);
    if (!connection) return "unreadable";
    sqlite::Statement statement = connection->prepare(
        "SELECT min(generation) || '/' || max(generation) || '/' || count(*) FROM crash_marker");
    statement.step();
    return std::string(statement.column_text(0));
}

TEST(TransferCrash, AKilledImportLeavesTheOldDatabaseOrTheNewOne) {
    Account account{"transfer-crash"};
    ASSERT_EQ(account.open()["status"], "ok");
    account.execute("CREATE TABLE crash_marker (generation TEXT, payload TEXT)");
    account.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO crash_marker SELECT 'new', printf('%.200c', 'x') FROM n");
    const fs::path exported = account.dir.path() / "new.dovrik";
    export_encrypted(account.state, account.dir.path(), account.sub, exported, kPassword);
    const fs::path file = account.dir.path() / "cheap.dovrik";
    write_bytes(file, sealed_cheaply(open_file(bytes_of(exported))));

    account.execute("UPDATE crash_marker SET generation = 'old'");
    account.state.clear();
    const std::string entry = "db-key-" + account.files().account_hash;
    const std::string key_hex = account.store.entries.at(entry);
    const auto key_bytes = crypto::hex_decode(key_hex);
    const db::DbKey key(std::span<const std::uint8_t, 32>(key_bytes->data(), 32));
    const std::vector<std::string> argv = {DOVRIK_CRASH_IMPORTER,
                                           account.dir.path().string(),
                                           account.sub,
                                           file.string(),
                                           kPassword,
                                           entry};

    // How long a whole import takes here; the kills fall anywhere inside it.
    const auto started = std::chrono::steady_clock::now();
    {
        ChildProcess child(argv, key_hex + "\n");
        std::vector<std::int64_t> done;
        child.read_numbers(done, true);
        ASSERT_EQ(done.size(), 1u);
    }
    const auto whole = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(generation(account.files().database_path, key), "new/new/2000");

    std::mt19937 random(20261213);
    std::set<std::string> seen;
    for (int round = 0; round < 12; ++round) {
        // Back to the old generation before each kill.
        {
            auto connection = db::open_encrypted(account.files().database_path, key);
            ASSERT_TRUE(connection);
            connection->exec("UPDATE crash_marker SET generation = 'old'");
        }
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(whole) *
                           std::uniform_real_distribution<double>(0.2, 1.1)(random);
        {
            ChildProcess child(argv, key_hex + "\n");
            std::this_thread::sleep_for(delay);
            child.kill_and_wait();
        }
        const std::string found = generation(account.files().database_path, key);
        EXPECT_TRUE(found == "old/old/2000" || found == "new/new/2000") << found;
        seen.insert(found);
    }
    std::cout << "generations seen after the kills:";
    for (const auto& g : seen) std::cout << ' ' << g;
    std::cout << '\n';
}

bool is_whole_zip(const std::vector<std::uint8_t>& bytes, std::size_t size) {
    // The end-of-central-directory record closes a complete archive.
    return bytes.size() == size && bytes.size() >= 22 && bytes[bytes.size() - 22] == 0x50 &&
           bytes[bytes.size() - 21] == 0x4b && bytes[bytes.size() - 20] == 0x05 &&
           bytes[bytes.size() - 19] == 0x06;
}

TEST(TransferCrash, AKilledExportLeavesTheFileItWasReplacingOrTheWholeNewOne) {
    Account account{"export-crash"};
    ASSERT_EQ(account.open()["status"], "ok");
    // Random text that compresses little, so that writing the archive takes a while.
    account.execute("CREATE TABLE crash_marker (payload TEXT)");
    account.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO crash_marker SELECT hex(randomblob(200)) FROM n");
    const fs::path target = account.dir.path() / "export.zip";
    export_open(account.state, target);
    const std::size_t whole_size = bytes_of(target).size();
    ASSERT_GT(whole_size, 4u * 1024 * 1024);
    account.state.clear();

    const std::vector<std::uint8_t> old(512 * 1024, 'o');
    const std::string entry = "db-key-" + account.files().account_hash;
    const std::string key_hex = account.store.entries.at(entry);
    const std::vector<std::string> argv = {
        DOVRIK_CRASH_IMPORTER, "--export-open", account.dir.path().string(),
        account.sub,           target.string(), entry};
    std::mt19937 random(20261214);
    int kept_old = 0;
    int replaced = 0;
    for (int round = 0; round < 12; ++round) {
        {
            ChildProcess child(argv, key_hex + "\n");
            std::vector<std::int64_t> done;
            child.read_numbers(done, true);  // the first export is through: the loop is running
            ASSERT_EQ(done.size(), 1u);
            write_bytes(target, old);
            // Half the rounds kill the moment the file on disk changes (where a file written in
            // place is cut off), the others at a random moment.
            const bool on_change = round % 2 == 0;
            const auto deadline =
                std::chrono::steady_clock::now() +
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1500)(random));
            while (std::chrono::steady_clock::now() < deadline ||
                   (on_change && std::chrono::steady_clock::now() < deadline + 20s)) {
                std::error_code error;
                if (on_change && fs::file_size(target, error) != old.size()) break;
                std::this_thread::sleep_for(200us);
            }
            child.kill_and_wait();
        }
        const std::vector<std::uint8_t> found = bytes_of(target);
        if (found == old) {
            ++kept_old;
        } else {
            EXPECT_TRUE(is_whole_zip(found, whole_size))
                << "round " << round << ": " << found.size() << " bytes of " << whole_size;
            ++replaced;
        }
    }
    std::cout << "after the kills: " << kept_old << " old files, " << replaced << " new ones\n";
}

}  // namespace
}  // namespace dovrik::transfer
