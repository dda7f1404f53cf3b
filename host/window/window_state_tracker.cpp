/*
 * Restores the main window's saved geometry and state on construction, then follows its changes.
 * Configure and window-state events update the in-memory state_ and restart a save timer, so
 * state_ is written to file_ once the window has been still for half a second. The destructor
 * removes any pending timer and both handlers, since each of those callbacks holds a pointer to
 * the tracker.
 */
#include "window/window_state_tracker.hpp"

namespace dovrik {
namespace {

constexpr guint kSaveDelayMs = 500;

// A remembered position is only used when the window would still show on a connected monitor;
// otherwise the window manager places it.
bool position_is_visible(GtkWindow* window, int x, int y, int width, int height) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    const GdkRectangle wanted{x, y, width, height};
    // With no monitors, or none sharing at least 64 by 64 pixels of work area, the position is
    // rejected. A 1000-wide window at x = -900 keeps 100 columns on a monitor starting at 0, which
    // is enough if the rows overlap too.
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle area;
        gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
        GdkRectangle overlap;
        if (gdk_rectangle_intersect(&wanted, &area, &overlap) && overlap.width >= 64 &&
            overlap.height >= 64) {
            return true;
        }
    }
    return false;
}

}  // namespace

WindowStateTracker::WindowStateTracker(GtkWindow* window, std::filesystem::path file)
    : window_(window), file_(std::move(file)), state_(load_window_state(file_, kMainWindowLabel)) {
    restore();
    configure_id_ = g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    state_id_ = g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
}

WindowStateTracker::~WindowStateTracker() {
    if (save_timer_ != 0) g_source_remove(save_timer_);
    g_signal_handler_disconnect(window_, configure_id_);
    g_signal_handler_disconnect(window_, state_id_);
}

void WindowStateTracker::restore() {
    gtk_window_set_default_size(window_, state_.width, state_.height);
    // Both coordinates must be present. Without them, or when the position is off-screen, the
    // window is centred.
    if (state_.x && state_.y &&
        position_is_visible(window_, *state_.x, *state_.y, state_.width, state_.height)) {
        gtk_window_move(window_, *state_.x, *state_.y);
    } else {
        gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    }
    gtk_window_set_decorated(window_, state_.decorated);
    if (state_.maximized) gtk_window_maximize(window_);
    if (state_.fullscreen) gtk_window_fullscreen(window_);
    // A window remembered as hidden still opens visible: this application has no other way
    // back to it.
}

gboolean WindowStateTracker::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
    auto* tracker = static_cast<WindowStateTracker*>(self);
    // Maximised and full-screen geometry is not the size to come back to.
    if (!tracker->state_.maximized && !tracker->state_.fullscreen) {
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
        gtk_window_get_size(tracker->window_, &width, &height);
        gtk_window_get_position(tracker->window_, &x, &y);
        tracker->state_.width = width;
        tracker->state_.height = height;
        tracker->state_.x = x;
        tracker->state_.y = y;
    }
    // A save is scheduled even when the window is maximised, so changes to the flags still reach
    // the file.
    tracker->schedule_save();
    // Returning FALSE lets the event go on to GTK's own handlers.
    return FALSE;
}

gboolean WindowStateTracker::on_window_state(GtkWidget*, GdkEventWindowState* event,
                                             gpointer self) {
    auto* tracker = static_cast<WindowStateTracker*>(self);
    tracker->state_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    tracker->state_.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    tracker->schedule_save();
    return FALSE;
}

void WindowStateTracker::schedule_save() {
    // Each event restarts the 500 ms timer, so a drag that sends many configure events is written
    // once, after the last one.
    if (save_timer_ != 0) g_source_remove(save_timer_);
    save_timer_ = g_timeout_add(
        kSaveDelayMs,
        [](gpointer self) -> gboolean {
            auto* tracker = static_cast<WindowStateTracker*>(self);
            // Cleared before saving so the destructor does not try to remove a source that has
            // already ended.
            tracker->save_timer_ = 0;
            tracker->save_now();
            return G_SOURCE_REMOVE;
        },
        this);
}

void WindowStateTracker::save_now() {
    state_.decorated = gtk_window_get_decorated(window_);
    // Visible is always written as true, matching restore, which never opens the window hidden.
    state_.visible = true;
    save_window_state(file_, kMainWindowLabel, state_);
}

}  // namespace dovrik
