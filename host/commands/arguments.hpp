// Reads a command's named arguments from the call's JSON object. Names are exact and
// case-sensitive; a missing or ill-typed argument throws BridgeError before any command body
// runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/outcome.hpp"
#include "platform/command_error.hpp"

namespace dovrik {

// The bridge's own refusals: the call never reached a command body.
class BridgeError : public CommandError {
  public:
    static BridgeError unknown_command(std::string_view name);
    static BridgeError arguments_not_object();
    static BridgeError missing(std::string_view name);
    static BridgeError wrong_type(std::string_view name, std::string_view expected);

    Outcome::Kind kind() const { return kind_; }
    Outcome to_outcome() const { return {kind_, message()}; }

  private:
    BridgeError(Outcome::Kind kind, const std::string& message)
        : CommandError(message), kind_(kind) {}
    Outcome::Kind kind_;
};

// Words for the expected type, used in the wrong-type message.
namespace expected {
inline constexpr std::string_view string = "строкой";
inline constexpr std::string_view string_or_null = "строкой или null";
inline constexpr std::string_view boolean = "логическим значением";
inline constexpr std::string_view array = "массивом";
inline constexpr std::string_view object = "объектом";
inline constexpr std::string_view array_of_strings = "массивом строк";
}  // namespace expected

class Arguments {
  public:
    // `object` must outlive the reader; throws BridgeError when it is not a JSON object.
    explicit Arguments(const nlohmann::json& object, std::string prefix = {});

    std::string string(std::string_view name) const;
    // Absent or null is nullopt; any other non-string is ill-typed.
    std::optional<std::string> optional_string(std::string_view name) const;
    bool boolean(std::string_view name) const;
    const nlohmann::json& array(std::string_view name) const;
    const nlohmann::json& object(std::string_view name) const;
    // A nested object read with the same rules; its names are reported as "outer.inner".
    Arguments nested(std::string_view name) const;

    const nlohmann::json& raw() const { return object_; }

  private:
    const nlohmann::json* find(std::string_view name) const;
    const nlohmann::json& required(std::string_view name) const;
    std::string qualified(std::string_view name) const;

    const nlohmann::json& object_;
    std::string prefix_;
};

}  // namespace dovrik
