/*
 * Registers the signed-in user's HTTP routes: the account, notification preferences, feedback and
 * Telegram linking. Each handler is wrapped by guarded and identifies the caller by the bearer
 * token through s.tokens. Reads run inside s.db.read and changes inside s.db.write. Routes that
 * take a body authenticate before reading it, so the body of an unauthenticated request is never
 * parsed.
 */
#include "accounts.hpp"
#include "http_support.hpp"
#include "notification_prefs.hpp"
#include "request_body.hpp"
#include "routes.hpp"

namespace dovrik::server {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// The caller's account, read with the token check in one statement.
Account signed_in_account(Services& s, const Request& req) {
    const std::string token = bearer_token(req);
    // The token check and the account load share one read, so both see the same database state.
    return s.db.read([&](DbSession& db) { return s.tokens.signed_in_account(db, token); });
}

}  // namespace

void register_account_routes(httplib::Server& http, Services& s) {
    http.Get("/me", guarded([&s](const Request& req, Response& res) {
                 send_json(res, 200, accounts::me_json(signed_in_account(s, req)));
             }));
    http.Delete("/me", guarded([&s](const Request& req, Response& res) {
                    const Caller who = s.tokens.authenticate(bearer_token(req));
                    // Only the account id from authentication is used; the removal runs in its own
                    // write.
                    s.db.write([&](DbSession& tx) { accounts::remove(tx, who.account_id); });
                    send_no_content(res);
                }));

    http.Get("/me/notifications", guarded([&s](const Request& req, Response& res) {
                 const std::string token = bearer_token(req);
                 // Here authentication uses the read session, so the check and the load share one
                 // read.
                 const auto prefs = s.db.read([&](DbSession& db) {
                     return notification_prefs::load(db,
                                                     s.tokens.authenticate(db, token).account_id);
                 });
                 send_json(res, 200, notification_prefs::to_json(prefs));
             }));
    http.Patch("/me/notifications", guarded([&s](const Request& req, Response& res) {
                   const Caller who = s.tokens.authenticate(bearer_token(req));
                   const json body = json_body(req);
                   const auto prefs = s.db.write([&](DbSession& tx) {
                       // Loading, patching and saving inside one write keeps another patch from
                       // landing between the read and the save. The response returns the
                       // preferences as saved.
                       auto updated = notification_prefs::patched(
                           notification_prefs::load(tx, who.account_id), body);
                       notification_prefs::save(tx, who.account_id, updated);
                       return updated;
                   });
                   send_json(res, 200, notification_prefs::to_json(prefs));
               }));

    http.Post("/feedback", guarded([&s](const Request& req, Response& res) {
                  const Caller who = s.tokens.authenticate(bearer_token(req));
                  const json body = json_body(req);
                  // The text is read from "text" and bounded by kMaxFeedbackBytes before any write
                  // begins.
                  const std::string text = required_text(body, "text", accounts::kMaxFeedbackBytes);
                  s.db.write([&](DbSession& tx) {
                      // The timestamp is taken from s.clock inside the write.
                      accounts::add_feedback(tx, who.account_id, text, s.clock.now());
                  });
                  send_no_content(res);
              }));

    // Telegram linking of a signed-in account.
    http.Get(
        "/telegram/status", guarded([&s](const Request& req, Response& res) {
            // Linked only reports whether the account has a Telegram id; the id itself is not
            // returned.
            send_json(res, 200, {{"linked", signed_in_account(s, req).telegram_id.has_value()}});
        }));
    http.Post("/telegram/link", guarded([&s](const Request& req, Response& res) {
                  const Caller who = s.tokens.authenticate(bearer_token(req));
                  // The link is started through s.logins, with no database write in this handler;
                  // the reply carries the URL that start_link returns.
                  send_json(res, 200, {{"url", s.logins.start_link(who.account_id)}});
              }));
    http.Delete(
        "/telegram/link", guarded([&s](const Request& req, Response& res) {
            const Caller who = s.tokens.authenticate(bearer_token(req));
            s.db.write([&](DbSession& tx) { accounts::unlink_telegram(tx, who.account_id); });
            send_no_content(res);
        }));
}

}  // namespace dovrik::server
