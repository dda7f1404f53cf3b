// The reference of the start benchmark: an empty WebKitGTK window built like the application's
// (its own data folder, a secure custom scheme, a user script and a reply handler) that serves a
// one-line page and reports the page's first paint in the same way as the application's
// first-paint probe. Prints one JSON line and exits, or with LINGER_SECONDS stays open that long
// after it (the start benchmark samples its idle memory meanwhile).
// Usage: empty_window DATA_DIR [LINGER_SECONDS]   (needs an X display)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

// Lets Ptr release GObject references with g_object_unref when it goes out of scope.
struct Unref {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
template <typename T>
using Ptr = std::unique_ptr<T, Unref>;

// Frees memory that GLib hands back for g_free, such as the string from jsc_value_to_json.
struct GFreeDeleter {
    void operator()(gpointer memory) const noexcept { g_free(memory); }
};

// Served for every request of the custom scheme, whatever its path.
constexpr const char* kPage = "<!doctype html><title>empty</title><p>Dovrik</p>\n";

// The same observer as the application's first-paint probe.
constexpr const char* kFirstPaintScript = R"JS(
(() => {
  const report = (r) => window.webkit.messageHandlers.dovrikSelfTest.postMessage(r);
  let sent = false;
  const send = (kind, time) => {
    if (sent) return;
    sent = true;
    report({ ok: true, kind, paint_epoch_ms: performance.timeOrigin + time,
             navigation_epoch_ms: performance.timeOrigin });
  };
  const types = (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes) || [];
  if (types.includes("paint")) {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.name === "first-contentful-paint") send(entry.name, entry.startTime);
      }
    }).observe({ type: "paint", buffered: true });
  } else {
    document.addEventListener("DOMContentLoaded", () =>
      requestAnimationFrame(() => requestAnimationFrame((t) => send("double-raf", t))));
  }
})();
)JS";

// Answers any custom-scheme request with kPage. In g_memory_input_stream_new_from_data, length -1
// means NUL-terminated, with no destroy function for the static text. In
// webkit_uri_scheme_request_finish, -1 means the length is unknown.
void on_request(WebKitURISchemeRequest* request, gpointer) {
    Ptr<GInputStream> body(g_memory_input_stream_new_from_data(kPage, -1, nullptr));
    webkit_uri_scheme_request_finish(request, body.get(), -1, "text/html");
}

// Set from the command line before the loop runs. 0 means quit right after the report.
guint linger_seconds = 0;

// Returning G_SOURCE_REMOVE makes the timeout fire only once.
gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

// Replies null so the page's reply-based postMessage settles, then prints the report as one line.
// std::endl flushes it, so a parent reading the pipe sees it at once. It then quits, or schedules
// a quit after the linger time.
void on_report(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
               gpointer loop) {
    std::unique_ptr<char, GFreeDeleter> text(jsc_value_to_json(value, 0));
    Ptr<JSCValue> null_value(jsc_value_new_null(jsc_value_get_context(value)));
    webkit_script_message_reply_return_value(reply, null_value.get());
    std::cout << (text ? text.get() : "null") << std::endl;
    if (linger_seconds == 0) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
    } else {
        g_timeout_add_seconds(linger_seconds, quit_loop, loop);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: empty_window DATA_DIR [LINGER_SECONDS]\n";
        return 2;
    }
    // stoul throws on a non-numeric argument, which ends the program.
    if (argc > 2) linger_seconds = static_cast<guint>(std::stoul(argv[2]));
    if (!gtk_init_check(nullptr, nullptr)) {
        std::cerr << "no display\n";
        return 1;
    }
    // Web data and cache get separate folders under the given directory, so a caller can give each
    // program a folder of its own.
    const std::string data_dir = std::string(argv[1]) + "/webview";
    const std::string cache_dir = std::string(argv[1]) + "/cache";
    Ptr<WebKitWebsiteDataManager> data_manager(
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr));
    Ptr<WebKitWebContext> context(
        webkit_web_context_new_with_website_data_manager(data_manager.get()));
    // Registering the scheme as secure makes WebKit treat pages served from it like secure
    // origins.
    webkit_web_context_register_uri_scheme(context.get(), "dovrik", on_request, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context.get()), "dovrik");

    std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(nullptr, FALSE),
                                                                  g_main_loop_unref);
    Ptr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    // The reply variant makes the signal pass a WebKitScriptMessageReply, which on_report answers.
    // The handler name must match the one the script posts to.
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content.get(), "dovrikSelfTest", nullptr);
    g_signal_connect(content.get(), "script-message-with-reply-received::dovrikSelfTest",
                     G_CALLBACK(on_report), loop.get());
    // Injected at document start in the top frame, so the paint observer exists before anything is
    // painted.
    WebKitUserScript* script =
        webkit_user_script_new(kFirstPaintScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    // The content manager keeps its own reference to the script, so this one can be dropped.
    webkit_user_script_unref(script);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    auto* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                         "user-content-manager", content.get(), nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    // Loads the scheme's root, which on_request answers.
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "dovrik://app/");
    gtk_widget_show_all(window);

    // A safety timeout of 60 s plus the linger time. It prints a failure line and quits, so a page
    // that never paints still ends the program with one JSON line.
    g_timeout_add_seconds(
        60 + linger_seconds,
        [](gpointer loop) -> gboolean {
            std::cout << R"({"ok":false,"error":"timeout"})" << std::endl;
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        loop.get());
    // Runs until on_report, the linger timeout or the safety timeout quits the loop.
    g_main_loop_run(loop.get());
    gtk_widget_destroy(window);
    return 0;
}
