// The one error type of the request handlers. It carries what the HTTP boundary answers: a
// status, a machine code for the body's `error` field and an optional human text.
#pragma once

#include <stdexcept>
#include <string>

namespace dovrik::server {

class ApiError : public std::runtime_error {
  public:
    ApiError(int status, std::string code, std::string message = {})
        : std::runtime_error(code),
          status_(status),
          code_(std::move(code)),
          message_(std::move(message)) {}

    int status() const noexcept { return status_; }
    const std::string& code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }

  private:
    int status_;
    std::string code_;
    std::string message_;
};

inline ApiError invalid_request(std::string message) {
    return ApiError(400, "invalid_request", std::move(message));
}
// Only for a missing, unknown, expired or revoked credential: the client answers a 401 by
// refreshing its tokens or signing out.
inline ApiError unauthorized() {
    return ApiError(401, "unauthorized");
}
// The database could not be reached; the client may try again shortly.
inline ApiError database_unavailable() {
    return ApiError(503, "unavailable", "the server cannot reach its database; try again shortly");
}
inline ApiError not_found() {
    return ApiError(404, "not_found");
}

}  // namespace dovrik::server
