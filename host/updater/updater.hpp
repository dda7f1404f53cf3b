// The updater facility: checks the product's update servers for a signed update document,
// downloads the package it names and hands it to the system's package installer.
//
// Invariants:
// - Nothing from a document is used before its minisign signature verified against the public
//   key of the build configuration; install fetches and verifies the document again, so what is
//   installed is what a valid signature describes at that moment.
// - The package is written to a file only the user can read, in a folder of its own that is
//   removed on every path; it reaches the installer only after its size and SHA-256 matched the
//   signed document.
// - A version not newer than the running one is never offered nor installed.
// - One installation at a time; progress is readable from any thread while it runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "updater/update_document.hpp"

namespace dovrik::updater {

struct UpdaterConfig {
    // The servers tried in order: a document address ending in ".json", or a base address to
    // which "/updates/latest.json" is appended. The signature is the document's address +
    // ".minisig".
    std::vector<std::string> endpoints;
    // The minisign public key; empty turns updates off.
    std::string public_key;
    std::string current_version;
    // The program and arguments the package's path is appended to.
    std::vector<std::string> installer{"pkexec", "apt-get", "install", "-y"};
    std::chrono::milliseconds check_timeout{30000};
    // A download that receives nothing for this long is given up.
    std::chrono::seconds stall_timeout{30};
    std::uint64_t max_package_bytes = std::uint64_t{1} << 30;
};

struct DownloadProgress {
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    bool running = false;
};

class Updater {
  public:
    explicit Updater(UpdaterConfig config);

    // The signed offer when it is newer than this version; nullopt when there is none or no
    // endpoint or key is configured. Throws UpdateError when no server gave a valid document.
    std::optional<UpdateOffer> check();
    // Downloads, verifies and installs the newest signed update; returns what was installed.
    // Throws UpdateError; nothing is installed then.
    UpdateOffer install();
    DownloadProgress progress() const;

  private:
    // The first server's document whose signature verifies.
    UpdateOffer fetch_signed_offer(std::chrono::milliseconds timeout);
    std::filesystem::path download(const UpdateOffer& offer, const std::filesystem::path& folder);
    void run_installer(const std::filesystem::path& package);

    UpdaterConfig config_;
    std::mutex install_mutex_;
    std::atomic<std::uint64_t> received_{0};
    std::atomic<std::uint64_t> total_{0};
    std::atomic<bool> running_{false};
};

// The document addresses of `endpoints`, in order.
std::vector<std::string> document_addresses(const std::vector<std::string>& endpoints);

}  // namespace dovrik::updater
