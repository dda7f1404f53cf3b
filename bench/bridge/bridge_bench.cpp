// Benchmarks of the window shell, run in the real window under Xvfb:
//   - bridge round trip of a trivial command (app_info): p50 and p99 of each of RUNS runs of
//     CALLS calls (each run a fresh host), reported as the median over the runs, beside the
//     same for a script-message handler that answers at once (WebKit's own floor);
//   - process start to the page's first contentful paint, side by side with an empty WebKitGTK
//     window serving a one-line page (empty_window, built next to this program): the starts
//     alternate, and the ratio of the medians is the figure (goal <= 1.15).
// Usage: bridge_bench SELFTEST_BINARY [CALLS] [STARTS] [RUNS]   (dovrik-selftest: the probes)
// Run inside xvfb-run and scripts/with-keyring.sh (a display and a session bus).
#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

struct Unref {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
template <typename T>
using Ptr = std::unique_ptr<T, Unref>;

double epoch_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Starts the host with a probe and returns its JSON report.
std::optional<json> run_program(const std::vector<std::string>& args,
                                const std::filesystem::path& data_home) {
    Ptr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE));
    g_subprocess_launcher_setenv(launcher.get(), "XDG_DATA_HOME", data_home.c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher.get(), "NO_AT_BRIDGE", "1", TRUE);
    std::vector<const char*> argv;
    for (const auto& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    Ptr<GSubprocess> process(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), nullptr));
    if (!process) return std::nullopt;
    Ptr<GDataInputStream> lines(
        g_data_input_stream_new(g_subprocess_get_stdout_pipe(process.get())));
    std::optional<json> report;
    for (;;) {
        char* line = g_data_input_stream_read_line_utf8(lines.get(), nullptr, nullptr, nullptr);
        if (line == nullptr) break;
        auto parsed = json::parse(line, nullptr, false);
        g_free(line);
        if (parsed.is_object()) report = std::move(parsed);
    }
    g_subprocess_wait(process.get(), nullptr, nullptr);
    return report;
}

std::optional<json> run_probe(const std::string& host, const std::string& probe,
                              const std::filesystem::path& data_home) {
    return run_program({host, "--self-test", probe}, data_home);
}

struct StartSamples {
    std::vector<double> to_paint;
    std::vector<double> to_navigation;  // until the web process starts loading the page
    std::string kind;
};

// Starts a program that prints a first-paint report and records its times from process start.
bool sample_start(const std::vector<std::string>& args, const std::filesystem::path& data_home,
                  StartSamples& samples) {
    const double started = epoch_ms();
    const auto paint = run_program(args, data_home);
    if (!paint || !paint->value("ok", false)) {
        std::cerr << "first paint of " << args.front()
                  << " failed: " << (paint ? paint->dump() : "no report") << "\n";
        return false;
    }
    samples.kind = paint->value("kind", "");
    samples.to_paint.push_back((*paint)["paint_epoch_ms"].get<double>() - started);
    samples.to_navigation.push_back((*paint)["navigation_epoch_ms"].get<double>() - started);
    return true;
}

double percentile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bridge_bench SELFTEST_BINARY [CALLS] [STARTS] [RUNS]\n";
        return 2;
    }
    const std::string host = argv[1];
    const int calls = argc > 2 ? std::stoi(argv[2]) : 4000;
    const int starts = argc > 3 ? std::stoi(argv[3]) : 10;
    const int runs = argc > 4 ? std::max(1, std::stoi(argv[4])) : 5;
    const auto data_home = std::filesystem::temp_directory_path() / "dovrik-bridge-bench";
    std::filesystem::remove_all(data_home);
    std::filesystem::create_directories(data_home);

    // Several runs, each a fresh host: one run's figure depends on how busy the machine and the
    // page's processors happen to be, so the median over runs is the one to compare.
    std::vector<double> bridge_p50, bridge_p99, empty_p50, empty_p99, page_p50;
    for (int run = 0; run < runs; ++run) {
        const auto roundtrip = run_probe(host, "roundtrip:" + std::to_string(calls), data_home);
        if (!roundtrip || !roundtrip->value("ok", false)) {
            std::cerr << "round trip probe failed: "
                      << (roundtrip ? roundtrip->dump() : "no report") << "\n";
            return 1;
        }
        bridge_p50.push_back((*roundtrip)["host_p50_ms"].get<double>());
        bridge_p99.push_back((*roundtrip)["host_p99_ms"].get<double>());
        empty_p50.push_back((*roundtrip)["empty_host_p50_ms"].get<double>());
        empty_p99.push_back((*roundtrip)["empty_host_p99_ms"].get<double>());
        page_p50.push_back((*roundtrip)["page_p50_ms"].get<double>());
    }
    const auto runs_text = [](const std::vector<double>& values) {
        std::string text;
        for (const double value : values) {
            text += (text.empty() ? "" : " ") + std::to_string(value).substr(0, 5);
        }
        return text;
    };
    std::cout << "bridge round trip (app_info, " << calls << " calls x " << runs
              << " runs, host clock): median of the runs' p50 " << percentile(bridge_p50, 0.5)
              << " ms (runs: " << runs_text(bridge_p50) << "), of their p99 "
              << percentile(bridge_p99, 0.5) << " ms\n"
              << "empty script-message handler, same runs: median p50 "
              << percentile(empty_p50, 0.5) << " ms (runs: " << runs_text(empty_p50) << "), p99 "
              << percentile(empty_p99, 0.5) << " ms\n"
              << "bridge round trip (page clock, whole ms in WebKitGTK): median p50 "
              << percentile(page_p50, 0.5) << " ms\n";

    // The first start of each creates the web view's data folders and is not counted; then the
    // two alternate, so both see the same machine load.
    const auto reference = std::filesystem::path(argv[0]).parent_path() / "empty_window";
    const auto reference_home = data_home / "empty-window";
    std::filesystem::create_directories(reference_home);
    const std::vector<std::string> app_args = {host, "--self-test", "first-paint"};
    const std::vector<std::string> reference_args = {reference.string(), reference_home.string()};
    StartSamples app;
    StartSamples empty;
    if (!sample_start(app_args, data_home, app) ||
        !sample_start(reference_args, reference_home, empty)) {
        return 1;
    }
    app = {};
    empty = {};
    for (int i = 0; i < starts; ++i) {
        if (!sample_start(app_args, data_home, app) ||
            !sample_start(reference_args, reference_home, empty)) {
            return 1;
        }
    }
    const auto print = [starts](const char* what, const StartSamples& s) {
        std::cout << "process start to first paint, " << what << " (" << s.kind << ", " << starts
                  << " starts): median " << percentile(s.to_paint, 0.5) << " ms, min "
                  << *std::min_element(s.to_paint.begin(), s.to_paint.end()) << " ms, max "
                  << *std::max_element(s.to_paint.begin(), s.to_paint.end())
                  << " ms (until navigation start: median " << percentile(s.to_navigation, 0.5)
                  << " ms; navigation start to paint: median "
                  << percentile(s.to_paint, 0.5) - percentile(s.to_navigation, 0.5) << " ms)\n";
    };
    print("application", app);
    print("empty window", empty);
    std::cout << "ratio application / empty window (medians): "
              << percentile(app.to_paint, 0.5) / percentile(empty.to_paint, 0.5)
              << " (goal <= 1.15)\n";
    std::filesystem::remove_all(data_home);
    return 0;
}
