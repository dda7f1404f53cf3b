// Endpoints without sign-in: /geo, /fx and /crisis-contacts.
#include <fstream>

#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

using namespace std::chrono_literals;

class PublicDefaults : public ServerTest {
    void configure(ServerConfig& config) override {
        // The list is read from the source tree, so the test checks the committed file.
        config.crisis_contacts_file =
            std::filesystem::path(DOVRIK_SERVER_SOURCE_DIR) / "data/crisis-contacts.json";
    }
};

TEST_F(PublicDefaults, GeoIsEmptyAndNoRatesWithoutAFile) {
    EXPECT_EQ(body_of(get("/geo")), (json{{"country", ""}}));
    // Without a rates_file, /fx answers an empty list for any date.
    EXPECT_EQ(body_of(get("/fx?from=1970-01-01")), (json{{"rates", json::array()}}));
}

TEST_F(PublicDefaults, TheShippedCrisisListHasTheClientsShape) {
    const json list = body_of(get("/crisis-contacts"));
    EXPECT_TRUE(list.at("verified").is_boolean());
    EXPECT_TRUE(list.at("checked_at").is_null() || list.at("checked_at").is_string());
    for (const char* country : {"RU", "BY", "PL"}) {
        SCOPED_TRACE(country);
        ASSERT_TRUE(list.at("countries").at(country).is_array());
        for (const auto& contact : list.at("countries").at(country)) {
            EXPECT_TRUE(contact.at("name").is_string());
            EXPECT_TRUE(contact.at("phone").is_string());
        }
    }
}

class PublicConfigured : public ServerTest {
  protected:
    void configure(ServerConfig& config) override {
        config.geo_country = "PL";
        // One a minute after a burst of 10: ten requests pass and the eleventh is refused.
        config.rate_limits.fx = {1, 10};
        // The file sits in the fixture's temporary folder; its header line and # line must not
        // become rates.
        config.rates_file = dir_.path() / "rates.csv";
        write_rates(
            "date,quote,rate\n"
            "# rates per 1 USD\n"
            "2024-05-01,EUR,0.9312\n"
            "2024-05-01,RUB,91.5\n"
            "2024-05-02,EUR,0.9330\n"
            "2024-05-03,PLN,4.0123\n");
    }
    void write_rates(const std::string& text) {
        std::ofstream(config_.rates_file, std::ios::trunc) << text;
        // A new modification time even when the test runs within one clock tick.
        std::filesystem::last_write_time(
            config_.rates_file, std::filesystem::file_time_type::clock::now() + ++generation_ * 1s);
    }
    int generation_ = 0;
};

TEST_F(PublicConfigured, GeoAnswersTheConfiguredCountry) {
    EXPECT_EQ(body_of(get("/geo")).at("country"), "PL");
}

TEST_F(PublicConfigured, RatesFromADateOnward) {
    // from is inclusive, so 2024-05-02 is returned and 2024-05-01 is not; rates come back as the
    // strings written in the file.
    const json rates = body_of(get("/fx?from=2024-05-02")).at("rates");
    EXPECT_EQ(rates,
              (json::array({{{"date", "2024-05-02"}, {"quote", "EUR"}, {"rate", "0.9330"}},
                            {{"date", "2024-05-03"}, {"quote", "PLN"}, {"rate", "4.0123"}}})));
    EXPECT_EQ(body_of(get("/fx?from=1970-01-01")).at("rates").size(), 4u);
    EXPECT_EQ(body_of(get("/fx?from=2030-01-01")).at("rates").size(), 0u);
    // A month of 13, a word and February 30 are all refused, so from must be a real calendar date.
    for (const char* bad : {"/fx?from=2024-13-01", "/fx?from=yesterday", "/fx?from=2024-02-30"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(get(bad)->status, 400);
    }
}

TEST_F(PublicConfigured, RatesAreLimitedPerAddress) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(get("/fx?from=2024-05-01")->status, 200);
    const auto refused = get("/fx?from=2024-05-01");
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(body_of(refused).at("error"), "rate_limited");
    EXPECT_FALSE(refused->get_header_value("Retry-After").empty());
}

TEST_F(PublicConfigured, AReplacedRatesFileIsServedAndABrokenOneIgnored) {
    // A file without the header line is still read.
    write_rates("2024-06-01,BYN,3.27\n");
    EXPECT_EQ(body_of(get("/fx?from=1970-01-01")).at("rates"),
              (json::array({{{"date", "2024-06-01"}, {"quote", "BYN"}, {"rate", "3.27"}}})));
    // This file is ignored, and the previous one with its single BYN row is still served.
    write_rates("2024-06-02,XYZ,1\n");
    EXPECT_EQ(body_of(get("/fx?from=1970-01-01")).at("rates").size(), 1u);
}

}  // namespace
}  // namespace dovrik::server::testing
