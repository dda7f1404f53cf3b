/*
 * Makes outgoing HTTP requests with libcurl. http_get builds a fresh handle for each call, while
 * http_post_json borrows one through PooledClient. PooledClient gives the handle back to
 * HttpClientPool's idle stack when it goes out of scope, keeping its open connections for the next
 * post. Both paths share the same callbacks: collect_body caps the body size and collect_header
 * keeps the Cache-Control value. curl_ready initialises libcurl once, before the first handle is
 * made.
 */
#include "http_client.hpp"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace dovrik::server {

namespace {

struct CurlFree {
    void operator()(CURL* curl) const noexcept { curl_easy_cleanup(curl); }
};

struct CurlListFree {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

// The function-local static runs curl_global_init once, safely across threads. If it fails, every
// later call sees false and no handle is ever created.
bool curl_ready() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

// `user` points to the (body, limit) pair. Returning less than was offered makes curl abort with a
// write error, surfacing as HttpFetchError. For example, with a 1 MiB limit and 1,048,000 bytes
// held, a 1,000-byte chunk would reach 1,049,000 and ends the transfer unappended.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* answer = static_cast<std::pair<std::string*, std::size_t>*>(user);
    if (answer->first->size() + size * count > answer->second) return 0;  // aborts the transfer
    answer->first->append(data, size * count);
    return size * count;
}

// The name is matched case-insensitively, and everything after the colon is kept unparsed, leading
// space and line ending included. A line that is only "cache-control:" is ignored, and a later
// match replaces an earlier one.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* user) {
    std::string_view line(data, size * count);
    constexpr std::string_view name = "cache-control:";
    if (line.size() > name.size()) {
        std::string lower(line.substr(0, name.size()));
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == name) *static_cast<std::string*>(user) = std::string(line.substr(name.size()));
    }
    return size * count;
}

// Progress callback: a non-zero return makes curl abort the transfer, which http_get then reports
// as HttpFetchError.
int check_cancel(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

}  // namespace

HttpAnswer http_get(const std::string& url, std::size_t max_bytes,
                    const std::atomic<bool>* cancel) {
    std::unique_ptr<CURL, CurlFree> curl(curl_ready() ? curl_easy_init() : nullptr);
    if (!curl) throw HttpFetchError("cannot start an HTTP client");
    HttpAnswer answer;
    std::pair<std::string*, std::size_t> sink{&answer.body, max_bytes};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // Only http and https are allowed, whatever scheme the URL names.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 10L);
    // Keeps curl from using signals for its timeouts, which a multi-threaded server must not have.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // Some public sites refuse requests that name no client.
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "dovrik-server");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, collect_header);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &answer.cache_control);
    if (cancel) {
        // Progress callbacks are off by default and are switched on only when a cancel flag is
        // given.
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, check_cancel);
        // curl takes a non-const void*; check_cancel only loads the flag.
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    }
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK) {
        throw HttpFetchError(curl_easy_strerror(result));
    }
    // The status is read only after a complete transfer; a 404 or 500 comes back as an answer.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

// The mutex guards `clients`; kMost caps how many idle handles, and so open connections, are kept.
struct HttpClientPool::Idle {
    static constexpr std::size_t kMost = 32;
    std::mutex mutex;
    std::vector<std::unique_ptr<CURL, CurlFree>> clients;
};

HttpClientPool::HttpClientPool() : idle_(std::make_unique<Idle>()) {}
HttpClientPool::~HttpClientPool() = default;

// A client taken from a pool for one post and returned afterwards.
class PooledClient {
  public:
    // Takes the most recently returned handle from the back of the stack under the lock. A new
    // handle is made outside the lock and may be null if curl cannot start, which the caller
    // checks.
    explicit PooledClient(HttpClientPool& pool) : idle_(*pool.idle_) {
        {
            std::lock_guard lock(idle_.mutex);
            if (!idle_.clients.empty()) {
                client_ = std::move(idle_.clients.back());
                idle_.clients.pop_back();
                return;
            }
        }
        if (curl_ready()) client_.reset(curl_easy_init());
    }
    // The handle goes back even after a failed transfer; with 32 already idle, the unique_ptr
    // closes it instead.
    ~PooledClient() {
        if (!client_) return;
        std::lock_guard lock(idle_.mutex);
        if (idle_.clients.size() < HttpClientPool::Idle::kMost) {
            idle_.clients.push_back(std::move(client_));
        }
    }
    PooledClient(const PooledClient&) = delete;
    PooledClient& operator=(const PooledClient&) = delete;
    CURL* get() const { return client_.get(); }

  private:
    HttpClientPool::Idle& idle_;
    std::unique_ptr<CURL, CurlFree> client_;
};

HttpAnswer http_post_json(HttpClientPool& pool, const JsonPost& post) {
    PooledClient pooled(pool);
    CURL* curl = pooled.get();
    if (!curl) throw HttpFetchError("cannot start an HTTP client");
    // Forgets the previous call's options but keeps its open connections.
    curl_easy_reset(curl);

    // The list is freed when the function returns; the pooled handle keeps a pointer to it only
    // until the next call resets it.
    std::unique_ptr<curl_slist, CurlListFree> headers;
    // curl_slist_append returns null and leaves the old list intact on failure, so the old list
    // stays owned and is freed by the throw. On success, release() keeps reset() from freeing the
    // head it returns.
    const auto add_header = [&headers](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown) throw HttpFetchError("cannot build the request headers");
        static_cast<void>(headers.release());
        headers.reset(grown);
    };
    add_header("Content-Type: application/json");
    add_header("Accept: application/json");
    // curl would otherwise wait for "100 Continue" before sending a larger body.
    add_header("Expect:");
    if (!post.bearer.empty()) add_header("Authorization: Bearer " + post.bearer);

    HttpAnswer answer;
    std::pair<std::string*, std::size_t> sink{&answer.body, post.max_bytes};
    curl_easy_setopt(curl, CURLOPT_URL, post.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // curl does not copy this body; `post` outlives curl_easy_perform, so the pointer stays valid
    // throughout.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post.body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(post.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "dovrik-server");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.cache_control);
    const CURLcode result = curl_easy_perform(curl);
    // A timeout gets its own type so callers can tell a slow answer from an unreachable or refused
    // one.
    if (result == CURLE_OPERATION_TIMEDOUT) throw HttpTimeout(curl_easy_strerror(result));
    if (result != CURLE_OK) throw HttpFetchError(curl_easy_strerror(result));
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

}  // namespace dovrik::server
