// Which address a request comes from, for the per-address limits. Behind a reverse proxy every
// connection comes from the proxy; only proxies the operator names are believed about the
// client (X-Forwarded-For), since anyone else could write any address there and dodge a limit.
//
// Invariant: without trusted proxies, or for a connection from any other address, the answer is
// the connecting address, whatever the headers say.
#pragma once

#include <httplib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dovrik::server {

class TrustedProxies {
  public:
    // Entries are addresses ("10.0.0.5", "::1") or ranges ("10.0.0.0/8"); throws ConfigError
    // for anything else.
    explicit TrustedProxies(const std::vector<std::string>& entries);

    bool contains(std::string_view address) const;
    // The connecting address; when that is a trusted proxy, the nearest address in
    // X-Forwarded-For (read from the right) that is not one.
    std::string client_address(const httplib::Request& req) const;

  private:
    struct Address {
        // 4 or 16 bytes used; IPv4-mapped IPv6 addresses are taken as IPv4.
        std::array<std::uint8_t, 16> bytes{};
        int length = 0;
    };
    struct Range {
        Address base;
        int prefix_bits = 0;
    };
    static std::optional<Address> parse(std::string_view text);
    bool contains(const Address& address) const;

    std::vector<Range> ranges_;
};

}  // namespace dovrik::server
