// Hands work to the thread that runs a GLib main context (the UI thread).
#pragma once

#include <glib.h>

#include <functional>
#include <memory>

namespace dovrik {

// Runs `work` on `context`'s thread: at once when the caller already owns the context,
// otherwise from the context's next iteration.
inline void invoke_on(GMainContext* context, std::function<void()> work) {
    auto boxed = std::make_unique<std::function<void()>>(std::move(work));
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace dovrik
