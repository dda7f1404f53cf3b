// Remembers the main window's size, position and state in ".window-state.json" and restores
// them when the window opens.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>

#include "platform/window_state.hpp"

namespace dovrik {

class WindowStateTracker {
  public:
    // Restores the saved state onto `window` (before it is shown) and follows its changes.
    WindowStateTracker(GtkWindow* window, std::filesystem::path file);
    ~WindowStateTracker();
    WindowStateTracker(const WindowStateTracker&) = delete;
    WindowStateTracker& operator=(const WindowStateTracker&) = delete;

    // Writes the current state now (on close).
    void save_now();

  private:
    static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
    static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
    void restore();
    void schedule_save();

    GtkWindow* window_;
    std::filesystem::path file_;
    WindowState state_;
    guint save_timer_ = 0;
    gulong configure_id_ = 0;
    gulong state_id_ = 0;
};

}  // namespace dovrik
