/*
 * Registers the three updater commands on the table, each capturing the same updater pointer.
 * update_check and update_install run on the task pool, and update_progress runs on the window's
 * thread. With a null updater, update_check answers null, update_install fails as unavailable and
 * update_progress reports a value-initialised DownloadProgress.
 */
#include "commands/update_commands.hpp"

#include "platform/app_paths.hpp"
#include "updater/update_error.hpp"

namespace dovrik {
namespace {

// Check and install answer with this shape. currentVersion is the running build's kVersion, not a
// field of the offer.
nlohmann::json offer_json(const updater::UpdateOffer& offer) {
    return {{"version", offer.version},
            {"currentVersion", kVersion},
            {"date", offer.date},
            {"body", offer.notes}};
}

}  // namespace

void add_update_commands(CommandTable& table, updater::Updater* updater) {
    // Network work: both run on the task pool, never on the window's thread.
    table.add("update_check", RunsOn::task, [updater](const Arguments&) {
        return answer([updater]() -> nlohmann::json {
            if (!updater) return nullptr;
            const auto offer = updater->check();
            // When check finds no offer, the answer is null, the same as with no updater.
            return offer ? offer_json(*offer) : nlohmann::json(nullptr);
        });
    });
    table.add("update_install", RunsOn::task, [updater](const Arguments&) {
        return answer([updater] {
            // Installing has nothing to fall back on, so a missing updater is an error here rather
            // than a null answer.
            if (!updater) throw updater::UpdateError::unavailable();
            return offer_json(updater->install());
        });
    });
    table.add("update_progress", RunsOn::ui_thread, [updater](const Arguments&) {
        return answer([updater] {
            const auto progress = updater ? updater->progress() : updater::DownloadProgress{};
            return nlohmann::json{{"received", progress.received},
                                  {"total", progress.total},
                                  {"running", progress.running}};
        });
    });
}

}  // namespace dovrik
