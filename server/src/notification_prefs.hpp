// The chat-bot's notification preferences of an account (GET and PATCH /me/notifications).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "database.hpp"

namespace dovrik::server {

struct NotificationPrefs {
    std::string plan_time = "08:00";
    std::string summary_time = "21:00";
    std::string quiet_from = "23:00";
    std::string quiet_to = "07:00";
    std::string text_mode = "full";
    std::string tz = "UTC";
    std::string main_currency = "USD";
};

namespace notification_prefs {

// The stored preferences, or the defaults for an account that never changed them.
NotificationPrefs load(DbSession& db, std::int64_t account_id);
void save(DbSession& tx, std::int64_t account_id, const NotificationPrefs& prefs);
// Applies any subset of the wire fields; throws a 400 ApiError naming a bad field. Fields the
// server does not know are ignored, so newer clients keep working.
NotificationPrefs patched(NotificationPrefs prefs, const nlohmann::json& body);
nlohmann::json to_json(const NotificationPrefs& prefs);

}  // namespace notification_prefs
}  // namespace dovrik::server
