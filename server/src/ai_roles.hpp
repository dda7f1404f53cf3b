// What the AI routes ask the model: per helper role the request fields it takes, the result
// object it must answer with (a JSON schema, sent to the model and checked on its answer) and
// its instructions; and the same for the support chat. Prompts are in English and ask the model
// to write for the person in the request's language.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "model_client.hpp"

namespace dovrik::server {

struct AiRole {
    std::string name;
    std::string instructions;
    // The role's request fields (checked loosely: the client decides what fills them).
    nlohmann::json request_schema;
    nlohmann::json result_schema;
};

// Null for a name outside the table.
const AiRole* find_ai_role(std::string_view name);

// The interface languages.
bool is_ai_language(std::string_view lang);

// `fields` is the request after the role's schema kept what it knows.
ModelPrompt helper_prompt(const AiRole& role, const nlohmann::json& fields, std::string_view lang);

struct ChatTurn {
    // "user" or "model".
    std::string role;
    std::string text;
};
struct ChatTopic {
    std::string kind;
    std::string title;
};

// The chat's answer: `reply` and `crisis`.
const nlohmann::json& chat_result_schema();

ModelPrompt chat_prompt(const std::vector<ChatTurn>& turns, std::string_view lang,
                        const ChatTopic* topic);

}  // namespace dovrik::server
