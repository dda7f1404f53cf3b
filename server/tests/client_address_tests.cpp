// The address per-address limits key on, with and without trusted reverse proxies.
#include <gtest/gtest.h>

#include "client_address.hpp"
#include "config.hpp"
#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

httplib::Request from(const std::string& remote, std::vector<std::string> forwarded = {}) {
    httplib::Request req;
    req.remote_addr = remote;
    for (auto& value : forwarded) req.headers.emplace("X-Forwarded-For", std::move(value));
    return req;
}

TEST(ClientAddress, OnlyTrustedProxiesAreBelievedAboutTheClient) {
    const TrustedProxies none({});
    const TrustedProxies proxies({"127.0.0.1", "10.0.0.0/8", "fd00::/8"});
    struct Case {
        const TrustedProxies& trusted;
        httplib::Request req;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // Without trusted proxies the header changes nothing.
        {none, from("127.0.0.1", {"203.0.113.7"}), "127.0.0.1"},
        // From an address that is not a trusted proxy: the header is the caller's own invention.
        {proxies, from("198.51.100.2", {"203.0.113.7"}), "198.51.100.2"},
        {proxies, from("127.0.0.1", {"203.0.113.7"}), "203.0.113.7"},
        // A client writing its own header: the proxy appends the real address, which wins.
        {proxies, from("127.0.0.1", {"1.2.3.4, 203.0.113.7"}), "203.0.113.7"},
        // Through a chain of trusted proxies, the nearest untrusted hop.
        {proxies, from("127.0.0.1", {"203.0.113.7, 10.1.2.3"}), "203.0.113.7"},
        {proxies, from("127.0.0.1", {"1.2.3.4", "203.0.113.7, 10.1.2.3"}), "203.0.113.7"},
        {proxies, from("::ffff:10.0.0.9", {"2001:db8::1"}), "2001:db8::1"},
        {proxies, from("fd12::1", {"203.0.113.7"}), "203.0.113.7"},
        // Garbage or nothing behind the proxy: the proxy's own view.
        {proxies, from("127.0.0.1", {"203.0.113.7, not-an-address"}), "127.0.0.1"},
        {proxies, from("127.0.0.1", {"not-an-address, 10.1.2.3"}), "10.1.2.3"},
        {proxies, from("127.0.0.1"), "127.0.0.1"},
        {proxies, from("10.0.0.1", {"10.0.0.2"}), "10.0.0.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.req.remote_addr + " / " +
                     (c.req.has_header("X-Forwarded-For")
                          ? c.req.get_header_value("X-Forwarded-For")
                          : std::string("-")));
        EXPECT_EQ(c.trusted.client_address(c.req), c.expected);
    }
}

TEST(ClientAddress, ABadEntryIsAConfigurationError) {
    for (const char* entry : {"localhost", "10.0.0.0/33", "10.0.0.0/", "::1/129", "1.2.3"}) {
        EXPECT_THROW(TrustedProxies({entry}), ConfigError) << entry;
    }
    EXPECT_EQ(parse_config(R"({"trusted_proxies": ["127.0.0.1"]})", "/etc").trusted_proxies,
              std::vector<std::string>{"127.0.0.1"});
}

// Behind a trusted proxy, each client has an allowance of its own.
class BehindAProxy : public ServerTest {
  protected:
    void configure(ServerConfig& config) override {
        config.trusted_proxies = {"127.0.0.1"};
        config.rate_limits.sign_in_start = {1, 2};
    }
    int start_from(const std::string& client) {
        httplib::Headers headers{{"X-Forwarded-For", client}};
        return client_
            ->Post("/auth/telegram/start", headers,
                   json{{"device", device()}, {"consent", consent()}}.dump(), "application/json")
            ->status;
    }
};

TEST_F(BehindAProxy, LimitsCountTheForwardedAddress) {
    EXPECT_EQ(start_from("203.0.113.7"), 200);
    EXPECT_EQ(start_from("203.0.113.7"), 200);
    EXPECT_EQ(start_from("203.0.113.7"), 429);
    EXPECT_EQ(start_from("203.0.113.8"), 200);
}

}  // namespace
}  // namespace dovrik::server::testing
