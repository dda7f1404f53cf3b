// Where the application keeps its per-user files: $XDG_DATA_HOME (default ~/.local/share)
// joined with the application identifier.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace dovrik {

inline constexpr const char* kAppId = "com.dovrik.app";
inline constexpr const char* kProductName = "Dovrik";
inline constexpr const char* kVersion = "0.19.0";

inline std::filesystem::path app_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / kAppId;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / kAppId;
}

}  // namespace dovrik
