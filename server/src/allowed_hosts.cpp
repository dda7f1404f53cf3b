/*
 * Matches a request's Host header against a list of lower-cased entries. An entry with a port must
 * equal the whole header, while an entry without one matches only the header's name part. When
 * nothing is configured, for_server builds the list from the bound port, the listen address and
 * the public base URL.
 */
#include "allowed_hosts.hpp"

#include <algorithm>
#include <cctype>

namespace dovrik::server {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The name part of "name:port" or "[v6]:port".
std::string_view name_of(std::string_view host) {
    // In a bracketed IPv6 address the colons are not port separators, so the name runs through the
    // closing bracket: "[::1]:8080" gives "[::1]". Without a closing bracket the whole text is
    // kept.
    if (host.starts_with('[')) {
        const auto close = host.find(']');
        return close == std::string_view::npos ? host : host.substr(0, close + 1);
    }
    // With no colon, find returns npos and substr keeps the whole text.
    return host.substr(0, host.find(':'));
}

// Entries are stored in lower case.
bool same_ignoring_case(std::string_view lower_entry, std::string_view text) {
    // Only the header side is lowered, which is why the constructor lowers every entry.
    return lower_entry.size() == text.size() &&
           std::equal(text.begin(), text.end(), lower_entry.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool has_port(std::string_view entry) {
    // True exactly when name_of cut off a ":port" suffix.
    return name_of(entry).size() < entry.size();
}

// The host[:port] of an absolute URL, or empty.
std::string_view authority_of(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    auto authority = url.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    return authority;
}

}  // namespace

AllowedHosts::AllowedHosts(const std::vector<std::string>& entries) {
    for (const auto& entry : entries) entries_.push_back(lower(entry));
}

AllowedHosts AllowedHosts::for_server(const ServerConfig& config, int bound_port) {
    if (!config.allowed_hosts.empty()) return AllowedHosts(config.allowed_hosts);
    const std::string port = ":" + std::to_string(bound_port);
    std::vector<std::string> entries = {"127.0.0.1" + port, "localhost" + port, "[::1]" + port};
    const std::string& listen = config.host;
    // The wildcard addresses name no host, so they add no entry. An IPv6 listen address is
    // bracketed to match the form browsers send as Host.
    if (!listen.empty() && listen != "0.0.0.0" && listen != "::") {
        entries.push_back((listen.find(':') != std::string::npos ? "[" + listen + "]" : listen) +
                          port);
    }
    if (const auto authority = authority_of(config.public_base_url); !authority.empty()) {
        entries.emplace_back(authority);
    }
    return AllowedHosts(entries);
}

bool AllowedHosts::allows(std::string_view host_header) const {
    if (host_header.empty()) return false;
    const std::string_view name = name_of(host_header);
    return std::any_of(entries_.begin(), entries_.end(), [&](const std::string& entry) {
        // Example: the entry "localhost:8080" allows "LOCALHOST:8080" but not "localhost:9090";
        // the entry "localhost" allows both.
        return same_ignoring_case(entry, host_header) ||
               (!has_port(entry) && same_ignoring_case(entry, name));
    });
}

}  // namespace dovrik::server
