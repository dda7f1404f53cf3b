// Connection handling for browser mode's HTTP server.
//
// cpp-httplib gives every connection a worker thread for as long as it stays open, so a few
// silent or slowly dripping connections (any local program can open them, without the key)
// used to take every worker and stall the page. Here a connection gets a worker only once the
// whole head of its next request has arrived:
//   - one waiting-room thread watches every connection that is between requests (epoll),
//     collects the bytes of its next request head, and closes it when that head is not
//     complete within `head_deadline`, grows past `max_head_bytes`, or the room is full (the
//     connection that has waited longest goes first);
//   - a fixed pool of workers runs cpp-httplib's request handling (routing, handlers, limits)
//     for connections whose head is complete, then hands the connection back to the room. It
//     closes the connection instead when the request or the answer says "Connection: close",
//     the request's body was not read to its end (a refused request), or the connection has
//     carried `max_requests`. A refused connection is closed gracefully: the answer goes out,
//     then what the client still sends is read and dropped for a moment, so the client sees
//     the answer rather than a reset.
//
// Invariants: a socket belongs to exactly one of the room, the ready queue or one worker, and
// only its owner reads, writes or closes it. Reading and writing within a request give up after
// `io_timeout` without progress. The server binds without SO_REUSEPORT: a port another server
// listens on is refused instead of shared. The logger slot of httplib::Server is used here.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace dovrik {

class ConnectionServer : public httplib::Server {
  public:
    struct Limits {
        std::chrono::milliseconds head_deadline{10'000};
        std::chrono::milliseconds io_timeout{5'000};
        std::size_t max_head_bytes = 16 * 1024;
        std::size_t max_waiting = 512;
        std::size_t workers = 32;
        std::size_t max_requests = 1000;
    };

    explicit ConnectionServer(Limits limits);
    ~ConnectionServer() override;
    ConnectionServer(const ConnectionServer&) = delete;
    ConnectionServer& operator=(const ConnectionServer&) = delete;

    // Binds `host`:`port` (0 picks a free port) for listen_after_bind(); returns the bound port,
    // or -1 with errno telling why (EADDRINUSE: another program listens there).
    int bind_exclusive(const std::string& host, int port);

    // Stops accepting (httplib's stop()), closes the waiting connections and waits for the
    // requests in progress. listen_after_bind() returns once this has begun.
    void shut_down();

  protected:
    // Called by httplib's accept loop for every new connection: hands it to the waiting room.
    bool process_and_close_socket(socket_t sock) override;

  private:
    struct Waiting {
        std::string bytes;  // what has arrived of the next request head
        std::chrono::steady_clock::time_point deadline;
        std::size_t served = 0;  // requests answered on this connection so far
        bool draining = false;   // answered and closing: arriving bytes are dropped
        std::size_t drained = 0;
    };
    struct Ready {
        int fd;
        std::string bytes;  // the complete head, possibly followed by some of the body
        std::size_t head_length;
        std::size_t served;
    };

    void admit(int fd, std::string bytes, std::size_t served);
    void close_gracefully(int fd, std::string_view unread);
    void room_loop();
    void on_readable(int fd);
    void close_waiting(std::unordered_map<int, Waiting>::iterator entry);
    void arm(int fd, bool add);
    void close_expired();
    void worker_loop();
    void serve(Ready ready);

    const Limits limits_;
    int epoll_fd_ = -1;
    int wake_fd_ = -1;
    bool stopping_ = false;  // set under both mutexes, so either one guards a read

    std::mutex room_mutex_;
    std::unordered_map<int, Waiting> room_;
    std::chrono::steady_clock::time_point last_sweep_;

    std::mutex ready_mutex_;
    std::condition_variable ready_cv_;
    std::deque<Ready> ready_;

    std::thread room_thread_;
    std::vector<std::thread> workers_;
};

}  // namespace dovrik
