// Work that only one of the instances sharing a database should do at a time (the rates fetch,
// pruning expired rows) is guarded by a lease: a row naming its holder and when it runs out.
// Taking a lease is one statement, so two instances never both hold it; a holder that dies
// loses it when it runs out, and another instance takes over.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "clock.hpp"
#include "database.hpp"

namespace dovrik::server {

class Leases {
  public:
    Leases(Database& db, const Clock& clock);

    // True when this instance now holds the lease for `hold` (taken afresh, or renewed).
    bool try_take(std::string_view name, std::chrono::seconds hold);
    // Gives the lease up early, when this instance holds it.
    void release(std::string_view name);

  private:
    Database& db_;
    const Clock& clock_;
    // Random per process: an instance restarted in a hurry is another holder.
    std::string holder_;
};

}  // namespace dovrik::server
