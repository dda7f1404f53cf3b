// The HTTP server under the API: cpp-httplib's request parsing and routing, with the connection
// handling replaced so that slow or idle clients cannot hold it.
//
// - A request must arrive whole (request line, headers and body) within `request_timeout` of
//   its first byte; a client that drips bytes is cut off then, not when it stops sending.
//   A body larger than the usual limit, on a route that takes one, earns more time as it
//   arrives, what each byte takes at 64 KB/s (a device pushing megabytes over a slow uplink);
//   dripping it earns next to nothing.
// - An idle keep-alive connection is closed after `keep_alive_timeout`, and one connection
//   serves at most `max_requests_per_connection` requests.
// - Each open connection has a thread (ConnectionThreads): `ready_threads` wait for work and
//   more start, up to `max_connections`, so that idle and slow connections do not keep real
//   requests waiting for a thread.
// - The listen backlog holds a burst of connections (ListenBacklog).
// - A request has at most 100 header fields; one with more is refused (400) and its connection
//   closed.
// - Bodies have a limit per path, checked against the declared length before they are read.
// - Stopping wakes every waiting connection at once instead of after its time-outs.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "listen_backlog.hpp"

namespace dovrik::server {

enum class BodyAdmission { Admitted, TooLarge, LengthRequired };

struct ConnectionLimits {
    std::chrono::milliseconds keep_alive_timeout{5000};
    std::chrono::milliseconds request_timeout{10000};
    // The longest a single read or write may wait without progress.
    std::chrono::milliseconds io_timeout{5000};
    std::size_t max_requests_per_connection = 1000;
    std::size_t ready_threads = 96;
    std::size_t max_connections = 1024;
};

class HttpServer final : public httplib::Server {
  public:
    explicit HttpServer(ConnectionLimits limits);
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the address (port 0 picks a free one) and returns the port; throws when it cannot.
    int bind(const std::string& host, int port);
    // Serves until shut_down(); call after bind().
    void serve();
    void shut_down();

    // Request bodies may be up to `limit` bytes, and up to a larger limit on the paths named.
    void set_body_limits(std::size_t limit,
                         std::vector<std::pair<std::string, std::size_t>> larger);
    // Call before the body is read (a pre-routing handler). TooLarge when the declared length
    // is over the path's limit: the body is then skipped after the answer, as the HTTP library
    // does with bodies over its own limit, so the connection stays usable. LengthRequired for a
    // body of undeclared length on a path with the smaller limit: the connection is closed after
    // the answer (once what the client still sends is read, up to a bound).
    BodyAdmission admit_body(const httplib::Request& req);

  private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits limits_;
    ListenBacklog backlog_;
    std::size_t body_limit_ = 64 * 1024;
    std::vector<std::pair<std::string, std::size_t>> larger_body_limits_;
    // Readable once the server stops; every waiting connection polls it beside its socket.
    int stop_event_ = -1;
};

}  // namespace dovrik::server
