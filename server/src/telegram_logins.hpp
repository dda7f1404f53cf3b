// Telegram confirmations: a sign-in that the client polls for, or the linking of Telegram to a
// signed-in account. The user confirms out of band; the confirming side talks to this module
// only through ConfirmationDesk, so the server's own page and a real chat bot are
// interchangeable.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "accounts.hpp"
#include "clock.hpp"
#include "database.hpp"
#include "tokens.hpp"

namespace dovrik::server {

enum class LoginPurpose { SignIn, Link };
enum class LoginState { Pending, Confirmed, Rejected, Completed };

// The Telegram user who answers a confirmation, as the bot would see them.
struct TelegramUser {
    std::string id;
    std::string display_name;
};

struct ConfirmationView {
    LoginPurpose purpose = LoginPurpose::SignIn;
    std::string confirm_code;
    // Shared with the confirming page only, which posts it back with the answer.
    std::string page_secret;
    LoginState state = LoginState::Pending;
    bool expired = false;
};

enum class Decision { Done, NotFound, Expired, AlreadyDecided, TelegramLinkedElsewhere };

class ConfirmationDesk {
  public:
    virtual ~ConfirmationDesk() = default;
    virtual std::optional<ConfirmationView> look_up(std::string_view handle) = 0;
    virtual Decision confirm(std::string_view handle, const TelegramUser& user) = 0;
    virtual Decision reject(std::string_view handle) = 0;
};

// Forms the link that opens a confirmation for its handle (the page's address today, the
// bot's deep link later).
using StartLinkBuilder = std::function<std::string(std::string_view handle)>;

struct StartedLogin {
    std::string start_url;
    std::string confirm_code;
    std::string poll_token;
    TimePoint expires_at;
};

struct PollOutcome {
    bool pending = true;
    TimePoint expires_at;
    IssuedTokens tokens;
    Account account;
    bool is_new = false;
};

class TelegramLogins final : public ConfirmationDesk {
  public:
    TelegramLogins(Database& db, const Clock& clock, TokenService& tokens, std::chrono::seconds ttl,
                   StartLinkBuilder link_builder)
        : db_(db),
          clock_(clock),
          tokens_(tokens),
          ttl_(ttl),
          link_builder_(std::move(link_builder)) {}

    StartedLogin start_sign_in(const DeviceInfo& device, bool consent);
    // Throws ApiError for unknown, expired, rejected, consumed or consent-less sign-ins.
    PollOutcome poll(std::string_view poll_token);
    // The link for confirming that a Telegram user belongs to the account.
    std::string start_link(std::int64_t account_id);
    // Drops confirmations that ended a day ago or more.
    std::int64_t prune();

    std::optional<ConfirmationView> look_up(std::string_view handle) override;
    Decision confirm(std::string_view handle, const TelegramUser& user) override;
    Decision reject(std::string_view handle) override;

  private:
    struct Created {
        std::string handle;
        std::string confirm_code;
    };
    Created insert(DbSession& tx, LoginPurpose purpose, const std::vector<std::uint8_t>* poll_hash,
                   std::optional<std::int64_t> account_id, const DeviceInfo* device, bool consent,
                   TimePoint expires_at);

    Database& db_;
    const Clock& clock_;
    TokenService& tokens_;
    std::chrono::seconds ttl_;
    StartLinkBuilder link_builder_;
};

}  // namespace dovrik::server
