// The updater and its progress as bridge commands: update_check, update_install,
// update_progress. Restarting afterwards is app_restart (platform_commands).
#pragma once

#include "commands/command_table.hpp"
#include "updater/updater.hpp"

namespace dovrik {

// `updater` (may be null: nothing is offered) must outlive the table.
void add_update_commands(CommandTable& table, updater::Updater* updater);

}  // namespace dovrik
