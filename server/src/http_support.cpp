/*
 * Gives route handlers their shared answer helpers and the wrapper around them. send_json sets the
 * status, a no-store cache header and the JSON text, and send_error builds its `{error, message}`
 * body on top of it. json_body and bearer_token read the request's inputs and throw ApiError forms
 * instead of returning failures, and guarded() catches those and every other handler exception,
 * maps each exception type to a status and decides what reaches the log.
 */
#include "http_support.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "google_id_token.hpp"
#include "rate_limiter.hpp"
#include "request_body.hpp"
#include "sql_session.hpp"

namespace dovrik::server {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

void send_json(Response& res, int status, const json& body) {
    static const std::string content_type = "application/json";
    res.status = status;
    // Every JSON answer carries no-store, error answers included since send_error goes through
    // here, so no cache keeps an answer.
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(), content_type);
}

void send_no_content(Response& res) {
    res.status = 204;
    res.set_header("Cache-Control", "no-store");
}

void send_error(Response& res, const ApiError& error) {
    json body = {{"error", error.code()}};
    // The message is added only when non-empty, so an error without one yields just `{"error":
    // code}`.
    if (!error.message().empty()) body["message"] = error.message();
    if (error.status() == 401) res.set_header("WWW-Authenticate", "Bearer");
    send_json(res, error.status(), body);
}

const char* error_code_for(int status) {
    switch (status) {
        case 400:
            return "invalid_request";
        case 404:
            return "not_found";
        case 405:
            return "method_not_allowed";
        case 413:
            return "payload_too_large";
        case 414:
            return "uri_too_long";
        case 415:
            return "unsupported_media_type";
        default:
            // Statuses not listed fall to this line: 503 gives "internal", while 408 gives
            // "invalid_request".
            return status >= 500 ? "internal" : "invalid_request";
    }
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    // The size test comes first so std::equal never reads past the end of text; the unsigned char
    // casts keep tolower defined for negative chars. "bearer abc" matches the prefix "Bearer ".
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Requiring the JSON media type also keeps plain cross-site form posts out of the API: a
// browser sends this type only after a CORS preflight that the server has approved.
json json_body(const Request& req) {
    // A prefix test, so parameters such as "application/json; charset=utf-8" still pass.
    if (!starts_with_ignoring_case(req.get_header_value("Content-Type"), "application/json")) {
        throw ApiError(415, "unsupported_media_type", "send the body as application/json");
    }
    return parse_object(req.body);
}

std::string bearer_token(const Request& req) {
    const std::string header = req.get_header_value("Authorization");
    if (!starts_with_ignoring_case(header, "Bearer ")) throw unauthorized();
    // 7 is the length of "Bearer ", so "Bearer abc" yields "abc"; a header that is exactly "Bearer
    // " yields an empty token.
    return header.substr(7);
}

std::string loggable_path(const std::string& path) {
    // Everything after the confirmation prefix is replaced by an ellipsis; other paths are cut to
    // 200 characters, which bounds the log line.
    if (path.starts_with(kConfirmPath)) return std::string(kConfirmPath) + "…";
    return path.size() > 200 ? path.substr(0, 200) + "…" : path;
}

httplib::Server::Handler guarded(httplib::Server::Handler handler) {
    return [handler = std::move(handler)](const Request& req, Response& res) {
        try {
            handler(req, res);
        } catch (const TooManyRequests& error) {
            res.set_header("Retry-After", std::to_string(error.retry_after().count()));
            send_error(res, error);
        } catch (const ApiError& error) {
            send_error(res, error);
        } catch (const InvalidIdToken& error) {
            // A bad token is the caller's fault, so it is answered as 400 with the token check's
            // own message.
            send_error(res, ApiError(400, "invalid_id_token", error.what()));
        } catch (const JwksUnavailable& error) {
            std::fprintf(stderr, "Google key set unavailable: %s\n", error.what());
            send_error(res, ApiError(503, "google_unavailable",
                                     "Google sign-in is unavailable right now"));
        } catch (const DatabaseUnavailable& error) {
            // Only the method and the loggable path are logged, never the body or headers.
            std::fprintf(stderr, "%s %s: %s\n", req.method.c_str(), loggable_path(req.path).c_str(),
                         error.what());
            res.set_header("Retry-After", "5");
            send_error(res, database_unavailable());
        } catch (const std::exception& error) {
            // Anything else becomes a bare 500; the detail goes to stderr only.
            std::fprintf(stderr, "%s %s failed: %s\n", req.method.c_str(),
                         loggable_path(req.path).c_str(), error.what());
            send_error(res, ApiError(500, "internal"));
        }
    };
}

}  // namespace dovrik::server
