// Child process of the crash tests, killed with SIGKILL. The account's key (hex) is read from
// standard input.
//   APP_DIR SUB FILE PASSWORD KEY_ENTRY: imports FILE into the account SUB under APP_DIR, then
//     writes one 8-byte number.
//   --export-open APP_DIR SUB TARGET KEY_ENTRY: opens the account and writes its open export to
//     TARGET again and again, an 8-byte number after each, until it is killed.
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <string>

#include "data_transfer/data_transfer.hpp"
#include "db/database_service.hpp"

using namespace dovrik;

namespace {

// The one key the import needs, in place of the desktop's credential store.
class KeyOnlyStore final : public SecretStore {
  public:
    KeyOnlyStore(std::string entry, std::string value) { entries_[entry] = value; }
    std::optional<std::string> read(const std::string& entry) override {
        const auto it = entries_.find(entry);
        return it == entries_.end() ? std::nullopt : std::optional(it->second);
    }
    void write(const std::string& entry, const std::string& value) override {
        entries_[entry] = value;
    }
    void remove(const std::string& entry) override { entries_.erase(entry); }
    std::vector<std::string> list(const std::string&) override { return {}; }

  private:
    std::map<std::string, std::string> entries_;
};

}  // namespace

int export_forever(char** argv) {
    std::string key_hex;
    std::getline(std::cin, key_hex);
    KeyOnlyStore store(argv[5], key_hex);
    DbState state;
    if (db::db_open(state, store, argv[2], argv[3])["status"] != "ok") return 3;
    for (std::int64_t done = 1;; ++done) {
        transfer::export_open(state, argv[4]);
        if (write(STDOUT_FILENO, &done, sizeof done) != sizeof done) return 4;
    }
}

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--export-open") return export_forever(argv);
    if (argc != 6) {
        std::cerr << "usage: crash_importer APP_DIR SUB FILE PASSWORD KEY_ENTRY < key-hex\n";
        return 2;
    }
    std::string key_hex;
    std::getline(std::cin, key_hex);
    KeyOnlyStore store(argv[5], key_hex);
    DbState state;
    const auto answer =
        transfer::import_export(state, store, argv[1], argv[2], argv[3], argv[4], false);
    if (answer["status"] != "ok") return 3;
    const std::int64_t done = 1;
    return write(STDOUT_FILENO, &done, sizeof done) == sizeof done ? 0 : 4;
}
