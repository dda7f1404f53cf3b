// The fixed table of named commands and the one dispatch path every call takes, whichever
// transport (the window's script message handler or browser mode's HTTP) delivered it.
#pragma once

#include <glib.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "commands/arguments.hpp"
#include "commands/outcome.hpp"
#include "platform/task_pool.hpp"

namespace dovrik {

enum class RunsOn {
    ui_thread,  // runs to completion on the UI thread before the next call is handled
    task,       // runs on the worker pool; its answer comes back on the UI thread
};

// A command body with its arguments already read. It answers through the Reply exactly once;
// platform facilities such as file dialogs may answer later from the UI thread.
using Body = std::function<void(Reply)>;
// Reads the command's arguments (throwing BridgeError) and returns the body that uses them.
using Prepare = std::function<Body(const Arguments&)>;

// Runs `work` and turns what it returns or throws into an Outcome: a CommandError becomes its
// message; anything else unexpected still becomes a message, never a crash of the host.
Outcome run_guarded(const std::function<std::string()>& work);

// A body that computes its JSON answer directly.
template <typename F>
Body answer(F work) {
    return [work = std::move(work)](Reply reply) {
        reply(run_guarded([&]() -> std::string {
            if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
                work();
                return "null";
            } else if constexpr (std::is_same_v<std::decay_t<std::invoke_result_t<F&>>,
                                                std::string>) {
                return work();  // already JSON text
            } else {
                return nlohmann::json(work()).dump();
            }
        }));
    };
}

class CommandTable {
  public:
    struct Command {
        RunsOn runs_on;
        Prepare prepare;
    };

    // Names are unique; adding a name twice is a programming error and throws.
    void add(std::string name, RunsOn runs_on, Prepare prepare);
    const Command* find(std::string_view name) const;
    std::size_t size() const { return commands_.size(); }

  private:
    std::map<std::string, Command, std::less<>> commands_;
};

class Dispatcher {
  public:
    // `ui_context` is the main context of the UI thread; answers of task commands are handed
    // back to it.
    Dispatcher(const CommandTable& table, TaskPool& pool, GMainContext* ui_context);

    // Call on the UI thread. `reply` runs exactly once on the UI thread, possibly before this
    // returns.
    void dispatch(std::string_view name, const nlohmann::json& args, Reply reply) const;

    // A bridge message {"command": name, "args": {...}}; a missing "args" means no arguments.
    void dispatch_message(const nlohmann::json& message, Reply reply) const;

  private:
    const CommandTable& table_;
    TaskPool& pool_;
    GMainContext* ui_context_;
};

}  // namespace dovrik
