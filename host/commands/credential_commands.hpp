// The seven credential-store commands: the device key, the per-account device-sync key and the
// signed-in session.
#pragma once

#include <string>

#include "commands/command_table.hpp"
#include "db/db_state.hpp"
#include "platform/secret_store.hpp"

namespace dovrik {

// Entry names in the credential store (service "Dovrik").
namespace entries {
inline constexpr const char* kSession = "session";
inline constexpr const char* kDeviceKey = "device-key";
std::string device_sync(const std::string& account_key);
}  // namespace entries

// `store` and `db_state` must outlive the table.
void add_credential_commands(CommandTable& table, SecretStore& store, DbState& db_state);

}  // namespace dovrik
