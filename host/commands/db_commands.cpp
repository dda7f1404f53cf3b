/*
 * Registers the database commands, all on the UI thread, each reading its arguments in Prepare and
 * calling the matching db:: function in its body. The batch commands check every statement's shape
 * up front, so a malformed entry is refused as bad arguments before any statement runs. Single
 * statements must carry a "params" array, even an empty one, whereas in batches "params" may be
 * left out.
 */
#include "commands/db_commands.hpp"

#include "db/database_service.hpp"

namespace dovrik {
namespace {

// The statements of db_batch and db_query_batch: objects with a text `sql` and, when present, an
// array `params`. Checked whole before the body runs, so a bad shape never starts a transaction.
const nlohmann::json& checked_statements(const Arguments& args) {
    const auto& statements = args.array("statements");
    for (std::size_t i = 0; i < statements.size(); ++i) {
        // The per-element prefix makes errors name the element, e.g. {"sql": 5} at index 1 is
        // reported as "statements[1].sql".
        const Arguments statement(statements[i], "statements[" + std::to_string(i) + "].");
        statement.string("sql");
        // The check is on the key, not the value, so "params": null is present and is refused as
        // not an array.
        if (statement.raw().contains("params")) statement.array("params");
    }
    // The reference points into the call's arguments; the callers' init-captures copy it into the
    // body.
    return statements;
}

}  // namespace

void add_db_commands(CommandTable& table, DbState& db_state, SecretStore& store,
                     std::filesystem::path app_dir) {
    auto& state = db_state;
    table.add("db_open", RunsOn::ui_thread, [&state, &store, app_dir](const Arguments& args) {
        return answer([&state, &store, app_dir, sub = args.string("googleSub")] {
            return db::db_open(state, store, app_dir, sub);
        });
    });
    table.add("db_close", RunsOn::ui_thread,
              [&state](const Arguments&) { return answer([&state] { db::db_close(state); }); });
    table.add("db_execute", RunsOn::ui_thread, [&state](const Arguments& args) {
        // "params" is required here, unlike in batches; a plain statement still has to send [].
        return answer([&state, sql = args.string("sql"), params = args.array("params")] {
            return db::db_execute(state, sql, params);
        });
    });
    table.add("db_query", RunsOn::ui_thread, [&state](const Arguments& args) {
        return answer([&state, sql = args.string("sql"), params = args.array("params")] {
            return db::db_query(state, sql, params);
        });
    });
    table.add("db_query_batch", RunsOn::ui_thread, [&state](const Arguments& args) {
        // statements is deduced as a json value, so the body owns its own copy of the checked
        // array.
        return answer([&state, statements = checked_statements(args)] {
            return db::db_query_batch(state, statements);
        });
    });
    table.add("db_batch", RunsOn::ui_thread, [&state](const Arguments& args) {
        return answer([&state, statements = checked_statements(args)] {
            return db::db_batch(state, statements);
        });
    });
    table.add("db_backup", RunsOn::ui_thread, [&state](const Arguments& args) {
        return answer([&state, reason = args.string("reason")] { db::db_backup(state, reason); });
    });
    table.add("account_delete_local", RunsOn::ui_thread,
              [&state, &store, app_dir](const Arguments& args) {
                  return answer([&state, &store, app_dir, sub = args.string("googleSub")] {
                      db::account_delete_local(state, store, app_dir, sub);
                  });
              });
    table.add("db_start_over", RunsOn::ui_thread, [&state, &store, app_dir](const Arguments& args) {
        return answer([&state, &store, app_dir, sub = args.string("googleSub")] {
            return db::db_start_over(state, store, app_dir, sub);
        });
    });
}

}  // namespace dovrik
