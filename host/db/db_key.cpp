/*
 * Holds a per-account 32-byte key whose copies wipe their bytes on destruction, and moves it to
 * and from a SecretStore as hex text under a name built from the account hash. Loading decodes and
 * size-checks the stored text. Creating draws random bytes, stores their hex and returns the key.
 * The hex text and decoded byte buffers used along the way are wiped once they have served.
 */
#include "db/db_key.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <stdexcept>

#include "db/db_error.hpp"
#include "dovrik/crypto.hpp"

namespace dovrik::db {

DbKey::DbKey(std::span<const std::uint8_t, kSize> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}
DbKey::DbKey(const DbKey& other) : bytes_(other.bytes_) {}
DbKey& DbKey::operator=(const DbKey& other) {
    bytes_ = other.bytes_;
    return *this;
}
DbKey::~DbKey() {
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

DbKey DbKey::random() {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = crypto::random_bytes(kSize);
    } catch (const std::runtime_error& error) {
        // A failure of the random source reaches callers as a DbError filesystem error, not as
        // std::runtime_error.
        throw DbError::filesystem(error.what());
    }
    DbKey key(std::span<const std::uint8_t, kSize>(bytes.data(), kSize));
    // The key holds its own copy, so the vector's bytes are wiped before the vector is freed.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return key;
}

WipedString::~WipedString() {
    OPENSSL_cleanse(text_.data(), text_.size());
}

std::string db_key_entry(const std::string& account_hash) {
    return "db-key-" + account_hash;
}

std::string orphaned_db_key_prefix(const std::string& account_hash) {
    return db_key_entry(account_hash) + "-orphaned-";
}
std::string orphaned_db_key_entry(const std::string& account_hash, const std::string& stamp) {
    return orphaned_db_key_prefix(account_hash) + stamp;
}

std::optional<DbKey> load_db_key(SecretStore& store, const std::string& account_hash) {
    std::optional<std::string> stored = store.read(db_key_entry(account_hash));
    if (!stored) return std::nullopt;
    const WipedString text(std::move(*stored));
    std::optional<std::vector<std::uint8_t>> bytes = crypto::hex_decode(text.str());
    if (!bytes || bytes->size() != DbKey::kSize) {
        // Decoded bytes of the wrong length are still key material and are wiped before the throw;
        // for example, 62 hex digits decode to 31 bytes.
        if (bytes) OPENSSL_cleanse(bytes->data(), bytes->size());
        throw StoreError::damaged();
    }
    DbKey key(std::span<const std::uint8_t, DbKey::kSize>(bytes->data(), DbKey::kSize));
    OPENSSL_cleanse(bytes->data(), bytes->size());
    return key;
}

DbKey create_db_key(SecretStore& store, const std::string& account_hash) {
    DbKey key = DbKey::random();
    const WipedString text(crypto::hex_encode(key.bytes()));
    store.write(db_key_entry(account_hash), text.str());
    return key;
}

}  // namespace dovrik::db
