#include "http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "connection_threads.hpp"

namespace dovrik::server {

namespace {

using Clock = std::chrono::steady_clock;

// What the request being handled on this thread left behind on its connection: a refused body
// to skip, or a reason to close.
struct RefusedBody {
    std::size_t skip = 0;
    bool close = false;
};
thread_local RefusedBody refused_body;

// A large body admitted on a route that takes one earns its request more time as it arrives:
// each byte adds what it takes at this rate. A client sending at least this fast is never cut
// off; one that drips bytes earns next to nothing and still meets the usual deadline.
constexpr std::int64_t kSlowestLargeBodyBytesPerSecond = 64 * 1024;

// The most of a refused body of unknown length that is read before the connection is closed.
constexpr std::size_t kMostDrained = 1024 * 1024;
// The most header fields a request may have. Each may be 8 KB long, and they all stay in memory
// while the request is handled: without a count, one request could send gigabytes of them
// within its time. Browsers send about twenty; other servers allow about a hundred.
constexpr std::size_t kMostHeaderFields = 100;
using std::chrono::milliseconds;

void address_of(int sock, bool peer, std::string& ip, int& port) {
    port = 0;
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? getpeername(sock, raw, &size) : getsockname(sock, raw, &size)) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// One connection's socket as httplib reads and writes it, with reads bounded by the current
// request's deadline as well as by the time a single read may wait.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(int sock, int stop_event, milliseconds io_timeout)
        : sock_(sock), stop_event_(stop_event), io_timeout_(io_timeout) {}

    // False when the connection closed, the server stopped or nothing came within `idle`.
    bool wait_for_request(milliseconds idle) const {
        return buffered() || wait(POLLIN, idle, true);
    }
    void start_request(milliseconds allowed) {
        deadline_ = Clock::now() + allowed;
        body_credit_ = 0;
        in_head_ = true;
        head_lines_ = 0;
        line_length_ = 0;
    }

    // Lets the next `bytes` received extend the request's deadline (above).
    void allow_body(std::size_t bytes) { body_credit_ = bytes; }

    bool is_readable() const override { return buffered() || wait(POLLIN, read_budget(), true); }
    bool is_writable() const override { return wait(POLLOUT, io_timeout_, false); }

    // A request that did not arrive in time ends the connection: the client is too slow, or
    // holding it on purpose.
    bool overran() const { return overran_; }
    // A request with more header fields than allowed ends the connection once it is refused.
    bool head_too_long() const { return head_too_long_; }

    ssize_t read(char* ptr, size_t size) override {
        if (!buffered()) {
            // httplib reads the request line and headers a byte at a time.
            const bool direct = size >= buffer_.size();
            const ssize_t got =
                receive(direct ? ptr : buffer_.data(), direct ? size : buffer_.size());
            if (got <= 0) return got;
            if (direct) return count_head(ptr, static_cast<std::size_t>(got)) ? got : -1;
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        const std::size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_.data() + begin_, n);
        begin_ += n;
        return count_head(ptr, n) ? static_cast<ssize_t>(n) : -1;
    }

    // Tries first and waits only when the socket is not ready: under load it usually is, and
    // the wait would be one more system call per read or write.
    ssize_t write(const char* ptr, size_t size) override {
        for (bool waited = false;; waited = true) {
            const ssize_t sent = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                return sent;
            }
            if (errno == EINTR) continue;
            if (waited || !wait(POLLOUT, io_timeout_, false)) return -1;
        }
    }

    // httplib asks for both on every request; they do not change while the connection lives.
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        if (remote_port_ < 0) address_of(sock_, true, remote_ip_, remote_port_);
        ip = remote_ip_;
        port = remote_port_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        if (local_port_ < 0) address_of(sock_, false, local_ip_, local_port_);
        ip = local_ip_;
        port = local_port_;
    }
    socket_t socket() const override { return sock_; }

    // Ends the sending side and reads what the client still sends, up to a bound and within the
    // request's time, before the connection is closed: closing with unread data would reset the
    // connection, and a client still sending its body would lose the answer.
    void drain_after_answer(int sock) {
        ::shutdown(sock, SHUT_WR);
        std::array<char, 4096> sink{};
        for (std::size_t drained = 0; drained < kMostDrained;) {
            const ssize_t got = read(sink.data(), sink.size());
            if (got <= 0) return;
            drained += static_cast<std::size_t>(got);
        }
    }

    // Reads and drops `size` bytes within the request's time; false when they did not come.
    bool skip(std::size_t size) {
        std::array<char, 4096> sink{};
        while (size > 0) {
            const ssize_t got = read(sink.data(), std::min(size, sink.size()));
            if (got <= 0) return false;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }

  private:
    bool buffered() const { return begin_ < end_; }

    // Counts the lines of the request line and header fields as httplib takes them; false once
    // there are too many. The empty line ends the count: what follows is the body.
    bool count_head(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size && in_head_; ++i) {
            if (data[i] == '\r') continue;
            if (data[i] != '\n') {
                ++line_length_;
                continue;
            }
            if (line_length_ == 0 && head_lines_ > 0) {
                in_head_ = false;
                break;
            }
            line_length_ = 0;
            if (++head_lines_ > kMostHeaderFields + 1) {
                head_too_long_ = true;
                return false;
            }
        }
        return true;
    }

    milliseconds read_budget() const {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline_ - Clock::now());
        return std::clamp(left, milliseconds(0), io_timeout_);
    }

    // Reads give up when the server stops; writes still deliver the answers being written.
    bool wait(short events, milliseconds limit, bool until_stop) const {
        std::array<pollfd, 2> fds{pollfd{sock_, events, 0}, pollfd{stop_event_, POLLIN, 0}};
        const nfds_t count = until_stop ? 2 : 1;
        const auto end = Clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
            const int ready =
                ::poll(fds.data(), count, static_cast<int>(std::max<long long>(0, left.count())));
            if (ready < 0 && errno == EINTR) continue;
            return ready > 0 && fds[0].revents != 0 && (count == 1 || fds[1].revents == 0);
        }
    }

    // One read of what is there, waiting for data within the read budget when nothing is.
    ssize_t receive(char* ptr, std::size_t size) {
        for (bool waited = false;; waited = true) {
            const ssize_t got = ::recv(sock_, ptr, size, MSG_DONTWAIT);
            if (got > 0 && body_credit_ > 0) {
                const std::size_t earned = std::min(body_credit_, static_cast<std::size_t>(got));
                body_credit_ -= earned;
                deadline_ += std::chrono::microseconds(static_cast<std::int64_t>(earned) *
                                                       1'000'000 / kSlowestLargeBodyBytesPerSecond);
            }
            if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return got;
            if (errno == EINTR) continue;
            if (waited || !wait(POLLIN, read_budget(), true)) {
                overran_ = Clock::now() >= deadline_;
                return -1;
            }
        }
    }

    int sock_;
    int stop_event_;
    milliseconds io_timeout_;
    Clock::time_point deadline_ = Clock::now();
    std::size_t body_credit_ = 0;
    bool overran_ = false;
    bool in_head_ = false;
    std::size_t head_lines_ = 0;
    std::size_t line_length_ = 0;
    bool head_too_long_ = false;
    mutable std::string remote_ip_;
    mutable int remote_port_ = -1;
    mutable std::string local_ip_;
    mutable int local_port_ = -1;
    std::array<char, 4096> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// The connection this thread serves, for admit_body.
thread_local ConnectionStream* current_stream = nullptr;

}  // namespace

HttpServer::HttpServer(ConnectionLimits limits) : limits_(limits), backlog_(*this) {
    stop_event_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_event_ < 0) throw std::runtime_error("cannot create an event descriptor");
    // httplib announces these in its Keep-Alive header; the connection loop below applies them.
    set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits_.keep_alive_timeout).count());
    set_keep_alive_max_count(limits_.max_requests_per_connection);
    const std::size_t ready = limits_.ready_threads;
    const std::size_t most = limits_.max_connections;
    // httplib takes ownership of the queue it is handed and deletes it when it stops.
    new_task_queue = [ready, most] { return new ConnectionThreads(ready, most); };
}

HttpServer::~HttpServer() {
    shut_down();
    ::close(stop_event_);
}

int HttpServer::bind(const std::string& host, int port) {
    int bound = -1;
    if (port == 0) {
        bound = bind_to_any_port(host);
    } else if (bind_to_port(host, port)) {
        bound = port;
    }
    if (bound <= 0) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    backlog_.widen();
    return bound;
}

void HttpServer::serve() {
    listen_after_bind();
}

void HttpServer::shut_down() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_event_, &one, sizeof one);
    stop();
}

void HttpServer::set_body_limits(std::size_t limit,
                                 std::vector<std::pair<std::string, std::size_t>> larger) {
    body_limit_ = limit;
    larger_body_limits_ = std::move(larger);
    std::size_t most = limit;
    for (const auto& [path, bytes] : larger_body_limits_) most = std::max(most, bytes);
    set_payload_max_length(most);
}

BodyAdmission HttpServer::admit_body(const httplib::Request& req) {
    std::size_t limit = body_limit_;
    bool larger = false;
    for (const auto& [path, bytes] : larger_body_limits_) {
        if (req.path == path) {
            limit = bytes;
            larger = true;
        }
    }
    if (req.has_header("Content-Length")) {
        const std::string text = req.get_header_value("Content-Length");
        std::size_t length = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        if (error != std::errc() || end != text.data() + text.size()) {
            refused_body.close = true;
            return BodyAdmission::LengthRequired;
        }
        if (length <= limit) {
            if (length > body_limit_ && current_stream) current_stream->allow_body(length);
            return BodyAdmission::Admitted;
        }
        refused_body.skip = length;
        return BodyAdmission::TooLarge;
    }
    if (!larger && req.has_header("Transfer-Encoding")) {
        refused_body.close = true;
        return BodyAdmission::LengthRequired;
    }
    return BodyAdmission::Admitted;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    bool ok = true;
    {
        ConnectionStream stream(sock, stop_event_, limits_.io_timeout);
        current_stream = &stream;
        const struct Forget {
            ~Forget() { current_stream = nullptr; }
        } forget;
        const std::size_t most = std::max<std::size_t>(1, limits_.max_requests_per_connection);
        for (std::size_t served = 0; served < most; ++served) {
            if (svr_sock_ == INVALID_SOCKET) break;
            if (!stream.wait_for_request(limits_.keep_alive_timeout)) break;
            stream.start_request(limits_.request_timeout);
            bool closed = false;
            refused_body = {};
            ok = process_request(stream, served + 1 == most, closed, nullptr);
            if (refused_body.close) {
                stream.drain_after_answer(sock);
                break;
            }
            if (!ok || closed || stream.overran() || stream.head_too_long()) break;
            if (refused_body.skip > 0 && !stream.skip(refused_body.skip)) break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace dovrik::server
