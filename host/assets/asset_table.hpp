// The interface's files, embedded into the executable at build time (Brotli-compressed) and
// served by path to the web view and to browser mode.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dovrik {

namespace assets_detail {
struct EmbeddedAsset {
    const char* path;
    const char* content_type;
    const unsigned char* compressed;
    std::size_t compressed_size;
    std::size_t original_size;
};
// Sorted by path; defined by the generated index.
extern const EmbeddedAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;
}  // namespace assets_detail

struct Asset {
    std::string_view path;
    std::string_view content_type;
    std::string body;  // decompressed
};

// Maps a request path ("/", "/goals?x#y", "/assets/app.js") to the path of the file that answers
// it: the query and fragment are dropped, "%XX" escapes decoded, "/" is the start page, and a
// path without a file extension that names no file is a page of the interface's own router, so
// it gets the start page too. Returns nullopt for paths that can never name a file ("..").
std::optional<std::string> resolve_asset_path(std::string_view request_path);

// The decompressed file for a request path, or nullopt when no file answers it.
std::optional<Asset> load_asset(std::string_view request_path);

// The file as stored: its Brotli bytes live as long as the process, so they can be sent as they
// are to a client that accepts Brotli.
struct StoredAsset {
    std::string_view path;
    std::string_view content_type;
    std::string_view brotli;
    std::size_t original_size;
};
std::optional<StoredAsset> find_stored_asset(std::string_view request_path);

// Every embedded path, for diagnostics and tests.
std::size_t embedded_asset_count();

}  // namespace dovrik
