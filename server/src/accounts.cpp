/*
 * Reads and writes the accounts and feedback tables through prepared statements, and builds the
 * sign-in rules on top of those reads and writes. Every lookup goes through one shared reader that
 * runs a six-column SELECT and maps the first row into an Account, so the column order of both
 * select strings must stay in step with it. Writers run their statement with a single step on the
 * session they are given. The Google and Telegram flows read first and then write through that
 * same session, and rule violations leave as ApiErrors before any write.
 */
#include "accounts.hpp"

#include "api_error.hpp"
#include "dovrik/crypto.hpp"

namespace dovrik::server::accounts {

namespace {

// Ends in a space so that the finders can append their WHERE clause directly, as in kSelect +
// "WHERE id = ?".
constexpr const char* kSelect =
    "SELECT id, account_key, name, email, google_sub, telegram_id FROM accounts ";
// Selects the same six columns in the same order as kSelect, so find_by maps both alike. The
// strict comparison means that a token whose expires_at equals the current second no longer
// matches.
constexpr const char* kSelectByAccessToken =
    "SELECT a.id, a.account_key, a.name, a.email, a.google_sub, a.telegram_id "
    "FROM access_tokens t JOIN sessions s ON s.id = t.session_id "
    "JOIN accounts a ON a.id = s.account_id WHERE t.token_hash = ? AND t.expires_at > ?";

// A NULL column becomes nullopt rather than an empty string, so an absent value and an empty one
// stay distinct.
std::optional<std::string> optional_column(SqlStatement& row, int index) {
    if (row.column_is_null(index)) return std::nullopt;
    return std::string(row.column_text(index));
}

void bind_optional(SqlStatement& statement, int index, const std::optional<std::string>& value) {
    if (value) {
        statement.bind_text(index, *value);
    } else {
        statement.bind_null(index);
    }
}

// `bind` fills the placeholders before the first step. Only the first row is read, and a query
// with no row yields nullopt. Columns 0 to 5 are read by position, matching both select strings.
std::optional<Account> find_by(DbSession& db, const std::string& sql, const auto& bind) {
    auto find = db.query(sql);
    bind(*find);
    if (!find.next()) return std::nullopt;
    Account account;
    account.id = find->column_int64(0);
    account.account_key = std::string(find->column_text(1));
    account.name = optional_column(*find, 2);
    account.email = optional_column(*find, 3);
    account.google_sub = optional_column(*find, 4);
    account.telegram_id = optional_column(*find, 5);
    return account;
}

}  // namespace

std::optional<Account> find(DbSession& db, std::int64_t id) {
    return find_by(db, std::string(kSelect) + "WHERE id = ?",
                   [&](SqlStatement& s) { s.bind_int64(1, id); });
}

std::optional<Account> find_by_telegram(DbSession& db, std::string_view telegram_id) {
    return find_by(db, std::string(kSelect) + "WHERE telegram_id = ?",
                   [&](SqlStatement& s) { s.bind_text(1, telegram_id); });
}

std::optional<Account> find_by_access_token(DbSession& db, std::span<const std::uint8_t> token_hash,
                                            TimePoint now) {
    return find_by(db, kSelectByAccessToken, [&](SqlStatement& s) {
        s.bind_blob(1, token_hash);
        s.bind_int64(2, unix_seconds(now));
    });
}

std::optional<Account> find_by_google(DbSession& db, std::string_view google_sub) {
    return find_by(db, std::string(kSelect) + "WHERE google_sub = ?",
                   [&](SqlStatement& s) { s.bind_text(1, google_sub); });
}

// Builds the Account in memory first and binds its own fields into the insert, so the returned
// value matches what was stored. The id is the one exception; it is read back afterwards.
// consented_at and created_at both receive the same `now`.
Account create(DbSession& tx, const NewAccount& fields, TimePoint now) {
    Account account;
    // Random rather than derived from an identity: the key names files on the user's computer
    // and must not reveal a Telegram or Google identifier.
    account.account_key = "acc_" + crypto::hex_encode(crypto::random_bytes(16));
    account.name = fields.name;
    account.email = fields.email;
    account.google_sub = fields.google_sub;
    account.telegram_id = fields.telegram_id;
    auto insert = tx.query(
        "INSERT INTO accounts (account_key, name, email, google_sub, telegram_id, consented_at, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id");
    insert->bind_text(1, account.account_key);
    bind_optional(*insert, 2, account.name);
    bind_optional(*insert, 3, account.email);
    bind_optional(*insert, 4, account.google_sub);
    bind_optional(*insert, 5, account.telegram_id);
    insert->bind_int64(6, unix_seconds(now));
    insert->bind_int64(7, unix_seconds(now));
    // A single step yields the RETURNING row, whose column 0 is the new id.
    insert.next();
    account.id = insert->column_int64(0);
    return account;
}

void remove(DbSession& tx, std::int64_t id) {
    auto remove = tx.query("DELETE FROM accounts WHERE id = ?");
    remove->bind_int64(1, id);
    // A single step runs the DELETE. It produces no row, and an unknown id matches nothing.
    remove.next();
}

// Passing nullopt stores NULL, which is how unlink_telegram clears the link.
void set_telegram(DbSession& tx, std::int64_t id, const std::optional<std::string>& telegram_id) {
    auto update = tx.query("UPDATE accounts SET telegram_id = ? WHERE id = ?");
    bind_optional(*update, 1, telegram_id);
    update->bind_int64(2, id);
    update.next();
}

void set_google(DbSession& tx, std::int64_t id, std::string_view google_sub,
                const std::optional<std::string>& email) {
    auto update =
        tx.query("UPDATE accounts SET google_sub = ?, email = coalesce(?, email) WHERE id = ?");
    update->bind_text(1, google_sub);
    bind_optional(*update, 2, email);
    update->bind_int64(3, id);
    update.next();
}

void add_feedback(DbSession& tx, std::int64_t id, std::string_view text, TimePoint now) {
    // Any of space, tab, CR or LF counts as blank, so an all-whitespace or empty text is rejected
    // before anything is written.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) throw invalid_request("`text` must not be blank");
    // Trims both ends. For "  hi \n", first is 2 and the last non-blank index is 3, so substr(2, 3
    // - 2 + 1) gives "hi".
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    auto insert = tx.query("INSERT INTO feedback (account_id, text, created_at) VALUES (?, ?, ?)");
    insert->bind_int64(1, id);
    insert->bind_text(2, text);
    insert->bind_int64(3, unix_seconds(now));
    insert.next();
}

GoogleSignIn sign_in_with_google(DbSession& tx, const GoogleIdentity& identity, bool consent,
                                 TimePoint now) {
    // A known subject signs in without needing consent. The stored email changes only when Google
    // supplies an address that differs from it, which includes the case where none was stored.
    if (auto account = find_by_google(tx, identity.sub)) {
        if (identity.email && identity.email != account->email) {
            // set_google also rewrites google_sub, here with the same value it already holds.
            set_google(tx, account->id, identity.sub, identity.email);
            account->email = identity.email;
        }
        return {std::move(*account), false};
    }
    // Consent is checked only on the path that creates an account.
    if (!consent) {
        throw ApiError(403, "consent_required", "a first sign-in needs the age and terms consent");
    }
    // The new account takes its name, email and subject from the identity and has no Telegram
    // link. is_new is true only on this path.
    return {create(tx, NewAccount{identity.name, identity.email, identity.sub, std::nullopt}, now),
            true};
}

void link_google(DbSession& tx, std::int64_t id, const GoogleIdentity& identity) {
    const auto holder = find_by_google(tx, identity.sub);
    // When the subject already belongs to this same account, the check passes, so linking again
    // just refreshes the email. Any different google_sub the account held is overwritten by
    // set_google.
    if (holder && holder->id != id) {
        throw ApiError(409, "google_linked_elsewhere",
                       "this Google account belongs to another account");
    }
    set_google(tx, id, identity.sub, identity.email);
}

void unlink_telegram(DbSession& tx, std::int64_t id) {
    const auto account = find(tx, id);
    if (!account) throw unauthorized();
    // Without Google the account could never be signed into again.
    if (account->telegram_id && !account->google_sub) {
        throw ApiError(409, "last_sign_in_method",
                       "link Google first: Telegram is this account's only sign-in");
    }
    // An account with no Telegram link passes the check and simply has NULL written again.
    set_telegram(tx, id, std::nullopt);
}

// Exposes the Google subject itself but not the Telegram id. Absent fields are sent as JSON null
// rather than being left out.
nlohmann::json user_json(const Account& account) {
    const auto value_or_null = [](const std::optional<std::string>& v) -> nlohmann::json {
        return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    };
    return {{"account_key", account.account_key},
            {"google_sub", value_or_null(account.google_sub)},
            {"email", value_or_null(account.email)},
            {"name", value_or_null(account.name)}};
}

nlohmann::json me_json(const Account& account) {
    // Built field by field: an initializer list copies every value once more, and this is the
    // answer to the most frequent request.
    nlohmann::json me = nlohmann::json::object();
    // Reports only whether each identity is linked, never the identifiers themselves.
    me["has_telegram"] = account.telegram_id.has_value();
    me["has_google"] = account.google_sub.has_value();
    me["email"] = account.email ? nlohmann::json(*account.email) : nlohmann::json(nullptr);
    me["name"] = account.name ? nlohmann::json(*account.name) : nlohmann::json(nullptr);
    me["account_key"] = account.account_key;
    return me;
}

}  // namespace dovrik::server::accounts
