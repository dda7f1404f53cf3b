// POST /support/chat and POST /ai/helper. Neither keeps nor logs anything of a conversation or
// request: the access log writes no bodies, and failures are logged by kind only.
//
// Safety before everything: when the person's last chat message speaks of suicide or self-harm,
// the answer is flagged as a crisis whatever the model says, and when no model answer can be had
// (not configured, daily limit, upstream failure) such a message still gets a fixed supportive
// reply with the flag instead of an error, so that the help button is always shown.
#include <cstdio>

#include "ai_roles.hpp"
#include "contact_redaction.hpp"
#include "crisis_check.hpp"
#include "http_support.hpp"
#include "json_shape.hpp"
#include "request_body.hpp"
#include "routes.hpp"

namespace dovrik::server {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// The client sends at most this many messages of a conversation.
constexpr std::size_t kMaxChatMessages = 20;
constexpr std::size_t kMaxMessageBytes = 32 * 1024;

ApiError ai_unavailable() {
    return ApiError(503, "ai_unavailable", "ИИ-ассистент не настроен на сервере");
}

// The client shows its own texts for these codes; the messages are for other callers, and the
// overload one must say "перегружен", which the client looks for.
ApiError ai_error_for(const ModelFailure& failure) {
    switch (failure.kind()) {
        case ModelFailure::Kind::Overloaded:
            return ApiError(503, "ai_error",
                            "Ассистент сейчас перегружен, попробуйте через минуту");
        case ModelFailure::Kind::TimedOut:
            return ApiError(504, "ai_error", "Ассистент не ответил вовремя");
        case ModelFailure::Kind::Malformed:
            return ApiError(502, "ai_error", "Ассистент ответил в непонятном виде");
        case ModelFailure::Kind::Failed:
            break;
    }
    return ApiError(502, "ai_error", "Ассистент не ответил");
}

void log_failure(const char* route, const ModelFailure& failure) {
    if (failure.status() != 0) {
        std::fprintf(stderr, "%s: %s (HTTP %ld)\n", route, failure.what(), failure.status());
    } else {
        std::fprintf(stderr, "%s: %s\n", route, failure.what());
    }
}

// 429 with the seconds left until the next UTC day, when the count starts again.
void send_limit(Response& res, const Clock& clock) {
    const std::int64_t now = unix_seconds(clock.now());
    const std::int64_t left = 86400 - ((now % 86400) + 86400) % 86400;
    res.set_header("Retry-After", std::to_string(left));
    send_error(res, ApiError(429, "ai_limit", "Дневной лимит запросов к ассистенту исчерпан"));
}

std::string required_language(const json& body) {
    const std::string lang = required_text(body, "lang", 8);
    if (!is_ai_language(lang)) throw invalid_request("`lang` must be one of ru, en, pl, de");
    return lang;
}

// The model's answer in the asked-for shape, or a Malformed failure.
json conformed_answer(const json& answer, const json& schema) {
    auto checked = conform(answer, schema);
    if (std::holds_alternative<ShapeMismatch>(checked)) {
        throw ModelFailure(ModelFailure::Kind::Malformed);
    }
    return std::get<json>(std::move(checked));
}

// nlohmann's messages can quote the text they failed on; no such message may reach the log.
template <typename Handler>
httplib::Server::Handler without_content_in_errors(const char* route, Handler handler) {
    return guarded([route, handler = std::move(handler)](const Request& req, Response& res) {
        try {
            handler(req, res);
        } catch (const json::exception& error) {
            std::fprintf(stderr, "%s: unexpected JSON error %d\n", route, error.id);
            throw ApiError(500, "internal");
        }
    });
}

std::vector<ChatTurn> chat_turns(const json& body) {
    const auto found = body.find("messages");
    if (found == body.end() || !found->is_array() || found->empty()) {
        throw invalid_request("`messages` must be a non-empty list");
    }
    if (found->size() > kMaxChatMessages) {
        throw invalid_request("`messages` holds more than " + std::to_string(kMaxChatMessages) +
                              " messages");
    }
    std::vector<ChatTurn> turns;
    for (const auto& message : *found) {
        if (!message.is_object()) throw invalid_request("each message must be an object");
        ChatTurn turn{required_text(message, "role", 8),
                      required_text(message, "text", kMaxMessageBytes)};
        if (turn.role != "user" && turn.role != "model") {
            throw invalid_request("a message's `role` must be \"user\" or \"model\"");
        }
        turns.push_back(std::move(turn));
    }
    if (turns.back().role != "user") {
        throw invalid_request("the last message must be the user's");
    }
    return turns;
}

std::optional<ChatTopic> chat_topic(const json& body) {
    const json* topic = optional_object(body, "topic");
    if (!topic) return std::nullopt;
    return ChatTopic{required_text(*topic, "kind", 64), required_text(*topic, "title", 500)};
}

void answer_chat(Services& s, const Request& req, Response& res) {
    const Caller who = s.tokens.authenticate(bearer_token(req));
    const json body = json_body(req);
    const std::vector<ChatTurn> turns = chat_turns(body);
    const std::string lang = required_language(body);
    const std::optional<ChatTopic> topic = chat_topic(body);
    const bool said_crisis = mentions_crisis(turns.back().text);

    const auto send_crisis_reply = [&] {
        send_json(res, 200, {{"reply", crisis_reply(lang)}, {"crisis", true}});
    };
    if (!s.model) {
        if (said_crisis) return send_crisis_reply();
        throw ai_unavailable();
    }
    if (!s.ai_usage.try_take(who.account_id)) {
        if (said_crisis) return send_crisis_reply();
        return send_limit(res, s.clock);
    }
    // The application tells its users that addresses, phone and card numbers never reach the
    // model.
    std::vector<ChatTurn> sent = turns;
    for (auto& turn : sent) turn.text = redact_contacts(turn.text);
    try {
        const json answer =
            conformed_answer(s.model->complete(chat_prompt(sent, lang, topic ? &*topic : nullptr)),
                             chat_result_schema());
        const std::string& reply = answer.at("reply").get_ref<const std::string&>();
        if (reply.find_first_not_of(" \t\r\n") == std::string::npos) {
            throw ModelFailure(ModelFailure::Kind::Malformed);
        }
        send_json(res, 200,
                  {{"reply", reply}, {"crisis", said_crisis || answer.at("crisis").get<bool>()}});
    } catch (const ModelFailure& failure) {
        s.ai_usage.give_back(who.account_id);
        log_failure("/support/chat", failure);
        if (said_crisis) return send_crisis_reply();
        throw ai_error_for(failure);
    }
}

void answer_helper(Services& s, const Request& req, Response& res) {
    const Caller who = s.tokens.authenticate(bearer_token(req));
    const json body = json_body(req);
    const AiRole* role = find_ai_role(required_text(body, "role", 64));
    if (!role) {
        throw invalid_request(
            "`role` must be one of smart_coach, goal_decompose, day_planner, health_doc, "
            "health_qa, business_manager");
    }
    const std::string lang = required_language(body);
    auto fields = conform(body, role->request_schema);
    if (const auto* mismatch = std::get_if<ShapeMismatch>(&fields)) {
        throw invalid_request("`" + mismatch->path + "` " + mismatch->reason);
    }
    if (!s.model) throw ai_unavailable();
    if (!s.ai_usage.try_take(who.account_id)) return send_limit(res, s.clock);
    // Goals, notes and questions are the person's own words, masked as the chat is. A document
    // goes as it is (an image or PDF cannot be masked here; a text one is, where it is read).
    json sent = std::get<json>(fields);
    const json file = sent.contains("file") ? sent.at("file") : json();
    sent = redact_contacts_in(sent);
    if (!file.is_null()) sent["file"] = file;
    try {
        const json result = conformed_answer(s.model->complete(helper_prompt(*role, sent, lang)),
                                             role->result_schema);
        send_json(res, 200, {{"result", result}});
    } catch (const ModelFailure& failure) {
        s.ai_usage.give_back(who.account_id);
        log_failure("/ai/helper", failure);
        throw ai_error_for(failure);
    }
}

}  // namespace

void register_ai_routes(httplib::Server& http, Services& s) {
    // Lets the application say the assistant is unavailable before anyone types to it.
    http.Get("/ai/status", guarded([&s](const Request& req, Response& res) {
                 s.tokens.authenticate(bearer_token(req));
                 send_json(res, 200, {{"available", s.model != nullptr}});
             }));
    http.Post("/support/chat",
              without_content_in_errors("/support/chat", [&s](const Request& req, Response& res) {
                  answer_chat(s, req, res);
              }));
    http.Post("/ai/helper",
              without_content_in_errors("/ai/helper", [&s](const Request& req, Response& res) {
                  answer_helper(s, req, res);
              }));
}

}  // namespace dovrik::server
