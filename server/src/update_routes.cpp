// The published update: "/updates/latest.json" (the signed document), its minisign signature
// "/updates/latest.json.minisig", and the packages it names under "/updates/packages/".
// Everything comes from the operator's updates folder (config "updates_dir"), written by
// scripts/publish-update.sh; without one every path answers 404. The server never signs:
// the signing key stays with whoever publishes.
#include <fstream>
#include <memory>

#include "http_support.hpp"
#include "routes.hpp"

namespace dovrik::server {
namespace {

using httplib::Request;
using httplib::Response;

void not_found(Response& res) {
    send_json(res, 404, {{"error", "not_found"}});
}

// A package file name: no folders, no hidden files.
bool is_package_name(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '+' ||
                        c == '~';
        if (!ok) return false;
    }
    return name.find("..") == std::string::npos;
}

// Streams a file so that a large package is never held in memory whole.
void send_file(Response& res, const std::filesystem::path& path, const char* content_type) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return not_found(res);
    const auto size = std::filesystem::file_size(path, error);
    if (error) return not_found(res);
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (!*file) return not_found(res);
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    res.set_content_provider(
        static_cast<std::size_t>(size), content_type,
        [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::array<char, 64 * 1024> buffer{};
            file->seekg(static_cast<std::streamoff>(offset));
            const auto want = std::min(length, buffer.size());
            file->read(buffer.data(), static_cast<std::streamsize>(want));
            const auto got = file->gcount();
            if (got <= 0) return false;
            sink.write(buffer.data(), static_cast<std::size_t>(got));
            return true;
        });
}

}  // namespace

void register_update_routes(httplib::Server& http, Services& s) {
    const auto folder = s.config.updates_dir;
    http.Get("/updates/latest.json", guarded([folder](const Request&, Response& res) {
                 if (folder.empty()) return not_found(res);
                 send_file(res, folder / "latest.json", "application/json");
             }));
    http.Get("/updates/latest.json.minisig", guarded([folder](const Request&, Response& res) {
                 if (folder.empty()) return not_found(res);
                 send_file(res, folder / "latest.json.minisig", "text/plain");
             }));
    http.Get(R"(/updates/packages/([^/]+))", guarded([folder](const Request& req, Response& res) {
                 const std::string name = req.matches[1];
                 if (folder.empty() || !is_package_name(name)) return not_found(res);
                 send_file(res, folder / "packages" / name,
                           "application/vnd.debian.binary-package");
             }));
}

}  // namespace dovrik::server
