// Hands work to the thread that runs a GLib main context (the UI thread).
#pragma once

#include <glib.h>

#include <functional>
#include <memory>

namespace dovrik {

// Runs `work` on `context`'s thread: at once when the caller already owns the context,
// otherwise from the context's next iteration. (g_main_context_invoke would also run it at
// once on a worker thread whenever the context is the default one and nobody iterates it at
// that moment: an answer would then reach WebKit from the wrong thread.)
inline void invoke_on(GMainContext* context, std::function<void()> work) {
    if (g_main_context_is_owner(context)) {
        work();
        return;
    }
    auto boxed = std::make_unique<std::function<void()>>(std::move(work));
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, context);
    g_source_unref(source);
}

}  // namespace dovrik
