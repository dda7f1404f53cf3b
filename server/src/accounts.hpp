// Accounts and the identities that lead to them (a Telegram user, a Google subject).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clock.hpp"
#include "database.hpp"

namespace dovrik::server {

struct Account {
    std::int64_t id = 0;
    // The stable key the client names its local database by; it never changes, whichever
    // sign-in method is used.
    std::string account_key;
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::optional<std::string> google_sub;
    std::optional<std::string> telegram_id;
};

struct NewAccount {
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::optional<std::string> google_sub;
    std::optional<std::string> telegram_id;
};

namespace accounts {

std::optional<Account> find(DbSession& db, std::int64_t id);
std::optional<Account> find_by_telegram(DbSession& db, std::string_view telegram_id);
std::optional<Account> find_by_google(DbSession& db, std::string_view google_sub);
Account create(DbSession& tx, const NewAccount& fields, TimePoint now);
// Removes the account and, through the schema's cascades, everything held for it.
void remove(DbSession& tx, std::int64_t id);
void set_telegram(DbSession& tx, std::int64_t id, const std::optional<std::string>& telegram_id);
void set_google(DbSession& tx, std::int64_t id, std::string_view google_sub,
                const std::optional<std::string>& email);
void add_feedback(DbSession& tx, std::int64_t id, std::string_view text, TimePoint now);

// The `user` object of a sign-in answer.
nlohmann::json user_json(const Account& account);

}  // namespace accounts
}  // namespace dovrik::server
