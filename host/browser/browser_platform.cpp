/*
 * Provides the platform facilities for browser mode. Notifications are appended as one JSON line
 * each to the configured log. Save dialogs answer a path inside the configured dialog folder that
 * keeps only the suggested file name. Open dialogs answer the most recently written regular file
 * there that matches the filters. Without a dialog folder, every dialog answers std::nullopt.
 */
#include "browser/browser_platform.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace dovrik {
namespace {

// Lowers ASCII letters only; characters go through unsigned char so std::tolower never sees a
// negative value.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Compares case-insensitively, and "*" accepts any file. For example, "Report.PDF" with the
// extension "pdf" gives ".pdf" == ".pdf" and matches. Filters that list no extensions at all
// accept every file.
bool matches(const std::filesystem::path& file, const std::vector<FileFilter>& filters) {
    bool any_extension = false;
    const std::string extension = lower(file.extension().string());
    for (const auto& filter : filters) {
        for (const auto& wanted : filter.extensions) {
            any_extension = true;
            if (wanted == "*" || extension == "." + lower(wanted)) return true;
        }
    }
    return !any_extension;
}

}  // namespace

BrowserPlatform::BrowserPlatform(std::optional<std::filesystem::path> dialog_dir,
                                 std::optional<std::filesystem::path> notify_log)
    : dialog_dir_(std::move(dialog_dir)), notify_log_(std::move(notify_log)) {}

void BrowserPlatform::notify(const std::string& title, const std::string& body) {
    if (!notify_log_) return;
    // Commands of this kind run on the one UI thread, so appends never interleave.
    std::ofstream log(*notify_log_, std::ios::app);
    log << nlohmann::json{{"title", title}, {"body", body}}.dump() << '\n';
}

void BrowserPlatform::choose_save_path(const FileDialogRequest& request, DialogAnswer answer) {
    if (!dialog_dir_) return answer(std::nullopt);
    // Only the name is taken from the page: the answer always stays inside the folder.
    const auto name = std::filesystem::path(request.suggested_name).filename();
    // "a/../x.zip" keeps "x.zip"; "dir/" yields an empty name and ".." stays "..", and both answer
    // "cancelled".
    if (name.empty() || name == "." || name == "..") return answer(std::nullopt);
    answer((*dialog_dir_ / name).string());
}

void BrowserPlatform::choose_open_path(const FileDialogRequest& request, DialogAnswer answer) {
    if (!dialog_dir_) return answer(std::nullopt);
    std::optional<std::filesystem::path> newest;
    std::filesystem::file_time_type newest_time;
    std::error_code error;
    // With an error code the iterator does not throw: a folder that cannot be read yields no
    // entries and the answer is std::nullopt.
    for (const auto& entry : std::filesystem::directory_iterator(*dialog_dir_, error)) {
        if (!entry.is_regular_file(error) || !matches(entry.path(), request.filters)) continue;
        const auto time = entry.last_write_time(error);
        if (error) continue;
        // Strict comparison keeps the first file found among files with equal times.
        if (!newest || time > newest_time) {
            newest = entry.path();
            newest_time = time;
        }
    }
    answer(newest ? std::optional<std::string>(newest->string()) : std::nullopt);
}

}  // namespace dovrik
