// The desktop facilities the interface reaches through the bridge (opener, file dialogs,
// notifications, restart). The window and browser mode each provide their own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dovrik {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot: "dovrik", "csv"
};

struct FileDialogRequest {
    std::optional<std::string> title;
    std::string suggested_name;  // save dialogs only
    std::vector<FileFilter> filters;
};

// The chosen path, or nullopt when the user cancelled.
using DialogAnswer = std::function<void(std::optional<std::string>)>;

class Platform {
  public:
    virtual ~Platform() = default;

    // "window" or "browser".
    virtual std::string mode() const = 0;
    // Opens an http, https or mailto link in the system browser; false when this platform
    // leaves that to the page. Throws PlatformError when the system refuses.
    virtual bool open_url(const std::string& url) = 0;
    // Answers on the UI thread, possibly after the call returned.
    virtual void choose_save_path(const FileDialogRequest& request, DialogAnswer answer) = 0;
    virtual void choose_open_path(const FileDialogRequest& request, DialogAnswer answer) = 0;
    virtual bool notifications_allowed() = 0;
    virtual void notify(const std::string& title, const std::string& body) = 0;
    // Schedules replacing the process with a fresh start of the same program.
    virtual void restart() = 0;
};

}  // namespace dovrik
