// The server's own stand-in for the Telegram bot: a page at the sign-in's start link that shows
// the confirmation code and lets the person answer for a Telegram user. It reaches the sign-in
// only through ConfirmationDesk.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "telegram_logins.hpp"

namespace dovrik::server {

struct PageResponse {
    int status = 200;
    std::string html;
};

class ConfirmPage {
  public:
    explicit ConfirmPage(ConfirmationDesk& desk) : desk_(desk) {}

    PageResponse show(std::string_view handle);
    // form holds the posted fields `secret`, `answer` ("yes" or "no") and `name`.
    PageResponse answer(std::string_view handle, const std::map<std::string, std::string>& form);

    // 429: the same address opened or answered confirmation pages too often.
    static PageResponse too_many_requests();

    // Headers every page answer carries: no scripts, no framing, no caching, and no referrer,
    // because the address itself is the key to the confirmation.
    static const std::vector<std::pair<std::string, std::string>>& headers();

  private:
    ConfirmationDesk& desk_;
};

}  // namespace dovrik::server
