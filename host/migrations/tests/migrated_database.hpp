// A fresh SQLCipher database in a private temporary folder, opened the way the host opens an
// account's file, that the migration scripts can be applied to step by step.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dovrik/sqlite.hpp"

namespace dovrik::migrations_test {

inline constexpr int kCurrentVersion = 24;

struct MigrationScript {
    std::string name;
    std::string sql;
};

// The scripts of the source folder in migration order; throws unless they are exactly the
// steps 1..24.
const std::vector<MigrationScript>& migration_scripts();

nlohmann::json read_json_file(const std::filesystem::path& path);

class MigratedDatabase {
  public:
    MigratedDatabase();
    ~MigratedDatabase();
    MigratedDatabase(const MigratedDatabase&) = delete;
    MigratedDatabase& operator=(const MigratedDatabase&) = delete;

    // Applies migrations version()+1 .. target in one transaction, as one upgrade of the app
    // does; a failure rolls the whole upgrade back and rethrows.
    void migrate_to(int target);
    int version();

    void run(std::string_view sql, const nlohmann::json& params = nlohmann::json::array());
    // Rows as JSON arrays: INTEGER and REAL as numbers, TEXT as strings, NULL as null.
    nlohmann::json rows(std::string_view sql,
                        const nlohmann::json& params = nlohmann::json::array());
    nlohmann::json value(std::string_view sql,
                         const nlohmann::json& params = nlohmann::json::array());

    const std::filesystem::path& path() const noexcept { return path_; }

  private:
    sqlite::Statement prepare_bound(std::string_view sql, const nlohmann::json& params);

    std::filesystem::path folder_;
    std::filesystem::path path_;
    sqlite::Connection conn_;
};

}  // namespace dovrik::migrations_test
