/*
 * Keeps a private temporary folder for browser transfers; it is created when the object is built
 * and removed with its contents when the object is destroyed. Random file names inside the folder
 * are handed out. Prepared files are offered under random ids in a mutex-guarded map, and each id
 * can be taken once. Download names suggested by a client are checked and replaced when not plain.
 */
#include "browser/browser_transfer.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <system_error>

#include "dovrik/crypto.hpp"

namespace dovrik {

TransferFolder::TransferFolder() {
    GError* error = nullptr;
    // g_dir_make_tmp creates the folder with mode 0700.
    gchar* made = g_dir_make_tmp("dovrik-transfer-XXXXXX", &error);
    // The GError is freed before throwing, keeping its message.
    if (made == nullptr) {
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("cannot create the transfer folder: " + message);
    }
    folder_ = made;
    g_free(made);
}

TransferFolder::~TransferFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::filesystem::path TransferFolder::new_path(const std::string& extension) const {
    // 16 random bytes give 32 hex characters, then the extension.
    return folder_ / (crypto::hex_encode(crypto::random_bytes(16)) + extension);
}

std::string TransferFolder::offer(Download download) {
    const std::string id = crypto::base64url_encode(crypto::random_bytes(24));
    const std::lock_guard lock(mutex_);
    offered_.emplace(id, std::move(download));
    return id;
}

std::optional<TransferFolder::Download> TransferFolder::take(const std::string& id) {
    const std::lock_guard lock(mutex_);
    const auto found = offered_.find(id);
    if (found == offered_.end()) return std::nullopt;
    // The entry is erased, so a second take of the same id returns std::nullopt.
    Download download = std::move(found->second);
    offered_.erase(found);
    return download;
}

std::string download_name(const std::string& name, const std::string& extension) {
    // "backup.zip" with ".zip" passes. "a/b.zip" (a slash), ".zip" (leading dot, no stem) or a
    // name over 100 characters becomes "dovrik.zip".
    const bool plain = !name.empty() && name.size() <= 100 && name.front() != '.' &&
                       name.ends_with(extension) && name.size() > extension.size() &&
                       std::all_of(name.begin(), name.end(), [](unsigned char c) {
                           return std::isalnum(c) || c == '-' || c == '_' || c == '.';
                       });
    return plain ? name : "dovrik" + extension;
}

}  // namespace dovrik
