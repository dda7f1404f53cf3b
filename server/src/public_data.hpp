// Data served without sign-in: exchange rates (fetched from the public source, with the
// operator's rates file as the fallback) and the shipped list of crisis helplines.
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
#include <vector>

#include "rate_history.hpp"
#include "rate_table.hpp"

namespace dovrik::server {

class DataFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the operator's CSV file "date,quote,rate" (an optional header line, '#' comments);
// throws DataFileError naming the first bad line.
RateTable parse_rates_csv(std::string_view text);

// The answer of GET /fx rendered once for one set of rates: every rate as a JSON object, in
// order of date and currency, so that the answer from any date on is a tail of one text that all
// requests share, however many ask at once.
class FxAnswer {
  public:
    explicit FxAnswer(const RateTable& table);
    // The rates dated on or after `from`, as JSON objects separated by commas (empty when none).
    std::string_view entries_from(std::string_view from) const;

  private:
    std::string entries_;
    // Each date with the offset of its first rate in entries_, ascending.
    std::vector<std::pair<std::string, std::size_t>> dates_;
};

// Serves the fetched rates and, for every (date, currency) that they lack, the rates file: the
// file covers days before the fetch began and any time the source is off or down. A replaced
// file is picked up without a restart; a file that fails to parse is reported and the previous
// rates stay in force.
class FxRates {
  public:
    // An empty path means no rates file; no history means nothing is fetched.
    explicit FxRates(std::filesystem::path file, const RateHistory* fetched = nullptr);
    // The answer for the rates in force now; rebuilt only when they have changed.
    std::shared_ptr<const FxAnswer> answer();

  private:
    void reload_if_changed();
    // The file's rates overlaid with the fetched ones, rebuilt when either has changed.
    std::shared_ptr<const RateTable> merged();

    std::filesystem::path file_;
    const RateHistory* fetched_;
    std::mutex mutex_;
    std::filesystem::file_time_type loaded_time_{};
    std::shared_ptr<const RateTable> table_;
    std::shared_ptr<const RateTable> merged_;
    std::shared_ptr<const RateTable> merged_from_file_;
    std::shared_ptr<const RateTable> merged_from_fetched_;
    std::shared_ptr<const RateTable> answered_table_;
    std::shared_ptr<const FxAnswer> answer_;
};

// The helpline list answered by GET /crisis-contacts; throws DataFileError for a malformed
// file. Without a file the list is empty and unverified.
nlohmann::json load_crisis_contacts(const std::filesystem::path& file);

}  // namespace dovrik::server
