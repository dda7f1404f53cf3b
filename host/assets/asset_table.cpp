/*
 * Serves files embedded in the program, stored Brotli-compressed in a table searched by path. A
 * request path has its query and fragment stripped, is percent-decoded and forced to start with
 * '/'. Paths that could step outside the tree are refused. Unknown paths without an extension fall
 * back to the start page. load_asset then decompresses the body, while find_stored_asset returns
 * the compressed bytes untouched along with the original size.
 */
#include "assets/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace dovrik {
namespace {

constexpr std::string_view kStartPage = "/index.html";

std::span<const assets_detail::EmbeddedAsset> entries() {
    return {assets_detail::kEmbeddedAssets, assets_detail::kEmbeddedAssetCount};
}

const assets_detail::EmbeddedAsset* find(std::string_view path) {
    const auto all = entries();
    // Binary search requires kEmbeddedAssets to be sorted by path. lower_bound yields the first
    // entry not below path, which is a match only if equal.
    const auto it = std::lower_bound(
        all.begin(), all.end(), path,
        [](const assets_detail::EmbeddedAsset& e, std::string_view p) { return e.path < p; });
    if (it == all.end() || std::string_view(it->path) != path) return nullptr;
    return &*it;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// False for a malformed escape.
bool percent_decode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Two characters must follow '%', so a trailing "%4" or a bad escape like "%zz" makes the
        // whole path refused.
        if (i + 2 >= text.size()) return false;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

bool has_extension(std::string_view path) {
    // rfind returns npos when there is no '/', and npos + 1 wraps to 0, so the whole path is taken
    // as the name.
    const auto name = path.substr(path.rfind('/') + 1);
    return name.find('.') != std::string_view::npos;
}

std::string decompress(const assets_detail::EmbeddedAsset& entry) {
    // The buffer is sized from the table. A decoder failure or a decoded size other than
    // original_size counts as damage.
    std::string body(entry.original_size, '\0');
    std::size_t size = body.size();
    const auto result = BrotliDecoderDecompress(entry.compressed_size, entry.compressed, &size,
                                                reinterpret_cast<std::uint8_t*>(body.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.original_size) {
        throw std::runtime_error(std::string("embedded file is damaged: ") + entry.path);
    }
    return body;
}

}  // namespace

std::optional<std::string> resolve_asset_path(std::string_view request_path) {
    const auto end = request_path.find_first_of("?#");
    std::string path;
    if (!percent_decode(request_path.substr(0, end), path)) return std::nullopt;
    if (path.empty() || path[0] != '/') path = "/" + path;
    // These checks run after decoding, so "%2e%2e" and "%00" are caught as ".." and NUL. The "/.."
    // test also rejects any segment starting with two dots.
    if (path.find('\0') != std::string::npos || path.find("/..") != std::string::npos ||
        path.find("//") != std::string::npos) {
        return std::nullopt;
    }
    if (path == "/") return std::string(kStartPage);
    // An unknown path whose last segment has no dot, such as "/app/settings?x=1", resolves to the
    // start page. "/missing.js" is kept as is, and load_asset then finds nothing for it.
    if (find(path) == nullptr && !has_extension(path)) return std::string(kStartPage);
    return path;
}

std::optional<Asset> load_asset(std::string_view request_path) {
    const auto path = resolve_asset_path(request_path);
    if (!path) return std::nullopt;
    const auto* entry = find(*path);
    if (entry == nullptr) return std::nullopt;
    return Asset{entry->path, entry->content_type, decompress(*entry)};
}

std::optional<StoredAsset> find_stored_asset(std::string_view request_path) {
    const auto path = resolve_asset_path(request_path);
    if (!path) return std::nullopt;
    const auto* entry = find(*path);
    if (entry == nullptr) return std::nullopt;
    // The view points at the static embedded bytes, still compressed. original_size is passed
    // along because the view alone does not give it.
    return StoredAsset{
        entry->path, entry->content_type,
        std::string_view(reinterpret_cast<const char*>(entry->compressed), entry->compressed_size),
        entry->original_size};
}

std::size_t embedded_asset_count() {
    return assets_detail::kEmbeddedAssetCount;
}

}  // namespace dovrik
