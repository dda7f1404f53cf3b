// The data commands of the table: encrypted export, its import and the open export. They run
// on the task pool: key derivation and whole-database copies take seconds, not frames.
#pragma once

#include <filesystem>

#include "commands/command_table.hpp"
#include "db/db_state.hpp"
#include "platform/secret_store.hpp"

namespace dovrik {

void add_data_commands(CommandTable& table, DbState& db_state, SecretStore& store,
                       std::filesystem::path app_dir);

}  // namespace dovrik
