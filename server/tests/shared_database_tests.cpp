// Instances sharing one database: whatever decides correctness is counted and held in the
// database, so two instances together behave as one. Runs on the engine under test (two
// handles on one SQLite file stand in for two instances when no PostgreSQL is given).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ai_usage.hpp"
#include "leases.hpp"
#include "postgres_database.hpp"
#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

using namespace std::chrono_literals;

// A second handle on the database of `first`, as another instance would open it.
std::unique_ptr<Database> second_handle(const TempDir& dir, const TestDatabase& first) {
    ServerConfig config;
    config.data_dir = dir.path();
    config.read_connections = 2;
    if (first.schema) config.database_url = first.schema->url();
    return open_database(config);
}

std::int64_t new_account(Database& db) {
    return db.write([](DbSession& tx) {
        auto insert = tx.query(
            "INSERT INTO accounts (account_key, consented_at, created_at) VALUES (?, 0, 0) "
            "RETURNING id");
        insert->bind_text(1, new_token());
        insert.next();
        return insert->column_int64(0);
    });
}

TEST(SharedState, TheAiDailyLimitHoldsAcrossInstancesTakingAtOnce) {
    TempDir dir;
    TestDatabase first(dir.path());
    auto second = second_handle(dir, first);
    ManualClock clock{std::chrono::system_clock::now()};
    const auto account = new_account(*first.db);
    AiUsage a(*first.db, 10, clock);
    AiUsage b(*second, 10, clock);
    std::atomic<int> granted = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < 6; ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                if ((t % 2 ? a : b).try_take(account)) ++granted;
            }
        });
    }
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(granted, 10);
    // A request the model never answered is given back once, on either instance.
    b.give_back(account);
    EXPECT_TRUE(a.try_take(account));
    EXPECT_FALSE(b.try_take(account));
    // Another account and the next day start afresh.
    EXPECT_TRUE(a.try_take(new_account(*first.db)));
    clock.advance(24h);
    EXPECT_TRUE(b.try_take(account));
}

TEST(SharedState, OneInstanceHoldsALeaseUntilItEndsOrRunsOut) {
    TempDir dir;
    TestDatabase first(dir.path());
    auto second = second_handle(dir, first);
    ManualClock clock{std::chrono::system_clock::now()};
    Leases a(*first.db, clock);
    Leases b(*second, clock);
    EXPECT_TRUE(a.try_take("rates_fetch", 600s));
    EXPECT_FALSE(b.try_take("rates_fetch", 600s));
    EXPECT_TRUE(a.try_take("rates_fetch", 600s));  // the holder renews
    EXPECT_TRUE(b.try_take("prune", 60s));         // leases are separate
    a.release("rates_fetch");
    EXPECT_TRUE(b.try_take("rates_fetch", 600s));
    // A holder that died loses the lease when it runs out.
    clock.advance(601s);
    EXPECT_TRUE(a.try_take("rates_fetch", 600s));
    b.release("rates_fetch");  // no longer b's: changes nothing
    EXPECT_FALSE(b.try_take("rates_fetch", 600s));
}

// Two servers on one database, as behind a load balancer.
class TwoInstances : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        other_ = std::make_unique<ApiServer>(config_, clock_, jwks());
        other_client_ = std::make_unique<httplib::Client>("127.0.0.1", other_->bind());
        other_listener_ = std::thread([this] { other_->listen(); });
        wait_until_running(*other_);
    }
    void TearDown() override {
        other_client_.reset();
        other_->stop();
        other_listener_.join();
        other_.reset();
        ServerTest::TearDown();
    }
    httplib::Result refresh_on(httplib::Client& client, const std::string& token) {
        return client.Post("/auth/refresh", json{{"refresh", token}}.dump(), "application/json");
    }

    std::unique_ptr<ApiServer> other_;
    std::unique_ptr<httplib::Client> other_client_;
    std::thread other_listener_;
};

TEST_F(TwoInstances, ARefreshRetriedOnTheOtherInstanceGetsTheSamePair) {
    const SignedIn session = sign_in_telegram("Anna");
    const auto first = refresh_on(*client_, session.refresh);
    ASSERT_EQ(first->status, 200);
    const auto retry = refresh_on(*other_client_, session.refresh);
    ASSERT_EQ(retry->status, 200);
    EXPECT_EQ(body_of(retry), body_of(first));
    // The other instance knows the new access token too.
    httplib::Headers bearer{
        {"Authorization", "Bearer " + body_of(retry).at("access").get<std::string>()}};
    EXPECT_EQ(other_client_->Get("/me", bearer)->status, 200);
}

TEST_F(TwoInstances, RefreshesRacingOnBothInstancesHandOutOnePair) {
    for (int round = 0; round < 5; ++round) {
        const SignedIn session = sign_in_telegram("Anna");
        std::optional<httplib::Result> answer_a;
        std::optional<httplib::Result> answer_b;
        std::thread on_a([&] { answer_a.emplace(refresh_on(*client_, session.refresh)); });
        std::thread on_b([&] { answer_b.emplace(refresh_on(*other_client_, session.refresh)); });
        on_a.join();
        on_b.join();
        const auto& a = *answer_a;
        const auto& b = *answer_b;
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->status, 200) << a->body;
        ASSERT_EQ(b->status, 200) << b->body;
        EXPECT_EQ(body_of(a), body_of(b));
    }
}

TEST_F(TwoInstances, ALostDatabaseConnectionAnswers503AndTheNextRequestReconnects) {
    const auto url = test_postgres_url();
    if (!url) GTEST_SKIP() << "needs DOVRIK_TEST_POSTGRES_URL";
    const SignedIn session = sign_in_telegram("Anna");
    ASSERT_EQ(get("/me", session.access)->status, 200);
    // Every connection the servers hold is cut, as when the database restarts.
    pg::Connection::open(*url).exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    const auto lost = get("/me", session.access);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->status, 503);
    EXPECT_EQ(body_of(lost).at("error"), "unavailable");
    EXPECT_EQ(get("/me", session.access)->status, 200);
}

}  // namespace
}  // namespace dovrik::server::testing
