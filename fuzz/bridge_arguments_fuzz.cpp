// Hostile bridge messages: the JSON text as the window and browser mode parse it, the message's
// shape as the dispatcher reads it, then the arguments as the commands read them. Every input
// must end in a value or a BridgeError, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/arguments.hpp"
#include "dovrik/bounded_json.hpp"

using namespace dovrik;

namespace {

// The argument shapes the command table reads, from flat strings to db_batch's nested array.
void read_like_commands(const Arguments& args) {
    try {
        args.string("googleSub");
        args.string("path");
        args.string("password");
        args.boolean("allowOtherAccount");
    } catch (const BridgeError&) {
    }
    try {
        args.optional_string("title");
        args.string("suggestedName");
        const auto& filters = args.array("filters");
        for (std::size_t i = 0; i < filters.size(); ++i) {
            const Arguments filter(filters[i], "filters[" + std::to_string(i) + "].");
            filter.string("name");
            filter.array("extensions");
        }
    } catch (const BridgeError&) {
    }
    try {
        const auto& statements = args.array("statements");
        for (std::size_t i = 0; i < statements.size(); ++i) {
            const Arguments statement(statements[i], "statements[" + std::to_string(i) + "].");
            statement.string("sql");
            if (statement.raw().contains("params")) statement.array("params");
        }
    } catch (const BridgeError&) {
    }
    try {
        const Arguments session = args.nested("session");
        session.string("google_sub");
        session.optional_string("email");
        session.object("device");
    } catch (const BridgeError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json message = parse_bounded_json_or_discarded(text);
    if (message.is_discarded()) return 0;
    // A value that was accepted can be written again and reads back the same.
    const std::string written =
        message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (parse_bounded_json_or_discarded(written).is_discarded()) __builtin_trap();

    if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
        return 0;
    }
    static const nlohmann::json kNoArguments = nlohmann::json::object();
    const auto args = message.find("args");
    try {
        read_like_commands(Arguments(args == message.end() ? kNoArguments : *args));
    } catch (const BridgeError&) {
    }
    return 0;
}
