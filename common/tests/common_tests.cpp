/*
 * Unit tests for the crypto helpers, the SQLite wrappers, the statement cache and HTML escaping,
 * using fixed inputs or an in-memory database. The statement-cache tests follow loans by comparing
 * raw sqlite3_stmt handles. They check that a released statement is reset and unbound, and that
 * eviction skips statements still lent.
 */
#include <gtest/gtest.h>

#include "dovrik/crypto.hpp"
#include "dovrik/html.hpp"
#include "dovrik/sqlite.hpp"
#include "dovrik/statement_cache.hpp"

using namespace dovrik;

TEST(Crypto, Sha256HexOfKnownInputs) {
    // These are fixed expected digests for the empty string and "abc".
    EXPECT_EQ(crypto::sha256_hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(crypto::sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Crypto, HexRoundTripAndRejects) {
    const std::vector<std::uint8_t> bytes{0x00, 0xff, 0x10};
    EXPECT_EQ(crypto::hex_encode(bytes), "00ff10");
    EXPECT_EQ(crypto::hex_decode("00FF10"), bytes);
    // An odd length and non-hex characters both give nullopt.
    EXPECT_FALSE(crypto::hex_decode("abc"));
    EXPECT_FALSE(crypto::hex_decode("zz"));
}

TEST(Crypto, Base64UrlRoundTrip) {
    // Lengths 0 to 6 cover every remainder of length mod 3, so each tail branch of the encoder is
    // round-tripped.
    for (const std::string text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        const auto encoded = crypto::base64url_encode(bytes);
        EXPECT_EQ(encoded.find('='), std::string::npos);
        EXPECT_EQ(crypto::base64url_decode(encoded), bytes) << text;
    }
    // Bytes fb ff produce the two characters that differ from standard base64 and also exercise
    // the two-byte tail.
    EXPECT_EQ(crypto::base64url_encode(std::vector<std::uint8_t>{0xfb, 0xff}), "-_8");
}

TEST(Sqlite, PreparesStepsAndReportsErrors) {
    auto conn = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    conn.exec("CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'x');");
    std::string_view tail;
    auto stmt = conn.prepare("SELECT a, b FROM t WHERE a = ?; SELECT 2", &tail);
    // The tail is everything after the first statement's semicolon, leading space included.
    EXPECT_EQ(tail, " SELECT 2");
    EXPECT_TRUE(stmt.readonly());
    stmt.bind_int64(1, 1);
    ASSERT_EQ(stmt.step(), sqlite::Statement::Step::Row);
    EXPECT_EQ(stmt.column_text(1), "x");
    EXPECT_EQ(stmt.step(), sqlite::Statement::Step::Done);
    EXPECT_THROW(conn.prepare("SELECT * FROM missing"), sqlite::Error);
}

TEST(Sqlite, CipherIsCompiledIn) {
    auto conn = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    auto stmt = conn.prepare("PRAGMA cipher_version");
    ASSERT_EQ(stmt.step(), sqlite::Statement::Step::Row);
    EXPECT_FALSE(stmt.column_text(0).empty());
}

TEST(StatementCache, LendsOneCompiledStatementAndLeavesItClean) {
    auto conn = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite::StatementCache cache;
    sqlite3_stmt* compiled = nullptr;
    {
        auto lease = cache.acquire(conn, "SELECT ?1 UNION ALL SELECT 2");
        compiled = lease->handle();
        lease->bind_int64(1, 5);
        ASSERT_EQ(lease->step(), sqlite::Statement::Step::Row);
        EXPECT_EQ(lease->column_int64(0), 5);
        // Left mid-way: the end of the loan must still end its read.
    }
    // The lease ended after one row, so its release must have reset the statement.
    EXPECT_FALSE(sqlite3_stmt_busy(compiled));
    {
        auto lease = cache.acquire(conn, "SELECT ?1 UNION ALL SELECT 2");
        EXPECT_EQ(lease->handle(), compiled);
        ASSERT_EQ(lease->step(), sqlite::Statement::Step::Row);
        // clear_bindings on release turned ?1 back into NULL.
        EXPECT_TRUE(lease->column_is_null(0)) << "the last use's parameter leaked";
        // The same text while it is lent out: a private statement, not the busy one.
        auto second = cache.acquire(conn, "SELECT ?1 UNION ALL SELECT 2");
        EXPECT_NE(second->handle(), compiled);
        // The private statement is never stored, so the cache still holds one entry.
        EXPECT_EQ(cache.size(), 1u);
    }
    EXPECT_EQ(cache.find("SELECT ?1 UNION ALL SELECT 2")->handle(), compiled);
    EXPECT_FALSE(cache.find("SELECT 3"));
}

TEST(StatementCache, MakesRoomByDroppingTheLeastRecentlyUsedIdleStatement) {
    auto conn = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite::StatementCache cache(2);
    // Each lease here is a temporary released at once. With capacity 2 the clock stamps SELECT 1 =
    // 1, SELECT 2 = 2 and SELECT 1 = 3, so adding SELECT 3 evicts SELECT 2.
    cache.acquire(conn, "SELECT 1");
    cache.acquire(conn, "SELECT 2");
    cache.acquire(conn, "SELECT 1");
    cache.acquire(conn, "SELECT 3");
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(cache.find("SELECT 1"));
    EXPECT_FALSE(cache.find("SELECT 2"));
    // Lent statements are never dropped: the cache runs over its size instead.
    auto one = cache.acquire(conn, "SELECT 1");
    auto three = cache.acquire(conn, "SELECT 3");
    auto four = cache.acquire(conn, "SELECT 4");
    // one and three are still lent, so make_room finds nothing idle and SELECT 4 raises the size
    // to 3.
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(one->step(), sqlite::Statement::Step::Row);
    EXPECT_EQ(one->column_int64(0), 1);
}

TEST(Html, EscapeNeutralisesMarkup) {
    EXPECT_EQ(html::escape(R"html(<b onclick="x('y')">&</b>)html"),
              "&lt;b onclick=&quot;x(&#39;y&#39;)&quot;&gt;&amp;&lt;/b&gt;");
    // Non-ASCII text passes through unchanged.
    EXPECT_EQ(html::escape("Анна"), "Анна");
}
