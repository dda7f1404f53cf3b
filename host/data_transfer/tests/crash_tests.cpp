// An import killed with SIGKILL at any moment leaves the old database or the new one, whole.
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

}  // namespace
}  // namespace dovrik::transfer
