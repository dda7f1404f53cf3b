// The signed-in session as stored in the credential store's "session" entry: compact JSON with
// the five fields in a fixed order.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/arguments.hpp"

namespace dovrik {

struct SessionRecord {
    std::string google_sub;
    std::optional<std::string> email;
    std::optional<std::string> name;
    std::string refresh_token;
    std::string device_id;

    // From the `session` argument of a call; unknown fields are dropped, a missing or ill-typed
    // field is the bridge's error.
    static SessionRecord from_arguments(const Arguments& session);
    // From the stored text; nullopt when it is not a valid record.
    static std::optional<SessionRecord> parse(const std::string& stored);

    // Compact JSON, fields in the order google_sub, email, name, refresh_token, device_id.
    std::string serialise() const;
    nlohmann::ordered_json to_json() const;
};

}  // namespace dovrik
