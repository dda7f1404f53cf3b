// Erased means erased: once the interface deletes a medical file (its content set to null) and
// the WAL is checkpointed, the content is on no page of the database file, free pages included,
// even for someone who holds the key and decrypts every page.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "db/account_files.hpp"
#include "db/database_service.hpp"
#include "db/db_key.hpp"
#include "db/encrypted_connection.hpp"
#include "dovrik/crypto.hpp"
#include "test_support.hpp"

namespace dovrik::db {
namespace {

using json = nlohmann::json;

// SQLCipher 4's page layout with its defaults: AES-256-CBC over the page but for the reserved
// tail of IV (16 bytes) and HMAC (64); page 1 begins with the 16-byte salt, kept in the clear.
constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kReserve = 80;
constexpr std::size_t kIvSize = 16;
constexpr std::size_t kSaltSize = 16;

std::string decrypted_pages(const std::filesystem::path& path,
                            const std::vector<std::uint8_t>& key) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.size() % kPageSize, 0u);
    std::string plain;
    for (std::size_t page = 0; page * kPageSize < file.size(); ++page) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(file.data() + page * kPageSize);
        const std::size_t start = page == 0 ? kSaltSize : 0;
        const std::size_t length = kPageSize - kReserve - start;
        const unsigned char* iv = bytes + kPageSize - kReserve;
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
            EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
        std::string out(length, '\0');
        int written = 0;
        EXPECT_EQ(EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv), 1);
        EVP_CIPHER_CTX_set_padding(context.get(), 0);
        EXPECT_EQ(EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()),
                                    &written, bytes + start, static_cast<int>(length)),
                  1);
        plain += out;
    }
    static_assert(kIvSize <= kReserve);
    return plain;
}

class SecureDeleteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files = account_files(dir.path(), account);
        ASSERT_EQ(db_open(state, store, dir.path(), account)["status"], "ok");
    }
    void TearDown() override { state.clear(); }

    void checkpoint() {
        auto locked = state.lock();
        checkpoint_wal(locked.slot->connection);
    }
    std::string pages() {
        const std::string hex = store.read(db_key_entry(files.account_hash)).value_or("");
        return decrypted_pages(files.database_path,
                               crypto::hex_decode(hex).value_or(std::vector<std::uint8_t>{}));
    }
    void add_file(const std::string& id, const std::string& data) {
        db_execute(state,
                   "INSERT INTO health_files (id, owner, date, name, mime, size, data, created_at, "
                   "updated_at) VALUES (?, 'lab', '2026-03-10', 'a.pdf', 'application/pdf', 1, ?, "
                   "'t', 't')",
                   json::array({id, data}));
    }

    testing::TempDir dir;
    testing::MemoryStore store;
    DbState state;
    const std::string account = testing::unique_account("secure-delete");
    AccountFiles files;
};

TEST_F(SecureDeleteTest, ADeletedFilesContentIsOnNoPageAfterACheckpoint) {
    // A large content on overflow pages, a small one inside a table page, and a neighbour that
    // stays.
    std::string large;
    while (large.size() < 300'000) large += "TOPSECRET-LARGE-" + std::to_string(large.size()) + ";";
    add_file("large", large);
    add_file("small", "TOPSECRET-SMALL-CONTENT");
    add_file("kept", "STILL-HERE-CONTENT");
    checkpoint();
    const std::string before = pages();
    ASSERT_NE(before.find("TOPSECRET-LARGE-0;"), std::string::npos) << "pages were not decrypted";
    ASSERT_NE(before.find("TOPSECRET-SMALL-CONTENT"), std::string::npos);

    for (const char* id : {"large", "small"}) {
        db_execute(state,
                   "UPDATE health_files SET data = NULL, deleted_at = 'now', updated_at = 'now' "
                   "WHERE id = ?",
                   json::array({id}));
    }
    checkpoint();

    const std::string after = pages();
    EXPECT_EQ(after.find("TOPSECRET"), std::string::npos);
    EXPECT_NE(after.find("STILL-HERE-CONTENT"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(files.database_path.string() + "-wal"), 0u);
}

}  // namespace
}  // namespace dovrik::db
