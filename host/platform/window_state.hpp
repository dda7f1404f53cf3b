// The main window's remembered geometry and state, kept in ".window-state.json" under the
// application data folder so the window opens where and as it was left.
#pragma once

#include <filesystem>
#include <optional>

namespace dovrik {

struct WindowState {
    int width = 1280;
    int height = 800;
    std::optional<int> x;  // absent until the window was placed once
    std::optional<int> y;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
};

inline constexpr const char* kWindowStateFile = ".window-state.json";
inline constexpr const char* kMainWindowLabel = "main";
inline constexpr int kMinWindowWidth = 1024;
inline constexpr int kMinWindowHeight = 680;

// The state saved for `label`; the defaults when the file is missing or unreadable (a damaged
// file must never keep the window from opening). Sizes below the minimum are raised to it.
WindowState load_window_state(const std::filesystem::path& file, const char* label);

// Writes the state of `label`, keeping other windows' entries; the file is replaced atomically
// so a crash mid-write cannot leave it half written. Returns false when it cannot be written.
bool save_window_state(const std::filesystem::path& file, const char* label,
                       const WindowState& state);

}  // namespace dovrik
