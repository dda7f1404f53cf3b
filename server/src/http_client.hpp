// Bounded outgoing HTTP requests (libcurl), shared by everything the server fetches from
// elsewhere: Google's signing keys, the daily exchange rates and the language model's answers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace dovrik::server {

// No answer arrived: the address is unreachable, too slow, too large or the fetch was cancelled.
class HttpFetchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The time allowed for the request ran out.
class HttpTimeout : public HttpFetchError {
  public:
    using HttpFetchError::HttpFetchError;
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

struct JsonPost {
    std::string url;
    std::string body;
    // Sent as "Authorization: Bearer …" when not empty.
    std::string bearer;
    std::chrono::milliseconds timeout{60000};
    std::size_t max_bytes = 1024 * 1024;
};

// Clients kept between posts with their open connections; closing the pool closes them. The
// most recently used client is taken first, so that a steady trickle of requests keeps reusing
// one connection and the other side is not left holding an idle connection per request thread
// (a server with a small thread pool would stall on them).
class HttpClientPool {
  public:
    HttpClientPool();
    ~HttpClientPool();
    HttpClientPool(const HttpClientPool&) = delete;
    HttpClientPool& operator=(const HttpClientPool&) = delete;

    struct Idle;

  private:
    friend class PooledClient;
    std::unique_ptr<Idle> idle_;
};

// A POST of a JSON body with a client from the pool. Throws HttpTimeout when the time runs out,
// HttpFetchError otherwise; an HTTP error status is an answer, not an exception.
HttpAnswer http_post_json(HttpClientPool& pool, const JsonPost& post);

}  // namespace dovrik::server
