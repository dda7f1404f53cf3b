// What every route handler shares: JSON answers and error bodies, the JSON request body, the
// bearer token, and the wrapper that turns the handlers' typed errors into answers.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "api_error.hpp"

namespace dovrik::server {

inline constexpr const char* kConfirmPath = "/telegram/confirm/";

void send_json(httplib::Response& res, int status, const nlohmann::json& body);
void send_no_content(httplib::Response& res);
void send_error(httplib::Response& res, const ApiError& error);
// The `error` code of an answer that the HTTP library produced itself (404, 413 …).
const char* error_code_for(int status);

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

// The request's body as a JSON object; 415 unless it is sent as application/json.
nlohmann::json json_body(const httplib::Request& req);
// The token of an `Authorization: Bearer` header; 401 without one.
std::string bearer_token(const httplib::Request& req);

// The route for logs: the handle in a confirmation address is a credential of its own.
std::string loggable_path(const std::string& path);

// Runs the handler and answers its failures: ApiError as it says, a bad Google ID token as 400,
// unavailable Google keys as 503, anything else as 500 (logged without the request's content).
httplib::Server::Handler guarded(httplib::Server::Handler handler);

}  // namespace dovrik::server
