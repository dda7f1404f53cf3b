#include "commands/data_commands.hpp"

#include "data_transfer/data_transfer.hpp"

namespace dovrik {

// Registers the export and import commands as task commands, so their work runs on the pool and
// their answers come back on the UI thread. `app_dir` is copied into every capture, while the
// database state and the store are shared by reference.
void add_data_commands(CommandTable& table, DbState& db_state, SecretStore& store,
                       std::filesystem::path app_dir) {
    // Set up once at start: what a killed host's exports and imports left goes now.
    transfer::remove_leftover_temporaries(app_dir);
    auto& state = db_state;
    table.add("data_export_encrypted", RunsOn::task, [&state, app_dir](const Arguments& args) {
        return answer([&state, app_dir, sub = args.string("googleSub"), path = args.string("path"),
                       password = args.string("password")] {
            transfer::export_encrypted(state, app_dir, sub, path, password);
        });
    });
    table.add("data_export_open", RunsOn::task, [&state](const Arguments& args) {
        return answer([&state, path = args.string("path")] { transfer::export_open(state, path); });
    });
    table.add("data_import", RunsOn::task, [&state, &store, app_dir](const Arguments& args) {
        return answer([&state, &store, app_dir, sub = args.string("googleSub"),
                       path = args.string("path"), password = args.string("password"),
                       allow = args.boolean("allowOtherAccount")] {
            // The import's result becomes the answer: a std::string is sent as JSON text, and any
            // other type is serialised by answer().
            return transfer::import_export(state, store, app_dir, sub, path, password, allow);
        });
    });
}

}  // namespace dovrik
