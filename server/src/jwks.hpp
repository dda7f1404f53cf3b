// JSON Web Key Sets: the RSA public keys that ID tokens are checked against, taken from a file
// or fetched from an address and kept until they are due for renewal.
#pragma once

#include <openssl/evp.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "clock.hpp"

namespace dovrik::server {

// The key set could not be read or fetched: a server-side fault, not the caller's.
class JwksUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class KeySet {
  public:
    // Keeps the RSA signing keys of the set and skips every other kind; throws JwksUnavailable
    // when the text is not a key set.
    static KeySet parse(std::string_view json_text);

    EVP_PKEY* find(std::string_view kid) const;
    std::size_t size() const noexcept { return keys_.size(); }

  private:
    std::map<std::string, std::shared_ptr<EVP_PKEY>, std::less<>> keys_;
};

class JwksSource {
  public:
    virtual ~JwksSource() = default;
    // The keys in force now.
    virtual std::shared_ptr<const KeySet> current() = 0;
    // Asked when a token names a key that `current` lacks: Google rotates its keys, so look
    // again (sources may limit how often that happens).
    virtual std::shared_ptr<const KeySet> renewed() = 0;
};

// Re-reads the file whenever its modification time changes.
class FileJwks final : public JwksSource {
  public:
    explicit FileJwks(std::filesystem::path file) : file_(std::move(file)) {}
    std::shared_ptr<const KeySet> current() override;
    std::shared_ptr<const KeySet> renewed() override { return current(); }

  private:
    std::filesystem::path file_;
    std::mutex mutex_;
    std::filesystem::file_time_type loaded_time_{};
    std::shared_ptr<const KeySet> keys_;
};

// Fetches with libcurl and keeps the answer for its Cache-Control max-age (an hour when absent).
class UrlJwks final : public JwksSource {
  public:
    UrlJwks(std::string url, const Clock& clock) : url_(std::move(url)), clock_(clock) {}
    std::shared_ptr<const KeySet> current() override;
    std::shared_ptr<const KeySet> renewed() override;

  private:
    std::shared_ptr<const KeySet> fetch_locked();

    std::string url_;
    const Clock& clock_;
    std::mutex mutex_;
    std::shared_ptr<const KeySet> keys_;
    TimePoint fetched_at_{};
    TimePoint expires_at_{};
};

std::shared_ptr<JwksSource> make_jwks_source(const std::string& location, const Clock& clock);

}  // namespace dovrik::server
