#include "api_server.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include "accounts.hpp"
#include "api_error.hpp"
#include "notification_prefs.hpp"
#include "request_body.hpp"
#include "text_checks.hpp"

namespace dovrik::server {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

constexpr std::chrono::minutes kPruneInterval{10};
constexpr std::size_t kMaxFeedbackBytes = 10000;
constexpr const char* kConfirmPath = "/telegram/confirm/";

void send_json(Response& res, int status, const json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(), "application/json");
}

void send_no_content(Response& res) {
    res.status = 204;
    res.set_header("Cache-Control", "no-store");
}

void send_error(Response& res, const ApiError& error) {
    json body = {{"error", error.code()}};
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
            return status >= 500 ? "internal" : "invalid_request";
    }
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Requiring the JSON media type also keeps plain cross-site form posts out of the API: a
// browser sends this type only after a CORS preflight that the server has approved.
json json_body(const Request& req) {
    if (!starts_with_ignoring_case(req.get_header_value("Content-Type"), "application/json")) {
        throw ApiError(415, "unsupported_media_type", "send the body as application/json");
    }
    return parse_object(req.body);
}

DeviceInfo device_from(const json& body) {
    const json* device = optional_object(body, "device");
    if (!device) throw invalid_request("`device` is required");
    return DeviceInfo{required_text(*device, "platform", 32),
                      required_text(*device, "app_version", 64)};
}

bool consent_from(const json& body) {
    const json* consent = optional_object(body, "consent");
    return consent && optional_flag(*consent, "age18") && optional_flag(*consent, "terms");
}

json sign_in_answer(const IssuedTokens& tokens, const Account& account, bool is_new) {
    return {{"access", tokens.access},
            {"refresh", tokens.refresh},
            {"device_id", tokens.device_id},
            {"user", accounts::user_json(account)},
            {"is_new", is_new}};
}

// The handle in a confirmation address is a credential of its own; logs get the route only.
std::string loggable_path(const std::string& path) {
    if (path.starts_with(kConfirmPath)) return std::string(kConfirmPath) + "…";
    return path.size() > 200 ? path.substr(0, 200) + "…" : path;
}

template <class Handler>
httplib::Server::Handler guarded(Handler handler) {
    return [handler = std::move(handler)](const Request& req, Response& res) {
        try {
            handler(req, res);
        } catch (const ApiError& error) {
            send_error(res, error);
        } catch (const InvalidIdToken& error) {
            send_error(res, ApiError(400, "invalid_id_token", error.what()));
        } catch (const JwksUnavailable& error) {
            std::fprintf(stderr, "Google key set unavailable: %s\n", error.what());
            send_error(res, ApiError(503, "google_unavailable",
                                     "Google sign-in is unavailable right now"));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s %s failed: %s\n", req.method.c_str(),
                         loggable_path(req.path).c_str(), error.what());
            send_error(res, ApiError(500, "internal"));
        }
    };
}

}  // namespace

ApiServer::ApiServer(ServerConfig config, const Clock& clock, std::shared_ptr<JwksSource> jwks)
    : config_(std::move(config)),
      clock_(clock),
      db_(config_.database_file(), config_.read_connections),
      tokens_(db_, clock_, config_.access_token_ttl, config_.refresh_token_ttl),
      logins_(db_, clock_, tokens_, config_.login_ttl,
              [this](std::string_view handle) {
                  return base_url_ + kConfirmPath + std::string(handle);
              }),
      page_(logins_),
      google_(config_.google.client_id,
              jwks ? std::move(jwks)
                   : (config_.google.jwks.empty() ? nullptr
                                                  : make_jwks_source(config_.google.jwks, clock_)),
              clock_),
      fx_(config_.rates_file),
      crisis_contacts_(load_crisis_contacts(config_.crisis_contacts_file)) {
    const std::size_t threads = config_.worker_threads;
    // httplib takes ownership of the queue it is handed and deletes it when it stops.
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_.set_payload_max_length(config_.max_body_bytes);
    http_.set_keep_alive_max_count(10000);
    http_.set_tcp_nodelay(true);
    handle_cors();
    register_routes();
    http_.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        send_json(res, res.status, {{"error", error_code_for(res.status)}});
        return httplib::Server::HandlerResponse::Handled;
    }));
    http_.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
        send_error(res, ApiError(500, "internal"));
    });
    if (config_.access_log) {
        // Method, route and status only: no query strings, headers or bodies, which can carry
        // tokens and personal text.
        http_.set_logger([](const Request& req, const Response& res) {
            std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), loggable_path(req.path).c_str(),
                         res.status);
        });
    }
    pruner_ = std::thread([this] {
        std::unique_lock lock(prune_mutex_);
        while (!prune_wake_.wait_for(lock, kPruneInterval, [this] { return stopping_; })) {
            lock.unlock();
            try {
                prune();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "pruning expired data failed: %s\n", error.what());
            }
            lock.lock();
        }
    });
}

ApiServer::~ApiServer() {
    stop();
    {
        std::lock_guard lock(prune_mutex_);
        stopping_ = true;
    }
    prune_wake_.notify_all();
    if (pruner_.joinable()) pruner_.join();
}

int ApiServer::bind() {
    if (config_.port == 0) {
        port_ = http_.bind_to_any_port(config_.host);
    } else if (http_.bind_to_port(config_.host, config_.port)) {
        port_ = config_.port;
    } else {
        port_ = -1;
    }
    if (port_ <= 0) {
        throw std::runtime_error("cannot listen on " + config_.host + ":" +
                                 std::to_string(config_.port));
    }
    ServerConfig bound = config_;
    bound.port = port_;
    base_url_ = bound.base_url();
    return port_;
}

void ApiServer::listen() {
    http_.listen_after_bind();
}

void ApiServer::stop() {
    http_.stop();
}

void ApiServer::prune() {
    tokens_.prune();
    logins_.prune();
}

Caller ApiServer::caller(const Request& req) {
    const std::string header = req.get_header_value("Authorization");
    if (!starts_with_ignoring_case(header, "Bearer ")) throw unauthorized();
    return tokens_.authenticate(std::string_view(header).substr(7));
}

void ApiServer::handle_cors() {
    http_.set_pre_routing_handler([this](const Request& req, Response& res) {
        const std::string origin = req.get_header_value("Origin");
        const bool allowed = !origin.empty() && std::find(config_.allowed_origins.begin(),
                                                          config_.allowed_origins.end(),
                                                          origin) != config_.allowed_origins.end();
        res.set_header("Vary", "Origin");
        if (allowed) res.set_header("Access-Control-Allow-Origin", origin);
        if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
        if (!allowed) {
            send_error(res, ApiError(403, "origin_not_allowed"));
        } else {
            res.status = 204;
            res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE");
            res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
            res.set_header("Access-Control-Max-Age", "600");
        }
        return httplib::Server::HandlerResponse::Handled;
    });
}

void ApiServer::register_routes() {
    // Sign-in with Telegram.
    http_.Post("/auth/telegram/start", guarded([this](const Request& req, Response& res) {
                   const json body = json_body(req);
                   const auto started =
                       logins_.start_sign_in(device_from(body), consent_from(body));
                   send_json(res, 200,
                             {{"start_url", started.start_url},
                              {"confirm_code", started.confirm_code},
                              {"poll_token", started.poll_token},
                              {"expires_at", iso_utc(started.expires_at)}});
               }));
    http_.Post("/auth/telegram/poll", guarded([this](const Request& req, Response& res) {
                   const json body = json_body(req);
                   const auto outcome = logins_.poll(required_text(body, "poll_token", 256));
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
    const auto send_page = [](Response& res, const PageResponse& page) {
        res.status = page.status;
        for (const auto& [name, value] : ConfirmPage::headers()) res.set_header(name, value);
        res.set_content(page.html, "text/html; charset=utf-8");
    };
    http_.Get(confirm_route, guarded([this, send_page](const Request& req, Response& res) {
                  send_page(res, page_.show(req.matches[1].str()));
              }));
    http_.Post(confirm_route, guarded([this, send_page](const Request& req, Response& res) {
                   std::map<std::string, std::string> form;
                   for (const auto& [name, value] : req.params) form.emplace(name, value);
                   send_page(res, page_.answer(req.matches[1].str(), form));
               }));

    // Sign-in with Google and linking Google to an account.
    http_.Post(
        "/auth/google", guarded([this](const Request& req, Response& res) {
            const json body = json_body(req);
            const std::string id_token = required_text(body, "id_token", 16 * 1024);
            const DeviceInfo device = device_from(body);
            const bool consent = consent_from(body);
            if (!google_.enabled()) {
                throw ApiError(503, "google_unavailable", "Google sign-in is not configured");
            }
            const GoogleIdentity identity = google_.verify(id_token);
            const json answer = db_.write([&](DbSession& tx) {
                auto account = accounts::find_by_google(tx, identity.sub);
                bool is_new = false;
                if (!account) {
                    if (!consent) {
                        throw ApiError(403, "consent_required",
                                       "a first sign-in needs the age and terms consent");
                    }
                    account = accounts::create(
                        tx, NewAccount{identity.name, identity.email, identity.sub, std::nullopt},
                        clock_.now());
                    is_new = true;
                } else if (identity.email && identity.email != account->email) {
                    accounts::set_google(tx, account->id, identity.sub, identity.email);
                    account->email = identity.email;
                }
                const auto issued = tokens_.start_session(tx, account->id, "google", device);
                return sign_in_answer(issued, *account, is_new);
            });
            send_json(res, 200, answer);
        }));
    http_.Post("/auth/google/link", guarded([this](const Request& req, Response& res) {
                   const Caller who = caller(req);
                   const json body = json_body(req);
                   const std::string id_token = required_text(body, "id_token", 16 * 1024);
                   if (!google_.enabled()) {
                       throw ApiError(503, "google_unavailable",
                                      "Google sign-in is not configured");
                   }
                   const GoogleIdentity identity = google_.verify(id_token);
                   db_.write([&](DbSession& tx) {
                       const auto holder = accounts::find_by_google(tx, identity.sub);
                       if (holder && holder->id != who.account_id) {
                           throw ApiError(409, "google_linked_elsewhere",
                                          "this Google account belongs to another account");
                       }
                       accounts::set_google(tx, who.account_id, identity.sub, identity.email);
                   });
                   send_no_content(res);
               }));

    // Tokens.
    http_.Post("/auth/refresh", guarded([this](const Request& req, Response& res) {
                   const json body = json_body(req);
                   const auto rotated = tokens_.rotate(required_text(body, "refresh", 256));
                   send_json(res, 200, {{"access", rotated.access}, {"refresh", rotated.refresh}});
               }));
    http_.Post("/auth/logout", guarded([this](const Request& req, Response& res) {
                   const json body = json_body(req);
                   tokens_.revoke(required_text(body, "refresh", 256));
                   send_no_content(res);
               }));

    // The account.
    http_.Get("/me", guarded([this](const Request& req, Response& res) {
                  const Caller who = caller(req);
                  const auto account =
                      db_.read([&](DbSession& db) { return accounts::find(db, who.account_id); });
                  if (!account) throw unauthorized();
                  send_json(res, 200,
                            {{"has_telegram", account->telegram_id.has_value()},
                             {"has_google", account->google_sub.has_value()},
                             {"email", account->email ? json(*account->email) : json(nullptr)},
                             {"name", account->name ? json(*account->name) : json(nullptr)},
                             {"account_key", account->account_key}});
              }));
    http_.Delete("/me", guarded([this](const Request& req, Response& res) {
                     const Caller who = caller(req);
                     db_.write([&](DbSession& tx) { accounts::remove(tx, who.account_id); });
                     send_no_content(res);
                 }));
    http_.Get("/me/notifications", guarded([this](const Request& req, Response& res) {
                  const Caller who = caller(req);
                  const auto prefs = db_.read(
                      [&](DbSession& db) { return notification_prefs::load(db, who.account_id); });
                  send_json(res, 200, notification_prefs::to_json(prefs));
              }));
    http_.Patch("/me/notifications", guarded([this](const Request& req, Response& res) {
                    const Caller who = caller(req);
                    const json body = json_body(req);
                    const auto prefs = db_.write([&](DbSession& tx) {
                        auto updated = notification_prefs::patched(
                            notification_prefs::load(tx, who.account_id), body);
                        notification_prefs::save(tx, who.account_id, updated);
                        return updated;
                    });
                    send_json(res, 200, notification_prefs::to_json(prefs));
                }));
    http_.Post("/feedback", guarded([this](const Request& req, Response& res) {
                   const Caller who = caller(req);
                   const json body = json_body(req);
                   std::string text = required_text(body, "text", kMaxFeedbackBytes);
                   const auto first = text.find_first_not_of(" \t\r\n");
                   if (first == std::string::npos)
                       throw invalid_request("`text` must not be blank");
                   text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
                   db_.write([&](DbSession& tx) {
                       accounts::add_feedback(tx, who.account_id, text, clock_.now());
                   });
                   send_no_content(res);
               }));

    // Telegram linking of a signed-in account.
    http_.Get("/telegram/status", guarded([this](const Request& req, Response& res) {
                  const Caller who = caller(req);
                  const auto account =
                      db_.read([&](DbSession& db) { return accounts::find(db, who.account_id); });
                  if (!account) throw unauthorized();
                  send_json(res, 200, {{"linked", account->telegram_id.has_value()}});
              }));
    http_.Post("/telegram/link", guarded([this](const Request& req, Response& res) {
                   const Caller who = caller(req);
                   send_json(res, 200, {{"url", logins_.start_link(who.account_id)}});
               }));
    http_.Delete("/telegram/link", guarded([this](const Request& req, Response& res) {
                     const Caller who = caller(req);
                     db_.write([&](DbSession& tx) {
                         const auto account = accounts::find(tx, who.account_id);
                         if (!account) throw unauthorized();
                         // Without Google the account could never be signed into again.
                         if (account->telegram_id && !account->google_sub) {
                             throw ApiError(
                                 409, "last_sign_in_method",
                                 "link Google first: Telegram is this account's only sign-in");
                         }
                         accounts::set_telegram(tx, who.account_id, std::nullopt);
                     });
                     send_no_content(res);
                 }));

    // Public data.
    http_.Get("/geo", guarded([this](const Request&, Response& res) {
                  send_json(res, 200, {{"country", config_.geo_country}});
              }));
    http_.Get("/fx", guarded([this](const Request& req, Response& res) {
                  const std::string from = req.get_param_value("from");
                  if (!from.empty() && !is_calendar_date(from)) {
                      throw invalid_request("`from` must be a date YYYY-MM-DD");
                  }
                  send_json(res, 200, {{"rates", fx_.rates_from(from)}});
              }));
    http_.Get("/crisis-contacts", guarded([this](const Request&, Response& res) {
                  send_json(res, 200, crisis_contacts_);
              }));
}

}  // namespace dovrik::server
