// cpp-httplib 0.11 listens with a backlog of 5 compiled in: when a browser, a load balancer or a
// benchmark opens dozens of connections at once, the accept queue overflows and the dropped
// connection attempts are retried only after a second or more. Linux applies a second listen()
// on a listening socket as its new backlog, so the socket is remembered while httplib creates it
// and widened once it listens.
#pragma once

#include <httplib.h>
#include <sys/socket.h>

#include <memory>
#include <stdexcept>

namespace dovrik::server {

class ListenBacklog {
  public:
    // Replaces httplib's socket options. Its default sets SO_REUSEPORT, which would let a second
    // server bind the same port and take half of the connections; SO_REUSEADDR only allows a
    // restart while old connections linger.
    explicit ListenBacklog(httplib::Server& http) {
        http.set_socket_options([socket = socket_](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            *socket = sock;
        });
    }

    // Call after binding.
    void widen() const {
        int listening = 0;
        socklen_t size = sizeof listening;
        if (*socket_ < 0 ||
            getsockopt(*socket_, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening ||
            ::listen(*socket_, SOMAXCONN) != 0) {
            throw std::runtime_error("cannot widen the listen backlog");
        }
    }

  private:
    std::shared_ptr<socket_t> socket_ = std::make_shared<socket_t>(-1);
};

}  // namespace dovrik::server
