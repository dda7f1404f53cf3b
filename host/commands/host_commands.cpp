#include "commands/host_commands.hpp"

#include "commands/credential_commands.hpp"
#include "commands/data_commands.hpp"
#include "commands/db_commands.hpp"
#include "commands/platform_commands.hpp"
#include "commands/update_commands.hpp"

namespace dovrik {

// Builds the host's one command table by running each group's registrar on it in turn.
// CommandTable::add throws on a repeated name, so two groups that register the same command fail
// here, when the table is built. The data group also clears leftover temporaries as part of its
// registration.
CommandTable make_command_table(HostServices& services) {
    CommandTable table;
    add_db_commands(table, services.db_state, services.store, services.app_dir);
    add_data_commands(table, services.db_state, services.store, services.app_dir);
    add_credential_commands(table, services.store, services.db_state);
    add_platform_commands(table, services.platform);
    add_update_commands(table, services.updater);
    return table;
}

}  // namespace dovrik
