// Data served without sign-in: exchange rates from the operator's rates file and the shipped
// list of crisis helplines.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace dovrik::server {

class DataFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Daily rates, units of a currency per 1 USD, keyed by (date, quote).
using RateTable = std::map<std::pair<std::string, std::string>, std::string>;

// Reads the operator's CSV file "date,quote,rate" (an optional header line, '#' comments);
// throws DataFileError naming the first bad line.
RateTable parse_rates_csv(std::string_view text);

// Serves the rates file and picks up a replaced file without a restart. A file that fails to
// parse is reported and the previous rates stay in force.
class FxRates {
  public:
    // An empty path means no rates file: every answer is an empty list.
    explicit FxRates(std::filesystem::path file);
    // The rates dated on or after `from` (all when empty), ordered by date and currency.
    nlohmann::json rates_from(std::string_view from);

  private:
    void reload_if_changed();

    std::filesystem::path file_;
    std::mutex mutex_;
    std::filesystem::file_time_type loaded_time_{};
    std::shared_ptr<const RateTable> table_;
};

// The helpline list answered by GET /crisis-contacts; throws DataFileError for a malformed
// file. Without a file the list is empty and unverified.
nlohmann::json load_crisis_contacts(const std::filesystem::path& file);

}  // namespace dovrik::server
