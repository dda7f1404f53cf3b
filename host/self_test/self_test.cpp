/*
 * Runs one named probe inside the real window, prints its result as a single JSON line on standard
 * output, and calls the finish callback with an exit status: 0 passed, 1 failed, 3 timed out. The
 * constructor parses the probe text and arms a timeout. attach registers the report handler and
 * injects a script made of a common prelude plus the probe's own script, with its placeholders
 * filled in. watch_view hands over the view for host-side clicks and file choosers. Page reports
 * flow into report, which either advances a phase or ends the test; download, dialog and
 * activation events feed in from the host side.
 */
#include "self_test/self_test.hpp"

#include <algorithm>
#include <array>
#include <iostream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/app_paths.hpp"
#include "platform/glib_ptr.hpp"

namespace dovrik {
namespace {

// Must match both messageHandlers.dovrikSelfTest in the scripts and the signal detail connected in
// attach.
constexpr const char* kReportHandler = "dovrikSelfTest";
// The timeout is armed in the constructor; linger adds its own seconds, so linger:30 gets 120
// seconds.
constexpr guint kTimeoutSeconds = 90;

// Prepended to every probe's script. The answer text is parsed as JSON, and a rejected call
// surfaces in the page as a thrown error, which the bridge probe's rejection checks catch.
constexpr const char* kCommonScript = R"JS(
// As the interface calls: the message and its answer as JSON text.
const dovrikCall = async (command, args) => JSON.parse(
  await window.webkit.messageHandlers.dovrik.postMessage(JSON.stringify({ command, args: args || {} })));
const dovrikReport = (report) => window.webkit.messageHandlers.dovrikSelfTest.postMessage(report);
)JS";

// Each check sets a boolean in checks, and ok holds only when all of them are true. The keyring
// checks use a fresh random account, so every run starts from an absent entry and deletes it again
// afterwards. The two link clicks are expected to leave the view where it is; the host records the
// links it was asked to open, and report requires exactly both of them, in order.
constexpr const char* kBridgeScript = R"JS(
(async () => {
  const checks = {};
  try {
    const info = await dovrikCall("app_info");
    checks.app_info = info.mode === "window" && info.version === DOVRIK_VERSION &&
      !JSON.stringify(info).toLowerCase().includes("secret");
    const rejection = async (command, args) => {
      try { await dovrikCall(command, args); return null; }
      catch (e) { return e instanceof Error ? e.message : "not an Error: " + String(e); }
    };
    checks.unknown = (await rejection("no_such_command")) === "неизвестная команда: no_such_command";
    checks.bad_arguments =
      (await rejection("sync_key_get", { googlesub: "x" })) === "не передан аргумент googleSub";
    const account = "self-test-" + crypto.randomUUID();
    checks.keyring_empty = (await dovrikCall("sync_key_get", { googleSub: account })) === null;
    await dovrikCall("sync_key_set", { googleSub: account, key: "ключ" });
    checks.keyring_set = (await dovrikCall("sync_key_get", { googleSub: account })) === "ключ";
    await dovrikCall("sync_key_delete", { googleSub: account });
    checks.secure_context = window.isSecureContext && typeof crypto.subtle === "object";
    // Device sync's primitives with known answers: PBKDF2-HMAC-SHA-256 ("password", "salt",
    // 1 iteration) and AES-256-GCM with a zero key and nonce over nothing (its tag alone).
    const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
    const text = (s) => new TextEncoder().encode(s);
    const material = await crypto.subtle.importKey("raw", text("password"), "PBKDF2", false, ["deriveBits"]);
    const derived = await crypto.subtle.deriveBits(
      { name: "PBKDF2", hash: "SHA-256", salt: text("salt"), iterations: 1 }, material, 256);
    const zero = await crypto.subtle.importKey("raw", new Uint8Array(32), { name: "AES-GCM" }, false, ["encrypt"]);
    const sealed = await crypto.subtle.encrypt({ name: "AES-GCM", iv: new Uint8Array(12) }, zero, new Uint8Array(0));
    checks.sync_crypto =
      hex(derived) === "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b" &&
      hex(sealed) === "530f8afbc74536b9a963b4f1c4cb738b";
    checks.origin = location.protocol === "dovrik:" && location.host === "app";
    for (const [href, target] of [["https://example.com/new-window", "_blank"],
                                  ["https://example.com/same-view", ""]]) {
      const link = document.createElement("a");
      link.href = href;
      if (target) link.target = target;
      document.body.appendChild(link);
      link.click();
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
    checks.view_stayed = location.protocol === "dovrik:";
    dovrikReport({ ok: Object.values(checks).every(Boolean), checks,
                   viewport: [window.innerWidth, window.innerHeight] });
  } catch (e) {
    dovrikReport({ ok: false, checks, error: String(e && e.message ? e.message : e) });
  }
})();
)JS";

// Registered only for the roundtrip probe. on_empty answers null at once and records each arrival
// time.
constexpr const char* kEmptyHandler = "dovrikEmpty";

// Sequential calls of a trivial command, then as many of a handler that answers null at once:
// the second set is WebKit's own message round trip, the floor of any bridge.
constexpr const char* kRoundtripScript = R"JS(
(async () => {
  try {
    const empty = () => window.webkit.messageHandlers.dovrikEmpty.postMessage(null);
    const timed = async (call) => {
      const samples = new Float64Array(DOVRIK_CALLS);
      for (let i = 0; i < DOVRIK_CALLS; i++) {
        const start = performance.now();
        await call();
        samples[i] = performance.now() - start;
      }
      samples.sort();
      const at = (q) => samples[Math.min(samples.length - 1, Math.floor(q * samples.length))];
      return [at(0.5), at(0.99)];
    };
    for (let i = 0; i < 500; i++) await dovrikCall("app_info");
    for (let i = 0; i < 500; i++) await empty();
    await dovrikReport({ phase: "measure" });
    const [page_p50_ms, page_p99_ms] = await timed(() => dovrikCall("app_info"));
    await dovrikReport({ phase: "empty" });
    const [empty_page_p50_ms, empty_page_p99_ms] = await timed(empty);
    dovrikReport({ ok: true, page_p50_ms, page_p99_ms, empty_page_p50_ms, empty_page_p99_ms });
  } catch (e) {
    dovrikReport({ ok: false, error: String(e && e.message ? e.message : e) });
  }
})();
)JS";

// Injected at document start so the observer is in place before the first paint; sent makes it
// report only once. Adding the entry's start time to timeOrigin gives the paint time in epoch
// milliseconds.
constexpr const char* kFirstPaintScript = R"JS(
(() => {
  let sent = false;
  const send = (kind, time) => {
    if (sent) return;
    sent = true;
    dovrikReport({ ok: true, kind, paint_epoch_ms: performance.timeOrigin + time,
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
    // Without paint timing: the frame after the first one that had the DOM is painted.
    document.addEventListener("DOMContentLoaded", () =>
      requestAnimationFrame(() => requestAnimationFrame((t) => send("double-raf", t))));
  }
})();
)JS";

// Run twice: the first run remembers in local storage that it asked for a restart; the
// process that replaces it finds the mark.
constexpr const char* kRestartScript = R"JS(
(async () => {
  const mark = "dovrik.selfTest.restarted";
  if (localStorage.getItem(mark) === null) {
    localStorage.setItem(mark, String(Date.now()));
    const answer = await dovrikCall("app_restart");
    if (answer !== null) dovrikReport({ ok: false, error: "app_restart answered " + answer });
    return;
  }
  localStorage.removeItem(mark);
  dovrikReport({ ok: true, restarted: true });
})();
)JS";

// DOVRIK_URL is replaced by a JSON string literal. A failed fetch also reports any security-policy
// directives that were violated in the meantime.
constexpr const char* kFetchScript = R"JS(
(async () => {
  const violations = [];
  document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
  try {
    const response = await fetch(DOVRIK_URL, { headers: { "Content-Type": "application/json" } });
    dovrikReport({ ok: response.ok, status: response.status, body: await response.text() });
  } catch (e) {
    dovrikReport({ ok: false, error: String(e && e.message ? e.message : e), violations });
  }
})();
)JS";

// Waits for the first element that matches the selector and reports when it appeared (from the
// start of navigation) and what the screen showed, so a test can compare it with browser mode.
constexpr const char* kScreenScript = R"JS(
(() => {
  const selector = DOVRIK_SELECTOR;
  let sent = false;
  const check = () => {
    const element = sent ? null : document.querySelector(selector);
    if (!element) return;
    sent = true;
    const status = document.querySelector("[data-start-status]");
    dovrikReport({
      ok: true,
      selector,
      found_ms: performance.now(),
      time_origin_ms: performance.timeOrigin,
      start_status: status ? status.getAttribute("data-start-status") : null,
      lang: document.documentElement.lang,
      dark: document.documentElement.classList.contains("dark"),
      text: (element.innerText || "").slice(0, 400),
      marks: performance.getEntriesByType("mark").map((e) => [e.name, Math.round(e.startTime)]),
    });
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true, attributes: true });
  check();
})();
)JS";

// Waits for the application layout, then keeps the window open for DOVRIK_SECONDS seconds, so
// the background services (the calendar's reminder passes) run in the real window.
constexpr const char* kLingerScript = R"JS(
(() => {
  let seen = false;
  const check = () => {
    if (seen || !document.querySelector("nav[aria-label]")) return;
    seen = true;
    const layout_ms = performance.now();
    setTimeout(() => dovrikReport({ ok: true, layout_ms }), DOVRIK_SECONDS * 1000);
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true });
  check();
})();
)JS";

// Clicks the given elements in order, each the first match of its selector whose text contains
// the given text, once it is there and enabled. The page only marks the element; the host
// clicks it as the person would, with a user gesture (a file input opens its chooser only then).
constexpr const char* kClicksScript = R"JS(
const dovrikClicks = async (clicks) => {
  const mark = "data-dovrik-probe-click";
  const find = ({ selector, text }) =>
    [...document.querySelectorAll(selector)].find(
      (e) => !e.disabled && (!text || (e.innerText || e.textContent || "").includes(text)));
  const until = async (test, what) => {
    for (let waited = 0; !test(); waited += 100) {
      if (waited > 30000) throw new Error("not found: " + what);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  };
  for (const click of clicks) {
    await until(() => find(click), JSON.stringify(click));
    find(click).setAttribute(mark, "");
    await dovrikReport({ phase: "click" });
    await until(() => !document.querySelector("[" + mark + "]"), "the host's click");
  }
};
)JS";

// The host answers the save dialog of the download that the clicks start; the report comes once
// the download ended and the page heard how (with the toasts it shows half a second later).
constexpr const char* kDownloadScript = R"JS(
(async () => {
  try {
    window.addEventListener("dovrik-download", (event) => {
      setTimeout(() => dovrikReport({ phase: "downloaded", page_heard: event.detail,
        toasts: [...document.querySelectorAll('[role="status"], [role="alert"]')]
          .map((toast) => toast.innerText.trim()) }), 500);
    }, { once: true });
    await dovrikClicks(DOVRIK_CLICKS);
    setTimeout(() => dovrikReport({ ok: false, error: "no download ended" }), 20000);
  } catch (e) {
    dovrikReport({ ok: false, error: String(e && e.message ? e.message : e) });
  }
})();
)JS";

// The host answers the file chooser that the clicks open; reports once the page shows the
// expected text.
constexpr const char* kUploadScript = R"JS(
(async () => {
  try {
    await dovrikClicks(DOVRIK_CLICKS);
    const expected = DOVRIK_EXPECT;
    for (let waited = 0; !document.body.innerText.includes(expected); waited += 100) {
      if (waited > 20000) throw new Error("the page never showed " + expected);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    dovrikReport({ ok: true, shown: expected });
  } catch (e) {
    dovrikReport({ ok: false, error: String(e && e.message ? e.message : e) });
  }
})();
)JS";

// Removing the mark before clicking ends the page's wait in dovrikClicks, which then moves on to
// its next click.
constexpr const char* kMarkedClick = R"JS(
(() => {
  const element = document.querySelector("[data-dovrik-probe-click]");
  element.removeAttribute("data-dovrik-probe-click");
  element.click();
})();
)JS";

// Used only by single-instance, the one probe without a script of its own; its report triggers the
// ready line.
constexpr const char* kReadyScript = R"JS(
dovrikReport({ ready: true });
)JS";

using Percentiles = SelfTest::Percentiles;

// Nearest rank on a sorted copy: the index is floor(q·n), clamped to n-1. For 10 samples, p50 is
// the 6th smallest and p99 the 10th, the same rule as the page's own at(). No samples gives a
// default Percentiles.
Percentiles percentiles(std::vector<double> samples) {
    if (samples.empty()) return {};
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))];
    };
    return {at(0.5), at(0.99)};
}

}  // namespace

// Each prefix takes the rest of the text as its argument: roundtrip:200 measures 200 calls, and
// linger:30 keeps the window open for 30 seconds. std::stoi throws for text without a leading
// number, such as "roundtrip:x", and ignores trailing text, so "30s" reads as 30.
SelfTest::SelfTest(const std::string& probe, Finish finish) : finish_(std::move(finish)) {
    if (probe.starts_with("roundtrip:")) {
        roundtrip_calls_ = std::stoi(probe.substr(10));
        if (roundtrip_calls_ <= 0) throw std::invalid_argument("roundtrip needs a positive count");
        probe_ = "roundtrip";
    } else if (probe.starts_with("screen:")) {
        screen_selector_ = probe.substr(7);
        if (screen_selector_.empty()) throw std::invalid_argument("screen needs a selector");
        probe_ = "screen";
    } else if (probe.starts_with("linger:")) {
        linger_seconds_ = std::stoi(probe.substr(7));
        if (linger_seconds_ <= 0) throw std::invalid_argument("linger needs a positive count");
        probe_ = "linger";
    } else if (probe.starts_with("download:") || probe.starts_with("upload:")) {
        const bool upload = probe.starts_with("upload:");
        // Everything after the first colon is JSON, for example
        // download:{"path":"/tmp/a.csv","clicks":[{"selector":"button","text":"Export"}]}. Parsing
        // without exceptions yields a discarded value for bad text, which then fails is_object.
        const auto plan = nlohmann::json::parse(probe.substr(probe.find(':') + 1), nullptr, false);
        if (!plan.is_object() || !plan.contains("path") || !plan["path"].is_string() ||
            !plan.contains("clicks") || !plan["clicks"].is_array() ||
            (upload && !(plan.contains("expect") && plan["expect"].is_string()))) {
            throw std::invalid_argument(
                R"(download and upload need {"path": ..., "clicks": [...]}, upload "expect" too)");
        }
        dialog_path_ = plan["path"].get<std::string>();
        // clicks and expect are kept as dumped JSON text so they can be pasted into the script as
        // literals. path stays a plain string for answering dialogs.
        clicks_ = plan["clicks"].dump();
        if (upload) expected_text_ = plan["expect"].dump();
        probe_ = upload ? "upload" : "download";
    } else if (probe.starts_with("fetch:")) {
        fetch_url_ = probe.substr(6);
        probe_ = "fetch";
    } else if (probe == "bridge" || probe == "first-paint" || probe == "single-instance" ||
               probe == "restart") {
        probe_ = probe;
    } else {
        throw std::invalid_argument("unknown self-test probe " + probe);
    }
    // The timeout clears timeout_id_ before finishing, so the destructor does not try to remove a
    // source that is already gone. It then ends the test with status 3.
    timeout_id_ = g_timeout_add_seconds(
        kTimeoutSeconds + static_cast<guint>(linger_seconds_),
        [](gpointer self) -> gboolean {
            auto* test = static_cast<SelfTest*>(self);
            test->timeout_id_ = 0;
            test->finish(3, R"({"ok":false,"error":"timeout"})");
            return G_SOURCE_REMOVE;
        },
        this);
}

// Undoes the timeout and the signal connections, so no callback reaches a destroyed SelfTest.
// manager_ is set only in attach, so without attach there is nothing to disconnect.
SelfTest::~SelfTest() {
    if (timeout_id_ != 0) g_source_remove(timeout_id_);
    if (manager_) g_signal_handler_disconnect(manager_.get(), signal_id_);
    if (manager_ && empty_signal_id_ != 0) {
        g_signal_handler_disconnect(manager_.get(), empty_signal_id_);
    }
}

// The report handler is registered with reply, so the page's postMessage resolves only once
// on_report answers. This is why dovrikReport can be awaited, as the roundtrip and click phases
// do.
void SelfTest::attach(WebKitUserContentManager* manager, BridgeHandler& bridge) {
    manager_ = retain(manager);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kReportHandler,
                                                                           nullptr);
    signal_id_ = g_signal_connect(manager, "script-message-with-reply-received::dovrikSelfTest",
                                  G_CALLBACK(on_report), this);
    std::string script = kCommonScript;
    auto when = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END;
    if (probe_ == "bridge") {
        // The version goes in as a JSON string literal, so the page compares info.version with the
        // exact build text.
        script += "const DOVRIK_VERSION = " + nlohmann::json(kVersion).dump() + ";\n";
        script += kBridgeScript;
    } else if (probe_ == "roundtrip") {
        std::string body = kRoundtripScript;
        const std::string placeholder = "DOVRIK_CALLS";
        // Replaced in a loop because DOVRIK_CALLS appears twice in the roundtrip script: the array
        // size and the loop bound. The other placeholders occur once each and use a single
        // replace, whose length argument is the placeholder's character count.
        for (auto at = body.find(placeholder); at != std::string::npos;
             at = body.find(placeholder)) {
            body.replace(at, placeholder.size(), std::to_string(roundtrip_calls_));
        }
        script += body;
        // The bridge observer timestamps each real command as it reaches the host, and on_empty
        // does the same for the null-answering handler. The page's phase reports split the two
        // series.
        bridge.set_observer([this] { arrivals_.push_back(std::chrono::steady_clock::now()); });
        webkit_user_content_manager_register_script_message_handler_with_reply(
            manager, kEmptyHandler, nullptr);
        empty_signal_id_ = g_signal_connect(
            manager, "script-message-with-reply-received::dovrikEmpty", G_CALLBACK(on_empty), this);
    } else if (probe_ == "first-paint") {
        script += kFirstPaintScript;
        // first-paint and screen inject at document start so their observers see the page from its
        // first content; the other probes wait for the document end.
        when = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    } else if (probe_ == "fetch") {
        std::string body = kFetchScript;
        body.replace(body.find("DOVRIK_URL"), 10, nlohmann::json(fetch_url_).dump());
        script += body;
    } else if (probe_ == "restart") {
        script += kRestartScript;
    } else if (probe_ == "linger") {
        std::string body = kLingerScript;
        body.replace(body.find("DOVRIK_SECONDS"), 14, std::to_string(linger_seconds_));
        script += body;
    } else if (probe_ == "download" || probe_ == "upload") {
        std::string body = probe_ == "download" ? kDownloadScript : kUploadScript;
        body.replace(body.find("DOVRIK_CLICKS"), 13, clicks_);
        // expected_text_ is already a JSON string literal, so the page receives it quoted.
        if (probe_ == "upload") body.replace(body.find("DOVRIK_EXPECT"), 13, expected_text_);
        script += kClicksScript;
        script += body;
    } else if (probe_ == "screen") {
        std::string body = kScreenScript;
        body.replace(body.find("DOVRIK_SELECTOR"), 15, nlohmann::json(screen_selector_).dump());
        script += body;
        when = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    } else {
        script += kReadyScript;
    }
    // WEBKIT_USER_CONTENT_INJECT_TOP_FRAME keeps the script out of subframes. The manager holds
    // its own reference to the script, so ours is dropped right after adding it.
    WebKitUserScript* user_script = webkit_user_script_new(
        script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, user_script);
    webkit_user_script_unref(user_script);
}

// Answers null at once so the page's await resumes, turns the message into JSON text ("null" when
// that fails), and passes it to report. Returning TRUE marks the message as handled.
gboolean SelfTest::on_report(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self) {
    GCharPtr text(jsc_value_to_json(value, 0));
    webkit_script_message_reply_return_value(
        reply, adopt(jsc_value_new_null(jsc_value_get_context(value))).get());
    static_cast<SelfTest*>(self)->report(text ? text.get() : "null");
    return TRUE;
}

gboolean SelfTest::on_empty(WebKitUserContentManager*, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<SelfTest*>(self)->arrivals_.push_back(std::chrono::steady_clock::now());
    webkit_script_message_reply_return_value(
        reply, adopt(jsc_value_new_null(jsc_value_get_context(value))).get());
    return TRUE;
}

// Host-side round trips from the arrival times of sequential calls: the time between two
// arrivals is one whole round trip (the answer going back, the page's await, the next call).
SelfTest::Percentiles SelfTest::take_round_trips() {
    // n arrivals give n-1 intervals; arrivals at 0, 2 and 5 ms give 2 and 3 ms. Clearing
    // afterwards lets the next series start fresh.
    std::vector<double> intervals;
    for (std::size_t i = 1; i < arrivals_.size(); ++i) {
        intervals.push_back(
            std::chrono::duration<double, std::milli>(arrivals_[i] - arrivals_[i - 1]).count());
    }
    arrivals_.clear();
    return percentiles(std::move(intervals));
}

// Dispatches on the probe and the report's phase. Phase reports advance the test and return; any
// other report is final, gets completed with host-side data, and is printed. A report that is not
// a JSON object fails the test at once.
void SelfTest::report(const std::string& json_text) {
    auto report = nlohmann::json::parse(json_text, nullptr, false);
    if (!report.is_object()) return finish(1, R"({"ok":false,"error":"unreadable report"})");

    if (probe_ == "single-instance") {
        // The page cannot end single-instance: this prints a ready line and leaves the ending to
        // on_activated_again.
        std::cout << R"({"ready":true})" << std::endl;
        return;
    }
    if (probe_ == "roundtrip" && report.value("phase", "") == "measure") {
        arrivals_.clear();  // the warm-up calls are not measured
        return;
    }
    if (probe_ == "roundtrip" && report.value("phase", "") == "empty") {
        // At the empty phase, arrivals_ holds exactly the measured bridge calls. Their count
        // replaces roundtrip_calls_, their intervals become the bridge figures, and arrivals_ is
        // left empty for the empty-handler series.
        roundtrip_calls_ = static_cast<int>(arrivals_.size());
        bridge_round_trips_ = take_round_trips();
        return;
    }
    if (report.value("phase", "") == "click") {
        // The host clicks the element the page marked; kMarkedClick removes the mark the page is
        // waiting on.
        webkit_web_view_evaluate_javascript(view_, kMarkedClick, -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
        return;
    }
    if (probe_ == "download" && report.value("phase", "") == "downloaded") {
        // The page's account is stored without its phase. finish_download reports only once the
        // host's own download result is also in.
        report.erase("phase");
        page_report_ = std::move(report);
        return finish_download();
    }
    if (probe_ == "upload") report["dialogs"] = dialogs_;
    if (probe_ == "bridge") {
        const std::vector<std::string> expected = {"https://example.com/new-window",
                                                   "https://example.com/same-view"};
        report["opened_links"] = opened_links_;
        // The bridge passes only if every page check held and the host saw exactly the two link
        // targets, in this order.
        report["ok"] = report.value("ok", false) && opened_links_ == expected;
    }
    if (probe_ == "roundtrip") {
        // What is left in arrivals_ is the empty-handler series; the bridge figures were already
        // taken at the empty phase.
        const Percentiles empty = take_round_trips();
        report["host_p50_ms"] = bridge_round_trips_.p50;
        report["host_p99_ms"] = bridge_round_trips_.p99;
        report["empty_host_p50_ms"] = empty.p50;
        report["empty_host_p99_ms"] = empty.p99;
        report["calls"] = roundtrip_calls_;
    }
    finish(report.value("ok", false) ? 0 : 1, report.dump());
}

// Called when another start reaches the running instance. Passing needs exactly one window
// afterwards; for example, 2 windows fails with status 1.
void SelfTest::on_activated_again(unsigned windows) {
    if (probe_ != "single-instance") return;
    nlohmann::json report = {{"ok", windows == 1}, {"activated", true}, {"windows", windows}};
    finish(windows == 1 ? 0 : 1, report.dump());
}

bool SelfTest::answer_file_dialog(const FileDialogRequest& request, bool save,
                                  const DialogAnswer& answer) {
    // Only the download probe answers dialogs; false tells the caller that this dialog was not
    // answered here. Every request is recorded for the final report. A save dialog gets the
    // planned path, while an open dialog is answered as cancelled.
    if (probe_ != "download") return false;
    dialogs_.push_back({{"save", save}, {"suggested_name", request.suggested_name}});
    // An empty path is the person pressing Cancel.
    answer(save && !dialog_path_.empty() ? std::optional<std::string>(dialog_path_) : std::nullopt);
    return true;
}

void SelfTest::watch_view(WebKitWebView* view) {
    // The view is kept for evaluating kMarkedClick; only the upload probe takes over the file
    // chooser.
    view_ = view;
    if (probe_ == "upload") {
        g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_file_chooser), this);
    }
}

gboolean SelfTest::on_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request,
                                   gpointer self) {
    // Records the chooser's MIME types and selects dialog_path_ as the only file. Returning TRUE
    // keeps other handlers from showing a chooser.
    auto* test = static_cast<SelfTest*>(self);
    nlohmann::json mime_types = nlohmann::json::array();
    if (const gchar* const* types = webkit_file_chooser_request_get_mime_types(request)) {
        for (; *types != nullptr; ++types) mime_types.push_back(*types);
    }
    test->dialogs_.push_back({{"save", false}, {"mime_types", mime_types}});
    // select_files takes a null-terminated array of paths.
    const std::array<const gchar*, 2> files = {test->dialog_path_.c_str(), nullptr};
    webkit_file_chooser_request_select_files(request, files.data());
    return TRUE;
}

void SelfTest::on_download_finished(const std::string& destination,
                                    const std::optional<std::string>& error) {
    if (probe_ != "download") return;
    // With an empty planned path the dialog was cancelled, so the download must end with an error.
    // Otherwise it must end without one, at exactly the planned path.
    const bool ok =
        dialog_path_.empty() ? error.has_value() : !error && destination == dialog_path_;
    download_report_ = {{"ok", ok}, {"destination", destination}, {"dialogs", dialogs_}};
    if (error) download_report_["error"] = *error;
    finish_download();
}

// Reports once both the download's end and the page's account of it are in.
void SelfTest::finish_download() {
    // The host's result and the page's account arrive in either order. Each caller stores its half
    // and calls this, and only the call that finds both halves reports.
    if (download_report_.is_null() || page_report_.is_null()) return;
    nlohmann::json report = download_report_;
    report.update(page_report_);
    // The verdict comes from the download report alone; the page's fields are added only as
    // information.
    report["ok"] = download_report_.value("ok", false);
    finish(report.value("ok", false) ? 0 : 1, report.dump());
}

void SelfTest::finish(int status, const std::string& line) {
    // Only the first call prints and calls finish_, so a later report, timeout or event changes
    // nothing.
    if (finished_) return;
    finished_ = true;
    // std::endl flushes, so the line is written out before finish_ acts on the status.
    std::cout << line << std::endl;
    finish_(status);
}

}  // namespace dovrik
