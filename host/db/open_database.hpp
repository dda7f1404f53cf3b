// One open, migrated account database.
#pragma once

#include <filesystem>

#include "dovrik/sqlite.hpp"

namespace dovrik::db {

struct OpenDatabase {
    sqlite::Connection connection;
    std::filesystem::path database_path;
    std::filesystem::path data_dir;
    std::filesystem::path backups_dir;
};

}  // namespace dovrik::db
