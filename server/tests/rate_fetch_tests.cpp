// The daily exchange-rate fetch: the Bank of Russia document, the conversion to units per USD,
// the schedule, and the whole server against a local stand-in for the bank.
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <tuple>

#include "rate_fetcher.hpp"
#include "rate_source.hpp"
#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

using namespace std::chrono_literals;

// One bank entry for valcurs. Nominal and value stay text so tests can feed zero, negative or
// non-numeric values, and the name defaults to plain ASCII.
struct Valute {
    std::string code;
    std::string nominal;
    std::string value;
    std::string name = "Currency";
};

// A document as the bank writes it: windows-1251, decimal commas, entries it quotes beside
// the ones the server needs.
std::string valcurs(const std::string& date, const std::vector<Valute>& valutes) {
    // The document is built by plain concatenation with no escaping, so any field value, such as
    // an entity reference, lands in the XML verbatim.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
        "<ValCurs Date=\"" +
        date + "\" name=\"Foreign Currency Market\">";
    // Each entry gets its own ID from a counter starting at one; NumCode and VunitRate are fixed
    // filler the expectations never depend on.
    int id = 0;
    for (const auto& v : valutes) {
        xml += "<Valute ID=\"R0" + std::to_string(++id) + "\"><NumCode>000</NumCode><CharCode>" +
               v.code + "</CharCode><Nominal>" + v.nominal + "</Nominal><Name>" + v.name +
               "</Name><Value>" + v.value + "</Value><VunitRate>1</VunitRate></Valute>";
    }
    return xml + "</ValCurs>";
}

// "Доллар США" and "Евро" in windows-1251: bytes that are not UTF-8.
const std::string kDollarName = "\xC4\xEE\xEB\xEB\xE0\xF0 \xD1\xD8\xC0";
const std::string kEuroName = "\xC5\xE2\xF0\xEE";

// AUD is quoted here but is absent from kFirstDay, so entries beyond the needed currencies are
// dropped. PLN's nominal of 10 means 200 rubles buy ten units.
std::vector<Valute> first_day() {
    return {{"AUD", "1", "52,1000"},
            {"USD", "1", "80,0000", kDollarName},
            {"EUR", "1", "100,0000", kEuroName},
            {"BYN", "1", "25,0000"},
            {"PLN", "10", "200,0000"}};
}
// Worked from first_day: RUB is the USD price, 80; EUR is 80 / 100 = 0.8; BYN is 80 / 25 = 3.2;
// PLN costs 200 / 10 = 20 rubles a unit, so 80 / 20 = 4. Quotes are listed in code order, the
// order fx is expected to return them in.
const DailyRates kFirstDay{"2026-03-06",
                           {{"BYN", "3.2"}, {"EUR", "0.8"}, {"PLN", "4"}, {"RUB", "80"}}};

std::vector<Valute> second_day() {
    return {{"USD", "1", "90,5000"},
            {"EUR", "1", "98,2000"},
            {"BYN", "1", "27,6543"},
            {"PLN", "1", "22,5123"}};
}
// Each rate is the USD price divided by the currency's price, to ten significant digits: 90.5 /
// 98.2 = 0.9215885947, 90.5 / 27.6543 = 3.272547126 and 90.5 / 22.5123 = 4.020024609, while RUB is
// 90.5 itself.
const DailyRates kSecondDay{
    "2026-03-07",
    {{"BYN", "3.272547126"}, {"EUR", "0.9215885947"}, {"PLN", "4.020024609"}, {"RUB", "90.5"}}};

// Takes the list by value, so the caller's list stays intact, and removes every entry with the
// code.
std::vector<Valute> without(std::vector<Valute> valutes, const std::string& code) {
    std::erase_if(valutes, [&](const Valute& v) { return v.code == code; });
    return valutes;
}

// A matched entry is rebuilt whole, so its name goes back to the default. An unknown code leaves
// the list unchanged, so this never adds an entry.
std::vector<Valute> with(std::vector<Valute> valutes, const std::string& code,
                         const std::string& nominal, const std::string& value) {
    for (auto& v : valutes) {
        if (v.code == code) v = {code, nominal, value};
    }
    return valutes;
}

// The bank's day.month.year date comes back in ISO form as the DailyRates date.
TEST(BankOfRussiaDocument, GivesUnitsPerUsdFromRublePricesAndNominals) {
    EXPECT_EQ(parse_bank_of_russia_daily(valcurs("06.03.2026", first_day())), kFirstDay);
    EXPECT_EQ(parse_bank_of_russia_daily(valcurs("07.03.2026", second_day())), kSecondDay);
}

// Every case must throw RateSourceError rather than yield some of the rates. The entity case keeps
// the good body after a DOCTYPE declaring an external entity that EUR's value references.
TEST(BankOfRussiaDocument, BrokenOrPartialDocumentsAreRefusedWhole) {
    const std::string good = valcurs("06.03.2026", first_day());
    auto usd_twice = first_day();
    usd_twice.push_back({"USD", "1", "81,0000"});
    const std::string entity_body = valcurs("06.03.2026", with(first_day(), "EUR", "1", "&v;"));
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"cut off", good.substr(0, good.size() / 2)},
        {"an error page", "<html><body>Service unavailable</body></html>"},
        {"no date", valcurs("", first_day())},
        {"an impossible date", valcurs("31.02.2026", first_day())},
        {"an ISO date", valcurs("2026-03-06", first_day())},
        {"without BYN", valcurs("06.03.2026", without(first_day(), "BYN"))},
        {"without USD", valcurs("06.03.2026", without(first_day(), "USD"))},
        {"USD twice", valcurs("06.03.2026", usd_twice)},
        {"a zero value", valcurs("06.03.2026", with(first_day(), "PLN", "10", "0,0000"))},
        {"a text value", valcurs("06.03.2026", with(first_day(), "EUR", "1", "n/a"))},
        {"a zero nominal", valcurs("06.03.2026", with(first_day(), "BYN", "0", "25,0000"))},
        {"a negative value", valcurs("06.03.2026", with(first_day(), "EUR", "1", "-1,0"))},
        {"dated before the currencies' present units", valcurs("06.03.1900", first_day())},
        {"an external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE ValCurs [<!ENTITY v SYSTEM \"file:///etc/hostname\">]>" +
             entity_body.substr(entity_body.find("<ValCurs"))},
    };
    // SCOPED_TRACE labels any failure with the case's name.
    for (const auto& [what, xml] : cases) {
        SCOPED_TRACE(what);
        EXPECT_THROW(parse_bank_of_russia_daily(xml), RateSourceError);
    }
}

// Results drop trailing zeros (80.0000 / 1 gives 80). Half-up rounding can carry into a new digit
// (9.99999999996 gives 10). Zeros after the point are not significant (1 / 3000000 keeps ten
// threes). A twelve-digit whole number comes back whole.
TEST(RateArithmetic, DividesExactlyAndRoundsHalfUpToTenSignificantDigits) {
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"90.5", "98.2", "0.9215885947"},
        {"2", "3", "0.6666666667"},
        {"1", "8", "0.125"},
        {"80.0000", "1", "80"},
        {"9.99999999996", "1", "10"},
        {"1", "3000000", "0.0000003333333333"},
        {"123456789012", "1", "123456789012"},
    };
    for (const auto& [numerator, denominator, quotient] : cases) {
        EXPECT_EQ(divide_decimals(numerator, denominator), quotient)
            << numerator << " / " << denominator;
    }
    // Each of these is refused as a numerator: zero, an empty string, a point with no digit before
    // or after it, a comma as separator, and a sixteen-digit number.
    for (const char* bad : {"0", "", ".5", "1.", "1,5", "1234567890123456"}) {
        EXPECT_THROW(divide_decimals(bad, "1"), RateSourceError) << bad;
    }
}

TEST(RateSchedule, DailyAfterSuccessShortBackOffAfterFailure) {
    // Midnight of the test day; every case below is an offset from it.
    const TimePoint day = std::chrono::sys_days{std::chrono::year{2026} / 3 / 6};
    const std::chrono::minutes daily = 13h + 30min;
    using M = std::chrono::minutes;
    // Each case gives the time of day, the consecutive failures and the expected next fetch. With
    // no failures the next daily time strictly after now is chosen, so 13:30 exactly moves to the
    // following day. Failures back off 5 and 10 minutes, then 40 at four, capped at one hour from
    // five on.
    const std::vector<std::tuple<M, int, M>> cases = {
        {9h, 0, 13h + 30min},
        {13h + 30min, 0, 24h + 13h + 30min},
        {20h, 0, 24h + 13h + 30min},
        {9h, 1, 9h + 5min},
        {9h, 2, 9h + 10min},
        {9h, 4, 9h + 40min},
        {9h, 5, 10h},
        {9h, 50, 10h},
        // A back-off never skips the daily time.
        {13h, 5, 13h + 30min},
    };
    for (const auto& [now, failures, next] : cases) {
        EXPECT_EQ(next_rate_fetch(day + now, daily, failures), day + next)
            << now.count() << " min after " << failures << " failures";
    }
}

// Stands in for the bank: serves whatever document the test sets, or holds each request until
// the test lets it go.
class BankStandIn {
  public:
    // The handler counts the request and wakes wait_for_requests before blocking while holding_,
    // so a test learns of a request even when its answer is held. The wait releases the mutex, so
    // serve, release and requests still run meanwhile.
    BankStandIn() {
        http_.Get(kPath, [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++requests_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !holding_; });
            res.status = status_;
            res.set_content(document_, "application/xml; charset=windows-1251");
        });
        // Binding before the listener thread starts fixes the port, so url() is valid as soon as
        // construction returns.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
    }
    ~BankStandIn() { stop(); }

    // Releasing first means no handler is still blocked on holding_ while the server stops and its
    // thread is joined.
    void stop() {
        release();
        http_.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + kPath; }
    // Takes effect from the next request on.
    void serve(std::string document, int status = 200) {
        std::lock_guard lock(mutex_);
        document_ = std::move(document);
        status_ = status;
    }
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // Counts requests since construction, not since the call, so callers pass an absolute total
    // such as requests() + 1.
    void wait_for_requests(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return requests_ >= count; });
    }
    int requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }

  private:
    static constexpr const char* kPath = "/scripts/XML_daily.asp";
    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string document_;
    int status_ = 200;
    bool holding_ = false;
    int requests_ = 0;
};

// Builds the /fx rates array for one day: one object per quote, in the map's order, each carrying
// the day's date.
json served(const DailyRates& day) {
    json rates = json::array();
    for (const auto& [quote, rate] : day.per_usd) {
        rates.push_back({{"date", day.date}, {"quote", quote}, {"rate", rate}});
    }
    return rates;
}

// Appends b after a, as /fx lists an earlier date's rates before a later one's.
json concat(json a, const json& b) {
    for (const auto& item : b) a.push_back(item);
    return a;
}

class RateFetch : public ServerTest {
  protected:
    // The first day's document is set here so that the fetch the server makes at start-up finds
    // it.
    void configure(ServerConfig& config) override {
        bank_.serve(valcurs("06.03.2026", first_day()));
        config.rates_fetch.enabled = true;
        config.rates_fetch.url = bank_.url();
        // The tests poll the rates until the fetch has run.
        config.rate_limits.fx = {60000, 10000};
    }
    // Lists every rate from the given date on; the default start date takes the whole history.
    json fx(const std::string& from = "1970-01-01") {
        return body_of(get("/fx?from=" + from)).at("rates");
    }
    // The fetch at start-up runs on the server's own thread; its rates are the only RUB ones.
    json first_rates() {
        const auto fetched = [this] {
            for (const auto& rate : fx()) {
                if (rate.at("quote") == "RUB") return true;
            }
            return false;
        };
        // Polls every 50 ms for at most 200 tries, about ten seconds, then returns whatever fx
        // gives, so a fetch that never lands shows as a mismatch rather than a hang.
        for (int i = 0; i < 200 && !fetched(); ++i) std::this_thread::sleep_for(50ms);
        return fx();
    }

    BankStandIn bank_;
};

TEST_F(RateFetch, FetchedAtStartAndKeptDayByDayWhateverTheSourceDoes) {
    EXPECT_EQ(first_rates(), served(kFirstDay));

    // Ten days past the test clock, in the bank's day.month.year form; a document dated that far
    // ahead must be refused.
    const std::chrono::year_month_day weeks_ahead{
        std::chrono::floor<std::chrono::days>(clock_.now() + std::chrono::days(10))};
    char far_ahead[16];
    std::snprintf(far_ahead, sizeof far_ahead, "%02u.%02u.%04d", unsigned(weeks_ahead.day()),
                  unsigned(weeks_ahead.month()), int(weeks_ahead.year()));
    // Each of these leaves the first day's rates in force.
    const std::vector<std::pair<std::string, int>> failures = {
        {valcurs(far_ahead, second_day()), 200},
        {valcurs("07.03.2026", second_day()).substr(0, 300), 200},
        {valcurs("07.03.2026", without(second_day(), "PLN")), 200},
        {"<html>Maintenance</html>", 503},
        {valcurs("07.03.2026", second_day()), 500},
    };
    // The cases are a future date, a document cut at 300 bytes, a day without PLN, a 503 error
    // page, and a valid document under a 500 status. fetch_rates_now reports each one as false.
    for (const auto& [document, status] : failures) {
        bank_.serve(document, status);
        EXPECT_FALSE(server_->fetch_rates_now());
        EXPECT_EQ(fx(), served(kFirstDay));
    }

    bank_.serve(valcurs("07.03.2026", second_day()));
    ASSERT_TRUE(server_->fetch_rates_now());
    // The earlier day keeps its own rates: a past date never gets a later day's.
    EXPECT_EQ(fx(), concat(served(kFirstDay), served(kSecondDay)));
    EXPECT_EQ(fx("2026-03-07"), served(kSecondDay));

    // The history outlives the process; a source that is gone changes nothing.
    bank_.stop();
    // The bank is already stopped, so the start-up fetch fails as well, and the rates checked
    // below can only come from the database.
    stop_server();
    start_server();
    EXPECT_FALSE(server_->fetch_rates_now());
    EXPECT_EQ(fx(), concat(served(kFirstDay), served(kSecondDay)));
}

TEST_F(RateFetch, InstancesSharingTheDatabaseFetchOnceAndAllServeTheRates) {
    // Started together with the first: one of them fetches, the other waits and reads.
    ApiServer other(config_, clock_, jwks());
    httplib::Client other_client("127.0.0.1", other.bind());
    std::thread listener([&] { other.listen(); });
    wait_until_running(other);
    EXPECT_EQ(first_rates(), served(kFirstDay));
    json from_other;
    // Polls the second server for up to about ten seconds until it serves the fetched day.
    for (int i = 0; i < 200; ++i) {
        from_other = body_of(other_client.Get("/fx?from=1970-01-01")).at("rates");
        if (from_other == served(kFirstDay)) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(from_other, served(kFirstDay));
    // A single request to the bank shows that only one of the two start-ups actually fetched.
    EXPECT_EQ(bank_.requests(), 1);
    other.stop();
    listener.join();
}

TEST_F(RateFetch, RequestsAreAnsweredWhileTheSourceHangs) {
    first_rates();
    // Holding makes the next request block inside the bank until release.
    bank_.hold();
    const int before = bank_.requests();
    std::thread fetch([this] { server_->fetch_rates_now(); });
    // Waiting for the request ensures the fetch is in flight and stuck before the checks below
    // run.
    bank_.wait_for_requests(before + 1);
    EXPECT_EQ(fx(), served(kFirstDay));
    // A request that does not involve rates, /geo, is answered too, with an empty country, while
    // the fetch is stuck.
    EXPECT_EQ(body_of(get("/geo")).at("country"), "");
    // Releasing before the join lets the held handler answer; joining first would wait forever.
    bank_.release();
    fetch.join();
}

class RateFetchWithFile : public RateFetch {
  protected:
    // Keeps the base settings and adds a CSV of date, quote, rate lines, written into the test
    // directory before the server reads it.
    void configure(ServerConfig& config) override {
        RateFetch::configure(config);
        config.rates_file = dir_.path() / "rates.csv";
        std::ofstream(config.rates_file) << "2026-03-05,EUR,0.7\n2026-03-06,EUR,0.75\n"
                                            "2026-03-06,USDT,1\n";
    }
};

// Expected: the file's EUR for 03-05 first, then the fetched day with the file's USDT after RUB in
// code order. The file's EUR 0.75 for 03-06 is absent because the fetched 0.8 takes its place.
TEST_F(RateFetchWithFile, TheFileFillsWhatTheFetchLacks) {
    json expected = json::array({{{"date", "2026-03-05"}, {"quote", "EUR"}, {"rate", "0.7"}}});
    for (const auto& rate : served(kFirstDay)) {
        expected.push_back(rate);
        if (rate.at("quote") == "RUB") {
            expected.push_back({{"date", "2026-03-06"}, {"quote", "USDT"}, {"rate", "1"}});
        }
    }
    EXPECT_EQ(first_rates(), expected);
}

}  // namespace
}  // namespace dovrik::server::testing
