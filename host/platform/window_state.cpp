/*
 * Keeps one JSON object per window label in a single file. Loading reads the label's entry field
 * by field, accepting only values of the right JSON type and keeping the defaults otherwise.
 * Saving reads the whole file, replaces only its own label's entry, and writes the result through
 * a temporary file that is renamed over the original.
 */
#include "platform/window_state.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

namespace dovrik {
namespace {

nlohmann::json read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file, or text that is not a JSON object, reads as an empty object.
    // parse with exceptions off yields a discarded value instead of throwing.
    if (!in) return nlohmann::json::object();
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto json = nlohmann::json::parse(text, nullptr, false);
    return json.is_object() ? json : nlohmann::json::object();
}

template <typename T>
void read_field(const nlohmann::json& entry, const char* key, T& out) {
    const auto it = entry.find(key);
    if (it == entry.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) out = it->template get<bool>();
    } else {
        if (it->is_number_integer()) out = it->template get<T>();
    }
}

}  // namespace

WindowState load_window_state(const std::filesystem::path& file, const char* label) {
    WindowState state;
    const auto all = read_all(file);
    const auto entry = all.find(label);
    if (entry == all.end() || !entry->is_object()) return state;
    read_field(*entry, "width", state.width);
    read_field(*entry, "height", state.height);
    int x = 0;
    int y = 0;
    // x and y are taken only as a pair. A lone x, or an x that is not an integer, leaves both
    // unset.
    if (entry->contains("x") && entry->contains("y")) {
        read_field(*entry, "x", x);
        read_field(*entry, "y", y);
        if ((*entry)["x"].is_number_integer() && (*entry)["y"].is_number_integer()) {
            state.x = x;
            state.y = y;
        }
    }
    read_field(*entry, "maximized", state.maximized);
    read_field(*entry, "visible", state.visible);
    read_field(*entry, "decorated", state.decorated);
    read_field(*entry, "fullscreen", state.fullscreen);
    // Minimums are applied after reading, so a saved 800x600 loads as 1024x680.
    state.width = std::max(state.width, kMinWindowWidth);
    state.height = std::max(state.height, kMinWindowHeight);
    return state;
}

bool save_window_state(const std::filesystem::path& file, const char* label,
                       const WindowState& state) {
    auto all = read_all(file);
    nlohmann::json entry = {
        {"width", state.width},         {"height", state.height},
        {"maximized", state.maximized}, {"visible", state.visible},
        {"decorated", state.decorated}, {"fullscreen", state.fullscreen},
    };
    // Coordinates are written only as a pair; without them the entry has no x and y, and the next
    // load leaves placement unset.
    if (state.x && state.y) {
        entry["x"] = *state.x;
        entry["y"] = *state.y;
    }
    all[label] = std::move(entry);
    std::error_code error;
    // The error is not checked here. If the folder is still missing, the stream below fails and
    // the function returns false.
    std::filesystem::create_directories(file.parent_path(), error);
    auto temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The inner scope closes the stream before the permission change and the rename.
        if (!(out << all.dump(2) << '\n')) return false;
    }
    // Private like everything else in the application's folder.
    std::filesystem::permissions(
        temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, error);
    // Renaming over the existing file replaces it in one step. Each call that takes error sets it
    // again, so only the rename's outcome decides the result.
    std::filesystem::rename(temporary, file, error);
    return !error;
}

}  // namespace dovrik
