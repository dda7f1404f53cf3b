/*
 * Fetches a signed update document, checks it, and installs the package it names.
 * fetch_signed_offer walks the document addresses under one shared deadline. For each one it
 * fetches the document and its .minisig signature through size-capped libcurl transfers and
 * verifies them before reading the offer. check and install both start from that offer. install
 * then resets the atomic progress counters, downloads into a temporary folder while hashing the
 * bytes as they arrive, and spawns the installer with the package path appended.
 */
#include "updater/updater.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <glib.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "updater/minisign.hpp"
#include "updater/update_error.hpp"

extern char** environ;

namespace dovrik::updater {
namespace {

// Caps on the bytes accepted for a document and for its signature; write_text stops the transfer
// as soon as either would be passed.
constexpr std::size_t kDocumentLimit = 256 * 1024;
constexpr std::size_t kSignatureLimit = 4096;

struct CurlDeleter {
    void operator()(CURL* curl) const noexcept { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// Each transfer gets its own easy handle, while curl_global_init, which is not thread-safe, runs
// once per process through call_once. Redirects are followed at most five times and only to http
// or https. FAILONERROR turns HTTP statuses of 400 and above into a CURLcode failure.
CurlHandle new_curl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CurlHandle curl(curl_easy_init());
    if (!curl) throw UpdateError::local("libcurl could not start");
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters when transfers run
    // on several threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    return curl;
}

struct TextSink {
    std::string text;
    std::size_t limit;
    bool too_long = false;
};

// Returning fewer bytes than given aborts the libcurl transfer, so too_long is recorded first to
// let fetch_text report the size rather than a write error. Example: with limit 4096 and 4000
// bytes held, a 200-byte chunk makes 4200 and stops the transfer.
std::size_t write_text(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<TextSink*>(user);
    const std::size_t bytes = size * count;
    if (sink->text.size() + bytes > sink->limit) {
        sink->too_long = true;
        return 0;
    }
    sink->text.append(data, bytes);
    return bytes;
}

std::string fetch_text(const std::string& url, std::chrono::milliseconds timeout,
                       std::size_t limit) {
    auto curl = new_curl();
    TextSink sink{{}, limit};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, write_text);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(curl.get());
    // too_long is checked before the curl code because an aborted write also makes
    // curl_easy_perform fail.
    if (sink.too_long) throw UpdateError::bad_document(url + " is too large");
    if (code != CURLE_OK) throw UpdateError::unreachable(url + ": " + curl_easy_strerror(code));
    return sink.text;
}

// Lowercase, high nibble first: a byte 0xA5 becomes "a5".
std::string hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The package's folder: private to the user, removed with everything in it.
class PrivateFolder {
  public:
    PrivateFolder() {
        GError* error = nullptr;
        gchar* made = g_dir_make_tmp("dovrik-update-XXXXXX", &error);
        if (!made) {
            // If GLib set no GError, the detail falls back to "mkdtemp".
            const std::string detail = error ? error->message : "mkdtemp";
            if (error) g_error_free(error);
            throw UpdateError::local(detail);
        }
        path_ = made;
        g_free(made);
    }
    ~PrivateFolder() {
        std::error_code ignored;
        // Errors are ignored because a destructor must not throw.
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // A negative descriptor, as a failed open returns, is not closed, so the wrapper can hold a
    // failed open until the check.
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Shared with write_package during one download: the target file, the signed size as limit, the
// running hash, and the updater's progress counter.
struct PackageSink {
    int fd;
    std::uint64_t limit;
    std::uint64_t written = 0;
    crypto_hash_sha256_state hash{};
    std::atomic<std::uint64_t>* received;
    bool too_long = false;
    bool write_failed = false;
};

// Each chunk is written in full, retrying partial writes and EINTR, before it is hashed, so the
// digest covers exactly the file's bytes. With 1000 allowed and 900 written, a 200-byte chunk
// aborts before any of it is written.
std::size_t write_package(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<PackageSink*>(user);
    const std::size_t bytes = size * count;
    if (sink->written + bytes > sink->limit) {
        sink->too_long = true;
        return 0;
    }
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::write(sink->fd, data + done, bytes - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            sink->write_failed = true;
            return 0;
        }
        done += static_cast<std::size_t>(n);
    }
    crypto_hash_sha256_update(&sink->hash, reinterpret_cast<const unsigned char*>(data), bytes);
    sink->written += bytes;
    // Published after each chunk so progress() on another thread sees the count grow.
    sink->received->store(sink->written);
    return bytes;
}

}  // namespace

// Empty entries are skipped. An entry not ending in .json loses its trailing slashes and gets the
// fixed path appended, so "h/" and "h" both give "h/updates/latest.json".
std::vector<std::string> document_addresses(const std::vector<std::string>& endpoints) {
    std::vector<std::string> addresses;
    for (std::string endpoint : endpoints) {
        if (endpoint.empty()) continue;
        if (!endpoint.ends_with(".json")) {
            while (endpoint.ends_with('/')) endpoint.pop_back();
            endpoint += "/updates/latest.json";
        }
        addresses.push_back(std::move(endpoint));
    }
    return addresses;
}

Updater::Updater(UpdaterConfig config) : config_(std::move(config)) {}

// Each attempt gets only the time still left before the deadline. Any UpdateError thrown inside
// the try moves on to the next address, so a failing server does not hide a good one. If all of
// them fail, the last error is rethrown.
UpdateOffer Updater::fetch_signed_offer(std::chrono::milliseconds timeout) {
    const auto addresses = document_addresses(config_.endpoints);
    if (addresses.empty() || config_.public_key.empty()) throw UpdateError::unavailable();
    const MinisignPublicKey key = parse_minisign_public_key(config_.public_key);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<UpdateError> last;
    for (const auto& address : addresses) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        try {
            const std::string document = fetch_text(address, left, kDocumentLimit);
            const std::string signature = fetch_text(address + ".minisig", left, kSignatureLimit);
            verify_minisign(document, signature, key);
            return read_update_document(document, this_platform());
        } catch (const UpdateError& error) {
            last = error;
        }
    }
    if (last) throw *last;
    // Reached only when the deadline passed before any address was tried.
    throw UpdateError::unreachable("the time limit passed");
}

// An unconfigured updater returns nullopt without network access. When compare_versions gives no
// order or a non-positive one, the offer is not newer and is dropped.
std::optional<UpdateOffer> Updater::check() {
    if (document_addresses(config_.endpoints).empty() || config_.public_key.empty()) {
        return std::nullopt;
    }
    UpdateOffer offer = fetch_signed_offer(config_.check_timeout);
    const auto order = compare_versions(offer.version, config_.current_version);
    if (!order || *order <= 0) return std::nullopt;
    return offer;
}

std::filesystem::path Updater::download(const UpdateOffer& offer,
                                        const std::filesystem::path& folder) {
    // Checked before any file or connection is opened.
    if (offer.package.size > config_.max_package_bytes) {
        throw UpdateError::bad_package("the package is larger than allowed");
    }
    const auto path = folder / ("dovrik_" + offer.version + ".deb");
    // O_EXCL refuses an existing file, and O_CLOEXEC keeps the descriptor out of the spawned
    // installer.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.get() < 0) throw UpdateError::local(path.string() + ": " + std::strerror(errno));

    PackageSink sink{file.get(), offer.package.size, 0, {}, &received_};
    crypto_hash_sha256_init(&sink.hash);
    auto curl = new_curl();
    curl_easy_setopt(curl.get(), CURLOPT_URL, offer.package.url.c_str());
    // Only connecting is time-limited. The transfer itself runs as long as it averages at least
    // one byte per second over stall_timeout seconds.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(config_.check_timeout.count()));
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(config_.stall_timeout.count()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, write_package);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(curl.get());
    // The sink flags come before the curl code because both make curl_easy_perform fail, and the
    // flags tell why.
    if (sink.too_long) throw UpdateError::bad_package("more bytes than the signed size");
    if (sink.write_failed) throw UpdateError::local(path.string() + ": " + std::strerror(errno));
    if (code != CURLE_OK) {
        throw UpdateError::unreachable(offer.package.url + ": " + curl_easy_strerror(code));
    }
    // A shorter body can still end with CURLE_OK, so the count is compared with the signed size.
    if (sink.written != offer.package.size) {
        throw UpdateError::bad_package(std::to_string(sink.written) + " bytes instead of " +
                                       std::to_string(offer.package.size));
    }
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&sink.hash, digest.data());
    if (hex(digest.data(), digest.size()) != offer.package.sha256) {
        throw UpdateError::bad_package("SHA-256 differs");
    }
    // Flushes the package to disk before the installer reads it.
    if (::fsync(file.get()) != 0) throw UpdateError::local(std::strerror(errno));
    return path;
}

// The configured words plus the package path form argv. posix_spawnp searches PATH for the first
// word and passes the current environment, and the wait repeats on EINTR. Exit 0 is success. Any
// other exit, or a signal reported as -1, becomes an installer error.
void Updater::run_installer(const std::filesystem::path& package) {
    if (config_.installer.empty()) throw UpdateError::installer("no installer is set");
    std::vector<std::string> words = config_.installer;
    words.push_back(package.string());
    std::vector<char*> argv;
    // argv points into words, which must stay unchanged until the spawn returns.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) throw UpdateError::installer(words[0] + ": " + std::strerror(spawned));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw UpdateError::installer(std::strerror(errno));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    // pkexec answers 126 when the person dismissed the password dialog.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126) {
        throw UpdateError::installer("the administrator's consent was not given");
    }
    throw UpdateError::installer(words[0] + " ended with status " +
                                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
}

UpdateOffer Updater::install() {
    // try_to_lock makes a concurrent install fail at once instead of waiting.
    std::unique_lock lock(install_mutex_, std::try_to_lock);
    if (!lock.owns_lock()) throw UpdateError::local("an installation is already running");
    received_ = 0;
    total_ = 0;
    running_ = true;
    // Done clears running_ on every exit, exceptions included.
    struct Done {
        std::atomic<bool>& running;
        ~Done() { running = false; }
    } done{running_};

    UpdateOffer offer = fetch_signed_offer(config_.check_timeout);
    const auto order = compare_versions(offer.version, config_.current_version);
    if (!order || *order <= 0) throw UpdateError::not_newer(offer.version, config_.current_version);
    // total_ stays zero while the document is fetched and is set once the offer is accepted.
    total_ = offer.package.size;
    // Declared before the download, so the folder and the package in it are removed after the
    // installer ran or when any step throws.
    PrivateFolder folder;
    const auto package = download(offer, folder.path());
    run_installer(package);
    return offer;
}

// Each field is loaded separately, so the three values may come from different moments.
DownloadProgress Updater::progress() const {
    return {received_.load(), total_.load(), running_.load()};
}

}  // namespace dovrik::updater
