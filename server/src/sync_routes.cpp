/*
 * Registers the HTTP handlers for device sync. They read, store and re-wrap the account's wrapped
 * key, drop all sync data, push blobs, and page through them. Each handler first authenticates the
 * bearer token, then checks its body or query with the helpers in this file, and only then calls
 * the sync store with the caller's account id. Bad input is thrown as invalid_request or as a 413
 * ApiError from inside the handler bodies, which are wrapped in guarded, so nothing reaches the
 * database.
 */
#include <cctype>
#include <charconv>
#include <regex>

#include "http_support.hpp"
#include "request_body.hpp"
#include "routes.hpp"
#include "sync_store.hpp"

namespace dovrik::server {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// These limits are counted in characters of the JSON text, not in decoded bytes.
constexpr std::size_t kMaxWrappedKeyBytes = 1024;
constexpr std::size_t kMaxDeviceIdBytes = 128;
constexpr std::int64_t kMaxIterations = 10'000'000;

// The number of bytes standard Base64 with padding stands for; nullopt when it is not that.
std::optional<std::size_t> base64_length(std::string_view text) {
    // Standard padded Base64 comes in whole 4-character groups, so an empty text or a length such
    // as 7 is rejected at once.
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            // An '=' is allowed only in the last two positions, and once padding has begun any
            // other character is refused. So "A===" and "QU=I" fail.
            if (i + 2 < text.size()) return std::nullopt;
            ++padding;
        } else if (padding > 0 ||
                   !(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/')) {
            return std::nullopt;
        }
    }
    // Examples: "QUJD" gives 3, "QUI=" gives 4/4*3 - 1 = 2, and a 24-character text ending in "=="
    // gives 18 - 2 = 16.
    return text.size() / 4 * 3 - padding;
}

std::string key_id_of(const json& body) {
    // The pattern is static, so it is compiled once and then shared by every request.
    static const std::regex shape("^k-[A-Za-z0-9]{12}$");
    // The limit of 14 is "k-" plus 12 characters; the regex then enforces the exact shape.
    const std::string key_id = required_text(body, "key_id", 14);
    if (!std::regex_match(key_id, shape)) {
        throw invalid_request("key_id must be \"k-\" and 12 letters or digits");
    }
    return key_id;
}

sync::WrappedKey wrapped_key_of(const json& body) {
    sync::WrappedKey key;
    key.wrapped = required_text(body, "wrapped", kMaxWrappedKeyBytes);
    // The wrapped key must only be valid Base64. Its decoded length can be anything that fits
    // within 1024 characters.
    if (!base64_length(key.wrapped)) throw invalid_request("wrapped must be Base64");
    key.salt = required_text(body, "salt", 24);
    // A nullopt from base64_length compares unequal to 16, so text that is not Base64 also fails
    // here. Only 24 characters ending in "==" pass.
    if (base64_length(key.salt) != 16u) throw invalid_request("salt must be 16 bytes in Base64");
    const auto iterations = body.find("iterations");
    // A missing field, a float or a string is rejected before get is called. The range check keeps
    // iterations from 1 to 10,000,000.
    if (iterations == body.end() || !iterations->is_number_integer() ||
        iterations->get<std::int64_t>() < 1 || iterations->get<std::int64_t>() > kMaxIterations) {
        throw invalid_request("iterations must be a whole number from 1 to " +
                              std::to_string(kMaxIterations));
    }
    key.iterations = iterations->get<std::int64_t>();
    key.key_id = key_id_of(body);
    return key;
}

std::vector<std::string> items_of(const json& body, std::size_t max_blob_bytes) {
    const auto items = body.find("items");
    // An empty list is refused as well, so every push stores at least one blob.
    if (items == body.end() || !items->is_array() || items->empty()) {
        throw invalid_request("items must be a list of blobs");
    }
    // The count is checked before any blob is looked at, so too_many_items wins over
    // blob_too_large and over Base64 errors.
    if (items->size() > sync::kMaxItemsPerPush) {
        throw ApiError(
            413, "too_many_items",
            "a push carries at most " + std::to_string(sync::kMaxItemsPerPush) + " blobs");
    }
    std::vector<std::string> blobs;
    blobs.reserve(items->size());
    for (const auto& item : *items) {
        if (!item.is_string()) throw invalid_request("items must be a list of blobs");
        const auto& blob = item.get_ref<const std::string&>();
        // The bound applies to the encoded text, and it is checked before the Base64 shape. An
        // oversized blob therefore gets 413 even if it is not Base64.
        if (blob.size() > max_blob_bytes) {
            throw ApiError(413, "blob_too_large",
                           "a blob may be at most " + std::to_string(max_blob_bytes) + " bytes");
        }
        if (!base64_length(blob)) throw invalid_request("every blob must be Base64");
        blobs.push_back(blob);
    }
    return blobs;
}

std::int64_t cursor_of(const Request& req) {
    // A missing parameter yields empty text and is rejected like a malformed one.
    const std::string text = req.get_param_value("after");
    std::int64_t after = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), after);
    // from_chars refuses a leading space or '+', and the end check refuses trailing text such as
    // "12abc". After that, "0" is the smallest cursor accepted.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || after < 0) {
        throw invalid_request("after must be a sequence number");
    }
    return after;
}

}  // namespace

void register_sync_routes(httplib::Server& http, Services& s) {
    // An account without a key gets 200 with exists false, not an error.
    http.Get("/sync/key", guarded([&s](const Request& req, Response& res) {
                 const Caller who = s.tokens.authenticate(bearer_token(req));
                 const auto key =
                     s.db.read([&](DbSession& db) { return sync::load_key(db, who.account_id); });
                 if (!key) {
                     send_json(res, 200, {{"exists", false}});
                     return;
                 }
                 send_json(res, 200,
                           {{"exists", true},
                            {"wrapped", key->wrapped},
                            {"salt", key->salt},
                            {"iterations", key->iterations},
                            {"key_id", key->key_id}});
             }));
    http.Put("/sync/key", guarded([&s](const Request& req, Response& res) {
                 const Caller who = s.tokens.authenticate(bearer_token(req));
                 const json body = json_body(req);
                 // The whole body is validated before the write, so a bad field leaves the stored
                 // key untouched.
                 const auto key = wrapped_key_of(body);
                 const bool rewrap = optional_flag(body, "rewrap");
                 // rewrap selects put_key's update-only branch; without it, put_key stores a first
                 // key or accepts the same key again.
                 s.db.write([&](DbSession& tx) { sync::put_key(tx, who.account_id, key, rewrap); });
                 send_no_content(res);
             }));
    http.Delete("/sync", guarded([&s](const Request& req, Response& res) {
                    const Caller who = s.tokens.authenticate(bearer_token(req));
                    // drop runs in one write, so the key and the blobs go together.
                    s.db.write([&](DbSession& tx) { sync::drop(tx, who.account_id); });
                    send_no_content(res);
                }));

    http.Post("/sync/push", guarded([&s](const Request& req, Response& res) {
                  const Caller who = s.tokens.authenticate(bearer_token(req));
                  const json body = json_body(req);
                  // The device_id is stored with every blob of this push and is returned next to
                  // each blob in pulls.
                  const std::string device_id = required_text(body, "device_id", kMaxDeviceIdBytes);
                  const std::string key_id = key_id_of(body);
                  const auto items = items_of(body, s.config.sync.max_blob_bytes);
                  // push is given the Database itself and opens its own row-locked transaction. It
                  // returns the number of the last blob stored.
                  const std::int64_t last = sync::push(s.db, who.account_id, device_id, key_id,
                                                       items, s.config.sync.quota_bytes);
                  send_json(res, 200, {{"last_seq", last}});
              }));
    http.Get(
        "/sync/pull", guarded([&s](const Request& req, Response& res) {
            const Caller who = s.tokens.authenticate(bearer_token(req));
            const std::int64_t after = cursor_of(req);
            std::optional<std::string> key_id;
            // Without key_id no key check is made. When key_id is present, even as an empty
            // string, it must equal the current key or the pull gets 409.
            if (req.has_param("key_id")) key_id = req.get_param_value("key_id");
            // Page sizes come from the defaults kPageItems and kPageBytes.
            sync::Page page = sync::pull(s.db, who.account_id, after, key_id);
            json items = json::array();
            for (auto& item : page.items) {
                items.push_back(
                    {{"device_id", std::move(item.device_id)}, {"blob", std::move(item.blob)}});
            }
            send_json(
                res, 200,
                {{"items", std::move(items)}, {"last_seq", page.last_seq}, {"more", page.more}});
        }));
}

}  // namespace dovrik::server
