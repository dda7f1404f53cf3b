/*
 * Builds a chat-completions request from a prompt, posts it through a pooled HTTP client with a
 * timeout and a size cap, and turns the reply into the single JSON object the model was asked for.
 * Transport errors, busy statuses, other non-2xx statuses and every shape problem in the reply
 * envelope each become a ModelFailure kind, so callers catch one exception type. json_object_in is
 * the last step, recovering the object from message text that may wrap it in prose.
 */
#include "model_client.hpp"

#include "dovrik/bounded_json.hpp"
#include "http_client.hpp"

namespace dovrik::server {

namespace {

using nlohmann::json;

// A chat answer with a long plan or a lab table is a few kilobytes; far more is not an answer.
constexpr std::size_t kMaxAnswerBytes = 4 * 1024 * 1024;

}  // namespace

// Fixed text per kind only, never the status or anything from the upstream; Failed falls through
// to the final return.
const char* ModelFailure::what() const noexcept {
    switch (kind_) {
        case Kind::Overloaded:
            return "the model endpoint is overloaded";
        case Kind::TimedOut:
            return "the model endpoint did not answer in time";
        case Kind::Malformed:
            return "the model's answer was not the asked-for JSON";
        case Kind::Failed:
            break;
    }
    return "the model endpoint failed";
}

ModelClient::ModelClient(const AiConfig& config, std::string api_key)
    : url_(config.base_url + "/chat/completions"),
      model_(config.model),
      api_key_(std::move(api_key)),
      timeout_(config.timeout),
      response_format_(config.response_format) {}

// First tries the whole text; otherwise parses the slice from the first "{" to the last "}"
// inclusive. For "Here it is: {\"a\":1} ok" the "{" is at 12 and the "}" at 18, so 7 characters
// are parsed. Two separate objects in one text give a slice that is not one object, hence
// discarded.
json json_object_in(const std::string& text) {
    auto whole = parse_bounded_json_or_discarded(text);
    if (whole.is_object()) return whole;
    const auto open = text.find('{');
    const auto close = text.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return json(json::value_t::discarded);
    }
    auto inner =
        parse_bounded_json_or_discarded(std::string_view(text).substr(open, close - open + 1));
    return inner.is_object() ? inner : json(json::value_t::discarded);
}

json ModelClient::complete(const ModelPrompt& prompt) const {
    json messages = json::array();
    for (const auto& message : prompt.messages) {
        messages.push_back({{"role", message.role}, {"content", message.content}});
    }
    json request = {{"model", model_}, {"messages", std::move(messages)}, {"stream", false}};
    // "json_schema" sends the prompt's schema in strict mode, "json_object" asks only for some
    // object, and any other setting sends no response_format and leans on json_object_in alone.
    if (response_format_ == "json_schema") {
        request["response_format"] = {
            {"type", "json_schema"},
            {"json_schema",
             {{"name", prompt.schema_name}, {"strict", true}, {"schema", prompt.schema}}}};
    } else if (response_format_ == "json_object") {
        request["response_format"] = {{"type", "json_object"}};
    }

    // The pool is mutable so complete() stays const; the body is capped at kMaxAnswerBytes.
    HttpAnswer answer;
    try {
        answer = http_post_json(clients_, {.url = url_,
                                           .body = request.dump(),
                                           .bearer = api_key_,
                                           .timeout = timeout_,
                                           .max_bytes = kMaxAnswerBytes});
    } catch (const HttpTimeout&) {
        // Timeouts get their own kind; every other fetch error maps to Failed with no status.
        throw ModelFailure(ModelFailure::Kind::TimedOut);
    } catch (const HttpFetchError&) {
        throw ModelFailure(ModelFailure::Kind::Failed);
    }
    // Checked before the 2xx range test, so 429 and 503 become Overloaded rather than Failed.
    if (answer.status == 429 || answer.status == 503) {
        throw ModelFailure(ModelFailure::Kind::Overloaded, answer.status);
    }
    if (answer.status < 200 || answer.status > 299) {
        throw ModelFailure(ModelFailure::Kind::Failed, answer.status);
    }
    // A body that does not parse comes back discarded, which is not an object, so it is Malformed.
    const json envelope = parse_bounded_json_or_discarded(answer.body);
    if (!envelope.is_object()) throw ModelFailure(ModelFailure::Kind::Malformed, answer.status);
    const auto choices = envelope.find("choices");
    // Only the first choice is read; an empty choices array counts as Malformed.
    if (choices == envelope.end() || !choices->is_array() || choices->empty() ||
        !(*choices)[0].is_object()) {
        throw ModelFailure(ModelFailure::Kind::Malformed, answer.status);
    }
    const auto& choice = (*choices)[0];
    // A cut-off answer can still parse when the cut falls after a closing brace of an inner
    // object; it is never the whole answer.
    if (choice.value("finish_reason", json()) == "length") {
        throw ModelFailure(ModelFailure::Kind::Malformed, answer.status);
    }
    const auto message = choice.find("message");
    if (message == choice.end() || !message->is_object()) {
        throw ModelFailure(ModelFailure::Kind::Malformed, answer.status);
    }
    // Content must be a plain string; null or a list of parts is Malformed.
    const auto content = message->find("content");
    if (content == message->end() || !content->is_string()) {
        throw ModelFailure(ModelFailure::Kind::Malformed, answer.status);
    }
    // The status stays on the failure so a caller can log it without the text.
    json object = json_object_in(content->get<std::string>());
    if (!object.is_object()) throw ModelFailure(ModelFailure::Kind::Malformed, answer.status);
    return object;
}

}  // namespace dovrik::server
