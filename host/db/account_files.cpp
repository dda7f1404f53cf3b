/*
 * Derives an account's file locations from the app folder and the account key, hashing the key so
 * the raw key never appears in any path.
 */
#include "db/account_files.hpp"

#include "db/database_service.hpp"

namespace dovrik::db {

AccountFiles account_files(const std::filesystem::path& app_dir, const std::string& account_key) {
    AccountFiles files;
    files.account_hash = account_hash(account_key);
    files.data_dir = app_dir / "data";
    files.backups_dir = app_dir / "backups";
    files.database_path = files.data_dir / ("dovrik_" + files.account_hash + ".db");
    return files;
}

}  // namespace dovrik::db
