// Where an account's database lives: <app dir>/data/dovrik_<hash>.db, with backups in
// <app dir>/backups.
#pragma once

#include <filesystem>
#include <string>

namespace dovrik::db {

struct AccountFiles {
    std::string account_hash;
    std::filesystem::path data_dir;
    std::filesystem::path backups_dir;
    std::filesystem::path database_path;
};

AccountFiles account_files(const std::filesystem::path& app_dir, const std::string& account_key);

}  // namespace dovrik::db
