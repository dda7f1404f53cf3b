// What a hostile page or client meets: foreign Host names, floods of sign-in requests, and
// connections that drip or idle to hold the server's threads.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "allowed_hosts.hpp"
#include "rate_limiter.hpp"
#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

using namespace std::chrono_literals;

// A raw loopback connection, closed with the object.
class RawConnection {
  public:
    // The constructor connects at once; a failed socket or connect only leaves connected_ false,
    // which each test asserts before use.
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ =
            fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    // MSG_NOSIGNAL keeps a write to a socket the server has closed from raising SIGPIPE and ending
    // the test process; the send succeeds only if every byte went out in one call.
    bool send(std::string_view text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }
    // True once the server has closed the connection (or reset it); reads what it sent.
    bool closed_by_server() {
        // The loop drains pending bytes without blocking: recv returning 0 is an orderly close, an
        // error other than EAGAIN or EWOULDBLOCK is a reset, and EAGAIN means the connection is
        // still open.
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) continue;
            return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }

  private:
    int fd_;
    bool connected_ = false;
};

class HostNames : public ServerTest {};

// Loopback names pass in any letter case, and so does the bracketed IPv6 loopback, when they carry
// the server's own port.
TEST_F(HostNames, OnlyTheServersOwnNamesAreAnswered) {
    const std::string port = std::to_string(server_->port());
    for (const std::string& host :
         {"127.0.0.1:" + port, "localhost:" + port, "LocalHost:" + port, "[::1]:" + port}) {
        SCOPED_TRACE(host);
        const auto res = client_->Get("/geo", {{"Host", host}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    const auto started = start_telegram();
    const std::string page = path_of(started.at("start_url"));
    // These are refused: foreign names, a foreign name that starts with localhost, the server's
    // address with another port, and localhost with no port.
    for (const std::string& host :
         {"evil.example:" + port, std::string("evil.example"), "localhost.evil.example:" + port,
          "127.0.0.1:" + std::to_string(server_->port() + 1), std::string("localhost")}) {
        SCOPED_TRACE(host);
        // Each kind of route is tried (status endpoint, confirmation page, JSON start and CORS
        // preflight), and each must get 421 with no CORS header.
        for (const auto& res :
             {client_->Get("/geo", {{"Host", host}}), client_->Get(page, {{"Host", host}}),
              client_->Post("/auth/telegram/start", {{"Host", host}},
                            json{{"device", device()}}.dump(), "application/json"),
              client_->Options("/me", {{"Host", host},
                                       {"Origin", "dovrik://app"},
                                       {"Access-Control-Request-Method", "GET"}})}) {
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 421);
            EXPECT_EQ(body_of(res).value("error", ""), "host_not_allowed");
            EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
        }
    }
    // The page of a refused request was not answered: it still asks for an answer.
    EXPECT_EQ(answer_page(started.at("start_url"), "yes", "Anna")->status, 200);
}

TEST(AllowedHostsTest, ConfiguredAndDefaultNames) {
    ServerConfig config;
    config.host = "192.168.1.5";
    // The user part of the public URL is not taken as the host: api.example.org passes without a
    // port and with 443, in any letter case.
    config.public_base_url = "https://user@api.example.org/dovrik";
    const auto defaults = AllowedHosts::for_server(config, 8790);
    for (const char* host : {"127.0.0.1:8790", "localhost:8790", "[::1]:8790", "192.168.1.5:8790",
                             "api.example.org", "API.example.org:443"}) {
        EXPECT_TRUE(defaults.allows(host)) << host;
    }
    // These are refused: an empty Host, loopback without a port, another port, and config.host on
    // port 80. Among the allowed names, only the public URL's host goes without a port.
    for (const char* host : {"", "127.0.0.1", "localhost:8791", "evil.example:8790",
                             "192.168.1.5:80", "api.example.org.evil:443", "[::2]:8790"}) {
        EXPECT_FALSE(defaults.allows(host)) << host;
    }

    config.allowed_hosts = {"dovrik.example", "10.0.0.2:8790", "[fd00::1]:8790"};
    const auto configured = AllowedHosts::for_server(config, 8790);
    for (const char* host :
         {"dovrik.example", "dovrik.example:8443", "10.0.0.2:8790", "[FD00::1]:8790"}) {
        EXPECT_TRUE(configured.allows(host)) << host;
    }
    for (const char* host : {"127.0.0.1:8790", "10.0.0.2:8791", "[fd00::1]:1"}) {
        EXPECT_FALSE(configured.allows(host)) << host;
    }
}

class SignInLimits : public ServerTest {
  protected:
    void configure(ServerConfig& config) override {
        // These tests treat each pair as a per-minute allowance and a burst. At 6 a minute, one
        // start refills every 10 s after a burst of 3; at 60 a minute, one page view refills each
        // second after a burst of 2.
        config.rate_limits.sign_in_start = {6, 3};
        config.rate_limits.confirm_page = {60, 2};
    }
};

TEST_F(SignInLimits, StartsBeyondTheAllowanceAre429WithRetryAfterUntilItRefills) {
    const json body = {{"device", device()}, {"consent", consent()}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(post("/auth/telegram/start", body)->status, 200);
    const auto refused = post("/auth/telegram/start", body);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(body_of(refused).value("error", ""), "rate_limited");
    // Ten seconds is the wait for the next start at 6 a minute, and the refused start wrote no
    // row.
    EXPECT_EQ(refused->get_header_value("Retry-After"), "10");
    EXPECT_EQ(count_rows("SELECT count(*) FROM telegram_logins"), 3);

    // One refill lets exactly one start through, and the next is refused again.
    clock_.advance(10s);
    EXPECT_EQ(post("/auth/telegram/start", body)->status, 200);
    EXPECT_EQ(post("/auth/telegram/start", body)->status, 429);
}

TEST_F(SignInLimits, TheConfirmationPageRefusesInHtml) {
    const auto started = start_telegram();
    const std::string page = path_of(started.at("start_url"));
    EXPECT_EQ(client_->Get(page)->status, 200);
    EXPECT_EQ(client_->Get(page)->status, 200);
    const auto refused = client_->Get(page);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    // The page is opened in a browser, so its refusal comes as HTML and still forbids framing.
    EXPECT_TRUE(refused->get_header_value("Content-Type").starts_with("text/html"));
    EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
    EXPECT_EQ(refused->get_header_value("X-Frame-Options"), "DENY");
    clock_.advance(1s);
    EXPECT_EQ(client_->Get(page)->status, 200);
}

class DefaultSignInLimits : public ServerTest {};

TEST_F(DefaultSignInLimits, AClientPollingEveryTwoSecondsForTenMinutesIsNeverRefused) {
    const auto started = start_telegram();
    const json poll = {{"poll_token", started.at("poll_token")}};
    int refused = 0;
    // 299 polls two seconds apart span 598 s, just under ten minutes, and the default poll
    // allowance must cover all of them.
    for (int i = 0; i < 299; ++i) {
        const auto res = post("/auth/telegram/poll", poll);
        ASSERT_TRUE(res);
        if (res->status == 429) ++refused;
        clock_.advance(2s);
    }
    EXPECT_EQ(refused, 0);
    // A flood from the same address is refused.
    for (int i = 0; i < 100; ++i) {
        if (post("/auth/telegram/poll", poll)->status == 429) ++refused;
    }
    EXPECT_GT(refused, 50);
}

TEST(RateLimiterTest, AddressesHaveTheirOwnBucketsAndTheTableStaysBounded) {
    ManualClock clock{std::chrono::system_clock::now()};
    // This limiter allows 60 a minute with a burst of 2 and tracks at most 100 addresses. take()
    // returns no value when allowed and the wait when refused; spend() throws TooManyRequests
    // instead.
    RateLimiter limiter({60, 2}, clock, 100);
    EXPECT_FALSE(limiter.take("10.0.0.1"));
    EXPECT_FALSE(limiter.take("10.0.0.1"));
    EXPECT_EQ(limiter.take("10.0.0.1"), std::chrono::seconds(1));
    EXPECT_FALSE(limiter.take("10.0.0.2"));
    EXPECT_THROW(limiter.spend("10.0.0.1"), TooManyRequests);
    // A thousand new addresses against a table of 100 addresses: the limiter must drop entries
    // rather than grow past the bound.
    for (int i = 0; i < 1000; ++i) {
        limiter.take("flood-" + std::to_string(i));
        clock.advance(std::chrono::seconds(0));
    }
    EXPECT_LE(limiter.tracked_addresses(), 100u);
    clock.advance(2s);
    EXPECT_FALSE(limiter.take("10.0.0.1"));
}

class SlowClients : public ServerTest {
  protected:
    void configure(ServerConfig& config) override {
        // With two workers and forty held connections below, requests must still be answered, so a
        // held connection cannot tie up a worker.
        config.worker_threads = 2;
        config.max_connections = 256;
        config.keep_alive_timeout = 1s;
        config.request_timeout = 1s;
    }
};

TEST_F(SlowClients, DrippingAndIdleConnectionsNeitherHoldTheServerNorStayOpen) {
    std::vector<std::unique_ptr<RawConnection>> dripping;
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 20; ++i) {
        dripping.push_back(std::make_unique<RawConnection>(server_->port()));
        ASSERT_TRUE(dripping.back()->connected());
        // The header line is left open, so this request never completes unless more bytes arrive.
        ASSERT_TRUE(dripping.back()->send("GET /geo HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
        idle.push_back(std::make_unique<RawConnection>(server_->port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    // Real requests are answered while every one of those holds a connection.
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        httplib::Client client("127.0.0.1", server_->port());
        client.set_read_timeout(5);
        const auto res = client.Get("/geo");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    // The five requests must finish within three seconds, far below the 20 s that forty 1 s
    // timeouts on two workers would take one after another.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);

    // A byte every 200 ms keeps no connection open past its request's time.
    const auto deadline = std::chrono::steady_clock::now() + 6s;
    std::size_t open = dripping.size() + idle.size();
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
        open = 0;
        for (auto& connection : dripping) {
            if (!connection->closed_by_server()) {
                connection->send("x");
                ++open;
            }
        }
        for (auto& connection : idle) {
            if (!connection->closed_by_server()) ++open;
        }
    }
    EXPECT_EQ(open, 0u);
}

}  // namespace
}  // namespace dovrik::server::testing
