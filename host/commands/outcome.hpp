// How one command call ends: a JSON value, or a rejection carrying one complete message.
#pragma once

#include <functional>
#include <string>

namespace dovrik {

struct Outcome {
    enum class Kind {
        ok,               // `text` is the JSON result
        failed,           // the command's body failed; `text` is its error family's message
        bad_arguments,    // the bridge refused the arguments before the body ran
        unknown_command,  // no command has this name
    };
    Kind kind = Kind::ok;
    std::string text;

    static Outcome ok(std::string json_text) { return {Kind::ok, std::move(json_text)}; }
    static Outcome failed(std::string message) { return {Kind::failed, std::move(message)}; }
    bool is_ok() const { return kind == Kind::ok; }
};

// Receives the outcome of a call exactly once, always on the UI thread.
using Reply = std::function<void(Outcome)>;

}  // namespace dovrik
