/*
 * Picks the storage engine from the configured database URL: a PostgreSQL pool of the configured
 * size, or a SQLite file with its read connections.
 */
#include "database.hpp"

#include "config.hpp"
#include "postgres_database.hpp"
#include "sqlite_database.hpp"

namespace dovrik::server {

bool is_postgres_url(std::string_view url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

std::unique_ptr<Database> open_database(const ServerConfig& config) {
    const std::string& url = config.database_url;
    if (is_postgres_url(url)) return std::make_unique<PgDatabase>(url, config.database_pool_size);
    // An empty URL means the data folder's file; any other non-Postgres URL is used as a path as
    // it stands.
    return std::make_unique<SqliteDatabase>(
        url.empty() ? config.database_file() : std::filesystem::path(url), config.read_connections);
}

}  // namespace dovrik::server
