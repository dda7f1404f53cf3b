// Where the server's daily exchange rates come from. A source answers one day's rates of the
// fiat currencies in units per 1 USD, as decimal texts; the fetcher neither knows nor cares
// which bank publishes them.
//
// The one source built in is the Bank of Russia's daily XML. It is the only central bank
// publication that quotes every currency the program knows (USD, EUR, BYN and PLN against RUB)
// in one document each day: the European Central Bank quotes neither RUB nor BYN, and the
// Polish and Belarusian banks split their currencies over several tables.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dovrik::server {

// The source could not be reached, or its document is broken or lacks a currency. Nothing of
// such a document may be used.
class RateSourceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct DailyRates {
    // "YYYY-MM-DD": the day from which the source says these rates apply.
    std::string date;
    // Quote currency → units of it per 1 USD (a positive decimal text such as "0.9215885947").
    std::map<std::string, std::string> per_usd;

    bool operator==(const DailyRates&) const = default;
};

class RateSource {
  public:
    virtual ~RateSource() = default;
    // The source's latest rates; throws RateSourceError. Setting *cancel asks a fetch in flight
    // to give up.
    virtual DailyRates latest(const std::atomic<bool>& cancel) = 0;
    // For the log: which source this is.
    virtual std::string describe() const = 0;
};

// The Bank of Russia publishes its rates as a "ValCurs" document of "Valute" entries, each with
// a CharCode, a Nominal (the amount of the currency quoted) and a Value (its price in RUB,
// written with a decimal comma), encoded in windows-1251.
inline constexpr std::string_view kBankOfRussiaDailyUrl =
    "https://www.cbr.ru/scripts/XML_daily.asp";

class BankOfRussiaDaily final : public RateSource {
  public:
    explicit BankOfRussiaDaily(std::string url) : url_(std::move(url)) {}
    DailyRates latest(const std::atomic<bool>& cancel) override;
    std::string describe() const override { return url_; }

  private:
    std::string url_;
};

// Reads a Bank of Russia daily document into rates per USD of RUB, EUR, BYN and PLN; throws
// RateSourceError when the document is not well-formed XML of that shape or lacks any of them.
DailyRates parse_bank_of_russia_daily(std::string_view xml);

// numerator ÷ denominator, both positive decimal texts ("90.5", "98.2"), as a decimal text
// rounded half up to `significant` significant digits, without trailing zeros. Throws
// RateSourceError for texts that are not positive decimals of at most 15 digits.
std::string divide_decimals(std::string_view numerator, std::string_view denominator,
                            int significant = 10);

}  // namespace dovrik::server
