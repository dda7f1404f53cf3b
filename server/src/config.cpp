/*
 * Reads the operator's JSON configuration into a ServerConfig, starting from the struct's defaults
 * and overriding only the keys present. Each object level rejects keys it does not know, and each
 * value is type- and range-checked, with any failure thrown as ConfigError naming the dotted
 * setting. Path settings pass through expand_path_variables and are then anchored at the
 * configuration's folder, with the environment supplied by the caller so that tests can replace
 * it. load_config adds file reading and the folder, and load_ai_key separately reads the one-line
 * AI key with a permission check.
 */
#include "config.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "dovrik/bounded_json.hpp"
#include "text_checks.hpp"

namespace dovrik::server {

namespace {

using nlohmann::json;

// A missing key gives the fallback; a present key of any other type, including null, throws rather
// than falling back.
std::string get_string(const json& object, const char* key, const std::string& fallback) {
    if (!object.contains(key)) return fallback;
    const auto& value = object.at(key);
    if (!value.is_string()) throw ConfigError(std::string("\"") + key + "\" must be a text");
    return value.get<std::string>();
}

// Accepts integers from 1 to maximum inclusive; a missing key returns the fallback unchecked, so
// defaults need not lie in the range.
std::int64_t get_positive(const json& object, const char* key, std::int64_t fallback,
                          std::int64_t maximum) {
    if (!object.contains(key)) return fallback;
    const auto& value = object.at(key);
    if (!value.is_number_integer() || value.get<std::int64_t>() < 1 ||
        value.get<std::int64_t>() > maximum) {
        throw ConfigError(std::string("\"") + key + "\" must be an integer from 1 to " +
                          std::to_string(maximum));
    }
    return value.get<std::int64_t>();
}

// Like get_positive, but 0 is allowed too.
std::int64_t get_count(const json& object, const char* key, std::int64_t fallback,
                       std::int64_t maximum) {
    if (!object.contains(key)) return fallback;
    const auto& value = object.at(key);
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
        value.get<std::int64_t>() > maximum) {
        throw ConfigError(std::string("\"") + key + "\" must be an integer from 0 to " +
                          std::to_string(maximum));
    }
    return value.get<std::int64_t>();
}

// One to five digits; the numeric value itself is not compared with any limit here.
bool is_port_text(std::string_view text) {
    return !text.empty() && text.size() <= 5 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A host name, IPv4 address or bracketed IPv6 address, optionally followed by ":port".
bool is_host_name_entry(std::string_view text) {
    std::string_view name = text;
    std::string_view port;
    std::string_view allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.";
    // "[::1]:8790" gives name "::1" and port ":8790", with only hex digits, ':' and '.' allowed
    // inside the brackets. After ']' there may be nothing or a part starting with ':'.
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return false;
        name = text.substr(1, close - 1);
        port = text.substr(close + 1);
        if (!port.empty() && !port.starts_with(':')) return false;
        allowed = "0123456789abcdefABCDEF:.";
    } else if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        name = text.substr(0, colon);
        port = text.substr(colon);
    }
    // 253 characters is the longest DNS name; an empty name, as in "[]" or ":80", fails too.
    if (name.empty() || name.size() > 253 || name.find_first_not_of(allowed) != name.npos) {
        return false;
    }
    return port.empty() || is_port_text(port.substr(1));
}

// An empty setting stays an empty path, which the settings below use to mean "none". A relative
// result is joined to base_dir: "rates.json" with base /etc/dovrik becomes /etc/dovrik/rates.json.
std::filesystem::path resolve(const std::string& text, const std::filesystem::path& base_dir,
                              const EnvironmentLookup& env) {
    if (text.empty()) return {};
    std::filesystem::path path = expand_path_variables(text, env);
    return path.is_absolute() ? path : base_dir / path;
}

// where is the dotted prefix of a nested object, so a typo in listen reports, for example,
// "listen.hots".
void reject_unknown_keys(const json& object, const std::set<std::string>& known,
                         const std::string& where) {
    for (const auto& [key, value] : object.items()) {
        if (!known.contains(key)) throw ConfigError("unknown setting \"" + where + key + "\"");
    }
}

}  // namespace

std::optional<std::string> process_environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // A variable set to the empty string counts as unset.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::string ServerConfig::base_url() const {
    // public_base_url has had its trailing slashes stripped by parse_config, so callers can append
    // "/path" directly.
    if (!public_base_url.empty()) return public_base_url;
    return "http://" + host + ":" + std::to_string(port);
}

std::string expand_path_variables(std::string_view text, const EnvironmentLookup& env) {
    // HOME is looked up only when the text needs it, so a path without "~" or "$HOME" works with
    // HOME unset.
    const auto home = [&]() -> std::string {
        auto value = env("HOME");
        if (!value) throw ConfigError("$HOME is not set, so the data folder cannot be found");
        return *value;
    };
    std::string out;
    std::string_view rest = text;
    // Only "~" alone or "~/…" expands; "~user/…" is copied as written. Removing just the '~'
    // leaves the '/' to follow the home folder.
    if (rest.starts_with("~/") || rest == "~") {
        out = home();
        rest.remove_prefix(1);
    }
    // Names are matched by prefix, checking 14 characters for "$XDG_DATA_HOME" and 5 for "$HOME";
    // any other character, '$' included, is copied. The default "$XDG_DATA_HOME/com.dovrik.server"
    // with XDG_DATA_HOME unset and HOME=/home/u gives /home/u/.local/share/com.dovrik.server.
    while (!rest.empty()) {
        if (rest.starts_with("$XDG_DATA_HOME")) {
            auto value = env("XDG_DATA_HOME");
            out += value ? *value : home() + "/.local/share";
            rest.remove_prefix(14);
        } else if (rest.starts_with("$HOME")) {
            out += home();
            rest.remove_prefix(5);
        } else {
            out += rest.front();
            rest.remove_prefix(1);
        }
    }
    return out;
}

ServerConfig parse_config(std::string_view json_text, const std::filesystem::path& base_dir,
                          const EnvironmentLookup& env) {
    json root;
    try {
        // Parsing goes through parse_bounded_json, and its errors are rethrown as ConfigError so
        // that callers handle a single exception type.
        root = parse_bounded_json(json_text);
    } catch (const BoundedJsonError& e) {
        throw ConfigError(std::string("the configuration is not usable JSON: ") + e.what());
    }
    if (!root.is_object()) throw ConfigError("the configuration must be a JSON object");
    // Every top-level key must be in this list; a misspelled setting stops start-up instead of
    // being silently ignored.
    reject_unknown_keys(root,
                        {"listen",
                         "public_base_url",
                         "data_dir",
                         "database",
                         "trusted_proxies",
                         "allowed_origins",
                         "allowed_hosts",
                         "google",
                         "geo_country",
                         "rates_file",
                         "rates_fetch",
                         "ai",
                         "sync",
                         "crisis_contacts_file",
                         "updates_dir",
                         "access_token_ttl_seconds",
                         "refresh_token_ttl_days",
                         "refresh_grace_seconds",
                         "login_ttl_seconds",
                         "max_body_bytes",
                         "worker_threads",
                         "max_connections",
                         "keep_alive_timeout_seconds",
                         "request_timeout_seconds",
                         "read_connections",
                         "rate_limits",
                         "access_log"},
                        "");

    ServerConfig config;
    if (root.contains("listen")) {
        const auto& listen = root.at("listen");
        if (!listen.is_object()) throw ConfigError("\"listen\" must be an object");
        reject_unknown_keys(listen, {"host", "port"}, "listen.");
        config.host = get_string(listen, "host", config.host);
        if (listen.contains("port")) {
            const auto& port = listen.at("port");
            // Port 0 is accepted along with 1 to 65535.
            if (!port.is_number_integer() || port.get<int>() < 0 || port.get<int>() > 65535) {
                throw ConfigError("\"listen.port\" must be an integer from 0 to 65535");
            }
            config.port = port.get<int>();
        }
    }
    config.public_base_url = get_string(root, "public_base_url", "");
    while (config.public_base_url.ends_with('/')) config.public_base_url.pop_back();

    const std::string data_dir = get_string(root, "data_dir", "$XDG_DATA_HOME/com.dovrik.server");
    // An explicit empty value is refused here, because resolve would turn it into an empty path.
    if (data_dir.empty()) throw ConfigError("\"data_dir\" must not be empty");
    config.data_dir = resolve(data_dir, base_dir, env);

    if (root.contains("database")) {
        const auto& database = root.at("database");
        if (!database.is_object()) throw ConfigError("\"database\" must be an object");
        reject_unknown_keys(database, {"url", "pool_size"}, "database.");
        const std::string url = get_string(database, "url", "");
        // A PostgreSQL address is passed on as written; anything else names the SQLite file.
        if (url.starts_with("postgresql://") || url.starts_with("postgres://") || url.empty()) {
            config.database_url = url;
        } else {
            config.database_url = resolve(url, base_dir, env).string();
        }
        // pool_size goes through get_count, so 0 is accepted, up to 1000.
        config.database_pool_size = static_cast<std::size_t>(get_count(
            database, "pool_size", static_cast<std::int64_t>(config.database_pool_size), 1000));
    }

    if (root.contains("trusted_proxies")) {
        const auto& proxies = root.at("trusted_proxies");
        if (!proxies.is_array()) throw ConfigError("\"trusted_proxies\" must be a list of texts");
        // Entries are only collected here as text; TrustedProxies' constructor is what parses them
        // and throws ConfigError for one that is not an address or range.
        for (const auto& proxy : proxies) {
            if (!proxy.is_string()) {
                throw ConfigError("\"trusted_proxies\" must be a list of texts");
            }
            config.trusted_proxies.push_back(proxy.get<std::string>());
        }
    }

    if (root.contains("allowed_origins")) {
        const auto& origins = root.at("allowed_origins");
        if (!origins.is_array()) throw ConfigError("\"allowed_origins\" must be a list of texts");
        // A listed value replaces the two default origins rather than adding to them; an empty
        // list leaves none.
        config.allowed_origins.clear();
        for (const auto& origin : origins) {
            if (!origin.is_string() || origin.get<std::string>().empty()) {
                throw ConfigError("\"allowed_origins\" must be a list of texts");
            }
            // A wildcard would let any web page call the API with a user's token.
            if (origin.get<std::string>() == "*") {
                throw ConfigError("\"allowed_origins\" must name origins; \"*\" is not allowed");
            }
            config.allowed_origins.push_back(origin.get<std::string>());
        }
    }

    if (root.contains("allowed_hosts")) {
        const auto& hosts = root.at("allowed_hosts");
        if (!hosts.is_array()) throw ConfigError("\"allowed_hosts\" must be a list of host names");
        for (const auto& host : hosts) {
            if (!host.is_string() || !is_host_name_entry(host.get<std::string>())) {
                throw ConfigError(
                    "\"allowed_hosts\" must list names such as \"api.example.org\" or "
                    "\"127.0.0.1:8790\"");
            }
            config.allowed_hosts.push_back(host.get<std::string>());
        }
    }

    if (root.contains("rate_limits")) {
        const auto& limits = root.at("rate_limits");
        if (!limits.is_object()) throw ConfigError("\"rate_limits\" must be an object");
        reject_unknown_keys(limits, {"sign_in_start", "poll", "confirm_page", "fx"},
                            "rate_limits.");
        // A field left out keeps the current value, so {"poll": {"burst": 50}} gives poll
        // per_minute 120 and burst 50.
        const auto read_limit = [&](const char* name, RateLimit& limit) {
            if (!limits.contains(name)) return;
            const auto& value = limits.at(name);
            const std::string where = std::string("rate_limits.") + name;
            if (!value.is_object()) throw ConfigError("\"" + where + "\" must be an object");
            reject_unknown_keys(value, {"per_minute", "burst"}, where + ".");
            limit.per_minute = get_positive(value, "per_minute", limit.per_minute, 1000000);
            limit.burst = get_positive(value, "burst", limit.burst, 1000000);
        };
        read_limit("sign_in_start", config.rate_limits.sign_in_start);
        read_limit("poll", config.rate_limits.poll);
        read_limit("confirm_page", config.rate_limits.confirm_page);
        read_limit("fx", config.rate_limits.fx);
    }

    if (root.contains("google")) {
        const auto& google = root.at("google");
        if (!google.is_object()) throw ConfigError("\"google\" must be an object");
        reject_unknown_keys(google, {"client_id", "jwks"}, "google.");
        config.google.client_id = get_string(google, "client_id", "");
        const std::string jwks = get_string(google, "jwks", "");
        // An http(s) JWKS address is kept as written; anything else is resolved as a file path,
        // and an empty value stays empty.
        if (jwks.starts_with("http://") || jwks.starts_with("https://")) {
            config.google.jwks = jwks;
        } else {
            config.google.jwks = resolve(jwks, base_dir, env).string();
        }
        // Checked after both fields are read, so a client id without a key source stops start-up.
        if (!config.google.client_id.empty() && config.google.jwks.empty()) {
            throw ConfigError("\"google.jwks\" is needed when \"google.client_id\" is set");
        }
    }

    config.geo_country = get_string(root, "geo_country", "");
    if (!config.geo_country.empty() && !is_country_code(config.geo_country)) {
        throw ConfigError("\"geo_country\" must be empty or a two-letter code such as \"PL\"");
    }
    // Each of these paths may be empty, meaning that file or folder is not used.
    config.rates_file = resolve(get_string(root, "rates_file", ""), base_dir, env);
    config.crisis_contacts_file =
        resolve(get_string(root, "crisis_contacts_file", ""), base_dir, env);
    config.updates_dir = resolve(get_string(root, "updates_dir", ""), base_dir, env);

    if (root.contains("rates_fetch")) {
        const auto& fetch = root.at("rates_fetch");
        if (!fetch.is_object()) throw ConfigError("\"rates_fetch\" must be an object");
        reject_unknown_keys(fetch, {"enabled", "url", "daily_at_utc"}, "rates_fetch.");
        if (fetch.contains("enabled")) {
            if (!fetch.at("enabled").is_boolean()) {
                throw ConfigError("\"rates_fetch.enabled\" must be true or false");
            }
            config.rates_fetch.enabled = fetch.at("enabled").get<bool>();
        }
        config.rates_fetch.url = get_string(fetch, "url", config.rates_fetch.url);
        // Checked even when "url" is absent, so the default source address must also pass.
        if (!config.rates_fetch.url.starts_with("https://") &&
            !config.rates_fetch.url.starts_with("http://")) {
            throw ConfigError("\"rates_fetch.url\" must be an http(s) address");
        }
        const std::string at = get_string(fetch, "daily_at_utc", "");
        if (!at.empty()) {
            if (!is_clock_time(at)) {
                throw ConfigError("\"rates_fetch.daily_at_utc\" must be a time \"HH:MM\"");
            }
            // is_clock_time has already checked the shape, so the two digit pairs sit at offsets 0
            // and 3: "13:30" becomes 13 * 60 + 30 = 810 minutes.
            config.rates_fetch.daily_at_utc =
                std::chrono::minutes(std::stoi(at.substr(0, 2)) * 60 + std::stoi(at.substr(3, 2)));
        }
    }

    if (root.contains("ai")) {
        const auto& ai = root.at("ai");
        if (!ai.is_object()) throw ConfigError("\"ai\" must be an object");
        reject_unknown_keys(ai,
                            {"base_url", "model", "api_key_file", "timeout_seconds", "daily_limit",
                             "max_body_bytes", "response_format"},
                            "ai.");
        config.ai.base_url = get_string(ai, "base_url", "");
        while (config.ai.base_url.ends_with('/')) config.ai.base_url.pop_back();
        if (!config.ai.base_url.empty() && !config.ai.base_url.starts_with("https://") &&
            !config.ai.base_url.starts_with("http://")) {
            throw ConfigError("\"ai.base_url\" must be an http(s) address");
        }
        config.ai.model = get_string(ai, "model", "");
        if (config.ai.enabled() && config.ai.model.empty()) {
            throw ConfigError("\"ai.model\" is needed when \"ai.base_url\" is set");
        }
        config.ai.api_key_file = resolve(get_string(ai, "api_key_file", ""), base_dir, env);
        config.ai.timeout = std::chrono::seconds(
            get_positive(ai, "timeout_seconds", config.ai.timeout.count(), 3600));
        // A daily limit of 0 is accepted, while the timeout must be from 1 to 3600 seconds and the
        // body limit from 1 byte to 256 MiB.
        config.ai.daily_limit = get_count(ai, "daily_limit", config.ai.daily_limit, 1000000);
        config.ai.max_body_bytes = static_cast<std::size_t>(
            get_positive(ai, "max_body_bytes", static_cast<std::int64_t>(config.ai.max_body_bytes),
                         256 * 1024 * 1024));
        config.ai.response_format = get_string(ai, "response_format", config.ai.response_format);
        if (config.ai.response_format != "json_schema" &&
            config.ai.response_format != "json_object" && config.ai.response_format != "none") {
            throw ConfigError(
                "\"ai.response_format\" must be \"json_schema\", \"json_object\" or \"none\"");
        }
    }

    if (root.contains("sync")) {
        const auto& sync = root.at("sync");
        if (!sync.is_object()) throw ConfigError("\"sync\" must be an object");
        reject_unknown_keys(sync, {"max_blob_bytes", "quota_bytes"}, "sync.");
        config.sync.max_blob_bytes = static_cast<std::size_t>(
            get_positive(sync, "max_blob_bytes",
                         static_cast<std::int64_t>(config.sync.max_blob_bytes), 64 * 1024 * 1024));
        // The quota may go up to 2^50 bytes.
        config.sync.quota_bytes =
            get_positive(sync, "quota_bytes", config.sync.quota_bytes, std::int64_t{1} << 50);
    }

    config.access_token_ttl = std::chrono::seconds(
        get_positive(root, "access_token_ttl_seconds", config.access_token_ttl.count(), 86400));
    // The fallback here is a literal 90 days, and days are turned into seconds after validation:
    // 90 gives 7,776,000 s, and the 3650-day cap keeps the product far from overflow.
    config.refresh_token_ttl =
        std::chrono::seconds(get_positive(root, "refresh_token_ttl_days", 90, 3650) * 24 * 3600);
    config.login_ttl = std::chrono::seconds(
        get_positive(root, "login_ttl_seconds", config.login_ttl.count(), 3600));
    config.max_body_bytes = static_cast<std::size_t>(
        get_positive(root, "max_body_bytes", static_cast<std::int64_t>(config.max_body_bytes),
                     64 * 1024 * 1024));
    config.worker_threads = static_cast<std::size_t>(get_positive(
        root, "worker_threads", static_cast<std::int64_t>(config.worker_threads), 1024));
    config.max_connections = static_cast<std::size_t>(get_positive(
        root, "max_connections", static_cast<std::int64_t>(config.max_connections), 65536));
    // Compared after both are read, so a default counts too: "max_connections": 50 with the
    // default 96 worker threads is refused.
    if (config.max_connections < config.worker_threads) {
        throw ConfigError("\"max_connections\" must not be smaller than \"worker_threads\"");
    }
    config.keep_alive_timeout = std::chrono::seconds(
        get_positive(root, "keep_alive_timeout_seconds", config.keep_alive_timeout.count(), 3600));
    config.request_timeout = std::chrono::seconds(
        get_positive(root, "request_timeout_seconds", config.request_timeout.count(), 3600));
    // read_connections and refresh_grace_seconds accept 0, each with its own meaning described in
    // ServerConfig.
    config.read_connections = static_cast<std::size_t>(get_count(
        root, "read_connections", static_cast<std::int64_t>(config.read_connections), 1024));
    config.refresh_grace = std::chrono::seconds(
        get_count(root, "refresh_grace_seconds", config.refresh_grace.count(), 3600));
    if (root.contains("access_log")) {
        if (!root.at("access_log").is_boolean()) {
            throw ConfigError("\"access_log\" must be true or false");
        }
        config.access_log = root.at("access_log").get<bool>();
    }
    return config;
}

ServerConfig load_config(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ConfigError("cannot read the configuration file " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    // Uses the absolute folder of the file, so relative paths in it do not depend on the working
    // directory at read time.
    const auto base_dir = std::filesystem::absolute(file).parent_path();
    return parse_config(text.str(), base_dir);
}

std::string load_ai_key(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        throw ConfigError("cannot read the AI key file " + file.string());
    }
    // Any group or other permission bit refuses the file: 0600 and 0400 pass, while 0640 fails.
    // The mode is checked by stat before the file is opened.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw ConfigError("the AI key file " + file.string() +
                          " is open to other users; allow its owner only (chmod 600)");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ConfigError("cannot read the AI key file " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    std::string key = text.str();
    // Whitespace at both ends is cut, so "  abc\n" yields "abc". A file holding only whitespace
    // counts as empty, and a line break left inside the key means more than one line.
    const auto first = key.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        throw ConfigError("the AI key file " + file.string() + " is empty");
    key = key.substr(first, key.find_last_not_of(" \t\r\n") - first + 1);
    if (key.find_first_of("\r\n") != std::string::npos) {
        throw ConfigError("the AI key file " + file.string() + " must hold one line");
    }
    return key;
}

}  // namespace dovrik::server
