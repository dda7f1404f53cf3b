// The signed update document at "/updates/latest.json":
//   { "version": "0.20.0", "date": "2026-12-14", "notes": "…",
//     "packages": { "linux-amd64": { "url": "https://…/dovrik_0.20.0_amd64.deb",
//                                    "size": 12345, "sha256": "<64 hex>" } } }
// Only a document whose minisign signature verified is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dovrik::updater {

struct UpdatePackage {
    std::string url;
    std::uint64_t size = 0;
    std::string sha256;  // lower-case hex
};

struct UpdateOffer {
    std::string version;
    std::string date;
    std::string notes;
    UpdatePackage package;
};

// The key of this build's package in "packages": "linux-" + the Debian architecture.
std::string_view this_platform();

// Throws UpdateError (bad document) when a field is missing or malformed or the document has no
// package for `platform`.
UpdateOffer read_update_document(std::string_view json_text, std::string_view platform);

// Compares dotted numeric versions ("0.19.0" < "0.20.0" < "1.0"); nullopt when either is not
// one.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

}  // namespace dovrik::updater
