/*
 * Builds the updater configuration from the build's endpoints and key and the running version;
 * each command-line option that is present then replaces its part outright.
 */
#include "updater/updater_settings.hpp"

#include "platform/app_paths.hpp"
#include "platform/build_config.hpp"

namespace dovrik::updater {

UpdaterConfig configured_updater(const HostOptions& options) {
    UpdaterConfig config;
    for (const auto endpoint : build_config::kUpdateEndpoints) {
        config.endpoints.emplace_back(endpoint);
    }
    config.public_key = std::string(build_config::kUpdatePublicKey);
    config.current_version = kVersion;
    // A command-line endpoint replaces the whole built-in list, and an installer option becomes
    // the entire command, dropping the default arguments.
    if (options.update_endpoint) config.endpoints = {*options.update_endpoint};
    if (options.update_key) config.public_key = *options.update_key;
    if (options.update_installer) config.installer = {*options.update_installer};
    return config;
}

}  // namespace dovrik::updater
