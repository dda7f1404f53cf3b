// The operator's configuration of the server, read from one JSON file at start.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rate_source.hpp"

namespace dovrik::server {

class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct GoogleConfig {
    // The OAuth client id that ID tokens must be issued for; empty turns Google sign-in off.
    std::string client_id;
    // Where the signing keys come from: an http(s) address or a JSON Web Key Set file.
    std::string jwks;
};

// A token bucket: `burst` requests at once, refilled at `per_minute`.
struct RateLimit {
    std::int64_t per_minute = 0;
    std::int64_t burst = 0;
};

// Per-address limits on the requests that create or answer a sign-in, and on the exchange rates
// served without one. A client polls every 2 s (30 a minute) and starts a sign-in when a person
// presses a button; it asks for rates when its finance page opens. The defaults leave room for
// a few people behind one address doing all of it at once.
struct RateLimits {
    RateLimit sign_in_start{10, 10};
    RateLimit poll{120, 30};
    RateLimit confirm_page{30, 20};
    RateLimit fx{60, 20};
};

// The daily fetch of exchange rates from a public source (the Bank of Russia's daily XML).
struct RatesFetchConfig {
    // Off unless the configuration file turns it on, so that tests and throw-away servers never
    // reach out to the real source.
    bool enabled = false;
    std::string url{kBankOfRussiaDailyUrl};
    // The bank sets the next day's rates by about 12:30 UTC.
    std::chrono::minutes daily_at_utc{13 * 60 + 30};
};

// The language model behind /support/chat and /ai/helper: any OpenAI-compatible chat-completions
// endpoint. Without a base address both answer 503 "ai_unavailable".
struct AiConfig {
    // Address the chat-completions path is appended to, e.g. "http://127.0.0.1:8080/v1".
    std::string base_url;
    std::string model;
    // A file holding the endpoint's key, readable by the server's user only; none sends no key.
    std::filesystem::path api_key_file;
    std::chrono::seconds timeout{60};
    // Helper and chat requests one account may make per UTC day.
    std::int64_t daily_limit = 200;
    // health_doc carries a whole document in Base64: these routes take larger bodies.
    std::size_t max_body_bytes = 8 * 1024 * 1024;
    // How the answer's JSON shape is asked for: "json_schema", "json_object" or "none" (the
    // prompt always describes it too).
    std::string response_format = "json_schema";

    bool enabled() const { return !base_url.empty(); }
};

// Device sync: the encrypted blobs an account's devices push.
struct SyncConfig {
    // The longest blob (Base64 text) one item may be; a push carries at most 20 of them.
    std::size_t max_blob_bytes = 2 * 1024 * 1024;
    // The most bytes of blobs one account may hold.
    std::int64_t quota_bytes = std::int64_t{1} << 30;
};

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8790;
    // Base of the links the server hands out (confirmation pages); empty means http://host:port.
    std::string public_base_url;
    std::filesystem::path data_dir;
    // "postgresql://…" for PostgreSQL; a file path for SQLite; empty for the data folder's file.
    std::string database_url;
    // The most PostgreSQL connections one instance keeps open.
    std::size_t database_pool_size = 20;
    // Addresses (or CIDR ranges) of reverse proxies whose X-Forwarded-For is believed.
    std::vector<std::string> trusted_proxies;
    std::vector<std::string> allowed_origins{"dovrik://app", "http://127.0.0.1:8787"};
    // Host header values the server answers ("name" or "name:port"); empty means the loopback
    // names and the listen address with the bound port, and the host of public_base_url. A page
    // on another name that resolves to this server (DNS rebinding) is refused.
    std::vector<std::string> allowed_hosts;
    RateLimits rate_limits;
    GoogleConfig google;
    // Two-letter country code answered by /geo; empty by default.
    std::string geo_country;
    std::filesystem::path rates_file;
    RatesFetchConfig rates_fetch;
    AiConfig ai;
    SyncConfig sync;
    std::filesystem::path crisis_contacts_file;
    // The published update (latest.json, latest.json.minisig, packages/); empty serves none.
    std::filesystem::path updates_dir;
    std::chrono::seconds access_token_ttl{15 * 60};
    std::chrono::seconds refresh_token_ttl{90 * 24 * 3600};
    std::chrono::seconds login_ttl{10 * 60};
    // A refresh retried with the token it just replaced gets the same new pair within this time
    // (once); 0 treats every second use as a stolen token.
    std::chrono::seconds refresh_grace{30};
    std::size_t max_body_bytes = 64 * 1024;
    // HTTP threads kept ready; more start while connections wait, up to max_connections.
    std::size_t worker_threads = 96;
    std::size_t max_connections = 1024;
    std::chrono::seconds keep_alive_timeout{5};
    // A request must arrive whole within this time of its first byte.
    std::chrono::seconds request_timeout{10};
    // The most read connections beside the one writer, opened as concurrent requests need them;
    // 0 sends reads through the writer.
    std::size_t read_connections = 64;
    bool access_log = true;

    std::filesystem::path database_file() const { return data_dir / "dovrik-server.db"; }
    std::string base_url() const;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;
std::optional<std::string> process_environment(const std::string& name);

// Expands "$XDG_DATA_HOME" (falling back to $HOME/.local/share), "$HOME" and a leading "~".
std::string expand_path_variables(std::string_view text, const EnvironmentLookup& env);

// Relative file paths in the configuration are taken relative to the configuration's folder.
ServerConfig parse_config(std::string_view json_text, const std::filesystem::path& base_dir,
                          const EnvironmentLookup& env = process_environment);
ServerConfig load_config(const std::filesystem::path& file);

// The key in the AI key file, trimmed; throws ConfigError when the file is missing, empty, or
// open to anyone but its owner (a key others can read is a leaked key).
std::string load_ai_key(const std::filesystem::path& file);

}  // namespace dovrik::server
