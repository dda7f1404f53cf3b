// Test and benchmark probes of the window (`dovrik-selftest --self-test PROBE`). They are built
// only into the test executable dovrik-selftest, never into dovrik.
// A probe script runs inside the real page, uses the real bridge and reports through its own
// message handler; the host prints the report as one JSON line and exits with its status.
//
// Probes:
//   bridge           calls commands over the bridge (results, rejections, the keyring) and
//                    clicks external links, which must reach the opener while the view stays
//   roundtrip:N      N sequential calls of a trivial command, then N of a handler that answers
//                    null at once (WebKit's own round trip); per-call times, page and host side
//   first-paint      the epoch time of the page's first contentful paint
//   single-instance  reports "ready", then waits for a second launch to activate this instance
//   restart          asks for app_restart, and the process that replaces it reports
//   fetch:URL        fetches URL from the page, as the interface reaches its API server
//   linger:SECONDS   waits for the application layout, then keeps the window open SECONDS
//                    seconds (the background services run), and reports
//   download:PLAN    PLAN is JSON {"path": PATH, "clicks": [{"selector": CSS, "text": TEXT}]}:
//                    clicks those elements in order (with a user gesture) and answers the save
//                    dialog of the download they start with PATH (cancels it when PATH is
//                    empty); reports where it was written, or why not
//   upload:PLAN      PLAN as for download plus "expect": TEXT: answers the file chooser that
//                    the clicks open with PATH; reports once the page shows TEXT
//   screen:SELECTOR  waits for the first element matching SELECTOR; reports when it appeared
//                    (ms from navigation start), the start-gate status, language and theme
#pragma once

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/glib_ptr.hpp"
#include "window/bridge_handler.hpp"
#include "window/window_probe.hpp"

namespace dovrik {

class SelfTest final : public WindowProbe {
  public:
    using Finish = std::function<void(int exit_status)>;
    struct Percentiles {
        double p50 = 0;
        double p99 = 0;
    };

    // Throws std::invalid_argument for an unknown probe.
    SelfTest(const std::string& probe, Finish finish);
    ~SelfTest() override;
    SelfTest(const SelfTest&) = delete;
    SelfTest& operator=(const SelfTest&) = delete;

    void attach(WebKitUserContentManager* manager, BridgeHandler& bridge) override;
    void record_opened_link(const std::string& url) override { opened_links_.push_back(url); }
    void on_activated_again(unsigned windows) override;
    void watch_view(WebKitWebView* view) override;
    bool answer_file_dialog(const FileDialogRequest& request, bool save,
                            const DialogAnswer& answer) override;
    void on_download_finished(const std::string& destination,
                              const std::optional<std::string>& error) override;

  private:
    static gboolean on_report(WebKitUserContentManager* manager, JSCValue* value,
                              WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request,
                                    gpointer self);
    static gboolean on_empty(WebKitUserContentManager* manager, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
    Percentiles take_round_trips();
    void report(const std::string& json_text);
    void finish(int status, const std::string& line);
    void finish_download();

    std::string probe_;
    int roundtrip_calls_ = 0;
    std::string fetch_url_;
    std::string screen_selector_;
    int linger_seconds_ = 0;
    std::string dialog_path_;
    std::string clicks_;             // JSON
    std::string expected_text_;      // JSON
    WebKitWebView* view_ = nullptr;  // owned by the window, which goes before the probe
    nlohmann::json dialogs_ = nlohmann::json::array();
    nlohmann::json download_report_;  // null until the download ended
    nlohmann::json page_report_;      // null until the page heard of it
    Finish finish_;
    GObjectPtr<WebKitUserContentManager> manager_;
    gulong signal_id_ = 0;
    gulong empty_signal_id_ = 0;
    Percentiles bridge_round_trips_;
    guint timeout_id_ = 0;
    bool finished_ = false;
    std::vector<std::string> opened_links_;
    std::vector<std::chrono::steady_clock::time_point> arrivals_;
};

}  // namespace dovrik
