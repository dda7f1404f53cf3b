/*
 * Moves an account's notification preferences between the notification_prefs table, request bodies
 * and the wire JSON. load reads the account's row or keeps the struct defaults; patched checks a
 * body and applies it onto a copy; save upserts all seven columns; to_json writes them back under
 * the same camelCase names patched reads. Only patched checks values: load and save pass the
 * strings through as they are.
 */
#include "notification_prefs.hpp"

#include <array>

#include "api_error.hpp"
#include "text_checks.hpp"

namespace dovrik::server::notification_prefs {

namespace {

// Exact, case-sensitive match, so "usd" is refused; the error text passed in patched lists the
// same six codes and must change with them.
bool is_currency(std::string_view text) {
    static constexpr std::array<std::string_view, 6> codes = {"RUB", "BYN", "EUR",
                                                              "USD", "PLN", "USDT"};
    for (const auto code : codes) {
        if (text == code) return true;
    }
    return false;
}

// An absent field leaves `target` as it was; a present one that is not a string (null included) or
// fails `valid` throws invalid_request, e.g. "`tz` must be an IANA time zone name".
void take(const nlohmann::json& body, const char* field, std::string& target,
          bool (*valid)(std::string_view), const char* expected) {
    const auto found = body.find(field);
    if (found == body.end()) return;
    // Short-circuit: get<std::string> is only reached once the value is known to be a string.
    if (!found->is_string() || !valid(found->get<std::string>())) {
        throw invalid_request(std::string("`") + field + "` must be " + expected);
    }
    target = found->get<std::string>();
}

}  // namespace

// No row leaves every field at its default; only the first row is read, and the ON CONFLICT
// (account_id) in save keeps it at most one.
NotificationPrefs load(DbSession& db, std::int64_t account_id) {
    NotificationPrefs prefs;
    auto find = db.query(
        "SELECT plan_time, summary_time, quiet_from, quiet_to, text_mode, tz, main_currency "
        "FROM notification_prefs WHERE account_id = ?");
    find->bind_int64(1, account_id);
    if (find.next()) {
        prefs.plan_time = std::string(find->column_text(0));
        prefs.summary_time = std::string(find->column_text(1));
        prefs.quiet_from = std::string(find->column_text(2));
        prefs.quiet_to = std::string(find->column_text(3));
        prefs.text_mode = std::string(find->column_text(4));
        prefs.tz = std::string(find->column_text(5));
        prefs.main_currency = std::string(find->column_text(6));
    }
    return prefs;
}

// Every column is written, so the caller passes complete preferences, typically load then patched;
// next() executes the statement.
void save(DbSession& tx, std::int64_t account_id, const NotificationPrefs& prefs) {
    auto upsert = tx.query(
        "INSERT INTO notification_prefs (account_id, plan_time, summary_time, quiet_from, "
        "quiet_to, text_mode, tz, main_currency) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (account_id) DO UPDATE SET plan_time = excluded.plan_time, "
        "summary_time = excluded.summary_time, quiet_from = excluded.quiet_from, "
        "quiet_to = excluded.quiet_to, text_mode = excluded.text_mode, tz = excluded.tz, "
        "main_currency = excluded.main_currency");
    upsert->bind_int64(1, account_id);
    upsert->bind_text(2, prefs.plan_time);
    upsert->bind_text(3, prefs.summary_time);
    upsert->bind_text(4, prefs.quiet_from);
    upsert->bind_text(5, prefs.quiet_to);
    upsert->bind_text(6, prefs.text_mode);
    upsert->bind_text(7, prefs.tz);
    upsert->bind_text(8, prefs.main_currency);
    upsert.next();
}

// Fields are applied in this order and the first bad one throws; since `prefs` is a copy, the
// caller's value is untouched. No check relates the times to each other, so quietFrom 23:00 to
// quietTo 07:00 spans midnight.
NotificationPrefs patched(NotificationPrefs prefs, const nlohmann::json& body) {
    const char* time_text = "a time \"HH:MM\"";
    take(body, "planTime", prefs.plan_time, is_clock_time, time_text);
    take(body, "summaryTime", prefs.summary_time, is_clock_time, time_text);
    take(body, "quietFrom", prefs.quiet_from, is_clock_time, time_text);
    take(body, "quietTo", prefs.quiet_to, is_clock_time, time_text);
    // The lambda captures nothing, so it converts to the plain function pointer take expects.
    take(
        body, "textMode", prefs.text_mode,
        [](std::string_view v) { return v == "full" || v == "hidden"; }, "\"full\" or \"hidden\"");
    take(body, "tz", prefs.tz, is_zone_name, "an IANA time zone name");
    take(body, "mainCurrency", prefs.main_currency, is_currency,
         "one of RUB, BYN, EUR, USD, PLN, USDT");
    return prefs;
}

// Uses the same keys patched accepts, so this output sent back as a PATCH body changes nothing.
nlohmann::json to_json(const NotificationPrefs& prefs) {
    return {{"planTime", prefs.plan_time},        {"summaryTime", prefs.summary_time},
            {"quietFrom", prefs.quiet_from},      {"quietTo", prefs.quiet_to},
            {"textMode", prefs.text_mode},        {"tz", prefs.tz},
            {"mainCurrency", prefs.main_currency}};
}

}  // namespace dovrik::server::notification_prefs
