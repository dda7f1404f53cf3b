// The per-account database key: 32 random bytes kept in the credential store as 64 lowercase
// hexadecimal digits under "db-key-" + account hash.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/secret_store.hpp"

namespace dovrik::db {

class DbKey {
  public:
    static constexpr std::size_t kSize = 32;

    explicit DbKey(std::span<const std::uint8_t, kSize> bytes);
    DbKey(const DbKey& other);
    DbKey& operator=(const DbKey& other);
    ~DbKey();  // wipes the bytes

    // Fresh bytes from the operating system's random source.
    static DbKey random();

    std::span<const std::uint8_t, kSize> bytes() const noexcept { return bytes_; }

  private:
    std::array<std::uint8_t, kSize> bytes_{};
};

// A string that wipes its characters when it goes: for key text on its way to the store or to
// SQLCipher.
class WipedString {
  public:
    explicit WipedString(std::string text) : text_(std::move(text)) {}
    WipedString(const WipedString&) = delete;
    WipedString& operator=(const WipedString&) = delete;
    ~WipedString();
    const std::string& str() const noexcept { return text_; }

  private:
    std::string text_;
};

std::string db_key_entry(const std::string& account_hash);
// Where start-over keeps the key of a database file it sets aside: "db-key-" + account hash +
// "-orphaned-" + the stamp in the set-aside file's name.
std::string orphaned_db_key_prefix(const std::string& account_hash);
std::string orphaned_db_key_entry(const std::string& account_hash, const std::string& stamp);

// nullopt when the store has no entry; StoreError when the store fails or the value is not 32
// bytes of hex.
std::optional<DbKey> load_db_key(SecretStore& store, const std::string& account_hash);

// A new random key, written to the store in place of any previous one.
DbKey create_db_key(SecretStore& store, const std::string& account_hash);

}  // namespace dovrik::db
