// The platform facilities as bridge commands: app_info, open_url, dialog_save, dialog_open,
// notify_permission, notify, app_restart.
#pragma once

#include "commands/command_table.hpp"
#include "commands/platform.hpp"
#include "platform/command_error.hpp"

namespace dovrik {

// Failures of the desktop facilities.
class PlatformError : public CommandError {
  public:
    static PlatformError unsupported_link(const std::string& url);
    static PlatformError cannot_open_link(const std::string& detail);
    static PlatformError dialog_failed(const std::string& detail);

  private:
    using CommandError::CommandError;
};

// True for the links the opener hands to the system browser: http, https and mailto.
bool is_openable_link(const std::string& url);

// app_info's answer: version, mode and the public part of the build configuration.
nlohmann::json app_info(const std::string& mode);

// `platform` must outlive the table.
void add_platform_commands(CommandTable& table, Platform& platform);

}  // namespace dovrik
