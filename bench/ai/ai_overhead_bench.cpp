// The reference server's own time per AI helper request: the real dovrik-server, pointed at a
// stand-in model server in this process that answers at once, takes CONCURRENCY clients sending
// POST /ai/helper (role health_qa) over keep-alive connections. For every request the stand-in's
// time in its handler is subtracted from the client's round trip; what is left is the server's
// work (authentication, checking the request, building the prompt, the call to the model with
// its HTTP hop, checking the answer) plus loopback transport.
//
// Usage: ai_overhead_bench SERVER_BINARY [REQUESTS_PER_CLIENT [CONCURRENCY [WARMUP]]]
//   (defaults 500, 16, 300)
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "listen_backlog.hpp"

// Declared here so that posix_spawn can hand this process's whole environment on to the server it
// starts.
extern char** environ;

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

const std::string kAnswer = json{{"choices",
                                  {{{"index", 0},
                                    {"finish_reason", "stop"},
                                    {"message",
                                     {{"role", "assistant"},
                                      {"content", json{{"urgent", false},
                                                       {"answer", "Ferritin shows iron stores."},
                                                       {"disclaimer", "Not medical advice."}}
                                                      .dump()}}}}}}}
                                .dump();

// Answers every completion at once and notes how long each took, by the request number the
// client put into the question.
class StandIn {
  public:
    // Registers the handler, tunes the server, binds a free loopback port and starts listening on
    // its own thread. port() is therefore ready when the constructor returns, which main needs in
    // order to write the server's config.
    StandIn() {
        http_.Post("/v1/chat/completions", [this](const httplib::Request& req,
                                                  httplib::Response& res) {
            const auto start = Clock::now();
            // The id follows "bench-" in the question, and 6 is the length of that marker. For
            // "bench-42 what does…", strtol reads 42 and stops at the space. A body without the
            // marker is filed under -1.
            const auto at = req.body.find("bench-");
            long id =
                at == std::string::npos ? -1 : std::strtol(req.body.c_str() + at + 6, nullptr, 10);
            res.set_content(kAnswer, "application/json");
            const double took = Micros(Clock::now() - start).count();
            // Handlers run on many pool threads at once, so the map is guarded. A repeated id
            // overwrites the earlier time.
            std::lock_guard lock(mutex_);
            handled_[id] = took;
        });
        // Headers and body go out in separate writes: without this, Nagle's algorithm and delayed
        // acknowledgements hold each answer for tens of milliseconds.
        http_.set_tcp_nodelay(true);
        // One thread per open connection: the server keeps a connection per concurrent request,
        // and httplib's default of 8 threads would leave the rest waiting for a free one.
        http_.new_task_queue = [] { return new httplib::ThreadPool(64); };
        port_ = http_.bind_to_any_port("127.0.0.1");
        // httplib's backlog of 5 drops some of the server's first connections for a second.
        backlog_.widen();
        // listen_after_bind blocks until stop() is called, hence the separate thread.
        thread_ = std::thread([this] { http_.listen_after_bind(); });
    }
    // stop() makes listen_after_bind return, so the join can finish.
    ~StandIn() {
        http_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    double handled(long id) {
        std::lock_guard lock(mutex_);
        const auto found = handled_.find(id);
        return found == handled_.end() ? -1 : found->second;
    }

  private:
    httplib::Server http_;
    // Declared after http_, so it is built from an already constructed server.
    dovrik::server::ListenBacklog backlog_{http_};
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    // Maps a request id to the microseconds spent in the handler.
    std::map<long, double> handled_;
};

// Owns the spawned server process. The destructor sends SIGTERM and reaps the process, so the
// server stops even when main leaves through an exception.
struct Server {
    pid_t pid = -1;
    int port = 0;
    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Starts the server with stderr sent to log, then rereads the log up to 200 times, 50 ms apart
// (about 10 s), for the listening line. Because the config asks for port 0, that line is where the
// real port is read from.
void start_server(Server& server, const std::string& binary, const std::filesystem::path& config,
                  const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is stderr. Truncating keeps an earlier run's listening line from being matched.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args{binary, "--config", config.string()};
    std::vector<char*> argv;
    // posix_spawn takes mutable char pointers into args, which stays alive for the whole call.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&server.pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + binary);
    }
    posix_spawn_file_actions_destroy(&actions);
    const std::regex listening("listening on http://127\\.0\\.0\\.1:(\\d+)");
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(log);
        // The whole log is reread on each try, so a line written in pieces matches once it is
        // complete.
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::smatch match;
        if (std::regex_search(text, match, listening)) {
            server.port = std::stoi(match[1]);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the server did not start; see " + log.string());
}

std::string path_of(const std::string& url) {
    const auto slash = url.find('/', url.find("://") + 3);
    return url.substr(slash);
}

// The Telegram flow with the server's own confirmation page.
std::string sign_in(httplib::Client& client) {
    const json start_body = {{"device", {{"platform", "linux"}, {"app_version", "bench"}}},
                             {"consent", {{"age18", true}, {"terms", true}}}};
    // The reply carries the confirmation page's URL and the poll token used below.
    const auto started = client.Post("/auth/telegram/start", start_body.dump(), "application/json");
    if (!started || started->status != 200) throw std::runtime_error("sign-in start failed");
    const json start = json::parse(started->body);
    // Only the path is kept, because the client is already bound to the server's host and port.
    const std::string page_path = path_of(start.at("start_url"));
    const auto page = client.Get(page_path.c_str());
    std::smatch secret;
    // The page's form carries a hidden secret. Posting it back with answer yes confirms the
    // sign-in the way the page's own form would.
    const std::regex pattern("name=\"secret\" value=\"([^\"]+)\"");
    if (!page || !std::regex_search(page->body, secret, pattern)) {
        throw std::runtime_error("the confirmation page carries no secret");
    }
    // This post's result is not checked. If confirmation failed, the poll reply lacks an access
    // field and .at throws.
    client.Post(page_path.c_str(),
                httplib::Params{{"secret", secret[1]}, {"answer", "yes"}, {"name", "bench"}});
    const auto polled =
        client.Post("/auth/telegram/poll", json{{"poll_token", start.at("poll_token")}}.dump(),
                    "application/json");
    if (!polled) throw std::runtime_error("poll failed");
    // The access token becomes the Bearer header of every measured request.
    return json::parse(polled->body).at("access");
}

// Takes a nearest-rank percentile of a sorted copy by rounding p/100·(n−1). For 1000 values, p99
// gives 989.51, so index 989, and p100 gives the maximum. An empty set yields 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s SERVER_BINARY [REQUESTS_PER_CLIENT [CONCURRENCY [WARMUP]]]\n",
                     argv[0]);
        return 2;
    }
    const std::string binary = argv[1];
    const int per_client = argc > 2 ? std::atoi(argv[2]) : 500;
    const int concurrency = argc > 3 ? std::atoi(argv[3]) : 16;
    const int warmup = argc > 4 ? std::atoi(argv[4]) : 300;

    // mkdtemp fills in the XXXXXX in place, so the array must be writable. The folder holds the
    // config, data and server log, and it is removed at the end whether or not the run failed.
    char folder_template[] = "/tmp/dovrik-ai-bench-XXXXXX";
    if (!mkdtemp(folder_template)) return 1;
    const std::filesystem::path folder = folder_template;
    int status = 0;
    try {
        // Created first so its port can go into ai.base_url. Because it is declared before server,
        // it is destroyed after the server process has been stopped.
        StandIn stand_in;
        const json config = {
            {"listen", {{"host", "127.0.0.1"}, {"port", 0}}},
            {"data_dir", (folder / "data").string()},
            {"access_log", false},
            {"ai",
             {{"base_url", "http://127.0.0.1:" + std::to_string(stand_in.port()) + "/v1"},
              {"model", "bench"},
              {"daily_limit", 0}}}};
        // The temporary stream is flushed and closed at the end of this statement, before the
        // server is started and reads the file.
        std::ofstream(folder / "config.json") << config.dump();
        Server server;
        start_server(server, binary, folder / "config.json", folder / "server.log");

        httplib::Client setup("127.0.0.1", server.port);
        const std::string access = sign_in(setup);
        const httplib::Headers auth{{"Authorization", "Bearer " + access}};
        const auto body = [](long id) {
            return json{
                {"role", "health_qa"},
                {"lang", "en"},
                {"question", "bench-" + std::to_string(id) + " what does low ferritin mean?"},
                {"meds", json::array({{{"name", "Iron"}, {"dose", "100 mg"}}})},
                {"labs", json::array({{{"date", "2030-01-01"},
                                       {"indicator", "Ferritin"},
                                       {"value", "12"},
                                       {"unit", "ng/mL"},
                                       {"ref", "15–150"}}})}}
                .dump();
        };

        // Shared by warmup and measured runs, so every id names exactly one request and measured
        // ids never repeat warmup ones.
        std::atomic<long> next_id{0};
        std::atomic<int> failures{0};
        std::mutex results_mutex;
        std::vector<std::pair<long, double>> totals;
        // Starts `concurrency` client threads, each sending `each` requests in turn over one
        // keep-alive connection. With record false (warmup), times are dropped but failures still
        // count.
        const auto run = [&](int each, bool record) {
            std::vector<std::thread> clients;
            for (int c = 0; c < concurrency; ++c) {
                clients.emplace_back([&, each, record] {
                    httplib::Client client("127.0.0.1", server.port);
                    client.set_keep_alive(true);
                    client.set_tcp_nodelay(true);
                    std::vector<std::pair<long, double>> mine;
                    for (int i = 0; i < each; ++i) {
                        const long id = next_id++;
                        const std::string text = body(id);
                        // The body is built before the clock starts, so serializing it is not part
                        // of the round trip.
                        const auto start = Clock::now();
                        const auto res = client.Post("/ai/helper", auth, text, "application/json");
                        const double took = Micros(Clock::now() - start).count();
                        // A failed or non-200 request is only counted; it gets no entry in totals.
                        if (!res || res->status != 200) {
                            ++failures;
                            continue;
                        }
                        if (record) mine.emplace_back(id, took);
                    }
                    // Each thread gathers its own results and merges them once, so the lock is not
                    // taken per request.
                    std::lock_guard lock(results_mutex);
                    totals.insert(totals.end(), mine.begin(), mine.end());
                });
            }
            for (auto& client : clients) client.join();
        };
        // Warmup is split over the clients, at least one request each. With the defaults, 300 / 16
        // gives 18 per client, or 288 in all.
        run(std::max(1, warmup / concurrency), false);
        // Throughput time covers only the measured run, thread start and join included.
        const auto started = Clock::now();
        run(per_client, true);
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

        std::vector<double> total_ms;
        std::vector<double> stand_in_ms;
        std::vector<double> overhead_ms;
        for (const auto& [id, total] : totals) {
            const double model = stand_in.handled(id);
            if (model < 0) continue;
            total_ms.push_back(total / 1000);
            stand_in_ms.push_back(model / 1000);
            overhead_ms.push_back((total - model) / 1000);
        }
        // The printed count covers only requests with both times, so failed ones are left out. The
        // rate is that count divided by the measured seconds.
        std::printf(
            "POST /ai/helper (health_qa), %d concurrent clients, %zu requests in %.1f s "
            "(%.0f/s), %d failed\n",
            concurrency, overhead_ms.size(), seconds,
            static_cast<double>(overhead_ms.size()) / seconds, failures.load());
        std::printf("  %-28s p50 %7.3f ms  p90 %7.3f ms  p99 %7.3f ms  max %7.3f ms\n",
                    "server's own time", percentile(overhead_ms, 50), percentile(overhead_ms, 90),
                    percentile(overhead_ms, 99), percentile(overhead_ms, 100));
        std::printf("  %-28s p50 %7.3f ms  p90 %7.3f ms  p99 %7.3f ms  max %7.3f ms\n",
                    "round trip", percentile(total_ms, 50), percentile(total_ms, 90),
                    percentile(total_ms, 99), percentile(total_ms, 100));
        std::printf("  %-28s p50 %7.3f ms  p99 %7.3f ms\n", "stand-in model's handler",
                    percentile(stand_in_ms, 50), percentile(stand_in_ms, 99));
        std::printf("  goal: server's own time p50 <= 2 ms, p99 <= 10 ms\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ai bench: %s\n", error.what());
        status = 1;
    }
    // Reached after the try block has destroyed server and stand_in, so the server process is gone
    // before its data folder is removed.
    std::filesystem::remove_all(folder);
    return status;
}
