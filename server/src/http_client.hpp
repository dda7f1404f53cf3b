// Bounded outgoing HTTP GETs (libcurl), shared by everything the server fetches from elsewhere:
// Google's signing keys and the daily exchange rates.
#pragma once

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace dovrik::server {

// No answer arrived: the address is unreachable, too slow, too large or the fetch was cancelled.
class HttpFetchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct HttpAnswer {
    long status = 0;
    std::string body;
    std::string cache_control;
};

// A GET over http or https with a ten-second limit and at most max_bytes of body; throws
// HttpFetchError. Setting *cancel makes a fetch in flight give up within about a second.
HttpAnswer http_get(const std::string& url, std::size_t max_bytes,
                    const std::atomic<bool>* cancel = nullptr);

}  // namespace dovrik::server
