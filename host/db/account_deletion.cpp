#include <system_error>
#include <vector>

#include "db/account_files.hpp"
#include "db/database_service.hpp"
#include "db/db_error.hpp"
#include "db/db_key.hpp"

namespace dovrik::db {
namespace {

namespace fs = std::filesystem;

// Deletes every entry of `dir` whose name `belongs` says is the account's. A folder that
// cannot be listed holds nothing we can reach, so it is passed over; a failing delete stops.
template <typename Belongs>
void delete_entries(const fs::path& dir, Belongs belongs) {
    std::error_code error;
    fs::directory_iterator it(dir, error);
    if (error) return;
    std::vector<fs::path> doomed;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return;
        if (belongs(it->path().filename().string())) doomed.push_back(it->path());
    }
    for (const fs::path& path : doomed) {
        if (!fs::remove(path, error) && error) throw DbError::filesystem(error.message());
    }
}

}  // namespace

void account_delete_local(DbState& state, SecretStore& store, const fs::path& app_dir,
                          const std::string& google_sub) {
    state.clear();
    const AccountFiles files = account_files(app_dir, google_sub);
    const std::string stem = "dovrik_" + files.account_hash;

    // The database, its companions and any set-aside copies: "dovrik_<hash>." + anything.
    delete_entries(files.data_dir,
                   [&](const std::string& name) { return name.starts_with(stem + "."); });
    // Backups of every kind carry the stem between their prefix and their timestamp.
    delete_entries(files.backups_dir, [&](const std::string& name) {
        return name.find(stem + "_") != std::string::npos;
    });

    for (const std::string& entry :
         {"db-key-" + files.account_hash, "google-calendar-" + files.account_hash,
          "device-sync-" + files.account_hash, std::string("device-key"), std::string("session")}) {
        store.remove(entry);
    }
    // The keys that start-over kept for the set-aside files deleted above.
    for (const std::string& entry : store.list(orphaned_db_key_prefix(files.account_hash))) {
        store.remove(entry);
    }
}

}  // namespace dovrik::db
