// A bare cpp-httplib server for the side-by-side benchmark: the reference server's thread pool
// size, keep-alive, Nagle and listen-backlog settings, and GET /me answering a fixed body, so
// that the difference to dovrik-server is what the server does per request.
// Usage: bench_bare_server THREADS BODY_FILE   (prints "listening on http://127.0.0.1:PORT")
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "listen_backlog.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s THREADS BODY_FILE\n", argv[0]);
        return 2;
    }
    const auto threads = static_cast<std::size_t>(std::stoul(argv[1]));
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string body = text.str();

    httplib::Server http;
    dovrik::server::ListenBacklog backlog(http);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_keep_alive_max_count(1000);
    http.set_tcp_nodelay(true);
    http.Get("/me", [&body](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(body, "application/json");
    });
    const int port = http.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 1;
    backlog.widen();
    std::fprintf(stderr, "listening on http://127.0.0.1:%d\n", port);
    std::fflush(stderr);
    return http.listen_after_bind() ? 0 : 1;
}
