// Device sync: the wrapped key, pushes and pulls of blobs, their limits, and pushes racing on
// two instances while a device follows the cursor.
#include <atomic>
#include <set>
#include <thread>

#include "sync_store.hpp"
#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

// The key most tests store. Its key_id is also push_body's default, so pushes and pulls match it
// unless a test says otherwise.
const json kKey = {{"wrapped", std::string(80, 'w')},
                   {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
                   {"iterations", 600000},
                   {"key_id", "k-AbCdEfGh1234"}};

// Any text of Base64 letters padded to a whole group is a blob as far as the server can tell.
std::string blob(std::string text) {
    while (text.size() % 4 != 0) text += 'A';
    // For example, blob("one") is "oneA" and blob("x") is "xAAA".
    return text;
}

class Sync : public ServerTest {
  protected:
    // PUTs the body as JSON under the given bearer token.
    httplib::Result put_key(const json& body, const std::string& token) {
        return client_->Put("/sync/key", {{"Authorization", "Bearer " + token}}, body.dump(),
                            "application/json");
    }
    // Defaults to device dev-a and kKey's key_id; tests change either to act as another device or
    // a stale key.
    static json push_body(const std::vector<std::string>& items,
                          const std::string& key_id = "k-AbCdEfGh1234") {
        return {{"device_id", "dev-a"}, {"key_id", key_id}, {"items", items}};
    }
};

TEST_F(Sync, TheKeyIsStoredOnceRewrappedInPlaceAndDroppedByStartOver) {
    const SignedIn anna = sign_in_telegram("Anna");
    EXPECT_EQ(body_of(get("/sync/key", anna.access)), (json{{"exists", false}}));
    json rewrap = kKey;
    rewrap["rewrap"] = true;
    rewrap["salt"] = "bmV3c2FsdG5ld3NhbHQxMg==";
    // A rewrap needs a stored key; with none it is 404.
    EXPECT_EQ(put_key(rewrap, anna.access)->status, 404);

    EXPECT_EQ(put_key(kKey, anna.access)->status, 204);
    json expected = kKey;
    expected["exists"] = true;
    EXPECT_EQ(body_of(get("/sync/key", anna.access)), expected);
    // The same key again is a retried enable; another key is someone else's enable.
    EXPECT_EQ(put_key(kKey, anna.access)->status, 204);
    json other = kKey;
    other["key_id"] = "k-ZZZZZZZZZZZZ";
    // A different key_id while a key is stored is a conflict, 409.
    EXPECT_EQ(put_key(other, anna.access)->status, 409);
    json stale_rewrap = rewrap;
    stale_rewrap["key_id"] = "k-ZZZZZZZZZZZZ";
    // A rewrap naming a key_id other than the stored one is refused too. The next line's rewrap
    // matches the stored id, so it replaces the salt in place.
    EXPECT_EQ(put_key(stale_rewrap, anna.access)->status, 409);
    EXPECT_EQ(put_key(rewrap, anna.access)->status, 204);
    EXPECT_EQ(body_of(get("/sync/key", anna.access)).at("salt"), rewrap.at("salt"));
    // Another account sees none of it.
    const SignedIn boris = sign_in_telegram("Boris");
    EXPECT_EQ(body_of(get("/sync/key", boris.access)), (json{{"exists", false}}));

    // Start over answers 204 even when repeated with nothing left. Afterwards a key with a new
    // key_id is accepted, since none is stored.
    EXPECT_EQ(del("/sync", anna.access)->status, 204);
    EXPECT_EQ(body_of(get("/sync/key", anna.access)), (json{{"exists", false}}));
    EXPECT_EQ(del("/sync", anna.access)->status, 204);
    EXPECT_EQ(put_key(other, anna.access)->status, 204);
    // Without a token the request is 401.
    EXPECT_EQ(get("/sync/key")->status, 401);
}

TEST_F(Sync, MalformedKeysAreRefused) {
    const SignedIn anna = sign_in_telegram("Anna");
    // Each pair names a field and the value to put there; a null value removes the field instead.
    // The cases are a short or non-Base64 salt, a missing salt, a key_id that is too short or has
    // a wrong letter or prefix, zero or non-integer iterations, and a wrapped that is not Base64
    // or is empty.
    const std::vector<std::pair<const char*, json>> bad = {
        {"salt", "c2FsdA=="},
        {"salt", "not base64 at all!!!!!!!"},
        {"salt", nullptr},
        {"key_id", "k-short"},
        {"key_id", "k-AbCdEf+h1234"},
        {"key_id", "x-AbCdEfGh1234"},
        {"iterations", 0},
        {"iterations", "600000"},
        {"iterations", 1.5},
        {"wrapped", "%%%%"},
        {"wrapped", ""},
    };
    for (const auto& [field, value] : bad) {
        json body = kKey;
        if (value.is_null()) {
            body.erase(field);
        } else {
            body[field] = value;
        }
        const auto res = put_key(body, anna.access);
        EXPECT_EQ(res->status, 400) << field << " " << value;
        EXPECT_EQ(body_of(res).at("error"), "invalid_request");
    }
    // None of the refused bodies stored a key.
    EXPECT_EQ(body_of(get("/sync/key", anna.access)).at("exists"), false);
}

TEST_F(Sync, PushedBlobsComeBackInOrderAfterTheCursor) {
    const SignedIn anna = sign_in_telegram("Anna");
    // Push and pull both need a stored key; before one exists they are 404.
    EXPECT_EQ(post("/sync/push", push_body({blob("one")}), anna.access)->status, 404);
    EXPECT_EQ(get("/sync/pull?after=0", anna.access)->status, 404);
    ASSERT_EQ(put_key(kKey, anna.access)->status, 204);

    const auto pushed = post("/sync/push", push_body({blob("one"), blob("two")}), anna.access);
    ASSERT_EQ(pushed->status, 200) << pushed->body;
    // Every pushed item takes the next sequence number, starting at one: two items end at 2, and
    // dev-b's single item later takes 3.
    EXPECT_EQ(body_of(pushed), (json{{"last_seq", 2}}));
    json third = push_body({blob("three")});
    third["device_id"] = "dev-b";
    EXPECT_EQ(body_of(post("/sync/push", third, anna.access)), (json{{"last_seq", 3}}));

    // A pull returns the items numbered above after, in order, each with its device, and more is
    // false once nothing is left.
    EXPECT_EQ(body_of(get("/sync/pull?after=0&key_id=k-AbCdEfGh1234", anna.access)),
              (json{{"items",
                     {{{"device_id", "dev-a"}, {"blob", blob("one")}},
                      {{"device_id", "dev-a"}, {"blob", blob("two")}},
                      {{"device_id", "dev-b"}, {"blob", blob("three")}}}},
                    {"last_seq", 3},
                    {"more", false}}));
    EXPECT_EQ(body_of(get("/sync/pull?after=2", anna.access)).at("items").size(), 1u);
    // At the end of the list a pull is empty, and last_seq stays at the cursor.
    EXPECT_EQ(body_of(get("/sync/pull?after=3", anna.access)),
              (json{{"items", json::array()}, {"last_seq", 3}, {"more", false}}));
    // after must be a non-negative integer that fits. Empty, negative, non-numeric, trailing-text
    // and twenty-digit values give 400, as does leaving after out.
    for (const char* after : {"", "-1", "x", "1x", "99999999999999999999"}) {
        EXPECT_EQ(get(std::string("/sync/pull?after=") + after, anna.access)->status, 400) << after;
    }
    EXPECT_EQ(get("/sync/pull", anna.access)->status, 400);

    // A device with the old key hears 409 once the key was replaced elsewhere.
    ASSERT_EQ(del("/sync", anna.access)->status, 204);
    json replaced = kKey;
    replaced["key_id"] = "k-NewKey123456";
    ASSERT_EQ(put_key(replaced, anna.access)->status, 204);
    // The stored key is now the new one, so a push with kKey's id and a pull naming it both get
    // 409.
    EXPECT_EQ(post("/sync/push", push_body({blob("four")}), anna.access)->status, 409);
    EXPECT_EQ(get("/sync/pull?after=3&key_id=k-AbCdEfGh1234", anna.access)->status, 409);
    // Start over dropped the blobs; numbers go on, so an old cursor never hides a new blob.
    EXPECT_EQ(body_of(post("/sync/push", push_body({blob("five")}, "k-NewKey123456"), anna.access)),
              (json{{"last_seq", 4}}));
    // The new key's first push took number 4, not 1, and a pull from 0 sees only that blob.
    const json fresh = body_of(get("/sync/pull?after=0", anna.access));
    ASSERT_EQ(fresh.at("items").size(), 1u);
    EXPECT_EQ(fresh.at("items")[0].at("blob"), blob("five"));
}

class SyncLimits : public Sync {
  protected:
    // Caps each blob at 1000 bytes and the account's total at 5000.
    void configure(ServerConfig& config) override {
        config.sync.max_blob_bytes = 1000;
        config.sync.quota_bytes = 5000;
    }
};

TEST_F(SyncLimits, OversizedPushesAndAFullAccountAreRefusedWhole) {
    const SignedIn anna = sign_in_telegram("Anna");
    ASSERT_EQ(put_key(kKey, anna.access)->status, 204);
    // A thousand B is valid Base64 and exactly the per-blob cap; four of them use 4000 of the 5000
    // quota.
    const std::string big(1000, 'B');
    EXPECT_EQ(post("/sync/push", push_body({big, big, big, big}), anna.access)->status, 200);

    // 1004 bytes passes the blob cap, 21 items is one more than a push takes, and two more blobs
    // would make 6000. The 400 cases are an empty list, non-Base64 text, a bad key_id, a missing
    // device_id and a non-string item.
    const std::vector<std::pair<json, std::pair<int, const char*>>> refused = {
        {push_body({std::string(1004, 'B')}), {413, "blob_too_large"}},
        {push_body(std::vector<std::string>(21, blob("x"))), {413, "too_many_items"}},
        {push_body({big, big}), {413, "quota_exceeded"}},
        {push_body({}), {400, "invalid_request"}},
        {push_body({"not base64!"}), {400, "invalid_request"}},
        {push_body({blob("x")}, "k-bad"), {400, "invalid_request"}},
        {{{"key_id", "k-AbCdEfGh1234"}, {"items", {blob("x")}}}, {400, "invalid_request"}},
        {{{"device_id", "d"}, {"key_id", "k-AbCdEfGh1234"}, {"items", {1}}},
         {400, "invalid_request"}},
    };
    for (const auto& [body, answer] : refused) {
        const auto res = post("/sync/push", body, anna.access);
        EXPECT_EQ(res->status, answer.first) << body.dump().substr(0, 200);
        EXPECT_EQ(body_of(res).at("error"), answer.second);
    }
    // Nothing of a refused push was kept: the account still has room for one more blob.
    EXPECT_EQ(body_of(post("/sync/push", push_body({big}), anna.access)), (json{{"last_seq", 5}}));
    // The fifth blob brought the account to exactly 5000, so even a four-byte blob is now 413.
    EXPECT_EQ(post("/sync/push", push_body({blob("x")}), anna.access)->status, 413);
    // Start over frees the room.
    ASSERT_EQ(del("/sync", anna.access)->status, 204);
    ASSERT_EQ(put_key(kKey, anna.access)->status, 204);
    EXPECT_EQ(post("/sync/push", push_body({big}), anna.access)->status, 200);
}

TEST_F(Sync, PagesAreBoundedByCountAndBytes) {
    const SignedIn anna = sign_in_telegram("Anna");
    ASSERT_EQ(put_key(kKey, anna.access)->status, 204);
    // 120 blobs in six pushes of 20, the most one push may carry.
    for (int round = 0; round < 6; ++round) {
        std::vector<std::string> items;
        for (int i = 0; i < 20; ++i) items.push_back(blob("r" + std::to_string(round * 20 + i)));
        ASSERT_EQ(post("/sync/push", push_body(items), anna.access)->status, 200);
    }
    const json first = body_of(get("/sync/pull?after=0", anna.access));
    // For kPageItems items to end at number 100, the first page must have been cut by its item
    // count.
    EXPECT_EQ(first.at("items").size(), sync::kPageItems);
    EXPECT_EQ(first.at("last_seq"), 100);
    EXPECT_EQ(first.at("more"), true);
    const json rest = body_of(get("/sync/pull?after=100", anna.access));
    EXPECT_EQ(rest.at("items").size(), 20u);
    EXPECT_EQ(rest.at("more"), false);

    // By bytes: a page stops before the blob that would pass the bound, and always takes one.
    TempDir dir;
    // The byte bound is checked on a separate database through sync directly, with pages of at
    // most 100 items and 250 bytes.
    TestDatabase test(dir.path());
    auto& db = *test.db;
    const std::int64_t account = db.write([](DbSession& tx) {
        auto insert = tx.query(
            "INSERT INTO accounts (account_key, consented_at, created_at) VALUES ('a', 0, 0) "
            "RETURNING id");
        insert.next();
        return insert->column_int64(0);
    });
    db.write([&](DbSession& tx) {
        // Stores a key under kKey's id straight in the database, so the push below is accepted.
        sync::put_key(tx, account, {"d2Fw", "c2FsdHNhbHRzYWx0c2FsdA==", 1, "k-AbCdEfGh1234"},
                      false);
    });
    // Blobs of 100, 100, 400 and 100 bytes take numbers 1 to 4; the last argument, 1 << 20, leaves
    // ample quota.
    sync::push(db, account, "d", "k-AbCdEfGh1234",
               {std::string(100, 'A'), std::string(100, 'B'), std::string(400, 'C'),
                std::string(100, 'D')},
               1 << 20);
    // From 0, 100 + 100 = 200 fits, but adding the 400-byte blob would make 600, past 250. So the
    // page stops at 2 with more set.
    const auto page = sync::pull(db, account, 0, std::nullopt, 100, 250);
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.last_seq, 2);
    EXPECT_TRUE(page.more);
    // From 2, the 400-byte blob alone passes the bound but is taken anyway, so a page is never
    // empty while items remain.
    const auto alone = sync::pull(db, account, 2, std::nullopt, 100, 250);
    ASSERT_EQ(alone.items.size(), 1u);
    EXPECT_EQ(alone.items[0].blob, std::string(400, 'C'));
    EXPECT_TRUE(alone.more);
    // From 3, the last 100-byte blob fits, and more turns false.
    const auto last = sync::pull(db, account, 3, std::nullopt, 100, 250);
    EXPECT_EQ(last.items.size(), 1u);
    EXPECT_FALSE(last.more);
}

class SyncOnASlowUplink : public Sync {
  protected:
    void configure(ServerConfig& config) override {
        // A one-second request timeout: the next test expects it not to cut off a push whose data
        // keeps arriving, the one after expects a trickled body to be cut off.
        config.request_timeout = std::chrono::seconds(1);
    }
};

TEST_F(SyncOnASlowUplink, ALargePushMayTakeLongerThanTheRequestTimeout) {
    const SignedIn anna = sign_in_telegram("Anna");
    ASSERT_EQ(put_key(kKey, anna.access)->status, 204);
    const std::string body =
        push_body(std::vector<std::string>(20, std::string(20000, 'S'))).dump();
    // About 400 KB in 20 pieces over 2 s: twice the request timeout, well above 64 KB/s.
    constexpr std::size_t kPieces = 20;
    // Adding one rounds the piece size up, so 20 writes cover the whole body; a 100 ms sleep
    // before each spreads them over about two seconds.
    const std::size_t piece = body.size() / kPieces + 1;
    const auto res = client_->Post(
        "/sync/push", {{"Authorization", "Bearer " + anna.access}}, body.size(),
        [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // std::min trims the last write to the bytes left, and returning true keeps the
            // provider going until body.size() bytes are out.
            sink.write(body.data() + offset, std::min(piece, body.size() - offset));
            return true;
        },
        "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
}

TEST_F(SyncOnASlowUplink, ALargeBodyDrippedInIsStillCutOff) {
    const auto started = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    // Declares 300000 bytes but sends no Authorization header and only one byte every 100 ms.
    const auto res = client_->Post(
        "/sync/push", {}, 300000,
        [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The provider stops on its own after 61 bytes, about six seconds in. Fewer than 40
            // sent and under five seconds elapsed mean the server closed the connection first.
            if (offset > 60) return false;
            ++sent;
            return sink.write("x", 1);
        },
        "application/json");
    EXPECT_FALSE(res && res->status == 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_LT(sent, 40u);
}

TEST_F(Sync, DeletingTheAccountDropsItsSync) {
    const SignedIn anna = sign_in_telegram("Anna");
    ASSERT_EQ(put_key(kKey, anna.access)->status, 204);
    ASSERT_EQ(post("/sync/push", push_body({blob("x")}), anna.access)->status, 200);
    ASSERT_EQ(del("/me", anna.access)->status, 204);
    // Deleting the account leaves no rows in either sync table.
    EXPECT_EQ(count_rows("SELECT count(*) FROM sync_items"), 0);
    EXPECT_EQ(count_rows("SELECT count(*) FROM sync_accounts"), 0);
}

// Pushes racing on two instances (two handles on one SQLite file, or two servers on one
// PostgreSQL database) while a device follows the cursor: it must get every blob exactly once.
class SyncOnTwoInstances : public Sync {
  protected:
    void SetUp() override {
        Sync::SetUp();
        // Built from the same config_, so the second server uses the same database.
        other_ = std::make_unique<ApiServer>(config_, clock_, jwks());
        other_port_ = other_->bind();
        other_listener_ = std::thread([this] { other_->listen(); });
        wait_until_running(*other_);
    }
    void TearDown() override {
        other_->stop();
        other_listener_.join();
        other_.reset();
        Sync::TearDown();
    }
    std::unique_ptr<ApiServer> other_;
    int other_port_ = 0;
    std::thread other_listener_;
};

TEST_F(SyncOnTwoInstances, APullerFollowingConcurrentPushesGetsEveryBlobExactlyOnce) {
    const SignedIn anna = sign_in_telegram("Anna");
    ASSERT_EQ(put_key(kKey, anna.access)->status, 204);
    const httplib::Headers bearer{{"Authorization", "Bearer " + anna.access}};
    // Pushers alternate between the two servers by p % 2; the puller uses the second.
    const int ports[2] = {server_->port(), other_port_};
    constexpr int kPushers = 4;
    constexpr int kPushesEach = 25;

    std::atomic<int> running{kPushers};
    std::atomic<int> failures{0};
    std::set<std::string> sent_by[kPushers];
    std::vector<std::thread> pushers;
    for (int p = 0; p < kPushers; ++p) {
        pushers.emplace_back([&, p] {
            httplib::Client client("127.0.0.1", ports[p % 2]);
            for (int n = 0; n < kPushesEach; ++n) {
                std::vector<std::string> items;
                // Push n carries n % 3 + 1 items, 49 per pusher over 25 pushes. Each blob's text
                // names pusher, push and item, so every blob is distinct.
                for (int i = 0; i <= n % 3; ++i) {
                    items.push_back(blob("P" + std::to_string(p) + "N" + std::to_string(n) + "I" +
                                         std::to_string(i)));
                }
                const auto res =
                    client.Post("/sync/push", bearer, push_body(items).dump(), "application/json");
                // A failed push is counted and its items stay out of sent_by, so they are not
                // expected back.
                if (!res || res->status != 200) {
                    ++failures;
                    continue;
                }
                sent_by[p].insert(items.begin(), items.end());
            }
            --running;
        });
    }

    std::vector<std::string> received;
    std::int64_t cursor = 0;
    httplib::Client puller("127.0.0.1", ports[1]);
    // Follows the cursor page by page until more is false; an ASSERT failing inside the lambda
    // only returns from it.
    const auto drain = [&] {
        for (;;) {
            const auto res = puller.Get(
                "/sync/pull?after=" + std::to_string(cursor) + "&key_id=k-AbCdEfGh1234", bearer);
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, 200) << res->body;
            const json page = json::parse(res->body);
            for (const auto& item : page.at("items")) received.push_back(item.at("blob"));
            cursor = page.at("last_seq").get<std::int64_t>();
            if (!page.at("more").get<bool>()) return;
        }
    };
    while (running > 0) drain();
    for (auto& pusher : pushers) pusher.join();
    drain();

    EXPECT_EQ(failures, 0);
    std::set<std::string> sent;
    for (const auto& mine : sent_by) sent.insert(mine.begin(), mine.end());
    const std::set<std::string> unique(received.begin(), received.end());
    EXPECT_EQ(unique.size(), received.size()) << "a blob came twice";
    EXPECT_EQ(unique, sent);
    // With 196 blobs on a fresh account, a final cursor equal to their count means the numbers ran
    // from 1 with no gap.
    EXPECT_EQ(cursor, static_cast<std::int64_t>(sent.size()));
}

}  // namespace
}  // namespace dovrik::server::testing
