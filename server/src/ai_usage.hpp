// Counts each account's AI requests per UTC day against the operator's daily limit. The count
// lives in the database and is raised and checked in one statement, so instances sharing a
// database together allow an account its limit once, not once each.
#pragma once

#include <cstdint>

#include "clock.hpp"
#include "database.hpp"

namespace dovrik::server {

class AiUsage {
  public:
    // A limit of 0 means no limit.
    AiUsage(Database& db, std::int64_t daily_limit, const Clock& clock);

    // Counts one request and returns true, or false when the account has used today's limit.
    bool try_take(std::int64_t account_id);
    // Returns a request that got no answer, so a failing model does not use up the day.
    void give_back(std::int64_t account_id);
    // Drops the counts of days before yesterday; returns the number of rows removed.
    std::int64_t prune();

  private:
    std::int64_t today() const;

    Database& db_;
    std::int64_t limit_;
    const Clock& clock_;
};

}  // namespace dovrik::server
