// Daily exchange rates as the server answers them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dovrik::server {

// Units of a currency per 1 USD as a decimal text, keyed by (date "YYYY-MM-DD", quote code).
using RateTable = std::map<std::pair<std::string, std::string>, std::string>;

// The first day on which a rate of the currency means what the program takes it to mean: the
// day the currency in its present unit began. A rate dated earlier is in an old unit (roubles
// before the 1998 redenomination are a thousandth, Belarusian roubles before July 2016 and
// zlotys before 1995 a ten-thousandth) or of a currency that did not exist, and would turn
// every conversion on that day into nonsense. Nullopt for a code the server does not serve.
inline std::optional<std::string_view> earliest_rate_date(std::string_view quote) {
    static constexpr std::pair<std::string_view, std::string_view> kFirstDays[] = {
        {"RUB", "1998-01-01"}, {"BYN", "2016-07-01"}, {"EUR", "1999-01-01"},
        {"USD", "1995-01-01"}, {"PLN", "1995-01-01"}, {"USDT", "2014-10-06"},
    };
    for (const auto& [code, first] : kFirstDays) {
        if (code == quote) return first;
    }
    return std::nullopt;
}

}  // namespace dovrik::server
