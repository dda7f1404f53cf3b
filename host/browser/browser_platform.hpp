// The facilities as browser mode offers them: there is no desktop to show dialogs or
// notifications on, so the page opens links itself, dialogs answer "cancelled" (or, with the
// test hook `--dialog-dir`, a path inside that folder) and notifications are denied (or, with
// the test hook `--notify-log`, allowed and appended to that file).
#pragma once

#include <filesystem>
#include <optional>

#include "commands/platform.hpp"

namespace dovrik {

class BrowserPlatform final : public Platform {
  public:
    explicit BrowserPlatform(std::optional<std::filesystem::path> dialog_dir = std::nullopt,
                             std::optional<std::filesystem::path> notify_log = std::nullopt);

    std::string mode() const override { return "browser"; }
    bool open_url(const std::string&) override { return false; }
    void choose_save_path(const FileDialogRequest& request, DialogAnswer answer) override;
    void choose_open_path(const FileDialogRequest& request, DialogAnswer answer) override;
    bool notifications_allowed() override { return notify_log_.has_value(); }
    void notify(const std::string& title, const std::string& body) override;
    // The page of browser mode holds this run's access token, so replacing the process would
    // lock it out; there is also no updater in browser mode. Restart does nothing here.
    void restart() override {}

  private:
    std::optional<std::filesystem::path> dialog_dir_;
    std::optional<std::filesystem::path> notify_log_;
};

}  // namespace dovrik
