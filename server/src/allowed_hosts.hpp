// The Host header values the server answers. A web page on a name that its owner points at this
// server's address (DNS rebinding) reaches the server as a same-origin page of that name, and
// the browser sends that name as Host; answering only the server's own names keeps such a page
// from driving sign-in or account endpoints.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config.hpp"

namespace dovrik::server {

class AllowedHosts {
  public:
    // The configured `allowed_hosts`, or when there are none: the loopback names and the listen
    // address with the bound port, and the host of `public_base_url`.
    static AllowedHosts for_server(const ServerConfig& config, int bound_port);
    // Entries are "name" (any port) or "name:port"; IPv6 addresses in brackets.
    explicit AllowedHosts(const std::vector<std::string>& entries);
    AllowedHosts() = default;

    bool allows(std::string_view host_header) const;
    const std::vector<std::string>& entries() const { return entries_; }

  private:
    std::vector<std::string> entries_;
};

}  // namespace dovrik::server
