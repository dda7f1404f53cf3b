/*
 * Runs an HTTP server in which httplib's accept loop hands each new socket to a waiting room: one
 * epoll thread that gathers request-head bytes and moves a socket to the ready queue only once its
 * head has ended with a blank line. A fixed pool of workers takes sockets from that queue, wraps
 * the socket and its already-read bytes in a RequestStream, and lets httplib's process_request
 * parse and answer one request. Afterwards the worker returns the socket to the room with whatever
 * it read past that request, closes it gracefully so the client can still read the answer, or
 * closes it at once after an I/O failure. room_ and ready_ each have their own mutex, stopping_ is
 * written under both, and a socket moves between them rather than being shared. The constructor
 * starts every thread, and the destructor runs shut_down before closing the epoll and eventfd
 * descriptors.
 */
#include "browser/browser_connections.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace dovrik {
namespace {

using Clock = std::chrono::steady_clock;

// A burst of connections waits in the kernel's queue instead of being refused or retried.
constexpr int kListenBacklog = 1024;
// A refused client may still be sending its body: up to this much of it is read and dropped,
// for at most this long, so that the answer reaches the client before the connection closes.
constexpr auto kDrainTime = std::chrono::milliseconds(1000);
// 1 << 20 is 1,048,576 bytes; past it on_readable stops reading without re-arming, and the socket
// stays in the room until its drain deadline closes it.
constexpr std::size_t kMaxDrained = 1 << 20;
// The blank line that ends an HTTP head; head_length reports the offset just past it.
constexpr std::string_view kHeadEnd = "\r\n\r\n";

// httplib's accept loop hands each connection straight to the waiting room, so it needs no
// threads of its own.
class InlineQueue final : public httplib::TaskQueue {
  public:
    // Runs each task at once on the calling thread; admit only stores or queues the socket, so the
    // caller is not held for a request's handling.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

void close_now(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// The length of the head when `bytes` holds a complete one; `searched` lets a growing buffer
// be searched only where the end could newly be.
std::size_t head_length(std::string_view bytes, std::size_t searched = 0) {
    // The end marker may straddle old and new bytes, so the search starts 3 bytes before them:
    // with searched = 10 it starts at 7, and below 4 it starts at 0.
    const auto from = searched >= kHeadEnd.size() ? searched - (kHeadEnd.size() - 1) : 0;
    const auto end = bytes.find(kHeadEnd, from);
    // 0 means incomplete and callers test it as false; an end found at offset 20 gives a head
    // length of 24.
    return end == std::string_view::npos ? 0 : end + kHeadEnd.size();
}

// Retries after signal interruptions; returns 1 when the socket is ready, hung up or in error (the
// following recv or send then reports which), 0 on timeout and negative on failure.
int poll_one(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd entry{fd, events, 0};
    int result;
    do {
        result = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (result < 0 && errno == EINTR);
    return result > 0 && (entry.revents & (events | POLLHUP | POLLERR)) ? 1 : result;
}

// When the address cannot be read, ip and port are left untouched; a family other than IPv4 or
// IPv6 sets ip to an empty string and leaves port.
void address_of(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int result = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                            : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (result != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// One request's view of its connection: first the bytes the waiting room collected, then the
// socket, each wait bounded by the I/O timeout.
class RequestStream final : public httplib::Stream {
  public:
    RequestStream(int fd, std::string buffered, std::chrono::milliseconds io_timeout)
        : fd_(fd), buffer_(std::move(buffered)), io_timeout_(io_timeout) {}

    // Bytes still buffered count as readable without asking the socket.
    bool is_readable() const override {
        return position_ < buffer_.size() || poll_one(fd_, POLLIN, io_timeout_) > 0;
    }
    bool is_writable() const override { return poll_one(fd_, POLLOUT, io_timeout_) > 0; }

    // Buffered bytes are served first; once they run out it waits up to io_timeout and takes up to
    // 16 KiB in one non-blocking recv into the same buffer. A closed peer returns 0 without
    // marking failure, and consumed_ counts every byte handed out, including those from the
    // initial buffer.
    ssize_t read(char* ptr, size_t size) override {
        if (position_ == buffer_.size()) {
            if (poll_one(fd_, POLLIN, io_timeout_) <= 0) return fail();
            buffer_.resize(16 * 1024);
            position_ = 0;
            ssize_t n;
            do {
                n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            } while (n < 0 && errno == EINTR);
            // Resized before the checks, so on end of stream or error buffer_ is empty with
            // position_ 0 and unread() returns nothing.
            buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            if (n == 0) return 0;
            if (n < 0) return fail();
        }
        const auto count = std::min(size, buffer_.size() - position_);
        std::memcpy(ptr, buffer_.data() + position_, count);
        position_ += count;
        consumed_ += count;
        return static_cast<ssize_t>(count);
    }

    // May return fewer bytes than asked, as send does; when poll reported writable but send still
    // says EAGAIN, it waits again.
    ssize_t write(const char* ptr, size_t size) override {
        for (;;) {
            if (poll_one(fd_, POLLOUT, io_timeout_) <= 0) return fail();
            const auto n = ::send(fd_, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n >= 0) return n;
            if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return fail();
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address_of(fd_, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address_of(fd_, false, ip, port);
    }
    socket_t socket() const override { return fd_; }

    std::size_t consumed() const { return consumed_; }
    bool failed() const { return failed_; }
    // The bytes received beyond what the request consumed, such as the start of a pipelined next
    // request or an unread body; serve hands them to admit or close_gracefully.
    std::string unread() const { return buffer_.substr(position_); }

  private:
    ssize_t fail() {
        failed_ = true;
        return -1;
    }

    int fd_;
    std::string buffer_;
    std::size_t position_ = 0;
    std::size_t consumed_ = 0;
    std::chrono::milliseconds io_timeout_;
    bool failed_ = false;
};

// What the worker learns about the request being served while httplib handles it.
struct ServeState {
    std::size_t body_length = 0;
    bool chunked = false;
    bool answer_closes = false;
};
// Per thread, so each worker's logger call reaches the state of the request that worker serves;
// null outside serve, where the logger ignores it.
thread_local ServeState* current_serve = nullptr;

// A missing or malformed header leaves length at 0, since from_chars writes nothing on failure;
// "12abc" parses as 12.
std::size_t content_length(const httplib::Request& req) {
    const std::string text = req.get_header_value("Content-Length");
    std::size_t length = 0;
    std::from_chars(text.data(), text.data() + text.size(), length);
    return length;
}

}  // namespace

ConnectionServer::ConnectionServer(Limits limits) : limits_(limits) {
    // Without SO_REUSEPORT (httplib's default on Linux) a second server on the same port would
    // be given half of the connections. SO_REUSEADDR alone only allows rebinding a port whose
    // last connections are still closing.
    set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Every accept-loop task runs inline through InlineQueue instead of in httplib's thread pool.
    new_task_queue = [] { return new InlineQueue(); };
    // The head deadline in whole seconds: 10,000 ms gives 10, and 1,500 ms truncates to 1.
    set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits_.head_deadline).count());
    set_keep_alive_max_count(limits_.max_requests);
    // An answer carrying "Connection: close" marks the current serve state, so serve closes the
    // connection instead of returning it to the room.
    set_logger([](const httplib::Request&, const httplib::Response& res) {
        if (current_serve != nullptr && res.get_header_value("Connection") == "close") {
            current_serve->answer_closes = true;
        }
    });

    epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // If only one descriptor opened, it is closed before throwing; no threads have started yet.
    if (epoll_fd_ < 0 || wake_fd_ < 0) {
        const int error = errno;
        if (epoll_fd_ >= 0) ::close(epoll_fd_);
        if (wake_fd_ >= 0) ::close(wake_fd_);
        throw std::system_error(error, std::generic_category(), "epoll");
    }
    // The eventfd is watched so shut_down can end epoll_wait at once instead of waiting out its
    // 100 ms timeout.
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.fd = wake_fd_;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &wake);

    last_sweep_ = Clock::now();
    room_thread_ = std::thread([this] { room_loop(); });
    for (std::size_t i = 0; i < limits_.workers; ++i) {
        workers_.emplace_back([this] { worker_loop(); });
    }
}

ConnectionServer::~ConnectionServer() {
    shut_down();
    ::close(epoll_fd_);
    ::close(wake_fd_);
}

int ConnectionServer::bind_exclusive(const std::string& host, int port) {
    if (port == 0) {
        port = bind_to_any_port(host);
        if (port <= 0) return -1;
    } else if (!bind_to_port(host, port)) {
        return -1;
    }
    // httplib listens with a backlog of 5; listening again only changes the queue's length.
    ::listen(svr_sock_, kListenBacklog);
    return port;
}

// stop() ends httplib's accept loop first; stopping_ set under both mutexes makes a second call
// (an explicit one, then the destructor's) return early. A worker still serving finishes its
// request, then admit or close_gracefully sees stopping_ and closes the socket.
void ConnectionServer::shut_down() {
    stop();
    {
        std::scoped_lock lock(room_mutex_, ready_mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
    ready_cv_.notify_all();
    if (room_thread_.joinable()) room_thread_.join();
    // Workers return on stopping_ even with sockets still queued, so those are closed here after
    // every worker has stopped touching ready_.
    for (auto& worker : workers_) worker.join();
    workers_.clear();
    for (auto& waiting : ready_) close_now(waiting.fd);
    ready_.clear();
}

bool ConnectionServer::process_and_close_socket(socket_t sock) {
    const int yes = 1;
    // Calls are small request/answer pairs: Nagle would hold answers back.
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // Starts with no bytes and no requests served, so the socket goes to the room unless the
    // server is stopping.
    admit(sock, {}, 0);
    return true;
}

// A complete head already in bytes, as from a pipelined request, goes straight to the ready queue;
// otherwise the socket enters the room with a fresh deadline of now plus head_deadline, and served
// is kept so max_requests counts across the whole connection.
void ConnectionServer::admit(int fd, std::string bytes, std::size_t served) {
    if (const auto length = head_length(bytes)) {
        std::unique_lock lock(ready_mutex_);
        if (!stopping_) {
            ready_.push_back(Ready{fd, std::move(bytes), length, served});
            lock.unlock();
            ready_cv_.notify_one();
            return;
        }
        lock.unlock();
        close_now(fd);
        return;
    }
    std::scoped_lock lock(room_mutex_);
    if (stopping_ || bytes.size() > limits_.max_head_bytes) {
        close_now(fd);
        return;
    }
    // Evicts the earliest deadline: a draining entry added 5 s after a head-waiting one expires at
    // 6 s against 10 s, so it goes first.
    if (room_.size() >= limits_.max_waiting) {
        const auto oldest = std::min_element(
            room_.begin(), room_.end(),
            [](const auto& a, const auto& b) { return a.second.deadline < b.second.deadline; });
        close_waiting(oldest);
    }
    room_[fd] = Waiting{std::move(bytes), Clock::now() + limits_.head_deadline, served, false, 0};
    // EPOLL_CTL_ADD is right here because every path that takes a socket out of the room also
    // removes it from epoll.
    arm(fd, true);
}

// SHUT_WR sends the end of stream after the answer; the socket then drains in the room for
// kDrainTime, and bytes already buffered count toward kMaxDrained.
void ConnectionServer::close_gracefully(int fd, std::string_view unread) {
    // The answer is on its way; the client learns that nothing more is read.
    ::shutdown(fd, SHUT_WR);
    std::scoped_lock lock(room_mutex_);
    if (stopping_) {
        close_now(fd);
        return;
    }
    room_[fd] = Waiting{{}, Clock::now() + kDrainTime, 0, true, unread.size()};
    arm(fd, true);
}

// With EPOLLONESHOT a socket reports one event and stays silent until re-armed with EPOLL_CTL_MOD;
// EPOLLRDHUP reports the peer's close, which on_readable then sees as recv returning 0.
void ConnectionServer::arm(int fd, bool add) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.fd = fd;
    ::epoll_ctl(epoll_fd_, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event);
}

// Removed from epoll before closing so no stale entry stays in the interest set; the iterator is
// invalid afterwards.
void ConnectionServer::close_waiting(std::unordered_map<int, Waiting>::iterator entry) {
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, entry->first, nullptr);
    close_now(entry->first);
    room_.erase(entry);
}

// epoll_wait times out after 100 ms so deadlines are checked even with no traffic; on stop, every
// socket left in the room is closed.
void ConnectionServer::room_loop() {
    std::array<epoll_event, 64> events{};
    for (;;) {
        const int count = ::epoll_wait(epoll_fd_, events.data(), events.size(), 100);
        {
            std::scoped_lock lock(room_mutex_);
            if (stopping_) break;
        }
        for (int i = 0; i < count; ++i) {
            // wake_fd_ is never read: its event only ends the wait.
            if (events[i].data.fd != wake_fd_) on_readable(events[i].data.fd);
        }
        close_expired();
    }
    std::scoped_lock lock(room_mutex_);
    for (const auto& [fd, waiting] : room_) close_now(fd);
    room_.clear();
}

// Reads until the socket would block, holding room_mutex_ throughout; the socket is re-armed only
// on that path, so after a close, a complete head or too much drained data it gets no more events.
void ConnectionServer::on_readable(int fd) {
    std::unique_lock lock(room_mutex_);
    const auto entry = room_.find(fd);
    if (entry == room_.end()) return;
    Waiting& waiting = entry->second;
    char buffer[4096];
    for (;;) {
        const auto n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return close_waiting(entry);  // closed by the client, or broken
        if (waiting.draining) {
            waiting.drained += static_cast<std::size_t>(n);
            // Enough: the client's sending stalls until the deadline closes the connection,
            // which leaves a client that reads its answers time to read this one.
            if (waiting.drained > kMaxDrained) return;
            continue;
        }
        // The old size lets head_length search only the new bytes and the 3 before them.
        const auto searched = waiting.bytes.size();
        waiting.bytes.append(buffer, static_cast<std::size_t>(n));
        if (const auto length = head_length(waiting.bytes, searched)) {
            // The bytes may run past the head into the body or a next request; RequestStream
            // serves them before reading the socket.
            Ready ready{fd, std::move(waiting.bytes), length, waiting.served};
            ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
            room_.erase(entry);
            // The room lock is released before the ready lock is taken, so this thread never holds
            // both at once.
            lock.unlock();
            {
                std::scoped_lock ready_lock(ready_mutex_);
                ready_.push_back(std::move(ready));
            }
            ready_cv_.notify_one();
            return;
        }
        // Checked after the head search, so a read that completes the head is accepted even when
        // it brings the total past max_head_bytes.
        if (waiting.bytes.size() > limits_.max_head_bytes) return close_waiting(entry);
    }
    arm(fd, false);
}

// Sweeps at most every 100 ms however often epoll_wait returns; the next iterator is saved first
// because close_waiting erases the current one.
void ConnectionServer::close_expired() {
    const auto now = Clock::now();
    std::scoped_lock lock(room_mutex_);
    if (now - last_sweep_ < std::chrono::milliseconds(100)) return;
    last_sweep_ = now;
    for (auto entry = room_.begin(); entry != room_.end();) {
        const auto next = std::next(entry);
        if (entry->second.deadline <= now) close_waiting(entry);
        entry = next;
    }
}

// Sockets are served in the order their heads completed.
void ConnectionServer::worker_loop() {
    for (;;) {
        std::unique_lock lock(ready_mutex_);
        ready_cv_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
        if (stopping_) return;
        Ready ready = std::move(ready_.front());
        ready_.pop_front();
        lock.unlock();
        serve(std::move(ready));
    }
}

void ConnectionServer::serve(Ready ready) {
    RequestStream stream(ready.fd, std::move(ready.bytes), limits_.io_timeout);
    ServeState state;
    // With max_requests 1000, served 999 makes this the last request: 999 + 1 >= 1000.
    const bool last = ready.served + 1 >= limits_.max_requests;
    bool closed_by_client = false;
    current_serve = &state;
    process_request(stream, last, closed_by_client, [&state](httplib::Request& req) {
        state.body_length = content_length(req);
        state.chunked = req.has_header("Transfer-Encoding");
    });
    current_serve = nullptr;

    // The body counts as read only when consumed bytes reach head plus Content-Length: head 200
    // and length 50 need 250. A refused request whose body was never read stays at 200 and is
    // closed, so leftover body is never parsed as the next head; chunked bodies are never counted
    // as read.
    const bool body_read =
        !state.chunked && stream.consumed() >= ready.head_length + state.body_length;
    // After an I/O failure the stream's position is unknown, so the socket is closed without
    // draining.
    if (stream.failed()) {
        close_now(ready.fd);
    } else if (last || closed_by_client || state.answer_closes || !body_read) {
        close_gracefully(ready.fd, stream.unread());
    } else {
        // Leftover bytes go back through admit, which queues the socket at once if they already
        // hold a full head.
        admit(ready.fd, stream.unread(), ready.served + 1);
    }
}

}  // namespace dovrik
