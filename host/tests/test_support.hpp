// Helpers shared by the host's tests.
#pragma once

#include <glib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/command_table.hpp"
#include "commands/platform.hpp"
#include "platform/secret_store.hpp"

namespace dovrik::testing {

// Dispatches on the calling thread (the test's UI thread) and iterates the default main
// context until the answer arrives.
inline Outcome call(const Dispatcher& dispatcher, std::string_view name,
                    const nlohmann::json& args = nlohmann::json::object()) {
    std::optional<Outcome> outcome;
    dispatcher.dispatch(name, args, [&outcome](Outcome o) { outcome = std::move(o); });
    while (!outcome) g_main_context_iteration(nullptr, TRUE);
    return *outcome;
}

// An in-memory store that records every operation, for proving what a call touched.
class RecordingStore final : public SecretStore {
  public:
    std::optional<std::string> read(const std::string& entry) override {
        log.push_back("read " + entry);
        const auto it = values.find(entry);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    void write(const std::string& entry, const std::string& value) override {
        log.push_back("write " + entry);
        values[entry] = value;
    }
    void remove(const std::string& entry) override {
        log.push_back("remove " + entry);
        values.erase(entry);
    }
    std::vector<std::string> list(const std::string& prefix) override {
        log.push_back("list " + prefix);
        std::vector<std::string> names;
        for (const auto& [name, value] : values) {
            if (name.starts_with(prefix)) names.push_back(name);
        }
        return names;
    }
    std::map<std::string, std::string> values;
    std::vector<std::string> log;
};

// A desktop that records what it was asked and answers dialogs with a fixed path.
class RecordingPlatform final : public Platform {
  public:
    std::string mode() const override { return "window"; }
    bool open_url(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    void choose_save_path(const FileDialogRequest& request, DialogAnswer answer) override {
        requests.push_back(request);
        answer(dialog_answer);
    }
    void choose_open_path(const FileDialogRequest& request, DialogAnswer answer) override {
        requests.push_back(request);
        answer(dialog_answer);
    }
    bool notifications_allowed() override { return true; }
    void notify(const std::string& title, const std::string& body) override {
        notifications.push_back(title + "|" + body);
    }
    void restart() override { ++restarts; }

    std::vector<std::string> opened;
    std::vector<FileDialogRequest> requests;
    std::optional<std::string> dialog_answer;
    std::vector<std::string> notifications;
    int restarts = 0;
};

}  // namespace dovrik::testing
