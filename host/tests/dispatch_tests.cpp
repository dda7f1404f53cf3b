// The command bridge's dispatch: exact names, argument checks before any body runs, error
// conversion, and task commands that answer on the UI thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "commands/credential_commands.hpp"
#include "commands/host_commands.hpp"
#include "commands/platform_commands.hpp"
#include "db/database_service.hpp"
#include "platform/app_paths.hpp"
#include "test_support.hpp"

using namespace dovrik;
using dovrik::testing::call;
using dovrik::testing::RecordingPlatform;
using dovrik::testing::RecordingStore;
using nlohmann::json;

namespace {

// Wraps an in-memory SQLite connection as an OpenDatabase. Tests use it to fill the slot and then
// check that a command either kept it or closed it.
db::OpenDatabase in_memory_database() {
    return db::OpenDatabase{
        sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), "", "",
        ""};
}

class HostTable : public ::testing::Test {
  protected:
    // The directory name includes the process id, so concurrent test processes never share it. It
    // is not created here, which lets a test assert that no command created it. services_ takes
    // references to the four members declared before it, and table_ and dispatcher_ follow in
    // declaration order.
    HostTable()
        : app_dir_(std::filesystem::temp_directory_path() /
                   ("dovrik-dispatch-" + std::to_string(::getpid()))),
          services_{db_state_, store_, platform_, app_dir_},
          table_(make_command_table(services_)),
          dispatcher_(table_, pool_, g_main_context_default()) {}
    // remove_all on a path that was never created removes nothing and is not an error.
    ~HostTable() override { std::filesystem::remove_all(app_dir_); }

    std::filesystem::path app_dir_;
    DbState db_state_;
    RecordingStore store_;
    RecordingPlatform platform_;
    HostServices services_;
    CommandTable table_;
    TaskPool pool_{2};
    Dispatcher dispatcher_;
};

TEST_F(HostTable, UnknownAndWrongCaseNamesAreRejectedByTheBridge) {
    // Lookup is exact: a change of case or separator, a name absent from the table, or an empty
    // name all fail the same way.
    for (const std::string name :
         {"no_such_command", "Session_get", "SESSION_GET", "session-get", "data_export", ""}) {
        const Outcome outcome = call(dispatcher_, name);
        EXPECT_EQ(outcome.kind, Outcome::Kind::unknown_command) << name;
        EXPECT_EQ(outcome.text, "неизвестная команда: " + name);
    }
    // An unknown command reaches no store entry at all.
    EXPECT_TRUE(store_.log.empty());
}

TEST_F(HostTable, BadArgumentsRejectBeforeAnyBodyRuns) {
    // The database is opened first so that the end of the test can show that no rejected call
    // closed it.
    db_state_.swap_in(in_memory_database());
    struct Case {
        const char* command;
        json args;
        std::string message;
    };
    const json good_session = {{"google_sub", "g"}, {"refresh_token", "r"}, {"device_id", "d"}};
    // Each case gives a command, its arguments and the exact message. Key names match
    // case-sensitively. Arguments that are not an object, such as an array or null, are refused as
    // a whole. Nested failures name their path, for example session.device_id or
    // statements[1].params.
    const std::vector<Case> cases = {
        {"sync_key_get", json::object(), "не передан аргумент googleSub"},
        {"sync_key_get", {{"googlesub", "a"}}, "не передан аргумент googleSub"},
        {"sync_key_get", {{"GoogleSub", "a"}}, "не передан аргумент googleSub"},
        {"sync_key_get", json::array(), "аргументы команды должны быть объектом JSON"},
        {"sync_key_get", nullptr, "аргументы команды должны быть объектом JSON"},
        {"sync_key_set", {{"googleSub", "a"}}, "не передан аргумент key"},
        {"sync_key_set",
         {{"googleSub", 1}, {"key", "k"}},
         "аргумент googleSub должен быть строкой"},
        {"sync_key_delete", {{"googleSub", nullptr}}, "аргумент googleSub должен быть строкой"},
        {"device_key_set", {{"Value", "v"}}, "не передан аргумент value"},
        {"device_key_set", {{"value", true}}, "аргумент value должен быть строкой"},
        {"session_set", {{"session", "text"}}, "аргумент session должен быть объектом"},
        {"session_set", {{"Session", good_session}}, "не передан аргумент session"},
        {"session_set",
         {{"session", {{"google_sub", "g"}, {"refresh_token", "r"}}}},
         "не передан аргумент session.device_id"},
        {"session_set",
         {{"session", {{"googleSub", "g"}, {"refresh_token", "r"}, {"device_id", "d"}}}},
         "не передан аргумент session.google_sub"},
        {"session_set",
         {{"session",
           [&] {
               json session = good_session;
               session["email"] = 5;
               // A valid session except that email is the number 5; email accepts only a string or
               // null.
               return session;
           }()}},
         "аргумент session.email должен быть строкой или null"},
        {"db_open", {{"googlesub", "a"}}, "не передан аргумент googleSub"},
        {"db_start_over", {{"googleSUB", "a"}}, "не передан аргумент googleSub"},
        {"db_query", {{"sql", "SELECT 1"}}, "не передан аргумент params"},
        {"db_query",
         {{"sql", "SELECT 1"}, {"params", json::object()}},
         "аргумент params должен быть массивом"},
        {"db_execute",
         {{"SQL", "DELETE FROM x"}, {"params", json::array()}},
         "не передан аргумент sql"},
        {"db_batch", {{"statements", json::object()}}, "аргумент statements должен быть массивом"},
        {"db_batch", {{"statements", {1}}}, "аргумент statements[0] должен быть объектом"},
        {"db_batch",
         {{"statements", {{{"sql", "SELECT 1"}}, {{"sql", "SELECT 2"}, {"params", "x"}}}}},
         "аргумент statements[1].params должен быть массивом"},
        {"db_query_batch",
         {{"statements", {{{"sql", 1}}}}},
         "аргумент statements[0].sql должен быть строкой"},
        {"db_backup", {{"reason", 7}}, "аргумент reason должен быть строкой"},
        {"open_url", json::object(), "не передан аргумент url"},
        {"dialog_save", {{"filters", json::array()}}, "не передан аргумент suggestedName"},
        {"dialog_save",
         {{"suggestedName", "a.dovrik"}, {"filters", {{{"name", "x"}}}}},
         "не передан аргумент filters[0].extensions"},
        {"dialog_open",
         {{"filters", {{{"name", "x"}, {"extensions", {1}}}}}},
         "аргумент filters[0].extensions должен быть массивом строк"},
        {"dialog_open",
         {{"title", 3}, {"filters", json::array()}},
         "аргумент title должен быть строкой или null"},
        {"notify", {{"title", "t"}}, "не передан аргумент body"},
    };
    for (const auto& c : cases) {
        // Every case must be classed as bad_arguments, not as a failure of the command body.
        const Outcome outcome = call(dispatcher_, c.command, c.args);
        EXPECT_EQ(outcome.kind, Outcome::Kind::bad_arguments) << c.command << " " << c.args;
        EXPECT_EQ(outcome.text, c.message) << c.command << " " << c.args;
    }
    // Nothing was touched: no entry, no desktop facility, no file, and the open database stays.
    EXPECT_TRUE(store_.log.empty());
    EXPECT_TRUE(platform_.opened.empty());
    EXPECT_TRUE(platform_.requests.empty());
    EXPECT_TRUE(platform_.notifications.empty());
    // No command in the list created the app directory.
    EXPECT_FALSE(std::filesystem::exists(app_dir_));
    EXPECT_TRUE(db_state_.lock().slot.has_value());
}

TEST(Dispatch, BodyRunsOnlyAfterItsArgumentsWereRead) {
    CommandTable table;
    int runs = 0;
    // The factory reads name while the command is being dispatched. Only the closure it hands to
    // answer increments runs, so a missing argument throws before any closure exists.
    table.add("probe", RunsOn::ui_thread, [&runs](const Arguments& args) {
        return answer([&runs, n = args.string("name")] {
            ++runs;
            return json{{"hello", n}};
        });
    });
    TaskPool pool(1);
    const Dispatcher dispatcher(table, pool, g_main_context_default());

    // The key "Name" differs from "name" only in case. That is enough to reject the call, and runs
    // stays at zero.
    EXPECT_EQ(call(dispatcher, "probe", {{"Name", "x"}}).kind, Outcome::Kind::bad_arguments);
    EXPECT_EQ(runs, 0);
    // Extra arguments that the command never reads are ignored.
    const Outcome ok = call(dispatcher, "probe", {{"name", "x"}, {"extra", 1}});
    EXPECT_EQ(ok.kind, Outcome::Kind::ok);
    EXPECT_EQ(ok.text, R"({"hello":"x"})");
    EXPECT_EQ(runs, 1);
}

TEST(Dispatch, FailuresBecomeOneMessageAndEveryCallIsAnsweredOnce) {
    CommandTable table;
    table.add("typed_failure", RunsOn::ui_thread, [](const Arguments&) {
        // A StoreError keeps its own message and is reported as failed.
        return answer([]() -> json { throw StoreError::damaged(); });
    });
    table.add("unexpected_failure", RunsOn::ui_thread, [](const Arguments&) {
        // Any other exception becomes failed, with the internal-error prefix followed by what().
        return answer([]() -> json { throw std::runtime_error("boom"); });
    });
    // This body is written directly as a function of Reply, without answer, so it can call reply
    // twice and then throw.
    table.add("answers_twice", RunsOn::ui_thread, [](const Arguments&) -> Body {
        return [](Reply reply) {
            reply(Outcome::ok("1"));
            reply(Outcome::ok("2"));
            throw std::runtime_error("after the answer");
        };
    });
    TaskPool pool(1);
    const Dispatcher dispatcher(table, pool, g_main_context_default());

    const Outcome typed = call(dispatcher, "typed_failure");
    EXPECT_EQ(typed.kind, Outcome::Kind::failed);
    EXPECT_EQ(typed.text, "ключ в хранилище повреждён");
    const Outcome unexpected = call(dispatcher, "unexpected_failure");
    EXPECT_EQ(unexpected.kind, Outcome::Kind::failed);
    EXPECT_EQ(unexpected.text, "внутренняя ошибка приложения: boom");

    std::vector<std::string> answers;
    dispatcher.dispatch("answers_twice", json::object(),
                        [&answers](Outcome o) { answers.push_back(o.text); });
    // Only the first reply reaches the caller. The second reply and the later exception produce no
    // answers.
    EXPECT_EQ(answers, std::vector<std::string>{"1"});
}

TEST(Dispatch, TaskCommandsRunOnAWorkerAndAnswerOnTheUiThread) {
    CommandTable table;
    std::thread::id body_thread;
    table.add("slow", RunsOn::task, [&body_thread](const Arguments& args) {
        // fail is read with args.boolean, so a string such as "yes" is rejected as bad arguments
        // before the body runs.
        return answer([&body_thread, fail = args.boolean("fail")] {
            body_thread = std::this_thread::get_id();
            if (fail) throw StoreError::unavailable("locked");
            return json("done");
        });
    });
    TaskPool pool(2);
    const Dispatcher dispatcher(table, pool, g_main_context_default());

    std::thread::id reply_thread;
    std::optional<Outcome> outcome;
    dispatcher.dispatch("slow", {{"fail", false}}, [&](Outcome o) {
        reply_thread = std::this_thread::get_id();
        outcome = std::move(o);
    });
    // A task command's reply is posted to the default main context, so it arrives only while that
    // context is iterated, which the loop below does until the reply comes.
    EXPECT_FALSE(outcome) << "a task command must not answer from inside dispatch";
    while (!outcome) g_main_context_iteration(nullptr, TRUE);
    EXPECT_EQ(outcome->text, R"("done")");
    // The body ran on a pool worker, but the reply callback ran on the test's own thread.
    EXPECT_NE(body_thread, std::this_thread::get_id());
    EXPECT_EQ(reply_thread, std::this_thread::get_id());

    const Outcome failed = call(dispatcher, "slow", {{"fail", true}});
    EXPECT_EQ(failed.kind, Outcome::Kind::failed);
    // An unavailable store error appends its detail after the fixed prefix.
    EXPECT_EQ(failed.text, "системное хранилище недоступно: locked");
    EXPECT_EQ(call(dispatcher, "slow", {{"fail", "yes"}}).text,
              "аргумент fail должен быть логическим значением");
}

TEST_F(HostTable, BridgeMessagesNameTheCommandAndMayOmitArguments) {
    std::optional<Outcome> outcome;
    // The message carries only command, without args. device_key_get still works and answers
    // before dispatch_message returns, so no main-loop iteration is needed.
    dispatcher_.dispatch_message({{"command", "device_key_get"}},
                                 [&outcome](Outcome o) { outcome = std::move(o); });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->text, "null");
    // A message with no command, with a non-string command, or that is not an object at all is
    // each answered at once as bad_arguments.
    for (const json& bad : {json{{"args", json::object()}}, json{{"command", 3}}, json("x")}) {
        outcome.reset();
        dispatcher_.dispatch_message(bad, [&outcome](Outcome o) { outcome = std::move(o); });
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, Outcome::Kind::bad_arguments) << bad;
    }
}

TEST_F(HostTable, CredentialEntriesAreNamedPerAccountHash) {
    ASSERT_TRUE(call(dispatcher_, "sync_key_set", {{"googleSub", "alice"}, {"key", "k1"}}).is_ok());
    ASSERT_TRUE(call(dispatcher_, "sync_key_set", {{"googleSub", "bob"}, {"key", "k2"}}).is_ok());
    ASSERT_TRUE(call(dispatcher_, "device_key_set", {{"value", "dev"}}).is_ok());
    // Sync key entries are named "device-sync-" plus the account hash, so the raw googleSub never
    // appears in an entry name. The device key uses one fixed name.
    EXPECT_EQ(store_.values.at("device-sync-" + db::account_hash("alice")), "k1");
    EXPECT_EQ(store_.values.at("device-sync-" + db::account_hash("bob")), "k2");
    EXPECT_EQ(store_.values.at("device-key"), "dev");
    // The hash is always 16 characters, whatever the length of the input.
    EXPECT_EQ(db::account_hash("alice").size(), 16u);
}

TEST_F(HostTable, SessionIsStoredAsCompactJsonInFieldOrder) {
    // The fields come in scrambled order with an unknown field, to show that storage does not keep
    // the input's layout.
    const json session = {{"device_id", "d"},
                          {"refresh_token", "r"},
                          {"unknown", 1},
                          {"name", "Имя"},
                          {"google_sub", "g"}};
    ASSERT_TRUE(call(dispatcher_, "session_set", {{"session", session}}).is_ok());
    // The entry is compact JSON in a fixed field order, with email added as null and the unknown
    // field dropped.
    EXPECT_EQ(
        store_.values.at("session"),
        R"({"google_sub":"g","email":null,"name":"Имя","refresh_token":"r","device_id":"d"})");

    // The JSON parses and has every field, but device_id is a number, and that counts as damage.
    store_.values["session"] = R"({"google_sub":"g","refresh_token":"r","device_id":7})";
    const Outcome damaged = call(dispatcher_, "session_get");
    EXPECT_EQ(damaged.kind, Outcome::Kind::failed);
    EXPECT_EQ(damaged.text, "ключ в хранилище повреждён");
}

TEST_F(HostTable, SessionClearClosesTheDatabaseEvenWhenTheStoreFails) {
    // Every method of this store throws unavailable. Because fail is [[noreturn]], the overrides
    // that return values compile without a return statement.
    class FailingStore final : public SecretStore {
      public:
        std::optional<std::string> read(const std::string&) override { fail(); }
        void write(const std::string&, const std::string&) override { fail(); }
        void remove(const std::string&) override { fail(); }
        std::vector<std::string> list(const std::string&) override { fail(); }

      private:
        [[noreturn]] static void fail() { throw StoreError::unavailable("the keyring is locked"); }
    } failing;
    CommandTable table;
    // A separate table holds only the credential commands over the failing store, while sharing
    // the fixture's db_state_ and pool_.
    add_credential_commands(table, failing, db_state_);
    const Dispatcher dispatcher(table, pool_, g_main_context_default());
    db_state_.swap_in(in_memory_database());

    const Outcome outcome = call(dispatcher, "session_clear");
    EXPECT_EQ(outcome.text, "системное хранилище недоступно: the keyring is locked");
    // The store's error is reported, yet the database slot is emptied anyway, so closing the
    // database does not depend on the keyring removal succeeding.
    EXPECT_FALSE(db_state_.lock().slot.has_value());
}

TEST_F(HostTable, OpenUrlOnlyHandsWebMailAndPhoneLinksToTheSystem) {
    // The accepted forms are https, http with a host and port, mailto, and tel followed by digits
    // with a leading plus.
    for (const std::string url : {"https://example.com/a?b=c", "http://127.0.0.1:8790/",
                                  "mailto:someone@example.com", "tel:+78002000122"}) {
        const Outcome outcome = call(dispatcher_, "open_url", {{"url", url}});
        EXPECT_EQ(outcome.text, R"({"opened":true})") << url;
    }
    for (const std::string url :
         {"javascript:alert(1)", "file:///etc/passwd", "dovrik://app/x", "https://", "not a link",
          "", "tel:", "tel:+", "tel:8-800", "tel:12345678901234567", "tel:112;x"}) {
        const Outcome outcome = call(dispatcher_, "open_url", {{"url", url}});
        EXPECT_EQ(outcome.kind, Outcome::Kind::failed) << url;
        EXPECT_TRUE(outcome.text.starts_with("ссылку нельзя открыть")) << outcome.text;
    }
    // Only the four accepted links reached the platform; rejected links never get there.
    EXPECT_EQ(platform_.opened.size(), 4u);
}

TEST_F(HostTable, DialogsReceiveTheirRequestAndAnswerThePathOrNull) {
    const json args = {{"title", "Экспорт"},
                       {"suggestedName", "dovrik-2026-01-01.dovrik"},
                       {"filters", {{{"name", "Dovrik"}, {"extensions", {"dovrik"}}}}}};
    // The recording platform answers null until dialog_answer is set, which stands for a cancelled
    // dialog.
    EXPECT_EQ(call(dispatcher_, "dialog_save", args).text, "null");
    platform_.dialog_answer = "/home/u/export.dovrik";
    EXPECT_EQ(call(dispatcher_, "dialog_save", args).text, R"("/home/u/export.dovrik")");
    // Both calls were recorded, and the title, suggested name and filter extensions reach the
    // platform exactly as given.
    ASSERT_EQ(platform_.requests.size(), 2u);
    EXPECT_EQ(platform_.requests[0].title, "Экспорт");
    EXPECT_EQ(platform_.requests[0].suggested_name, "dovrik-2026-01-01.dovrik");
    ASSERT_EQ(platform_.requests[0].filters.size(), 1u);
    EXPECT_EQ(platform_.requests[0].filters[0].extensions, std::vector<std::string>{"dovrik"});
}

TEST_F(HostTable, AppInfoGivesThePublicConfigurationOnly) {
    const Outcome outcome = call(dispatcher_, "app_info");
    ASSERT_TRUE(outcome.is_ok());
    const json info = json::parse(outcome.text);
    EXPECT_EQ(info["version"], kVersion);
    EXPECT_EQ(info["mode"], "window");
    EXPECT_TRUE(info["config"]["apiBaseUrls"].is_array());
    EXPECT_TRUE(info["config"].contains("googleClientId"));
    // Both capitalisations are checked, so that no key or value containing "secret" is exposed in
    // app_info.
    EXPECT_EQ(outcome.text.find("Secret"), std::string::npos);
    EXPECT_EQ(outcome.text.find("secret"), std::string::npos);
}

}  // namespace
