// Runs with DBUS_SESSION_BUS_ADDRESS pointing at nothing (see CMakeLists.txt): every credential
// command must reject with the store family's message, quickly, and never crash.
#include <gtest/gtest.h>

#include <chrono>

#include "commands/credential_commands.hpp"
#include "test_support.hpp"

using namespace dovrik;
using dovrik::testing::call;
using nlohmann::json;

// The session bus address points at nothing. A database is swapped in beforehand so that
// session_clear has something to close before the store fails. Each command must fail with the
// store prefix followed by the store's own text.
TEST(StoreUnavailable, EveryCredentialCommandRejectsWithTheStoreText) {
    LibsecretStore store;
    DbState db_state;
    CommandTable table;
    add_credential_commands(table, store, db_state);
    TaskPool pool(1);
    const Dispatcher dispatcher(table, pool, g_main_context_default());
    db_state.swap_in(db::OpenDatabase{
        sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), "", "",
        ""});

    // The fixed prefix every store-family message starts with, compared byte for byte.
    const std::string prefix = "системное хранилище недоступно: ";
    const std::vector<std::pair<const char*, json>> calls = {
        {"device_key_get", json::object()},
        {"device_key_set", {{"value", "v"}}},
        {"sync_key_get", {{"googleSub", "a"}}},
        {"sync_key_set", {{"googleSub", "a"}, {"key", "k"}}},
        {"sync_key_delete", {{"googleSub", "a"}}},
        {"session_get", json::object()},
        {"session_set",
         {{"session", {{"google_sub", "g"}, {"refresh_token", "r"}, {"device_id", "d"}}}}},
        {"session_clear", json::object()},
    };
    for (const auto& [command, args] : calls) {
        const auto started = std::chrono::steady_clock::now();
        const Outcome outcome = call(dispatcher, command, args);
        EXPECT_EQ(outcome.kind, Outcome::Kind::failed) << command;
        EXPECT_TRUE(outcome.text.starts_with(prefix)) << command << ": " << outcome.text;
        EXPECT_GT(outcome.text.size(), prefix.size()) << "the store's own text follows";
        // Each call must fail within 5 seconds instead of hanging on the unreachable bus.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << command;
    }
    // session_clear closed the database before the store failed.
    EXPECT_FALSE(db_state.lock().slot.has_value());
}
