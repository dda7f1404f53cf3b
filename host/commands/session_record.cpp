/*
 * Converts the signed-in session between a call's `session` argument, the credential store's
 * stored text and ordered JSON. parse reuses from_arguments, so a stored record is read by exactly
 * the rules a call's argument is.
 */
#include "commands/session_record.hpp"

namespace dovrik {

SessionRecord SessionRecord::from_arguments(const Arguments& session) {
    SessionRecord record;
    record.google_sub = session.string("google_sub");
    record.email = session.optional_string("email");
    record.name = session.optional_string("name");
    record.refresh_token = session.string("refresh_token");
    record.device_id = session.string("device_id");
    return record;
}

std::optional<SessionRecord> SessionRecord::parse(const std::string& stored) {
    // The same reading rules as a call's argument: a stored value that a call could not have
    // produced is damaged.
    const auto json = nlohmann::json::parse(stored, nullptr, /*allow_exceptions=*/false);
    // Text that is not JSON, or JSON that is not an object (an array or a bare string, say), gives
    // no record rather than an error.
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    // A missing or ill-typed field makes from_arguments throw BridgeError, which is turned into
    // nullopt here.
    try {
        return from_arguments(Arguments(json));
    } catch (const BridgeError&) {
        return std::nullopt;
    }
}

nlohmann::ordered_json SessionRecord::to_json() const {
    nlohmann::ordered_json json;
    json["google_sub"] = google_sub;
    // An absent email or name is written as null rather than left out, so every record carries all
    // five keys, and parse reads the null back as an empty optional.
    json["email"] = email ? nlohmann::ordered_json(*email) : nlohmann::ordered_json(nullptr);
    json["name"] = name ? nlohmann::ordered_json(*name) : nlohmann::ordered_json(nullptr);
    json["refresh_token"] = refresh_token;
    json["device_id"] = device_id;
    return json;
}

std::string SessionRecord::serialise() const {
    return to_json().dump();
}

}  // namespace dovrik
