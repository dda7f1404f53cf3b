// The whole command table of the host: database, credential store and platform facilities.
#pragma once

#include <filesystem>

#include "commands/command_table.hpp"
#include "commands/platform.hpp"
#include "db/db_state.hpp"
#include "platform/secret_store.hpp"
#include "updater/updater.hpp"

namespace dovrik {

struct HostServices {
    DbState& db_state;
    SecretStore& store;
    Platform& platform;
    std::filesystem::path app_dir;
    // Null where updates are not offered (tests of other commands).
    updater::Updater* updater = nullptr;
};

// The services must outlive the table.
CommandTable make_command_table(HostServices& services);

}  // namespace dovrik
