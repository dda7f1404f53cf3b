// Accounts and the identities that lead to them (a Telegram user, a Google subject), with the
// rules that keep them usable: a new account needs the age and terms consent, a Google subject or
// Telegram user belongs to one account only, and an account always keeps one way to sign in.
// Rule violations are ApiErrors with the status and code the client acts on.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "clock.hpp"
#include "database.hpp"
#include "google_id_token.hpp"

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

struct GoogleSignIn {
    Account account;
    bool is_new = false;
};

namespace accounts {

inline constexpr std::size_t kMaxFeedbackBytes = 10000;

std::optional<Account> find(DbSession& db, std::int64_t id);
std::optional<Account> find_by_telegram(DbSession& db, std::string_view telegram_id);
// The account signed in with the access token of this hash, if it is valid at `now`. The token
// rules are TokenService's; this is the one-statement read for requests that need the account.
std::optional<Account> find_by_access_token(DbSession& db, std::span<const std::uint8_t> token_hash,
                                            TimePoint now);
std::optional<Account> find_by_google(DbSession& db, std::string_view google_sub);
Account create(DbSession& tx, const NewAccount& fields, TimePoint now);
// Removes the account and, through the schema's cascades, everything held for it.
void remove(DbSession& tx, std::int64_t id);
void set_telegram(DbSession& tx, std::int64_t id, const std::optional<std::string>& telegram_id);
void set_google(DbSession& tx, std::int64_t id, std::string_view google_sub,
                const std::optional<std::string>& email);
// Stores the text trimmed of surrounding white space; a blank text is a 400.
void add_feedback(DbSession& tx, std::int64_t id, std::string_view text, TimePoint now);

// The account of a Google identity, created when there is none (which needs the consent; 403
// `consent_required` otherwise). A changed e-mail address is taken over.
GoogleSignIn sign_in_with_google(DbSession& tx, const GoogleIdentity& identity, bool consent,
                                 TimePoint now);
// Makes the Google identity a sign-in method of the account; 409 `google_linked_elsewhere` when
// it already leads to another account.
void link_google(DbSession& tx, std::int64_t id, const GoogleIdentity& identity);
// Removes Telegram from the account's sign-in methods; 409 `last_sign_in_method` when it is the
// only one, 401 when the account is gone.
void unlink_telegram(DbSession& tx, std::int64_t id);

// The `user` object of a sign-in answer.
nlohmann::json user_json(const Account& account);
// The answer of GET /me.
nlohmann::json me_json(const Account& account);

}  // namespace accounts
}  // namespace dovrik::server
