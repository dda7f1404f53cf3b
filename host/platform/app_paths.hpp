// Where the application keeps its per-user files: GLib's user data folder ($XDG_DATA_HOME, by
// default ~/.local/share of the user's home) joined with the application identifier. GLib reads
// the environment once per process, so the folder does not change while the host runs.
#pragma once

#include <glib.h>

#include <filesystem>

#include "platform/build_config.hpp"

namespace dovrik {

inline constexpr const char* kAppId = "com.dovrik.app";
inline constexpr const char* kProductName = "Dovrik";
inline constexpr const char* kVersion = build_config::kAppVersion;

inline std::filesystem::path app_data_dir() {
    return std::filesystem::path(g_get_user_data_dir()) / kAppId;
}

}  // namespace dovrik
