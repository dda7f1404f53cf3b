// The HTTP face of the server: it owns the services, registers the route groups, and applies
// what every request meets (the Host check, CORS, body limits, answers for unknown routes).
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "allowed_hosts.hpp"
#include "clock.hpp"
#include "config.hpp"
#include "confirm_page.hpp"
#include "database.hpp"
#include "google_id_token.hpp"
#include "http_server.hpp"
#include "leases.hpp"
#include "public_data.hpp"
#include "rate_fetcher.hpp"
#include "rate_history.hpp"
#include "rate_limiter.hpp"
#include "routes.hpp"
#include "telegram_logins.hpp"
#include "tokens.hpp"

namespace dovrik::server {

class ApiServer {
  public:
    // `jwks` replaces the key source named in the configuration (tests bring their own keys).
    ApiServer(ServerConfig config, const Clock& clock, std::shared_ptr<JwksSource> jwks = nullptr);
    ~ApiServer();
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    // Binds the configured address (port 0 picks a free one) and returns the port.
    int bind();
    // Serves until stop(); call after bind().
    void listen();
    void stop();
    // True once listen() accepts connections (a stop() before that is not seen by listen()).
    bool running() const { return http_.is_running(); }

    int port() const noexcept { return port_; }
    Database& database() noexcept { return *db_; }
    // Removes expired tokens and confirmations now instead of at the next periodic pass.
    void prune();
    // Fetches the exchange rates now instead of at the next scheduled time: true when new
    // rates were stored, false when that failed or the fetch is off.
    bool fetch_rates_now();

  private:
    // The Host check and CORS, before any route runs.
    void screen_requests();

    ServerConfig config_;
    const Clock& clock_;
    std::unique_ptr<Database> db_;
    TokenService tokens_;
    TelegramLogins logins_;
    ConfirmPage page_;
    GoogleIdTokenVerifier google_;
    RateHistory rate_history_;
    FxRates fx_;
    nlohmann::json crisis_contacts_;
    SignInRateLimits limits_;
    std::unique_ptr<ModelClient> model_;
    AiUsage ai_usage_;
    Leases leases_;
    TrustedProxies proxies_;
    Services services_;
    HttpServer http_;
    AllowedHosts hosts_;
    int port_ = 0;
    std::string base_url_;

    std::mutex prune_mutex_;
    std::condition_variable prune_wake_;
    bool stopping_ = false;
    std::thread pruner_;
    std::unique_ptr<RateFetcher> rate_fetcher_;
};

}  // namespace dovrik::server
