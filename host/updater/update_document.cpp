/*
 * Turns the update document's JSON text into an UpdateOffer and compares dotted numeric versions.
 * Any missing or malformed field raises a bad_document error. read_update_document and
 * compare_versions both rely on version_parts, so any version the reader accepts can also be
 * compared. this_platform picks the key of this build's package entry at compile time.
 */
#include "updater/update_document.hpp"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

#include "updater/update_error.hpp"

namespace dovrik::updater {
namespace {

// Each dot-separated part must be a non-empty run of decimal digits that fits in 64 bits. "0.20.0"
// gives [0, 20, 0], while "", "1.", "1..0" and "1.0-rc" each give nullopt.
std::optional<std::vector<std::uint64_t>> version_parts(std::string_view text) {
    std::vector<std::uint64_t> parts;
    while (true) {
        const auto dot = text.find('.');
        const auto part = text.substr(0, dot);
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || error != std::errc() || end != part.data() + part.size()) {
            return std::nullopt;
        }
        parts.push_back(value);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts;
}

// Requires exactly 64 characters, all lower-case, so an upper-case digest is refused.
bool is_sha256_hex(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

std::string_view this_platform() {
#if defined(__x86_64__)
    return "linux-amd64";
#elif defined(__aarch64__)
    return "linux-arm64";
#else
    return "linux-unknown";
#endif
}

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
    auto left = version_parts(a);
    auto right = version_parts(b);
    if (!left || !right) return std::nullopt;
    // The shorter list is padded with zeros, so "1.0" equals "1". The vectors then compare part by
    // part: [0, 19, 1] against [0, 20, 0] gives -1.
    const auto size = std::max(left->size(), right->size());
    left->resize(size, 0);
    right->resize(size, 0);
    if (*left == *right) return 0;
    return *left < *right ? -1 : 1;
}

UpdateOffer read_update_document(std::string_view json_text, std::string_view platform) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(json_text);
    } catch (const nlohmann::json::exception&) {
        throw UpdateError::bad_document("not JSON");
    }
    auto text = [&](const nlohmann::json& object, const char* key) {
        if (!object.is_object() || !object.contains(key) || !object.at(key).is_string()) {
            throw UpdateError::bad_document(std::string("no text \"") + key + "\"");
        }
        return object.at(key).get<std::string>();
    };
    UpdateOffer offer;
    offer.version = text(doc, "version");
    if (!version_parts(offer.version)) throw UpdateError::bad_document("bad version");
    // The date only has to be text and is not checked further.
    offer.date = text(doc, "date");
    // Notes are optional: missing or non-text notes become an empty string rather than an error.
    offer.notes = doc.contains("notes") && doc.at("notes").is_string()
                      ? doc.at("notes").get<std::string>()
                      : std::string();
    if (!doc.contains("packages") || !doc.at("packages").is_object() ||
        !doc.at("packages").contains(platform)) {
        throw UpdateError::bad_document("no package for " + std::string(platform));
    }
    const auto& package = doc.at("packages").at(std::string(platform));
    offer.package.url = text(package, "url");
    if (!offer.package.url.starts_with("https://") && !offer.package.url.starts_with("http://")) {
        throw UpdateError::bad_document("the package address is not http(s)");
    }
    // is_number_unsigned turns away negative and fractional sizes, and a zero size is refused as
    // well.
    if (!package.contains("size") || !package.at("size").is_number_unsigned() ||
        package.at("size").get<std::uint64_t>() == 0) {
        throw UpdateError::bad_document("bad package size");
    }
    offer.package.size = package.at("size").get<std::uint64_t>();
    offer.package.sha256 = text(package, "sha256");
    if (!is_sha256_hex(offer.package.sha256)) throw UpdateError::bad_document("bad sha256");
    return offer;
}

}  // namespace dovrik::updater
