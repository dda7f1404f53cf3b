#include "browser/browser_server.hpp"

#include <httplib.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "assets/asset_table.hpp"
#include "assets/content_security_policy.hpp"
#include "assets/content_types.hpp"
#include "browser/browser_connections.hpp"
#include "browser/browser_key_page.hpp"
#include "browser/browser_transfer.hpp"
#include "dovrik/bounded_json.hpp"
#include "dovrik/crypto.hpp"
#include "platform/main_context.hpp"

namespace dovrik {
namespace {

constexpr const char* kJson = "application/json";

// The largest request body taken: a statement batch with a few medical files (each at most
// 7 MiB, 9.4 MiB as Base64 in a parameter) or a long statement import fits many times over,
// while a body without any limit lets one call claim all memory.
constexpr std::size_t kMaxBodyBytes = 64u << 20;

// A connection gets a worker only once its request head is in (see browser_connections.hpp):
// silent or dripping connections cost a file descriptor, not a thread. 32 workers serve the
// page's own pools (a browser opens up to six connections to one address, per profile)
// with room to spare.
ConnectionServer::Limits connection_limits() {
    ConnectionServer::Limits limits;
    limits.head_deadline = std::chrono::seconds(10);
    limits.io_timeout = std::chrono::seconds(5);
    limits.max_head_bytes = 16 * 1024;
    limits.max_waiting = 512;
    limits.workers = 32;
    limits.max_requests = 1000;
    return limits;
}

bool same_secret(const std::string& given, const std::string& token) {
    return given.size() == token.size() &&
           CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

std::string cookie_value(const httplib::Request& req, std::string_view name) {
    const std::string header = req.get_header_value("Cookie");
    std::string_view rest = header;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        const auto eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
            return std::string(pair.substr(eq + 1));
        }
    }
    return {};
}

std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

// The request's own address without the token, for the redirect that follows the token's
// exchange for a cookie.
std::string without_token(const httplib::Request& req) {
    std::string query;
    for (const auto& [key, value] : req.params) {
        if (key == "token") continue;
        query += (query.empty() ? "?" : "&") + percent_encode(key) + "=" + percent_encode(value);
    }
    const auto path_end = req.target.find('?');
    return req.target.substr(0, path_end) + query;
}

// Sets the body through a provider of known length: the library then sends it as it is.
// Compressing on loopback costs far more time than it saves (Brotli at its top quality takes
// seconds for a megabyte of rows).
void send_as_is(httplib::Response& res, std::string body, std::string_view content_type) {
    auto shared = std::make_shared<const std::string>(std::move(body));
    res.set_content_provider(
        shared->size(), std::string(content_type),
        [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            sink.write(shared->data() + offset, length);
            return true;
        });
}

void reject(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    send_as_is(res, nlohmann::json(message).dump(), kJson);
}

// A request turned away before its body was read: the connection ends with the answer.
void refuse(httplib::Response& res, int status, const std::string& message) {
    reject(res, status, message);
    res.set_header("Connection", "close");
}

// A browser opening a page (not a script, a file or a call).
bool wants_page(const httplib::Request& req) {
    return (req.method == "GET" || req.method == "HEAD") && !req.path.starts_with("/bridge/") &&
           req.get_header_value("Accept").find("text/html") != std::string::npos;
}

std::optional<std::size_t> declared_length(const httplib::Request& req) {
    if (!req.has_header("Content-Length")) return std::nullopt;
    const std::string text = req.get_header_value("Content-Length");
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error != std::errc() || end != text.data() + text.size()) return SIZE_MAX;
    return length;
}

int status_for(Outcome::Kind kind) {
    switch (kind) {
        case Outcome::Kind::ok:
            return 200;
        case Outcome::Kind::failed:
            return 422;
        case Outcome::Kind::bad_arguments:
            return 400;
        case Outcome::Kind::unknown_command:
            return 404;
    }
    return 500;
}

}  // namespace

struct BrowserServer::Impl {
    const Dispatcher& dispatcher;
    GMainContext* ui_context;
    std::string token;
    ConnectionServer server{connection_limits()};
    TransferFolder transfer;
    std::thread listener;
    int port = 0;

    Impl(const Dispatcher& d, GMainContext* ui, std::string t)
        : dispatcher(d), ui_context(ui), token(std::move(t)) {
        server.set_payload_max_length(kMaxBodyBytes);
        // Requests are judged on their head alone, before any body is read: here for a client
        // that waits for "100 Continue", in the pre-routing handler for every other.
        server.set_expect_100_continue_handler(
            [this](const httplib::Request& req, httplib::Response& res) {
                return at_the_door(req, res) ? res.status : 100;
            });
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            return at_the_door(req, res) ? httplib::Server::HandlerResponse::Handled
                                         : httplib::Server::HandlerResponse::Unhandled;
        });
        server.Post(R"(/bridge/([^/]+))", [this](const httplib::Request& req,
                                                 httplib::Response& res) { call(req, res); });
        server.Post("/transfer/export", [this](const httplib::Request& req,
                                               httplib::Response& res) { export_file(req, res); });
        server.Get(
            R"(/transfer/download/([A-Za-z0-9_-]+))",
            [this](const httplib::Request& req, httplib::Response& res) { download(req, res); });
        server.Post("/transfer/import", [this](const httplib::Request& req,
                                               httplib::Response& res) { import_file(req, res); });
        server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            serve_file(req, res);
        });
        server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_header("Referrer-Policy", "no-referrer");
            if (!res.has_header("Cache-Control")) res.set_header("Cache-Control", "no-store");
        });
    }

    std::string own_host() const { return "127.0.0.1:" + std::to_string(port); }

    // Answers what is decided at the door (refusals, the token's exchange for a cookie) and
    // returns true then; false lets the request through to its handler.
    bool at_the_door(const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Host") != own_host()) {
            refuse(res, 403, "запрос отклонён: чужой адрес сервера в заголовке Host");
            return true;
        }
        if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + own_host()) {
            refuse(res, 403, "запрос отклонён: запрос пришёл с чужой страницы (Origin)");
            return true;
        }
        if (req.method == "GET" && req.has_param("token")) {
            if (!same_secret(req.get_param_value("token"), token)) {
                refuse_without_key(req, res, "запрос отклонён: неверный ключ доступа");
                return true;
            }
            res.status = 303;
            res.set_header("Set-Cookie", std::string(kCookieName) + "=" + token +
                                             "; HttpOnly; SameSite=Strict; Path=/");
            res.set_header("Location", without_token(req));
            return true;
        }
        if (!same_secret(cookie_value(req, kCookieName), token)) {
            refuse_without_key(req, res, "запрос отклонён: нет ключа доступа этого запуска");
            return true;
        }
        if (const auto length = declared_length(req); length && *length > kMaxBodyBytes) {
            refuse(res, 413, "запрос отклонён: тело запроса больше 64 МиБ");
            return true;
        }
        return false;
    }

    // A browser that opens the address without this run's key gets a page that says where the
    // key is; everything else gets the message.
    void refuse_without_key(const httplib::Request& req, httplib::Response& res,
                            const std::string& message) {
        if (!wants_page(req)) {
            refuse(res, 403, message);
            return;
        }
        const std::string language = key_page_language(req.get_header_value("Accept-Language"));
        res.status = 403;
        res.set_header("Content-Security-Policy", content_security_policy(port));
        res.set_header("Content-Language", language);
        res.set_header("Vary", "Accept-Language");
        res.set_header("Connection", "close");
        send_as_is(res, key_page_html(language, port), "text/html; charset=utf-8");
    }

    void call(const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        const auto args =
            req.body.empty() ? nlohmann::json::object() : parse_bounded_json_or_discarded(req.body);
        if (args.is_discarded()) {
            reject(res, 400, "тело запроса должно быть JSON");
            return;
        }
        send_outcome(res, run(name, args));
    }

    // Command bodies run on the UI thread, one at a time, exactly as in the window.
    Outcome run(const std::string& name, const nlohmann::json& args) {
        auto answered = std::make_shared<std::promise<Outcome>>();
        auto outcome_future = answered->get_future();
        // `name` and `args` are only read while dispatch() runs, and this thread waits longer.
        invoke_on(ui_context, [this, &name, &args, answered] {
            dispatcher.dispatch(name, args, [answered](Outcome outcome) {
                answered->set_value(std::move(outcome));
            });
        });
        return outcome_future.get();
    }

    static void send_outcome(httplib::Response& res, const Outcome& outcome) {
        if (outcome.is_ok()) {
            res.status = 200;
            send_as_is(res, outcome.text, kJson);
        } else {
            reject(res, status_for(outcome.kind), outcome.text);
        }
    }

    // An export written by the window's own command into the private transfer folder, then
    // offered as a download: {"kind": "encrypted" | "open", "googleSub", "password", "name"}.
    void export_file(const httplib::Request& req, httplib::Response& res) {
        const auto args =
            req.body.empty() ? nlohmann::json::object() : parse_bounded_json_or_discarded(req.body);
        if (args.is_discarded() || !args.is_object()) {
            reject(res, 400, "тело запроса должно быть JSON");
            return;
        }
        const auto kind = args.find("kind");
        const bool encrypted = kind != args.end() && *kind == "encrypted";
        if (!encrypted && (kind == args.end() || *kind != "open")) {
            reject(res, 400, "неизвестный вид выгрузки");
            return;
        }
        const std::string extension = encrypted ? ".dovrik" : ".zip";
        const auto path = transfer.new_path(extension);
        nlohmann::json command_args = {{"path", path.string()}};
        if (encrypted) {
            for (const char* key : {"googleSub", "password"}) {
                if (args.contains(key)) command_args[key] = args[key];
            }
        }
        const Outcome outcome =
            run(encrypted ? "data_export_encrypted" : "data_export_open", command_args);
        if (!outcome.is_ok()) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            send_outcome(res, outcome);
            return;
        }
        const auto name = args.find("name");
        const std::string file_name = download_name(
            name != args.end() && name->is_string() ? name->get<std::string>() : "", extension);
        const std::string id = transfer.offer({path, file_name});
        send_as_is(
            res,
            nlohmann::json{{"download", "/transfer/download/" + id}, {"name", file_name}}.dump(),
            kJson);
    }

    // A prepared export, streamed from its file and removed once sent.
    void download(const httplib::Request& req, httplib::Response& res) {
        const auto offered = transfer.take(req.matches[1]);
        std::error_code error;
        const auto size =
            offered ? std::filesystem::file_size(offered->path, error) : std::uintmax_t{0};
        if (!offered || error) {
            reject(res, 404, "выгрузка не найдена или уже скачана");
            return;
        }
        auto file = std::make_shared<std::ifstream>(offered->path, std::ios::binary);
        res.status = 200;
        res.set_header("Content-Disposition",
                       "attachment; filename=\"" + offered->file_name + "\"");
        res.set_content_provider(
            static_cast<std::size_t>(size), "application/octet-stream",
            [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                std::array<char, 64 * 1024> buffer{};
                file->clear();
                file->seekg(static_cast<std::streamoff>(offset));
                file->read(buffer.data(),
                           static_cast<std::streamsize>(std::min(length, buffer.size())));
                const auto got = file->gcount();
                if (got <= 0) return false;
                sink.write(buffer.data(), static_cast<std::size_t>(got));
                return true;
            },
            [path = offered->path](bool) {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            });
    }

    // An uploaded .dovrik file (multipart field "file", with "googleSub", "password" and
    // "allowOtherAccount"), read by the window's own import command and removed afterwards.
    void import_file(const httplib::Request& req, httplib::Response& res) {
        if (!req.is_multipart_form_data() || !req.has_file("file")) {
            reject(res, 400, "не передан файл выгрузки");
            return;
        }
        const auto path = transfer.new_path(".dovrik");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            const auto content = req.get_file_value("file").content;
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
            if (!out) {
                reject(res, 500, "не удалось сохранить загруженный файл");
                return;
            }
        }
        const nlohmann::json args = {
            {"path", path.string()},
            {"googleSub", req.get_file_value("googleSub").content},
            {"password", req.get_file_value("password").content},
            {"allowOtherAccount", req.get_file_value("allowOtherAccount").content == "true"},
        };
        const Outcome outcome = run("data_import", args);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        send_outcome(res, outcome);
    }

    void serve_file(const httplib::Request& req, httplib::Response& res) const {
        const auto path_end = req.target.find('?');
        const auto request_path = std::string_view(req.target).substr(0, path_end);
        const auto stored = find_stored_asset(request_path);
        if (!stored) {
            reject(res, 404, "файл не найден");
            return;
        }
        if (is_html_content_type(stored->content_type)) {
            res.set_header("Content-Security-Policy", content_security_policy(port));
        }
        // Bundled files carry a content hash in their names, so they never change under a name.
        if (stored->path.starts_with("/assets/")) {
            res.set_header("Cache-Control", "public, max-age=31536000, immutable");
        }
        res.set_header("Vary", "Accept-Encoding");
        res.status = 200;
        // Sent through a provider of known length: the library then leaves the body as it is
        // instead of compressing it again on every request.
        if (accepts_brotli(req)) {
            res.set_header("Content-Encoding", "br");
            send_bytes(res, stored->brotli, stored->content_type);
        } else {
            send_as_is(res, std::move(load_asset(request_path)->body), stored->content_type);
        }
    }

    static bool accepts_brotli(const httplib::Request& req) {
        const std::string accepted = req.get_header_value("Accept-Encoding");
        std::string_view rest = accepted;
        while (!rest.empty()) {
            const auto end = rest.find(',');
            std::string_view item = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
            const auto params = item.find(';');
            std::string_view name = item.substr(0, params);
            while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
            if (name != "br") continue;
            const auto q = item.find("q=");
            if (q == std::string_view::npos) return true;
            return std::strtod(std::string(item.substr(q + 2)).c_str(), nullptr) > 0;
        }
        return false;
    }

    static void send_bytes(httplib::Response& res, std::string_view bytes,
                           std::string_view content_type) {
        res.set_content_provider(
            bytes.size(), std::string(content_type),
            [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                sink.write(bytes.data() + offset, length);
                return true;
            });
    }
};

BrowserServer::BrowserServer(const Dispatcher& dispatcher, GMainContext* ui_context,
                             std::string token)
    : impl_(std::make_unique<Impl>(dispatcher, ui_context, std::move(token))) {}

BrowserServer::~BrowserServer() {
    stop();
}

int BrowserServer::bind(int port) {
    errno = 0;
    const int bound = impl_->server.bind_exclusive("127.0.0.1", port);
    if (bound <= 0) {
        const int error = errno;
        if (port == 0) throw std::runtime_error("no free port on 127.0.0.1");
        if (error == EADDRINUSE || error == 0) {
            throw std::runtime_error("port " + std::to_string(port) +
                                     " on 127.0.0.1 is already in use");
        }
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + " (" +
                                 std::strerror(error) + ")");
    }
    impl_->port = bound;
    return bound;
}

void BrowserServer::start() {
    impl_->listener = std::thread([this] { impl_->server.listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BrowserServer::stop() {
    if (!impl_) return;
    impl_->server.shut_down();
    if (impl_->listener.joinable()) impl_->listener.join();
}

int BrowserServer::port() const {
    return impl_->port;
}

std::string BrowserServer::start_address() const {
    return "http://" + impl_->own_host() + "/?token=" + impl_->token;
}

std::string new_browser_token() {
    return crypto::base64url_encode(crypto::random_bytes(32));
}

}  // namespace dovrik
