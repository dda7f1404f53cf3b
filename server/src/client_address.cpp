/*
 * Decides which address a request is counted under. The constructor turns the operator's entries
 * into byte-level address ranges once, and client_address checks the connecting address against
 * them; only on a match does it walk X-Forwarded-For from the right. parse turns both entries and
 * header values into one fixed 16-byte form, folding IPv4-mapped IPv6 into IPv4 so that one range
 * covers both spellings. The range list is filled in the constructor and only read afterwards.
 */
#include "client_address.hpp"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

#include "config.hpp"

namespace dovrik::server {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<TrustedProxies::Address> TrustedProxies::parse(std::string_view text) {
    // Drops one pair of surrounding brackets, so "[::1]" parses like "::1".
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    // Empty text and text over 45 characters is refused before the copy; inet_pton needs a
    // NUL-terminated string, hence the std::string.
    if (text.empty() || text.size() > 45) return std::nullopt;
    const std::string copy(text);
    Address address;
    // IPv4 is tried first; a dotted quad fills the first 4 bytes, and the other 12 stay zero from
    // the array's initialiser.
    if (inet_pton(AF_INET, copy.c_str(), address.bytes.data()) == 1) {
        address.length = 4;
        return address;
    }
    if (inet_pton(AF_INET6, copy.c_str(), address.bytes.data()) == 1) {
        static constexpr std::uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        if (std::memcmp(address.bytes.data(), kMapped, sizeof kMapped) == 0) {
            std::memmove(address.bytes.data(), address.bytes.data() + 12, 4);
            std::memset(address.bytes.data() + 4, 0, 12);
            address.length = 4;
        } else {
            address.length = 16;
        }
        return address;
    }
    return std::nullopt;
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& entries) {
    for (const auto& entry : entries) {
        const std::string_view text = entry;
        const auto slash = text.find('/');
        const auto base = parse(text.substr(0, slash));
        if (!base) {
            throw ConfigError("\"trusted_proxies\": \"" + entry + "\" is not an address or range");
        }
        Range range{*base, base->length * 8};
        if (slash != std::string_view::npos) {
            const auto bits = text.substr(slash + 1);
            int prefix = -1;
            const auto [end, error] =
                std::from_chars(bits.data(), bits.data() + bits.size(), prefix);
            // The prefix must be all digits, from 0 to the address's bit width. "/33" on IPv4, an
            // empty "/" and "/8x" are refused; "/0" is accepted and matches every address of that
            // family.
            if (error != std::errc() || end != bits.data() + bits.size() || prefix < 0 ||
                prefix > base->length * 8) {
                throw ConfigError("\"trusted_proxies\": \"" + entry + "\" has a bad prefix length");
            }
            range.prefix_bits = prefix;
        }
        ranges_.push_back(range);
    }
}

// Compares whole bytes while 8 or more prefix bits remain, then the top bits of one more byte.
// With prefix 12, byte 0 is compared under 0xFF; bits is then 4, so byte 1 is compared under (0xFF
// << 4) & 0xFF = 0xF0. An IPv4 address never matches an IPv6 range, nor the reverse.
bool TrustedProxies::contains(const Address& address) const {
    for (const auto& range : ranges_) {
        if (range.base.length != address.length) continue;
        int bits = range.prefix_bits;
        bool same = true;
        for (int i = 0; bits > 0 && same; ++i, bits -= 8) {
            const int mask = bits >= 8 ? 0xFF : (0xFF << (8 - bits)) & 0xFF;
            same = (range.base.bytes[static_cast<std::size_t>(i)] & mask) ==
                   (address.bytes[static_cast<std::size_t>(i)] & mask);
        }
        if (same) return true;
    }
    return false;
}

bool TrustedProxies::contains(std::string_view address) const {
    const auto parsed = parse(address);
    return parsed && contains(*parsed);
}

std::string TrustedProxies::client_address(const httplib::Request& req) const {
    // With no ranges, or with a connection from an untrusted address, the headers are never read
    // and the connecting address is returned as given.
    if (ranges_.empty() || !contains(req.remote_addr)) return req.remote_addr;
    // Each proxy appends the address it was reached from. Every header line counts, in order.
    std::vector<std::string_view> hops;
    const auto [first, last] = req.headers.equal_range("X-Forwarded-For");
    for (auto header = first; header != last; ++header) {
        std::string_view list = header->second;
        // A trailing comma ends the loop without adding a hop. An empty item between two commas
        // becomes an empty hop, which then fails to parse.
        while (!list.empty()) {
            const auto comma = list.find(',');
            hops.push_back(trimmed(list.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
    std::string nearest = req.remote_addr;
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        const auto address = parse(*hop);
        // Garbage was written by someone before the trusted chain: believe the chain's end.
        if (!address) return nearest;
        nearest = std::string(*hop);
        if (!contains(*address)) return nearest;
    }
    return nearest;
}

}  // namespace dovrik::server
