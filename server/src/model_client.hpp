// The language model behind the AI routes: one call to an OpenAI-compatible chat-completions
// endpoint that asks for a JSON object of a given shape and returns it parsed.
//
// Nothing of a request or an answer leaves this class except the parsed object: failures carry
// a kind and at most an HTTP status, never the upstream's text, so that no error path can write
// a conversation into a log.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config.hpp"
#include "http_client.hpp"

namespace dovrik::server {

struct ModelMessage {
    // "system", "user" or "assistant".
    std::string role;
    // A text, or a list of content parts (text, image_url, file).
    nlohmann::json content;
};

struct ModelPrompt {
    std::vector<ModelMessage> messages;
    // Names the answer's shape for the endpoint (and lets a stand-in tell the roles apart).
    std::string schema_name;
    nlohmann::json schema;
};

class ModelFailure : public std::exception {
  public:
    enum class Kind {
        // The endpoint said it is busy (429 or 503).
        Overloaded,
        TimedOut,
        // An answer arrived but holds no JSON object (or not the asked-for one).
        Malformed,
        // No answer, or an HTTP error other than being busy.
        Failed,
    };
    ModelFailure(Kind kind, long status = 0) : kind_(kind), status_(status) {}
    Kind kind() const noexcept { return kind_; }
    long status() const noexcept { return status_; }
    const char* what() const noexcept override;

  private:
    Kind kind_;
    long status_;
};

class ModelClient {
  public:
    // `api_key` may be empty (local model servers usually want none).
    ModelClient(const AiConfig& config, std::string api_key);

    // The answer's JSON object; throws ModelFailure.
    nlohmann::json complete(const ModelPrompt& prompt) const;

  private:
    std::string url_;
    std::string model_;
    std::string api_key_;
    std::chrono::milliseconds timeout_;
    std::string response_format_;
    mutable HttpClientPool clients_;
};

// The JSON object in a model's message text: the whole text, or the part between the first "{"
// and the last "}" when the model wrapped it in prose or a code fence. Discarded when there is
// none.
nlohmann::json json_object_in(const std::string& text);

}  // namespace dovrik::server
