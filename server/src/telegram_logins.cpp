/*
 * Tracks sign-ins and account links that are confirmed in Telegram, one telegram_logins row each.
 * start_sign_in gives the app a poll token, stored only as a hash, a start link built from a
 * random handle, and a six-digit code; start_link gives only the link. Through the handle, look_up
 * shows the row, and confirm or reject moves a pending row onward: a sign-in to confirmed or
 * rejected, a link straight to completed. poll then turns a confirmed sign-in into an account
 * session and marks it completed. Times are whole Unix seconds, and prune deletes rows a day after
 * they expire.
 */
#include "telegram_logins.hpp"

#include "api_error.hpp"
#include "dovrik/crypto.hpp"

namespace dovrik::server {

namespace {

// After expiry a row is kept this long, so polls and confirmation pages can still report its
// outcome instead of an unknown handle.
constexpr std::int64_t kKeepEndedSeconds = 24 * 3600;

// Six decimal digits, uniformly drawn: short enough to compare at a glance.
std::string new_confirm_code() {
    for (;;) {
        const auto bytes = crypto::random_bytes(4);
        const std::uint32_t value = (std::uint32_t{bytes[0]} << 24) |
                                    (std::uint32_t{bytes[1]} << 16) |
                                    (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
        // Rejecting the top of the range keeps every code equally likely.
        if (value >= 4294000000u) continue;
        std::string code = std::to_string(value % 1000000);
        // Zero-padding makes a value ending in 4821 read "004821", so every code has six digits.
        return std::string(6 - code.size(), '0') + code;
    }
}

// Any text not listed, including "pending", becomes Pending.
LoginState parse_state(std::string_view text) {
    if (text == "confirmed") return LoginState::Confirmed;
    if (text == "rejected") return LoginState::Rejected;
    if (text == "completed") return LoginState::Completed;
    return LoginState::Pending;
}

struct LoginRow {
    std::int64_t id = 0;
    LoginPurpose purpose = LoginPurpose::SignIn;
    LoginState state = LoginState::Pending;
    std::string confirm_code;
    std::string page_secret;
    std::optional<std::int64_t> account_id;
    bool consent = false;
    DeviceInfo device;
    std::optional<std::string> telegram_id;
    std::optional<std::string> telegram_name;
    std::int64_t expires_at = 0;
};

// The column name is pasted into the SQL text, while the value is bound by bind_value. Callers
// here pass fixed column names.
std::optional<LoginRow> find_login(DbSession& db, const char* column, auto bind_value) {
    auto find = db.query(
        std::string("SELECT id, purpose, state, confirm_code, page_secret, account_id, consent, "
                    "platform, app_version, telegram_id, telegram_name, expires_at "
                    "FROM telegram_logins WHERE ") +
        column + " = ?");
    bind_value(*find);
    if (!find.next()) return std::nullopt;
    LoginRow row;
    row.id = find->column_int64(0);
    // Any purpose text other than "link" is read as SignIn.
    row.purpose = find->column_text(1) == "link" ? LoginPurpose::Link : LoginPurpose::SignIn;
    row.state = parse_state(find->column_text(2));
    row.confirm_code = std::string(find->column_text(3));
    row.page_secret = std::string(find->column_text(4));
    if (!find->column_is_null(5)) row.account_id = find->column_int64(5);
    row.consent = find->column_int64(6) != 0;
    row.device.platform = std::string(find->column_text(7));
    row.device.app_version = std::string(find->column_text(8));
    if (!find->column_is_null(9)) row.telegram_id = std::string(find->column_text(9));
    if (!find->column_is_null(10)) row.telegram_name = std::string(find->column_text(10));
    row.expires_at = find->column_int64(11);
    return row;
}

std::optional<LoginRow> find_by_handle(DbSession& db, std::string_view handle) {
    // An empty handle or one over 64 characters is not looked up and reads as not found.
    if (handle.empty() || handle.size() > 64) return std::nullopt;
    return find_login(db, "handle", [&](SqlStatement& s) { s.bind_text(1, handle); });
}

// With no user, coalesce keeps whatever Telegram identity the row already has, so rejecting or
// completing does not erase it.
void set_state(DbSession& tx, std::int64_t id, const char* state,
               const TelegramUser* user = nullptr) {
    auto update = tx.query(
        "UPDATE telegram_logins SET state = ?, telegram_id = coalesce(?, telegram_id), "
        "telegram_name = coalesce(?, telegram_name) WHERE id = ?");
    update->bind_text(1, state);
    if (user) {
        update->bind_text(2, user->id);
        update->bind_text(3, user->display_name);
    } else {
        update->bind_null(2);
        update->bind_null(3);
    }
    update->bind_int64(4, id);
    update.next();
}

}  // namespace

TelegramLogins::Created TelegramLogins::insert(DbSession& tx, LoginPurpose purpose,
                                               const std::vector<std::uint8_t>* poll_hash,
                                               std::optional<std::int64_t> account_id,
                                               const DeviceInfo* device, bool consent,
                                               TimePoint expires_at) {
    // The handle and the code go back to the caller. The page secret is another fresh token that
    // is read back only through look_up.
    Created created{new_token(), new_confirm_code()};
    auto insert = tx.query(
        "INSERT INTO telegram_logins (purpose, handle, page_secret, poll_token_hash, "
        "confirm_code, account_id, consent, platform, app_version, created_at, expires_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert->bind_text(1, purpose == LoginPurpose::Link ? "link" : "sign_in");
    insert->bind_text(2, created.handle);
    insert->bind_text(3, new_token());
    // Link rows have no poll hash, so they can never be found by a poll token.
    if (poll_hash) {
        insert->bind_blob(4, *poll_hash);
    } else {
        insert->bind_null(4);
    }
    insert->bind_text(5, created.confirm_code);
    if (account_id) {
        insert->bind_int64(6, *account_id);
    } else {
        insert->bind_null(6);
    }
    insert->bind_int64(7, consent ? 1 : 0);
    if (device) {
        insert->bind_text(8, device->platform);
        insert->bind_text(9, device->app_version);
    } else {
        insert->bind_null(8);
        insert->bind_null(9);
    }
    // created_at comes from the clock at insert time, while expires_at is whatever the caller
    // passed.
    insert->bind_int64(10, unix_seconds(clock_.now()));
    insert->bind_int64(11, unix_seconds(expires_at));
    insert.next();
    return created;
}

StartedLogin TelegramLogins::start_sign_in(const DeviceInfo& device, bool consent) {
    StartedLogin started;
    started.poll_token = new_token();
    // Whole seconds, as stored, so every answer about this sign-in names the same instant.
    started.expires_at = from_unix_seconds(unix_seconds(clock_.now() + ttl_));
    const auto poll_hash = token_hash(started.poll_token);
    const Created created = db_.write([&](DbSession& tx) {
        return insert(tx, LoginPurpose::SignIn, &poll_hash, std::nullopt, &device, consent,
                      started.expires_at);
    });
    started.start_url = link_builder_(created.handle);
    started.confirm_code = created.confirm_code;
    return started;
}

std::string TelegramLogins::start_link(std::int64_t account_id) {
    const Created created = db_.write([&](DbSession& tx) {
        // A link carries the account it is for, no device and no consent; its expiry is truncated
        // only when stored.
        return insert(tx, LoginPurpose::Link, nullptr, account_id, nullptr, false,
                      clock_.now() + ttl_);
    });
    return link_builder_(created.handle);
}

PollOutcome TelegramLogins::poll(std::string_view poll_token) {
    // Overlong tokens are refused before hashing and get the same not-found answer as unknown
    // ones.
    if (poll_token.size() > 256) throw not_found();
    const auto hash = token_hash(poll_token);
    const auto now = clock_.now();
    return db_.write([&](DbSession& tx) {
        auto row =
            find_login(tx, "poll_token_hash", [&](SqlStatement& s) { s.bind_blob(1, hash); });
        // A link row found by some hash is treated as unknown, so only sign-ins can be polled.
        if (!row || row->purpose != LoginPurpose::SignIn) {
            throw ApiError(404, "not_found", "unknown poll_token");
        }
        PollOutcome outcome;
        outcome.expires_at = from_unix_seconds(row->expires_at);
        switch (row->state) {
            case LoginState::Completed:
                throw ApiError(409, "already_used", "this sign-in has already been completed");
            case LoginState::Rejected:
                throw ApiError(403, "rejected", "the sign-in was declined in Telegram");
            case LoginState::Pending:
                // Expiry is checked only while pending. A row confirmed in time still completes
                // after expires_at.
                if (row->expires_at <= unix_seconds(now)) {
                    throw ApiError(410, "expired", "the confirmation time ran out");
                }
                // A pending poll returns the outcome with only expires_at set and every other
                // field at its default.
                return outcome;
            case LoginState::Confirmed:
                break;
        }
        // A confirmed row got its telegram_id from set_state in confirm, which the dereference
        // relies on.
        auto account = accounts::find_by_telegram(tx, *row->telegram_id);
        if (!account) {
            // Consent matters only when no account holds this Telegram id and one has to be
            // created.
            if (!row->consent) {
                throw ApiError(403, "consent_required",
                               "a first sign-in needs the age and terms consent");
            }
            account = accounts::create(
                tx, NewAccount{row->telegram_name, std::nullopt, std::nullopt, row->telegram_id},
                now);
            outcome.is_new = true;
        }
        outcome.pending = false;
        outcome.account = *account;
        // The session and the completed state are written in the same transaction, so a second
        // poll for this row gets 409 already_used.
        outcome.tokens = tokens_.start_session(tx, account->id, "telegram", row->device);
        set_state(tx, row->id, "completed");
        return outcome;
    });
}

std::optional<ConfirmationView> TelegramLogins::look_up(std::string_view handle) {
    auto row = db_.read([&](DbSession& db) { return find_by_handle(db, handle); });
    if (!row) return std::nullopt;
    ConfirmationView view;
    view.purpose = row->purpose;
    view.confirm_code = row->confirm_code;
    view.page_secret = row->page_secret;
    view.state = row->state;
    // The expiry is reported but not acted on here; the caller decides what to show.
    view.expired = row->expires_at <= unix_seconds(clock_.now());
    return view;
}

Decision TelegramLogins::confirm(std::string_view handle, const TelegramUser& user) {
    const auto now = unix_seconds(clock_.now());
    return db_.write([&](DbSession& tx) {
        auto row = find_by_handle(tx, handle);
        if (!row) return Decision::NotFound;
        // An already decided row is reported as decided even after it has expired.
        if (row->state != LoginState::Pending) return Decision::AlreadyDecided;
        if (row->expires_at <= now) return Decision::Expired;
        if (row->purpose == LoginPurpose::SignIn) {
            set_state(tx, row->id, "confirmed", &user);
            return Decision::Done;
        }
        const auto holder = accounts::find_by_telegram(tx, user.id);
        // Linking a Telegram id that this same account already holds goes through again; only
        // another holder is refused.
        if (holder && holder->id != *row->account_id) return Decision::TelegramLinkedElsewhere;
        accounts::set_telegram(tx, *row->account_id, user.id);
        // Links skip the confirmed state and are finished here, since no app polls for them.
        set_state(tx, row->id, "completed", &user);
        return Decision::Done;
    });
}

Decision TelegramLogins::reject(std::string_view handle) {
    const auto now = unix_seconds(clock_.now());
    return db_.write([&](DbSession& tx) {
        auto row = find_by_handle(tx, handle);
        if (!row) return Decision::NotFound;
        if (row->state != LoginState::Pending) return Decision::AlreadyDecided;
        if (row->expires_at <= now) return Decision::Expired;
        set_state(tx, row->id, "rejected");
        return Decision::Done;
    });
}

std::int64_t TelegramLogins::prune() {
    // Rows whose expiry is at least a day old are removed; with now at 100000 the cutoff is 13600.
    const auto cutoff = unix_seconds(clock_.now()) - kKeepEndedSeconds;
    return db_.write([&](DbSession& tx) {
        // Rows are deleted in every state, so even an unfinished sign-in disappears a day after
        // its expiry.
        auto remove = tx.query("DELETE FROM telegram_logins WHERE expires_at <= ?");
        remove->bind_int64(1, cutoff);
        remove.next();
        return tx.changes();
    });
}

}  // namespace dovrik::server
