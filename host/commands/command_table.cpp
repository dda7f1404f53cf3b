/*
 * Turns one named call into exactly one Outcome. dispatch looks the command up, runs its Prepare
 * at once on the caller's thread to read the arguments, and answers refusals right there. It then
 * wraps the body so that its reply fires at most once and an escaping exception still answers.
 * UI-thread bodies run inline; task bodies run on the pool, and their answer is posted back to the
 * UI main context. dispatch_message only unpacks the message envelope before taking the same path.
 */
#include "commands/command_table.hpp"

#include <atomic>
#include <memory>
#include <stdexcept>

#include "platform/main_context.hpp"

namespace dovrik {

Outcome run_guarded(const std::function<std::string()>& work) {
    try {
        return Outcome::ok(work());
    } catch (const BridgeError& e) {
        return e.to_outcome();
    } catch (const CommandError& e) {
        return Outcome::failed(e.message());
    } catch (const std::exception& e) {
        return Outcome::failed(std::string("внутренняя ошибка приложения: ") + e.what());
    } catch (...) {
        return Outcome::failed("внутренняя ошибка приложения");
    }
}

void CommandTable::add(std::string name, RunsOn runs_on, Prepare prepare) {
    const auto [it, inserted] =
        commands_.try_emplace(std::move(name), Command{runs_on, std::move(prepare)});
    // The exception names the entry already in the table, which has the same text as the rejected
    // name.
    if (!inserted) throw std::logic_error("command registered twice: " + it->first);
}

const CommandTable::Command* CommandTable::find(std::string_view name) const {
    // The map's transparent comparator lets a string_view be looked up without building a
    // std::string.
    const auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

Dispatcher::Dispatcher(const CommandTable& table, TaskPool& pool, GMainContext* ui_context)
    : table_(table), pool_(pool), ui_context_(ui_context) {}

void Dispatcher::dispatch(std::string_view name, const nlohmann::json& args, Reply reply) const {
    const auto* command = table_.find(name);
    if (command == nullptr) {
        reply(BridgeError::unknown_command(name).to_outcome());
        return;
    }
    Body body;
    try {
        // Reading the arguments here means a bad call is refused before any body, worker or dialog
        // starts.
        body = command->prepare(Arguments(args));
    } catch (const BridgeError& e) {
        reply(e.to_outcome());
        return;
    } catch (const std::exception& e) {
        reply(Outcome::failed(std::string("внутренняя ошибка приложения: ") + e.what()));
        return;
    }
    // A body may answer later (a dialog) or from a worker; it must answer exactly once, and an
    // exception that escapes it still has to answer the caller.
    auto guarded = [body = std::move(body)](Reply reply) {
        // The flag is shared by every copy of `once`, which may be called from a worker or from a
        // later UI callback; exchange makes the first call win. E.g. a body that replies ok and
        // then throws: run_guarded yields "failed", but once() drops it.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        Reply once = [answered, reply](Outcome outcome) {
            if (answered->exchange(true)) return;
            reply(std::move(outcome));
        };
        const Outcome failure = run_guarded([&]() -> std::string {
            body(once);
            // A body that returns normally has answered, or will answer itself later, so the empty
            // text here is never sent.
            return {};
        });
        // Only a failure is forwarded.
        if (!failure.is_ok()) once(failure);
    };
    if (command->runs_on == RunsOn::ui_thread) {
        // The reply can therefore run before dispatch returns.
        guarded(std::move(reply));
        return;
    }
    GMainContext* ui = ui_context_;
    // The at-most-once guard runs on the worker, and only the single surviving answer is posted to
    // the UI context.
    pool_.submit([guarded = std::move(guarded), reply = std::move(reply), ui]() mutable {
        guarded([reply = std::move(reply), ui](Outcome outcome) {
            invoke_on(
                ui, [reply, outcome = std::move(outcome)]() mutable { reply(std::move(outcome)); });
        });
    });
}

void Dispatcher::dispatch_message(const nlohmann::json& message, Reply reply) const {
    // The object check comes first, and contains() is checked before operator[], so the lookup
    // never reaches a missing key.
    const auto* command =
        message.is_object() && message.contains("command") ? &message["command"] : nullptr;
    if (command == nullptr || !command->is_string()) {
        reply(BridgeError::wrong_type("command", expected::string).to_outcome());
        return;
    }
    // A static empty object lets an absent "args" be passed by reference, since Arguments keeps
    // only a reference. An "args" that is present but not an object is refused by the Arguments
    // constructor.
    static const nlohmann::json kNoArguments = nlohmann::json::object();
    const auto args = message.find("args");
    dispatch(command->get_ref<const std::string&>(), args == message.end() ? kNoArguments : *args,
             std::move(reply));
}

}  // namespace dovrik
