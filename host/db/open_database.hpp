// One open, migrated account database.
#pragma once

#include <filesystem>
#include <memory>

#include "db/page_sql.hpp"
#include "dovrik/sqlite.hpp"

namespace dovrik::db {

struct OpenDatabase {
    sqlite::Connection connection;
    std::filesystem::path database_path;
    std::filesystem::path data_dir;
    std::filesystem::path backups_dir;
    // The page's statements on this connection: set up by the first one, and gone before the
    // connection closes (members are destroyed in reverse order).
    std::unique_ptr<PageSql> page_sql = nullptr;
};

}  // namespace dovrik::db
