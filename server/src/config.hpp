// The operator's configuration of the server, read from one JSON file at start.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8790;
    // Base of the links the server hands out (confirmation pages); empty means http://host:port.
    std::string public_base_url;
    std::filesystem::path data_dir;
    std::vector<std::string> allowed_origins{"dovrik://app", "http://127.0.0.1:8787"};
    GoogleConfig google;
    // Two-letter country code answered by /geo; empty by default.
    std::string geo_country;
    std::filesystem::path rates_file;
    std::filesystem::path crisis_contacts_file;
    std::chrono::seconds access_token_ttl{15 * 60};
    std::chrono::seconds refresh_token_ttl{90 * 24 * 3600};
    std::chrono::seconds login_ttl{10 * 60};
    std::size_t max_body_bytes = 64 * 1024;
    std::size_t worker_threads = 96;
    // Extra connections for reads beside the one writer; 0 sends reads through the writer.
    std::size_t read_connections = 4;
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

}  // namespace dovrik::server
