// Content type of a served file, chosen by its extension. Shared by the build-time asset packer
// and the servers, so both agree on what a path is.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace dovrik {

// Returned when the last path segment has no dot or its extension is not in the table.
inline constexpr std::string_view kFallbackContentType = "application/octet-stream";

inline std::string_view content_type_for(std::string_view path) {
    // Lookup is on the text after the last dot only, so "app.min.js" is found as ".js" while
    // "data.tar.gz" falls back.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kByExtension{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".gif", "image/gif"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".txt", "text/plain; charset=utf-8"},
        {".xml", "application/xml"},
    }};
    // Only the last segment is searched for a dot, so a dot in a directory name such as
    // "/v1.2/readme" is not taken as an extension.
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return kFallbackContentType;
    const auto extension = name.substr(dot);
    for (const auto& [known, type] : kByExtension) {
        if (extension.size() != known.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < known.size() && same; ++i) {
            const char c = extension[i];
            // ASCII capitals are folded before comparing, so "LOGO.PNG" gets image/png; the table
            // itself must hold lower case only.
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == known[i];
        }
        if (same) return type;
    }
    return kFallbackContentType;
}

// A prefix test, so "text/html; charset=utf-8" counts as HTML while text/plain does not.
inline bool is_html_content_type(std::string_view type) {
    return type.starts_with("text/html");
}

}  // namespace dovrik
