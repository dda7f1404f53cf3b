// The desktop facilities of the window: the system browser, native file dialogs, desktop
// notifications and restarting the process.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "commands/platform.hpp"
#include "window/window_probe.hpp"

namespace dovrik {

class GtkPlatform final : public Platform {
  public:
    // Hands a link to the system; throws PlatformError when the system refuses.
    using Opener = std::function<void(const std::string& url)>;
    static void open_in_system_browser(const std::string& url);

    explicit GtkPlatform(GApplication* app, Opener opener = open_in_system_browser);

    // The window that dialogs belong to.
    void set_parent(GtkWindow* parent) { parent_ = parent; }
    // The test probe that may answer file dialogs in place of the person; none in the product.
    void set_probe(WindowProbe* probe) { probe_ = probe; }
    // Whether app_restart asked for a fresh start once the event loop has ended.
    bool restart_requested() const { return restart_requested_; }

    std::string mode() const override { return "window"; }
    bool open_url(const std::string& url) override;
    void choose_save_path(const FileDialogRequest& request, DialogAnswer answer) override;
    void choose_open_path(const FileDialogRequest& request, DialogAnswer answer) override;
    bool notifications_allowed() override;
    void notify(const std::string& title, const std::string& body) override;
    void restart() override;

  private:
    void run_dialog(const FileDialogRequest& request, bool save, DialogAnswer answer);

    GApplication* app_;
    Opener opener_;
    GtkWindow* parent_ = nullptr;
    WindowProbe* probe_ = nullptr;
    bool restart_requested_ = false;
};

}  // namespace dovrik
