/*
 * Builds the bridge's own refusals and reads typed arguments out of a call's JSON object. Every
 * typed reader takes the same path: find does an exact lookup, required turns absence into a
 * "missing" refusal, and a type check turns a wrong kind into a "wrong type" refusal. Both
 * refusals name the argument with the reader's prefix, so a nested reader reports "outer.inner" or
 * "list[i].field". The reader keeps only a reference to the JSON, which must stay alive as long as
 * the reader.
 */
#include "commands/arguments.hpp"

namespace dovrik {

BridgeError BridgeError::unknown_command(std::string_view name) {
    return {Outcome::Kind::unknown_command, "неизвестная команда: " + std::string(name)};
}

BridgeError BridgeError::arguments_not_object() {
    return {Outcome::Kind::bad_arguments, "аргументы команды должны быть объектом JSON"};
}

BridgeError BridgeError::missing(std::string_view name) {
    return {Outcome::Kind::bad_arguments, "не передан аргумент " + std::string(name)};
}

BridgeError BridgeError::wrong_type(std::string_view name, std::string_view expected) {
    return {Outcome::Kind::bad_arguments,
            "аргумент " + std::string(name) + " должен быть " + std::string(expected)};
}

Arguments::Arguments(const nlohmann::json& object, std::string prefix)
    : object_(object), prefix_(std::move(prefix)) {
    if (!object_.is_object()) {
        // An empty prefix means the call's top-level arguments, which get their own message rather
        // than a wrong-type one.
        if (prefix_.empty()) throw BridgeError::arguments_not_object();
        // The prefix always ends in "."; dropping it names the value itself, e.g. "statements[2]."
        // reports "statements[2]" as not an object.
        throw BridgeError::wrong_type(prefix_.substr(0, prefix_.size() - 1), expected::object);
    }
}

std::string Arguments::qualified(std::string_view name) const {
    // E.g. prefix "statements[0]." and name "sql" give "statements[0].sql"; with no prefix the
    // name stands alone.
    return prefix_ + std::string(name);
}

const nlohmann::json* Arguments::find(std::string_view name) const {
    // nlohmann's lookup is exact, so "googlesub" never matches "googleSub".
    const auto it = object_.find(name);
    // The pointer points into object_, so it is valid only while that JSON lives.
    return it == object_.end() ? nullptr : &*it;
}

const nlohmann::json& Arguments::required(std::string_view name) const {
    const auto* value = find(name);
    if (value == nullptr) throw BridgeError::missing(qualified(name));
    return *value;
}

std::string Arguments::string(std::string_view name) const {
    const auto& value = required(name);
    if (!value.is_string()) throw BridgeError::wrong_type(qualified(name), expected::string);
    return value.get<std::string>();
}

std::optional<std::string> Arguments::optional_string(std::string_view name) const {
    const auto* value = find(name);
    // An explicit null counts the same as an absent argument.
    if (value == nullptr || value->is_null()) return std::nullopt;
    // Any other present kind, such as a number or an object, is a refusal rather than nullopt.
    if (!value->is_string()) {
        throw BridgeError::wrong_type(qualified(name), expected::string_or_null);
    }
    return value->get<std::string>();
}

bool Arguments::boolean(std::string_view name) const {
    const auto& value = required(name);
    if (!value.is_boolean()) throw BridgeError::wrong_type(qualified(name), expected::boolean);
    return value.get<bool>();
}

const nlohmann::json& Arguments::array(std::string_view name) const {
    const auto& value = required(name);
    if (!value.is_array()) throw BridgeError::wrong_type(qualified(name), expected::array);
    return value;
}

const nlohmann::json& Arguments::object(std::string_view name) const {
    const auto& value = required(name);
    if (!value.is_object()) throw BridgeError::wrong_type(qualified(name), expected::object);
    return value;
}

Arguments Arguments::nested(std::string_view name) const {
    // object(name) rejects a non-object first, under the outer reader's name, so the new reader's
    // own constructor check always passes here.
    return Arguments(object(name), qualified(name) + ".");
}

}  // namespace dovrik
