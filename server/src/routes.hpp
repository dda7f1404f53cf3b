// The server's routes by group. Each group registers its handlers on the HTTP server and reaches
// the rest of the server only through Services.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "ai_usage.hpp"
#include "client_address.hpp"
#include "clock.hpp"
#include "config.hpp"
#include "confirm_page.hpp"
#include "database.hpp"
#include "google_id_token.hpp"
#include "model_client.hpp"
#include "public_data.hpp"
#include "rate_limiter.hpp"
#include "telegram_logins.hpp"
#include "tokens.hpp"

namespace dovrik::server {

struct Services {
    const ServerConfig& config;
    const Clock& clock;
    Database& db;
    TokenService& tokens;
    TelegramLogins& logins;
    ConfirmPage& page;
    GoogleIdTokenVerifier& google;
    FxRates& fx;
    const nlohmann::json& crisis_contacts;
    SignInRateLimits& limits;
    // Null when no model is configured.
    const ModelClient* model;
    AiUsage& ai_usage;
    // Tells the client's address behind the operator's reverse proxies.
    const TrustedProxies& proxies;
};

// Sign-in with Telegram (and its confirmation page) and Google, token refresh and sign-out.
void register_auth_routes(httplib::Server& http, Services& services);
// The signed-in account: /me, notification preferences, feedback, Telegram linking.
void register_account_routes(httplib::Server& http, Services& services);
// Data served without sign-in: /geo, /fx, /crisis-contacts.
void register_public_routes(httplib::Server& http, Services& services);
// The language model's routes: /support/chat and /ai/helper.
void register_ai_routes(httplib::Server& http, Services& services);
// Device sync: the wrapped key and the encrypted blobs of an account's devices.
void register_sync_routes(httplib::Server& http, Services& services);
// The published update: /updates/latest.json, its signature and the packages.
void register_update_routes(httplib::Server& http, Services& services);

}  // namespace dovrik::server
