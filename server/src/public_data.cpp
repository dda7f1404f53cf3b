/*
 * Loads public reference data from files: an exchange-rate CSV parsed into a RateTable keyed by
 * (date, quote), and a crisis-contacts JSON checked for shape. FxRates keeps the file's table,
 * reparses it when its modification time changes, overlays the fetched history's rates on it, and
 * caches one serialized FxAnswer per merged table, all under one mutex in answer(). FxAnswer
 * stores the entries as a single comma-joined JSON text plus the offset where each date begins, so
 * a "from" date becomes a substring without serializing again.
 */
#include "public_data.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "dovrik/bounded_json.hpp"
#include "text_checks.hpp"

namespace dovrik::server {

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened throws DataFileError naming it.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataFileError("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Strips spaces, tabs and carriage returns, so CRLF files parse; an all-blank line gives an empty
// view.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// Line numbers count every line, blank and comment lines included, so errors point at the file's
// real line. A header is skipped only when it is the first line and starts with "date".
// "YYYY-MM-DD,EUR,0.91" yields key (date, "EUR") with rate "0.91" kept as text.
RateTable parse_rates_csv(std::string_view text) {
    RateTable table;
    std::size_t line_number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // A last line without a newline is still read, then the loop ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        if (line_number == 1 && line.starts_with("date")) continue;
        const auto comma1 = line.find(',');
        const auto comma2 = comma1 == std::string_view::npos ? comma1 : line.find(',', comma1 + 1);
        // Exactly two commas, i.e. three fields; "d,EUR" and "d,EUR,1,2" both throw.
        if (comma2 == std::string_view::npos ||
            line.find(',', comma2 + 1) != std::string_view::npos) {
            throw DataFileError("rates line " + std::to_string(line_number) +
                                ": expected date,quote,rate");
        }
        const auto date = trim(line.substr(0, comma1));
        const auto quote = trim(line.substr(comma1 + 1, comma2 - comma1 - 1));
        const auto rate = trim(line.substr(comma2 + 1));
        if (!is_calendar_date(date)) {
            throw DataFileError("rates line " + std::to_string(line_number) +
                                ": the date must be YYYY-MM-DD");
        }
        const auto first_day = earliest_rate_date(quote);
        if (!first_day) {
            throw DataFileError("rates line " + std::to_string(line_number) + ": unknown currency");
        }
        // Compared as text, which orders dates correctly only because both sides are YYYY-MM-DD.
        if (date < *first_day) {
            throw DataFileError("rates line " + std::to_string(line_number) + ": " +
                                std::string(quote) + " rates begin on " + std::string(*first_day));
        }
        if (!is_positive_decimal(rate)) {
            throw DataFileError("rates line " + std::to_string(line_number) +
                                ": the rate must be a positive decimal number");
        }
        // A repeated (date, quote) line overwrites the earlier one.
        table[{std::string(date), std::string(quote)}] = std::string(rate);
    }
    return table;
}

// Starts empty, so with no file configured only fetched rates are served; a bad file throws out of
// the constructor.
FxRates::FxRates(std::filesystem::path file, const RateHistory* fetched)
    : file_(std::move(file)), fetched_(fetched) {
    table_ = std::make_shared<const RateTable>();
    if (!file_.empty()) {
        // At start a bad file is the operator's mistake to see at once, not a silent empty list.
        table_ = std::make_shared<const RateTable>(parse_rates_csv(read_file(file_)));
        loaded_time_ = std::filesystem::last_write_time(file_);
    }
}

void FxRates::reload_if_changed() {
    if (file_.empty()) return;
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(file_, error);
    // A failed stat keeps the current table silently. The time is stored before parsing, so a
    // broken file is reported once and retried only after it changes again.
    if (error || modified == loaded_time_) return;
    loaded_time_ = modified;
    try {
        table_ = std::make_shared<const RateTable>(parse_rates_csv(read_file(file_)));
    } catch (const DataFileError& e) {
        std::fprintf(stderr, "rates file not reloaded, the previous rates stay: %s\n", e.what());
    }
}

// Fetched rates win over the file for the same key: file (d, EUR) 0.90 and fetched 0.91 give 0.91.
// With nothing fetched the file's table is returned as is, without copying.
std::shared_ptr<const RateTable> FxRates::merged() {
    auto fetched = fetched_ ? fetched_->table() : nullptr;
    if (!fetched || fetched->empty()) return table_;
    // Pointer identity of both inputs decides reuse; a new table object with equal content still
    // rebuilds.
    if (fetched == merged_from_fetched_ && table_ == merged_from_file_) return merged_;
    auto merged = std::make_shared<RateTable>(*table_);
    for (const auto& [key, rate] : *fetched) (*merged)[key] = rate;
    merged_ = std::move(merged);
    merged_from_file_ = table_;
    merged_from_fetched_ = std::move(fetched);
    return merged_;
}

// Assumes the table iterates in date order with each date's rows together, since entries_from
// binary-searches dates_.
FxAnswer::FxAnswer(const RateTable& table) {
    for (const auto& [key, rate] : table) {
        const auto& [date, quote] = key;
        if (!entries_.empty()) entries_ += ',';
        if (dates_.empty() || dates_.back().first != date) {
            // The offset is taken after the comma is appended, so a substring from it starts at
            // the entry, not at a comma: for entries "A" then "B" of a new date, B's offset is 2.
            dates_.emplace_back(date, entries_.size());
        }
        entries_ += nlohmann::json{{"date", date}, {"quote", quote}, {"rate", rate}}.dump();
    }
}

// Finds the first date not before `from`; none gives an empty view. The view points into entries_
// and is valid only while this FxAnswer lives.
std::string_view FxAnswer::entries_from(std::string_view from) const {
    const auto first = std::lower_bound(dates_.begin(), dates_.end(), from,
                                        [](const std::pair<std::string, std::size_t>& day,
                                           std::string_view date) { return day.first < date; });
    if (first == dates_.end()) return {};
    return std::string_view(entries_).substr(first->second);
}

// The mutex covers the reload, the merge caches and answer_; the shared pointer keeps a returned
// answer alive after a later reload replaces it.
std::shared_ptr<const FxAnswer> FxRates::answer() {
    std::lock_guard lock(mutex_);
    reload_if_changed();
    const auto table = merged();
    // Serializes again only when the merged table is a different object from the last one
    // answered.
    if (table != answered_table_) {
        answer_ = std::make_shared<const FxAnswer>(*table);
        answered_table_ = table;
    }
    return answer_;
}

// An empty path gives an unverified document with empty lists for three countries; otherwise the
// whole file must pass the checks below or DataFileError is thrown.
nlohmann::json load_crisis_contacts(const std::filesystem::path& file) {
    if (file.empty()) {
        return {{"verified", false},
                {"countries",
                 {{"RU", nlohmann::json::array()},
                  {"BY", nlohmann::json::array()},
                  {"PL", nlohmann::json::array()}}},
                {"checked_at", nullptr}};
    }
    const auto doc = parse_bounded_json_or_discarded(read_file(file));
    const auto fail = [&](const std::string& why) {
        return DataFileError("crisis contacts " + file.string() + ": " + why);
    };
    if (doc.is_discarded() || !doc.is_object()) throw fail("not a JSON object");
    if (!doc.contains("verified") || !doc.at("verified").is_boolean()) {
        throw fail("`verified` must be true or false");
    }
    if (!doc.contains("countries") || !doc.at("countries").is_object()) {
        throw fail("`countries` must be an object");
    }
    // Country keys are not restricted; `hours` may be absent, a string or null, and other contact
    // fields pass through unchecked.
    for (const auto& [country, list] : doc.at("countries").items()) {
        if (!list.is_array()) throw fail("`countries." + country + "` must be a list");
        for (const auto& contact : list) {
            if (!contact.is_object() || !contact.contains("name") ||
                !contact.at("name").is_string() || !contact.contains("phone") ||
                !contact.at("phone").is_string() ||
                (contact.contains("hours") && !contact.at("hours").is_string() &&
                 !contact.at("hours").is_null())) {
                throw fail("each contact of " + country + " needs texts `name` and `phone`");
            }
        }
    }
    if (doc.contains("checked_at") && !doc.at("checked_at").is_null() &&
        !(doc.at("checked_at").is_string() &&
          is_calendar_date(doc.at("checked_at").get<std::string>()))) {
        throw fail("`checked_at` must be a date YYYY-MM-DD or null");
    }
    // Returns the document as read, adding a null `checked_at` when absent so the answer always
    // carries the key.
    nlohmann::json answer = doc;
    if (!answer.contains("checked_at")) answer["checked_at"] = nullptr;
    return answer;
}

}  // namespace dovrik::server
