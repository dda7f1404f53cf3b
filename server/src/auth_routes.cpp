/*
 * Registers the sign-in endpoints: Telegram sign-in through a start/poll pair and an HTML
 * confirmation page, Google ID-token sign-in and linking, and refresh-token rotation and logout.
 * Each handler is wrapped in guarded, reads its JSON body through the request_body helpers and
 * answers JSON, except the confirmation page, which answers HTML even when refusing. Both sign-in
 * paths answer with the shape built by sign_in_answer.
 */
#include <map>

#include "accounts.hpp"
#include "http_support.hpp"
#include "request_body.hpp"
#include "routes.hpp"

namespace dovrik::server {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// The upper bound given to required_text for `id_token`: 16 * 1024 = 16384 bytes.
constexpr std::size_t kMaxIdTokenBytes = 16 * 1024;

DeviceInfo device_from(const json& body) {
    // A missing `device` object is a 400. Platform and app version are required texts with bounds
    // 32 and 64.
    const json* device = optional_object(body, "device");
    if (!device) throw invalid_request("`device` is required");
    return DeviceInfo{required_text(*device, "platform", 32),
                      required_text(*device, "app_version", 64)};
}

bool consent_from(const json& body) {
    const json* consent = optional_object(body, "consent");
    // True only when both flags are set. A missing `consent` object yields false rather than an
    // error.
    return consent && optional_flag(*consent, "age18") && optional_flag(*consent, "terms");
}

json sign_in_answer(const IssuedTokens& tokens, const Account& account, bool is_new) {
    return {{"access", tokens.access},
            {"refresh", tokens.refresh},
            {"device_id", tokens.device_id},
            {"user", accounts::user_json(account)},
            {"is_new", is_new}};
}

void require_google(const GoogleIdTokenVerifier& google) {
    if (!google.enabled()) {
        throw ApiError(503, "google_unavailable", "Google sign-in is not configured");
    }
}

void send_page(Response& res, const PageResponse& page) {
    res.status = page.status;
    for (const auto& [name, value] : ConfirmPage::headers()) res.set_header(name, value);
    res.set_content(page.html, "text/html; charset=utf-8");
}

// The page answers in HTML, a refusal included.
bool page_rate_limited(Services& s, const Request& req, Response& res) {
    // Keyed by the client address from the trusted-proxy logic. A non-empty wait means the limit
    // is hit.
    const auto wait = s.limits.confirm_page.take(s.proxies.client_address(req));
    if (!wait) return false;
    send_page(res, ConfirmPage::too_many_requests());
    // Retry-After carries the wait's count.
    res.set_header("Retry-After", std::to_string(wait->count()));
    return true;
}

void register_telegram(httplib::Server& http, Services& s) {
    http.Post("/auth/telegram/start", guarded([&s](const Request& req, Response& res) {
                  // The limit is charged before the body is parsed, so malformed requests spend it
                  // too.
                  s.limits.sign_in_start.spend(s.proxies.client_address(req));
                  const json body = json_body(req);
                  const auto started =
                      s.logins.start_sign_in(device_from(body), consent_from(body));
                  send_json(res, 200,
                            {{"start_url", started.start_url},
                             {"confirm_code", started.confirm_code},
                             {"poll_token", started.poll_token},
                             {"expires_at", iso_utc(started.expires_at)}});
              }));
    http.Post("/auth/telegram/poll", guarded([&s](const Request& req, Response& res) {
                  s.limits.poll.spend(s.proxies.client_address(req));
                  const json body = json_body(req);
                  const auto outcome = s.logins.poll(required_text(body, "poll_token", 256));
                  // A pending outcome answers its status and expiry; a finished one answers the
                  // full sign-in tokens and user.
                  if (outcome.pending) {
                      send_json(
                          res, 200,
                          {{"status", "pending"}, {"expires_at", iso_utc(outcome.expires_at)}});
                  } else {
                      send_json(res, 200,
                                sign_in_answer(outcome.tokens, outcome.account, outcome.is_new));
                  }
              }));

    // The confirmation page that stands in for the bot.
    const std::string confirm_route = std::string(kConfirmPath) + "([A-Za-z0-9_-]{1,64})";
    // The handle is 1 to 64 characters from letters, digits, '_' and '-', captured as matches[1].
    // Other paths under the prefix match no route.
    http.Get(confirm_route, guarded([&s](const Request& req, Response& res) {
                 // Rate-limited before the page is built, for both the GET and the POST.
                 if (page_rate_limited(s, req, res)) return;
                 send_page(res, s.page.show(req.matches[1].str()));
             }));
    http.Post(confirm_route, guarded([&s](const Request& req, Response& res) {
                  if (page_rate_limited(s, req, res)) return;
                  std::map<std::string, std::string> form;
                  // std::map::emplace keeps the first value of a repeated form field and ignores
                  // later ones.
                  for (const auto& [name, value] : req.params) form.emplace(name, value);
                  send_page(res, s.page.answer(req.matches[1].str(), form));
              }));
}

void register_google(httplib::Server& http, Services& s) {
    http.Post("/auth/google", guarded([&s](const Request& req, Response& res) {
                  const json body = json_body(req);
                  const std::string id_token = required_text(body, "id_token", kMaxIdTokenBytes);
                  const DeviceInfo device = device_from(body);
                  const bool consent = consent_from(body);
                  // The body is validated before this check, so a malformed request gets 400 even
                  // when Google sign-in is off.
                  require_google(s.google);
                  const GoogleIdentity identity = s.google.verify(id_token);
                  // Account sign-in and session start run in the same write, sharing one tx.
                  const json answer = s.db.write([&](DbSession& tx) {
                      const auto signed_in =
                          accounts::sign_in_with_google(tx, identity, consent, s.clock.now());
                      const auto issued =
                          s.tokens.start_session(tx, signed_in.account.id, "google", device);
                      return sign_in_answer(issued, signed_in.account, signed_in.is_new);
                  });
                  send_json(res, 200, answer);
              }));
    http.Post(
        "/auth/google/link", guarded([&s](const Request& req, Response& res) {
            // The bearer token is checked first, so a bad credential gets 401 before the body is
            // looked at.
            const Caller who = s.tokens.authenticate(bearer_token(req));
            const json body = json_body(req);
            const std::string id_token = required_text(body, "id_token", kMaxIdTokenBytes);
            require_google(s.google);
            const GoogleIdentity identity = s.google.verify(id_token);
            // Links the verified Google identity to the caller's own account only.
            s.db.write([&](DbSession& tx) { accounts::link_google(tx, who.account_id, identity); });
            send_no_content(res);
        }));
}

void register_tokens(httplib::Server& http, Services& s) {
    http.Post("/auth/refresh", guarded([&s](const Request& req, Response& res) {
                  const json body = json_body(req);
                  // Answers the new access and refresh pair from the rotation.
                  const auto rotated = s.tokens.rotate(required_text(body, "refresh", 256));
                  send_json(res, 200, {{"access", rotated.access}, {"refresh", rotated.refresh}});
              }));
    http.Post("/auth/logout", guarded([&s](const Request& req, Response& res) {
                  const json body = json_body(req);
                  s.tokens.revoke(required_text(body, "refresh", 256));
                  send_no_content(res);
              }));
}

}  // namespace

// httplib tries routes in registration order, so the Telegram routes come first, then Google, then
// tokens.
void register_auth_routes(httplib::Server& http, Services& services) {
    register_telegram(http, services);
    register_google(http, services);
    register_tokens(http, services);
}

}  // namespace dovrik::server
