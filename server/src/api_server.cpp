/*
 * Builds and runs the HTTP server. The constructor opens the database, builds each service on it,
 * bundles them into Services for the route groups, and installs the body limits, request screening
 * and error handlers. It then starts a background pruning thread and, when configured, a rate
 * fetcher. bind() must run before requests can succeed: it sets the base URL used in confirmation
 * links and the host list that screening checks. The destructor stops the fetcher, then the HTTP
 * server, then the pruner.
 */
#include "api_server.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "http_support.hpp"
#include "sync_store.hpp"

namespace dovrik::server {

namespace {

using httplib::Request;
using httplib::Response;

// The pruner wakes this often and takes the prune lease for half of it.
constexpr std::chrono::minutes kPruneInterval{10};

// The paths whose bodies may be larger than the others': health_doc sends a whole document.
constexpr std::array kAiPaths{"/support/chat", "/ai/helper"};

std::unique_ptr<ModelClient> make_model_client(const AiConfig& config) {
    // Without AI configured there is no model client, and model_.get() passes null into Services.
    if (!config.enabled()) return nullptr;
    std::string key =
        config.api_key_file.empty() ? std::string() : load_ai_key(config.api_key_file);
    return std::make_unique<ModelClient>(config, std::move(key));
}

}  // namespace

// Members initialize in declaration order. Every initializer reads config_, not the moved-from
// parameter, so config_ must stay declared first.
ApiServer::ApiServer(ServerConfig config, const Clock& clock, std::shared_ptr<JwksSource> jwks)
    : config_(std::move(config)),
      clock_(clock),
      db_(open_database(config_)),
      tokens_(*db_, clock_, config_.access_token_ttl, config_.refresh_token_ttl,
              config_.refresh_grace),
      logins_(*db_, clock_, tokens_, config_.login_ttl,
              [this](std::string_view handle) {
                  // base_url_ is read each time a link is made. It stays empty until bind() sets
                  // it.
                  return base_url_ + kConfirmPath + std::string(handle);
              }),
      page_(logins_),
      google_(config_.google.client_id,
              jwks ? std::move(jwks)
                   : (config_.google.jwks.empty() ? nullptr
                                                  : make_jwks_source(config_.google.jwks, clock_)),
              clock_),
      rate_history_(*db_),
      fx_(config_.rates_file, &rate_history_),
      crisis_contacts_(load_crisis_contacts(config_.crisis_contacts_file)),
      limits_(config_.rate_limits, clock_),
      model_(make_model_client(config_.ai)),
      ai_usage_(*db_, config_.ai.daily_limit, clock_),
      leases_(*db_, clock_),
      proxies_(config_.trusted_proxies),
      services_{config_, clock_,           *db_,    tokens_,      logins_,   page_,   google_,
                fx_,     crisis_contacts_, limits_, model_.get(), ai_usage_, proxies_},
      http_(ConnectionLimits{
          .keep_alive_timeout = config_.keep_alive_timeout,
          .request_timeout = config_.request_timeout,
          .io_timeout =
              std::min<std::chrono::milliseconds>(config_.request_timeout, std::chrono::seconds(5)),
          .max_requests_per_connection = 1000,
          .ready_threads = config_.worker_threads,
          .max_connections = config_.max_connections,
      }) {
    std::vector<std::pair<std::string, std::size_t>> larger;
    for (const char* path : kAiPaths) larger.emplace_back(path, config_.ai.max_body_bytes);
    // A push carries up to 20 blobs, with room for the JSON around them.
    larger.emplace_back("/sync/push", config_.sync.max_blob_bytes * sync::kMaxItemsPerPush + 65536);
    // Every path not listed in `larger` gets config_.max_body_bytes.
    http_.set_body_limits(config_.max_body_bytes, std::move(larger));
    http_.set_tcp_nodelay(true);
    // Installed before any route, so the Host and body checks precede every handler.
    screen_requests();
    // httplib tries the routes in this order: the most frequent requests (/me) come first.
    register_account_routes(http_, services_);
    register_auth_routes(http_, services_);
    register_public_routes(http_, services_);
    register_ai_routes(http_, services_);
    register_sync_routes(http_, services_);
    register_update_routes(http_, services_);
    http_.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
        // A body already written by a handler is kept. Only bodyless error statuses, such as an
        // unmatched route's 404, get the JSON error body.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        send_json(res, res.status, {{"error", error_code_for(res.status)}});
        return httplib::Server::HandlerResponse::Handled;
    }));
    http_.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
        // The exception's details are dropped; the client sees only a 500 with code "internal".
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
        // wait_for returns false on timeout while stopping_ is unset, so the loop makes one pass
        // per interval. It exits once the destructor sets stopping_ and notifies.
        while (!prune_wake_.wait_for(lock, kPruneInterval, [this] { return stopping_; })) {
            // The lock is released while pruning, so the destructor can set stopping_ without
            // waiting for database work.
            lock.unlock();
            // Any exception from a pass is logged and the thread lives on. Escaping the thread
            // function, it would call std::terminate.
            try {
                // One instance prunes at a time; the others find the lease taken and skip.
                if (leases_.try_take("prune", kPruneInterval / 2)) prune();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "pruning expired data failed: %s\n", error.what());
            }
            lock.lock();
        }
    });
    if (config_.rates_fetch.enabled) {
        rate_fetcher_ = std::make_unique<RateFetcher>(
            std::make_unique<BankOfRussiaDaily>(config_.rates_fetch.url), rate_history_, clock_,
            config_.rates_fetch.daily_at_utc, &leases_);
        rate_fetcher_->start();
    }
}

ApiServer::~ApiServer() {
    // The rate fetcher is torn down first, then the HTTP server stops, and the pruner is joined
    // last.
    rate_fetcher_.reset();
    stop();
    {
        std::lock_guard lock(prune_mutex_);
        // Setting it under the mutex keeps the pruner from missing it between its predicate check
        // and its wait.
        stopping_ = true;
    }
    prune_wake_.notify_all();
    if (pruner_.joinable()) pruner_.join();
}

int ApiServer::bind() {
    port_ = http_.bind(config_.host, config_.port);
    // A copy with the real port, so a configured port 0 still yields a base URL with the picked
    // port.
    ServerConfig bound = config_;
    bound.port = port_;
    base_url_ = bound.base_url();
    // Filled here because the default entries need the bound port. Until then the list is empty
    // and every Host is refused with 421.
    hosts_ = AllowedHosts::for_server(config_, port_);
    return port_;
}

void ApiServer::listen() {
    http_.serve();
}

void ApiServer::stop() {
    http_.shut_down();
}

void ApiServer::prune() {
    tokens_.prune();
    logins_.prune();
    ai_usage_.prune();
}

bool ApiServer::fetch_rates_now() {
    // False without a fetcher, that is, when fetching is off.
    return rate_fetcher_ && rate_fetcher_->fetch_now();
}

void ApiServer::screen_requests() {
    http_.set_pre_routing_handler([this](const Request& req, Response& res) {
        // Before anything else, CORS preflights included: an answer to a foreign name must not
        // tell a rebinding page anything.
        const std::string host = req.get_header_value("Host");
        // A missing Host gets 400 before the host list is consulted.
        if (host.empty()) {
            send_error(res, invalid_request("the Host header is required"));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!hosts_.allows(host)) {
            send_error(res, ApiError(421, "host_not_allowed",
                                     "this server does not answer for that host name"));
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string origin = req.get_header_value("Origin");
        // Origins match exactly and case-sensitively, scheme and port included.
        const bool allowed = !origin.empty() && std::find(config_.allowed_origins.begin(),
                                                          config_.allowed_origins.end(),
                                                          origin) != config_.allowed_origins.end();
        // Sent on every answer because Allow-Origin depends on the request's Origin, so shared
        // caches must not reuse an answer across origins.
        res.set_header("Vary", "Origin");
        if (allowed) res.set_header("Access-Control-Allow-Origin", origin);
        // Non-preflight requests are not refused for their origin here; a foreign origin just gets
        // no Allow-Origin header. They reach routing only if admit_body admits the body.
        if (req.method != "OPTIONS") {
            switch (http_.admit_body(req)) {
                case BodyAdmission::Admitted:
                    return httplib::Server::HandlerResponse::Unhandled;
                case BodyAdmission::TooLarge:
                    send_error(res, ApiError(413, "payload_too_large"));
                    break;
                case BodyAdmission::LengthRequired:
                    send_error(res, ApiError(411, "length_required",
                                             "send the body with a Content-Length"));
                    break;
            }
            return httplib::Server::HandlerResponse::Handled;
        }
        // Preflight: refused with 403 for a foreign origin, otherwise answered with 204 and the
        // allowed methods and headers.
        if (!allowed) {
            send_error(res, ApiError(403, "origin_not_allowed"));
        } else {
            res.status = 204;
            res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE");
            res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
            // Browsers may reuse this preflight answer for 600 seconds.
            res.set_header("Access-Control-Max-Age", "600");
        }
        return httplib::Server::HandlerResponse::Handled;
    });
}

}  // namespace dovrik::server
