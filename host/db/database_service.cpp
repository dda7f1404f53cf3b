// Placeholder bodies so the command table links while the service is being written.
#include "db/database_service.hpp"

namespace dovrik::db {
namespace {
[[noreturn]] void not_ready() { throw CommandError("база данных не открыта"); }
}  // namespace

nlohmann::json db_open(DbState&, SecretStore&, const std::filesystem::path&, const std::string&) {
    not_ready();
}
void db_close(DbState& state) { state.clear(); }
nlohmann::json db_execute(DbState&, const std::string&, const nlohmann::json&) { not_ready(); }
std::string db_query(DbState&, const std::string&, const nlohmann::json&) { not_ready(); }
nlohmann::json db_batch(DbState&, const nlohmann::json&) { not_ready(); }
void db_backup(DbState&, const std::string&) { not_ready(); }
nlohmann::json db_start_over(DbState&, SecretStore&, const std::filesystem::path&,
                             const std::string&) {
    not_ready();
}

}  // namespace dovrik::db
