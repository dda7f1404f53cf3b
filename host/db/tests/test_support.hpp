// Shared pieces of the database tests: throw-away folders, an in-memory credential store and
// small file helpers.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_key.hpp"
#include "dovrik/crypto.hpp"
#include "platform/secret_store.hpp"

namespace dovrik::db::testing {

// A fresh folder under the temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/dovrik-db-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The credential store of unit tests; `failure` makes every call fail as an unusable store
// would, `write_failure` only writes, and `lose_writes` makes writes vanish without a word.
class MemoryStore final : public SecretStore {
  public:
    std::optional<std::string> read(const std::string& entry) override {
        fail_if_set();
        const auto it = entries.find(entry);
        return it == entries.end() ? std::nullopt : std::optional(it->second);
    }
    void write(const std::string& entry, const std::string& value) override {
        fail_if_set();
        if (write_failure) throw StoreError::unavailable(*write_failure);
        if (!lose_writes) entries[entry] = value;
    }
    void remove(const std::string& entry) override {
        fail_if_set();
        entries.erase(entry);
    }
    std::vector<std::string> list(const std::string& prefix) override {
        fail_if_set();
        std::vector<std::string> names;
        for (const auto& [name, value] : entries) {
            if (name.starts_with(prefix)) names.push_back(name);
        }
        return names;
    }

    std::map<std::string, std::string> entries;
    std::optional<std::string> failure;
    std::optional<std::string> write_failure;
    bool lose_writes = false;

  private:
    void fail_if_set() const {
        if (failure) throw StoreError::unavailable(*failure);
    }
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> file_names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(dir, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Whether `text` has the shape of `pattern`: '#' stands for a decimal digit, '%' for a
// lowercase hexadecimal digit, '*' for any run of characters; every other character stands for
// itself. (std::regex trips false warnings in the sanitizer build.)
inline bool fits(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return text.empty();
    if (pattern[0] == '*') {
        for (std::size_t skip = 0; skip <= text.size(); ++skip) {
            if (fits(text.substr(skip), pattern.substr(1))) return true;
        }
        return false;
    }
    if (text.empty()) return false;
    const char c = text[0];
    const bool digit = c >= '0' && c <= '9';
    const bool matches = pattern[0] == '#'   ? digit
                         : pattern[0] == '%' ? digit || (c >= 'a' && c <= 'f')
                                             : c == pattern[0];
    return matches && fits(text.substr(1), pattern.substr(1));
}

inline std::vector<std::string> names_fitting(const std::filesystem::path& dir,
                                              const std::string& pattern) {
    std::vector<std::string> found;
    for (const std::string& name : file_names(dir)) {
        if (fits(name, pattern)) found.push_back(name);
    }
    return found;
}

// Backup timestamps: 20261203T071502045Z.
inline constexpr const char* kStampShape = "########T#########Z";

// Account keys that no earlier run has used, since the test keyring may outlive one test.
inline std::string unique_account(const std::string& name) {
    static std::atomic<int> counter{0};
    return name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
           crypto::hex_encode(crypto::random_bytes(4));
}

}  // namespace dovrik::db::testing
