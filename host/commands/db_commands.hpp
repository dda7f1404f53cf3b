// The database commands of the table, wired to the database service.
#pragma once

#include <filesystem>

#include "commands/command_table.hpp"
#include "db/db_state.hpp"
#include "platform/secret_store.hpp"

namespace dovrik {

// `app_dir` is the per-user application data folder that holds the account databases.
void add_db_commands(CommandTable& table, DbState& db_state, SecretStore& store,
                     std::filesystem::path app_dir);

}  // namespace dovrik
