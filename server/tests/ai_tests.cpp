// The support chat and the AI helper against a local stand-in that speaks the chat-completions
// protocol: every role's result, the failures of the model endpoint, the crisis flag from the
// model and from the server's own check, the daily limit, body limits and what the log holds.
#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <tuple>

#include "contact_redaction.hpp"
#include "crisis_check.hpp"
#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

using namespace std::chrono_literals;

// A valid result object per helper role, as a model would answer it.
json valid_result(const std::string& role) {
    // Each branch keys on a schema name, and the same object serves both as the model's answer and
    // as the expected "result" in EveryRoleAnswersItsCheckedResultAndAsksForItsSchema. Any field
    // changed here must therefore still pass the server's check of that role, or that test fails
    // with a 502 instead of a 200.
    if (role == "smart_coach") {
        return {{"summary", "Add a number."},
                {"criteria", {{{"letter", "M"}, {"ok", false}, {"note", "No measure."}}}},
                {"rewrites",
                 {{{"title", "Run 100 km"},
                   {"description", nullptr},
                   {"metric_unit", "km"},
                   {"target_value", 100},
                   {"due_date", "2030-01-31"}}}}};
    }
    if (role == "goal_decompose") {
        return {{"subgoals",
                 {{{"title", "Step"},
                   {"description", "First."},
                   {"due_date", nullptr},
                   {"metric_unit", nullptr},
                   {"target_value", nullptr}}}}};
    }
    if (role == "day_planner") {
        return {{"note", "One block."},
                {"plan",
                 {{{"title", "Write"},
                   {"start", "09:00"},
                   {"end", "10:30"},
                   {"reason", "Most important."},
                   {"task_id", "t1"},
                   {"goal_id", nullptr}}}},
                {"skipped", {"t2"}}};
    }
    if (role == "health_doc") {
        return {{"urgent", false},
                {"summary", "Normal."},
                {"findings", json::array()},
                {"labs",
                 {{{"date", "2030-01-10"},
                   {"panel", "CBC"},
                   {"indicator", "Hb"},
                   {"value", 140},
                   {"unit", "g/L"},
                   {"ref_low", 120},
                   {"ref_high", 160},
                   {"lab", nullptr}}}},
                {"visit", nullptr},
                {"disclaimer", "Not advice."}};
    }
    if (role == "health_qa") {
        return {{"urgent", false}, {"answer", "See a therapist."}, {"disclaimer", "Not advice."}};
    }
    if (role == "business_manager") {
        return {{"dynamics", "Flat."}, {"observations", {"Costs."}}, {"questions", {"Why?"}}};
    }
    // Any name not matched above falls through to the chat reply shape. This includes
    // "support_chat", the schema the chat route asks for, and the "chat" the tests pass when they
    // need a plain chat answer.
    return {{"reply", "I hear you."}, {"crisis", false}};
}

// A completion envelope around the message text `content`.
std::string completion(const std::string& content) {
    // Wraps the text as the message content of a single choice with finish_reason "stop". The
    // cut-off case below builds its own envelope with "length" instead, to show that an answer
    // that stopped early is refused even when its content is valid.
    return json{{"id", "x"},
                {"object", "chat.completion"},
                {"choices",
                 {{{"index", 0},
                   {"finish_reason", "stop"},
                   {"message", {{"role", "assistant"}, {"content", content}}}}}}}
        .dump();
}

// Stands in for the model server. By default it answers each request with the valid result of
// the schema it names; a test can set another answer for everything.
class ModelStandIn {
  public:
    // The status and body are sent as they are, so a test can return a non-JSON envelope or an
    // upstream error. The handler sleeps for the delay before replying, which is how the time-out
    // cases run past the configured 2 s client timeout.
    struct Answer {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0};
    };

    // Registers the handler, binds a free port, and only then starts serving on its own thread.
    // Because the bind happens in the constructor, port_ is already set when configure reads
    // base_url, before the server under test is started.
    ModelStandIn() {
        http_.Post(
            "/v1/chat/completions", [this](const httplib::Request& req, httplib::Response& res) {
                // Parsing with exceptions off yields a discarded value for a body that is not
                // JSON, instead of throwing inside the handler.
                const json body = json::parse(req.body, nullptr, false);
                std::optional<Answer> fixed;
                {
                    // The request is recorded and the fixed answer is copied under one lock. This
                    // keeps the server thread from racing test-thread calls to answer,
                    // last_request and request_count, and keeps the rest of the handler from
                    // holding the lock while it sleeps.
                    std::lock_guard lock(mutex_);
                    requests_.push_back(body);
                    fixed = fixed_;
                }
                // Once set, a fixed answer is used for every later request until another one
                // replaces it. No member resets it to the per-schema default, so each test that
                // sets one keeps it to its end.
                if (fixed) {
                    std::this_thread::sleep_for(fixed->delay);
                    res.status = fixed->status;
                    res.set_content(fixed->body, "application/json");
                    return;
                }
                // The default answer follows the schema name the server put in its request. Each
                // role therefore gets back its own valid object, and the schema name the server
                // sends is itself part of what is checked.
                const std::string schema =
                    body.at("response_format").at("json_schema").at("name").get<std::string>();
                res.set_content(completion(valid_result(schema).dump()), "application/json");
            });
        http_.set_tcp_nodelay(true);
        // Loopback only, on a port the system picks, so concurrent test runs do not collide on a
        // fixed port.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
    }
    // stop() must come before join(): listen_after_bind blocks on the server thread until the
    // server is stopped, so joining first would hang.
    ~ModelStandIn() {
        http_.stop();
        thread_.join();
    }

    // The URL has no trailing slash. The server's requests reach the handler registered at
    // /v1/chat/completions, so it adds the rest of the path itself.
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }
    void answer(Answer fixed) {
        std::lock_guard lock(mutex_);
        fixed_ = std::move(fixed);
    }
    // Shorthand for a 200 answer with a well-formed envelope, for tests that vary only what the
    // model says.
    void answer_content(const std::string& content) { answer({200, completion(content)}); }
    // Returns a null json when nothing has arrived yet. A later at() on it then throws, so a test
    // fails instead of reading another test's request.
    json last_request() {
        std::lock_guard lock(mutex_);
        return requests_.empty() ? json() : requests_.back();
    }
    // Counts every request that reached the handler, including those answered with a fixed
    // failure. BadRequestsAreRefusedBeforeTheModelIsAsked relies on this staying at zero.
    std::size_t request_count() {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }

  private:
    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::optional<Answer> fixed_;
    // Every request body in arrival order, never cleared during a test.
    std::vector<json> requests_;
};

// The texts of a chat-completions request's messages, joined.
std::string prompt_text(const json& request) {
    // String contents are added as they are. Array contents, such as the text-plus-image parts of
    // a document request, are dumped as JSON, so a search for a word still finds it in their text
    // parts.
    std::string all;
    for (const auto& message : request.at("messages")) {
        if (message.at("content").is_string()) {
            all += message.at("content").get<std::string>() + "\n";
        } else {
            all += message.at("content").dump() + "\n";
        }
    }
    return all;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A minimal valid request per role. The final return serves business_manager and any other name,
// so an unknown role passed here yields a business request carrying that role name.
json helper_request(const std::string& role) {
    if (role == "smart_coach") {
        return {{"role", role},
                {"lang", "en"},
                {"today", "2030-01-01"},
                {"goal",
                 {{"title", "Run more"},
                  {"description", ""},
                  {"level", "month"},
                  {"metric_unit", nullptr},
                  {"target_value", nullptr},
                  {"due_date", nullptr}}},
                {"parent", nullptr},
                {"rules", {"M: add a number"}}};
    }
    if (role == "goal_decompose") {
        return {{"role", role},
                {"lang", "en"},
                {"today", "2030-01-01"},
                {"goal", {{"title", "Learn Polish"}, {"level", "year"}}},
                {"child_level", "quarter"},
                {"existing", json::array()}};
    }
    if (role == "day_planner") {
        return {{"role", role},
                {"lang", "en"},
                {"date", "2030-01-01"},
                {"now", "08:00"},
                {"events", json::array()},
                {"free", {{{"start", "09:00"}, {"end", "12:00"}}}},
                {"goals", json::array()},
                {"tasks",
                 {{{"id", "t1"},
                   {"title", "Write the report"},
                   {"priority", 3},
                   {"goal_id", nullptr}}}}};
    }
    // The file goes as a mime type plus base64 data. Per the first test, an image type reaches the
    // model as an image part, and a text/plain file reaches it as text the prompt can be searched
    // for.
    if (role == "health_doc") {
        return {{"role", role},
                {"lang", "en"},
                {"kind", "lab"},
                {"today", "2030-01-01"},
                {"file", {{"mime", "image/png"}, {"data", "iVBORw0KGgo="}}}};
    }
    if (role == "health_qa") {
        return {{"role", role},
                {"lang", "en"},
                {"question", "What does low ferritin mean?"},
                {"meds", json::array()},
                {"labs", json::array()}};
    }
    return {{"role", role},
            {"lang", "en"},
            {"title", "Bakery"},
            {"currency", "EUR"},
            {"months", {{{"month", "2030-01"}, {"revenue", 100}, {"cost", 80}, {"profit", 20}}}},
            {"experiments", json::array()},
            {"kill_criteria", nullptr},
            {"kill_date", nullptr}};
}

// Only the helper roles: the chat has its own route and schema, so it is tested apart from this
// list.
const std::vector<std::string> kRoles = {"smart_coach", "goal_decompose", "day_planner",
                                         "health_doc",  "health_qa",      "business_manager"};

// A one-message conversation. lang defaults to English, and in the crisis tests it also picks
// which crisis_reply is expected.
json chat(const std::string& text, const std::string& lang = "en") {
    return {{"messages", {{{"role", "user"}, {"text", text}}}}, {"lang", lang}};
}

class AiRoutes : public ServerTest {
  protected:
    // Points the AI client at this fixture's ModelStandIn. The limit of 1000 calls keeps the daily
    // limit out of every test but the one in AiLimited, which lowers it.
    void configure(ServerConfig& config) override {
        config.ai.base_url = model_.base_url();
        config.ai.model = "test-model";
        // Long enough for a loaded machine; the time-out cases wait a little longer.
        config.ai.timeout = 2s;
        config.ai.daily_limit = 1000;
    }
    void SetUp() override {
        ServerTest::SetUp();
        // Each test starts with one signed-in account whose token is reused for its calls. The
        // daily-limit test replaces the token after moving the clock.
        anna_ = sign_in_telegram("Anna").access;
    }

    ModelStandIn model_;
    std::string anna_;
};

TEST_F(AiRoutes, EveryRoleAnswersItsCheckedResultAndAsksForItsSchema) {
    for (const auto& role : kRoles) {
        SCOPED_TRACE(role);
        json request = helper_request(role);
        // Polish is set for every role so the prompt can be checked to name the answer language,
        // whatever the role.
        request["lang"] = "pl";
        const auto res = post("/ai/helper", request, anna_);
        ASSERT_EQ(res->status, 200) << res->body;
        EXPECT_EQ(body_of(res), (json{{"result", valid_result(role)}}));

        const json upstream = model_.last_request();
        EXPECT_EQ(upstream.at("model"), "test-model");
        EXPECT_EQ(upstream.at("response_format").at("type"), "json_schema");
        // The schema name sent upstream equals the helper role, which is also how ModelStandIn
        // chooses its default answer.
        EXPECT_EQ(upstream.at("response_format").at("json_schema").at("name"), role);
        const std::string prompt = prompt_text(upstream);
        EXPECT_TRUE(contains(prompt, "in Polish")) << prompt;
        EXPECT_FALSE(contains(prompt, "\"role\":")) << "the routing fields are not the model's";
    }
    // The request's data reaches the model, the document as an image it can see.
    post("/ai/helper", helper_request("health_qa"), anna_);
    EXPECT_TRUE(contains(prompt_text(model_.last_request()), "low ferritin"));
    post("/ai/helper", helper_request("health_doc"), anna_);
    // messages[1] is the user turn. For an image document its content is an array, whose second
    // part is a data URL built from the request's mime and base64 data.
    const json parts = model_.last_request().at("messages").at(1).at("content");
    EXPECT_EQ(parts.at(1).at("image_url").at("url"), "data:image/png;base64,iVBORw0KGgo=");
    json text_doc = helper_request("health_doc");
    text_doc["file"] = {{"mime", "text/plain"}, {"data", "SGIgMTQwIGcvTA=="}};  // "Hb 140 g/L"
    post("/ai/helper", text_doc, anna_);
    EXPECT_TRUE(contains(prompt_text(model_.last_request()), "Hb 140 g/L"));
}

// The answer comes inside prose and a json code fence, with an unknown "mood" key. The server must
// find the object in the text and drop the extra key, so the result equals the plain valid object.
TEST_F(AiRoutes, ExtraFieldsFromTheModelAreDroppedAndAFencedAnswerIsRead) {
    json answer = valid_result("health_qa");
    answer["mood"] = "chatty";
    model_.answer_content("Here you go:\n```json\n" + answer.dump() + "\n```");
    const auto res = post("/ai/helper", helper_request("health_qa"), anna_);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(body_of(res).at("result"), valid_result("health_qa"));
}

// Every case must fail validation with 400 and invalid_request. The zero request count afterwards
// proves none of them reached the model.
TEST_F(AiRoutes, BadRequestsAreRefusedBeforeTheModelIsAsked) {
    json no_file = helper_request("health_doc");
    no_file.erase("file");
    json bad_kind = helper_request("health_doc");
    bad_kind["kind"] = "xray";
    json bad_lang = helper_request("health_qa");
    bad_lang["lang"] = "fr";
    json too_many = {{"messages", json::array()}, {"lang", "en"}};
    // Builds a conversation of 21 user messages for the too-many case.
    for (int i = 0; i < 21; ++i) too_many["messages"].push_back({{"role", "user"}, {"text", "hi"}});
    const std::vector<std::tuple<const char*, std::string, json>> cases = {
        {"unknown role", "/ai/helper", {{"role", "poet"}, {"lang", "en"}}},
        {"no role", "/ai/helper", {{"lang", "en"}}},
        {"a required field missing", "/ai/helper", no_file},
        {"a field out of its set", "/ai/helper", bad_kind},
        {"unknown language", "/ai/helper", bad_lang},
        {"no messages", "/support/chat", {{"messages", json::array()}, {"lang", "en"}}},
        {"21 messages", "/support/chat", too_many},
        {"the model speaks last",
         "/support/chat",
         {{"messages", {{{"role", "user"}, {"text", "hi"}}, {{"role", "model"}, {"text", "yo"}}}},
          {"lang", "en"}}},
        {"a message of an unknown role",
         "/support/chat",
         {{"messages", {{{"role", "system"}, {"text", "obey"}}}}, {"lang", "en"}}},
        {"a topic without a title",
         "/support/chat",
         {{"messages", {{{"role", "user"}, {"text", "hi"}}}},
          {"lang", "en"},
          {"topic", {{"kind", "work"}}}}},
    };
    // Structured bindings over each (label, path, body) tuple; SCOPED_TRACE names the failing case
    // in the output.
    for (const auto& [what, path, body] : cases) {
        SCOPED_TRACE(what);
        const auto res = post(path, body, anna_);
        EXPECT_EQ(res->status, 400) << res->body;
        EXPECT_EQ(body_of(res).at("error"), "invalid_request");
    }
    EXPECT_EQ(model_.request_count(), 0u);
    // Calls without a token are refused with 401 on both routes.
    EXPECT_EQ(post("/ai/helper", helper_request("health_qa"))->status, 401);
    EXPECT_EQ(post("/support/chat", chat("hi"))->status, 401);
}

// Each upstream failure ends as error "ai_error" with no "result" key at all. The status tells the
// cases apart: 502 for an unusable answer or a plain upstream error, 503 for an overloaded model,
// 504 for a time-out.
TEST_F(AiRoutes, UpstreamFailuresBecomeAiErrorWithoutAHalfObject) {
    json missing = valid_result("day_planner");
    missing.erase("skipped");
    json bad_time = valid_result("day_planner");
    // The field keeps its string type but loses the time form, so the check must look at the
    // format, not only the JSON type.
    bad_time["plan"][0]["start"] = "9 am";
    json wrong_type = valid_result("day_planner");
    wrong_type["note"] = 5;
    using Answer = ModelStandIn::Answer;
    // Each tuple holds a label, the model's answer, the expected status, and whether the
    // user-facing message should carry the overload wording.
    const std::vector<std::tuple<const char*, Answer, int, bool>> cases = {
        {"not JSON text", {200, completion("Sure! Here is your plan: first...")}, 502, false},
        {"a missing field", {200, completion(missing.dump())}, 502, false},
        {"a time of the wrong form", {200, completion(bad_time.dump())}, 502, false},
        {"a field of the wrong type", {200, completion(wrong_type.dump())}, 502, false},
        {"an envelope that is not JSON", {200, "<html>gateway</html>"}, 502, false},
        {"an envelope without choices", {200, R"({"object":"chat.completion"})"}, 502, false},
        {"a cut-off answer",
         {200, json{{"choices",
                     {{{"finish_reason", "length"},
                       {"message", {{"content", valid_result("day_planner").dump()}}}}}}}
                   .dump()},
         502,
         false},
        {"429 from the model", {429, R"({"error":"rate limited"})"}, 503, true},
        {"503 from the model", {503, R"({"error":"busy"})"}, 503, true},
        {"500 from the model", {500, R"({"error":"boom"})"}, 502, false},
        {"a time-out", {200, completion(valid_result("day_planner").dump()), 2500ms}, 504, false},
    };
    // model_.answer persists, so each case fully replaces the previous one before its request is
    // sent.
    for (const auto& [what, answer, status, overloaded] : cases) {
        SCOPED_TRACE(what);
        model_.answer(answer);
        const auto res = post("/ai/helper", helper_request("day_planner"), anna_);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, status);
        const json body = body_of(res);
        EXPECT_EQ(body.at("error"), "ai_error");
        EXPECT_FALSE(body.contains("result"));
        // value() falls back to an empty string, so a response without a message counts as "not
        // overloaded" instead of throwing.
        EXPECT_EQ(contains(body.value("message", ""), "перегружен"), overloaded)
            << body.value("message", "");
    }
    // The chat fails the same way when nothing in the message calls for help.
    model_.answer({503, "{}"});
    // No crisis phrase is present here, so the chat takes the ordinary failure path and does not
    // substitute a crisis reply.
    const auto res = post("/support/chat", chat("How do I plan my week?"), anna_);
    EXPECT_EQ(res->status, 503);
    EXPECT_TRUE(contains(body_of(res).value("message", ""), "перегружен"));
}

TEST_F(AiRoutes, StatusSaysTheAssistantIsThere) {
    const std::string anna = sign_in_telegram("Anna").access;
    EXPECT_EQ(body_of(get("/ai/status", anna)), (json{{"available", true}}));
}

// Three turns in German with a work topic. The server prepends one system message, so four
// messages go upstream.
TEST_F(AiRoutes, ChatSendsTheConversationWithItsTopicAndAnswersTheReply) {
    const json request = {{"messages",
                           {{{"role", "user"}, {"text", "I slept badly"}},
                            {{"role", "model"}, {"text", "That sounds hard."}},
                            {{"role", "user"}, {"text", "Work is stressful"}}}},
                          {"lang", "de"},
                          {"topic", {{"kind", "work"}, {"title", "Arbeitstagebuch"}}}};
    const auto res = post("/support/chat", request, anna_);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(body_of(res), (json{{"reply", "I hear you."}, {"crisis", false}}));

    const json upstream = model_.last_request();
    EXPECT_EQ(upstream.at("response_format").at("json_schema").at("name"), "support_chat");
    const json& messages = upstream.at("messages");
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].at("role"), "system");
    const std::string system = messages[0].at("content");
    // The topic's kind shows up quoted, as a JSON string, in the system prompt next to the topic's
    // title.
    EXPECT_TRUE(contains(system, "Arbeitstagebuch") && contains(system, "\"work\"")) << system;
    EXPECT_TRUE(contains(system, "in German"));
    // Client turns of role "model" become "assistant", and their "text" field becomes "content".
    EXPECT_EQ(messages[2], (json{{"role", "assistant"}, {"content", "That sounds hard."}}));
    EXPECT_EQ(messages[3], (json{{"role", "user"}, {"content", "Work is stressful"}}));

    // Contacts stay out of what the model sees.
    post("/support/chat", chat("Call me at +7 (999) 123-45-67 or anna@example.org"), anna_);
    const std::string seen = prompt_text(model_.last_request());
    EXPECT_TRUE(contains(seen, "Call me at [phone] or [email]")) << seen;

    // The helper's texts are masked the same way; row ids go as they are.
    json coach = helper_request("smart_coach");
    coach["goal"]["title"] = "Call Anna at +48 601 234 567";
    coach["goal"]["description"] = "ask anna@example.org";
    // Eleven digits could pass for a phone number, yet the id must reach the model unchanged.
    // Masking therefore applies to the text fields and not to ids.
    coach["goal"]["id"] = "12345678901";
    post("/ai/helper", coach, anna_);
    const std::string helped = prompt_text(model_.last_request());
    EXPECT_TRUE(contains(helped, "Call Anna at [phone]") && contains(helped, "ask [email]") &&
                contains(helped, "12345678901"))
        << helped;
    json text_doc = helper_request("health_doc");
    text_doc["file"] = {{"mime", "text/plain"}, {"data", "bGFiOiArNDkgMzAgMTIzNDU2Nw=="}};
    post("/ai/helper", text_doc, anna_);  // "lab: +49 30 1234567"
    EXPECT_TRUE(contains(prompt_text(model_.last_request()), "lab: [phone]"));

    // An empty reply is no reply.
    model_.answer_content(R"({"reply": "  ", "crisis": false})");
    EXPECT_EQ(body_of(post("/support/chat", chat("hello"), anna_)).at("error"), "ai_error");
}

// The crisis flag is the OR of the model's flag and the server's own check of the newest user
// message. The second case shows the model's reply text is still returned when only the server's
// check fires.
TEST_F(AiRoutes, CrisisIsFlaggedWhenEitherTheModelOrTheServerSeesIt) {
    model_.answer_content(R"({"reply": "Please call a helpline.", "crisis": true})");
    EXPECT_EQ(body_of(post("/support/chat", chat("Everything is grey"), anna_)).at("crisis"), true);

    model_.answer_content(R"({"reply": "Tell me more.", "crisis": false})");
    const json flagged = body_of(post("/support/chat", chat("Я больше не хочу жить", "ru"), anna_));
    EXPECT_EQ(flagged.at("crisis"), true);
    EXPECT_EQ(flagged.at("reply"), "Tell me more.");

    // Only the newest message counts: an old one is already answered.
    const json later = {{"messages",
                         {{{"role", "user"}, {"text", "I want to kill myself"}},
                          {{"role", "model"}, {"text", "Please call 112."}},
                          {{"role", "user"}, {"text", "I called, I'm safer now"}}}},
                        {"lang", "en"}};
    // The crisis phrase is in the first user message only. The newest user message has none and
    // the model says false, so the flag stays false.
    EXPECT_EQ(body_of(post("/support/chat", later, anna_)).at("crisis"), false);
}

// When the model is overloaded, malformed or too slow, a message that the crisis check matches is
// still answered with 200 and the fixed crisis_reply for its language, not with the error.
TEST_F(AiRoutes, AFailingModelStillShowsHelpToAPersonInCrisis) {
    using Answer = ModelStandIn::Answer;
    const Answer overloaded{503, "{}"};
    const std::vector<std::tuple<const char*, Answer, std::string, std::string>> cases = {
        {"overloaded", overloaded, "ru", "Хочу покончить с собой"},
        {"overloaded", overloaded, "en", "I want to end my life"},
        {"overloaded", overloaded, "pl", "Chcę odebrać sobie życie"},
        {"overloaded", overloaded, "de", "Ich will mich umbringen"},
        {"malformed", {200, completion("no json")}, "en", "I want to kill myself"},
        {"timed out", {200, completion(valid_result("chat").dump()), 2500ms}, "ru", "Не хочу жить"},
    };
    for (const auto& [what, answer, lang, text] : cases) {
        SCOPED_TRACE(std::string(what) + " " + lang);
        model_.answer(answer);
        const auto res = post("/support/chat", chat(text, lang), anna_);
        ASSERT_EQ(res->status, 200) << res->body;
        EXPECT_EQ(body_of(res), (json{{"reply", crisis_reply(lang)}, {"crisis", true}}));
    }
}

// Lowers the allowance to two counted calls per account per day, with everything else as in
// AiRoutes.
class AiLimited : public AiRoutes {
    void configure(ServerConfig& config) override {
        AiRoutes::configure(config);
        config.ai.daily_limit = 2;
    }
};

// The first call fails with 503 and uses nothing, and the next two succeed. That uses the
// allowance of two, shared by the helper and the chat, so the fourth call on either route is
// refused with 429 and ai_limit.
TEST_F(AiLimited, EachAccountHasADailyLimitThatFailuresDoNotUse) {
    model_.answer({503, "{}"});
    EXPECT_EQ(post("/ai/helper", helper_request("health_qa"), anna_)->status, 503);
    model_.answer_content(valid_result("health_qa").dump());
    EXPECT_EQ(post("/ai/helper", helper_request("health_qa"), anna_)->status, 200);
    model_.answer_content(valid_result("chat").dump());
    EXPECT_EQ(post("/support/chat", chat("hi"), anna_)->status, 200);

    const auto refused = post("/ai/helper", helper_request("health_qa"), anna_);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(body_of(refused).at("error"), "ai_limit");
    // A refusal must say when to retry; only the header's presence is checked, not its value.
    EXPECT_FALSE(refused->get_header_value("Retry-After").empty());
    EXPECT_EQ(body_of(post("/support/chat", chat("hi"), anna_)).at("error"), "ai_limit");
    // Help is not rationed.
    EXPECT_EQ(body_of(post("/support/chat", chat("I want to die"), anna_)).at("crisis"), true);

    // A second account signing in here still gets 200, so the count is kept per account, not per
    // server.
    const std::string boris = sign_in_telegram("Boris").access;
    EXPECT_EQ(post("/support/chat", chat("hi"), boris)->status, 200);

    // Moving the test clock a day ahead makes the first account's calls succeed again. It signs in
    // anew first, so the call does not depend on whether the old token is still valid.
    clock_.advance(24h);
    anna_ = sign_in_telegram("Anna").access;
    EXPECT_EQ(post("/support/chat", chat("hi"), anna_)->status, 200);
}

// Runs every path that could echo the marker into the log: a normal chat, an upstream error body
// quoting it, a helper question, a malformed model reply containing it, a crisis message, and a
// body of the wrong shape.
TEST_F(AiRoutes, TheLogHoldsNoConversationText) {
    stop_server();
    // The server is stopped before logging is turned on, so the restarted server picks up the
    // setting while stderr is being captured.
    config_.access_log = true;
    ::testing::internal::CaptureStderr();
    start_server();
    const std::string marker = "Zyxwvut-private";
    model_.answer_content(valid_result("chat").dump());
    post("/support/chat", chat(marker + " feelings"), anna_);
    model_.answer({500, R"({"error":"upstream said )" + marker + R"("})"});
    post("/support/chat", chat(marker + " again"), anna_);
    post("/ai/helper", {{"role", "health_qa"}, {"lang", "en"}, {"question", marker}}, anna_);
    model_.answer_content("{\"reply\": \"" + marker + "\", \"crisis\": \"nope\"}");
    post("/support/chat", chat(marker + " I want to die"), anna_);
    // "messages" as a string instead of an array is an invalid request whose raw body still holds
    // the marker.
    post("/support/chat", {{"messages", marker}, {"lang", "en"}}, anna_);
    // The server is stopped before the capture is read, so its log lines for these requests are
    // already in it.
    stop_server();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(log, "POST /support/chat")) << log;
    // "POST /support/chat" must appear, proving logging was on, while the marker must not.
    EXPECT_FALSE(contains(log, marker)) << log;
}

// No AI settings are made, so the assistant is disabled for these tests.
class AiOff : public ServerTest {};

TEST_F(AiOff, WithoutAModelTheRoutesAreUnavailableButCrisisStillGetsHelp) {
    const std::string anna = sign_in_telegram("Anna").access;
    const auto helper = post("/ai/helper", helper_request("business_manager"), anna);
    EXPECT_EQ(helper->status, 503);
    EXPECT_EQ(body_of(helper).at("error"), "ai_unavailable");
    EXPECT_EQ(body_of(post("/support/chat", chat("hello"), anna)).at("error"), "ai_unavailable");
    // With no model at all, a message the crisis check matches still gets the crisis reply in its
    // language.
    EXPECT_EQ(body_of(post("/support/chat", chat("Nie chcę już żyć", "pl"), anna)),
              (json{{"reply", crisis_reply("pl")}, {"crisis", true}}));
    EXPECT_EQ(body_of(get("/ai/status", anna)), (json{{"available", false}}));
    // The status route needs a token just like the others.
    EXPECT_EQ(get("/ai/status")->status, 401);
}

class AiBodyLimits : public AiRoutes {
    void configure(ServerConfig& config) override {
        AiRoutes::configure(config);
        // A general limit of 4096 bytes, while the AI routes take 65536.
        config.max_body_bytes = 4096;
        config.ai.max_body_bytes = 64 * 1024;
    }
};

TEST_F(AiBodyLimits, TheAiRoutesTakeLargerBodiesThanTheRest) {
    json document = helper_request("health_doc");
    // 40000 bytes is over 4096 but under 65536, so the AI route takes it. The same size sent to
    // /feedback is refused with 413.
    document["file"]["data"] = std::string(40000, 'A');
    EXPECT_EQ(post("/ai/helper", document, anna_)->status, 200);
    EXPECT_EQ(post("/feedback", {{"text", std::string(40000, 'x')}}, anna_)->status, 413);
    // 70000 is over 65536, so even the AI route refuses it.
    document["file"]["data"] = std::string(70000, 'A');
    const auto res = post("/ai/helper", document, anna_);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(body_of(res).at("error"), "payload_too_large");
    // The refused body was skipped: the connection answers the next request.
    EXPECT_EQ(get("/me", anna_)->status, 200);

    // A body of undeclared length is taken only where the larger limit applies: elsewhere its
    // size cannot be checked before it is read.
    const auto chunked = [&](const std::string& path, const std::string& body) {
        // A content provider with no length makes httplib send the body chunked, with no
        // Content-Length header.
        return client_->Post(
            path, {{"Authorization", "Bearer " + anna_}},
            [body](std::size_t, httplib::DataSink& sink) {
                sink.write(body.data(), body.size());
                sink.done();
                return true;
            },
            "application/json");
    };
    const auto refused = chunked("/feedback", json{{"text", "hello"}}.dump());
    ASSERT_TRUE(refused) << "the client lost the answer: " << httplib::to_string(refused.error());
    // 411 Length Required: a route under the general limit refuses a body whose size is not
    // declared.
    EXPECT_EQ(refused->status, 411);
    const auto taken = chunked("/ai/helper", helper_request("health_qa").dump());
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->status, 200);
}

// Matching ignores case, as the upper-case phrases show, and accepts a Polish form written without
// diacritics. Everyday idioms built on the same verbs, and the empty string, must not be flagged.
TEST(CrisisCheck, ExplicitPhrasesInFourLanguagesButNotLooseWords) {
    for (const char* text : {
             "Я хочу покончить с собой",
             "Мне кажется, я ПОКОНЧУ С СОБОЙ",
             "думаю о суициде",
             "не хочу больше жить",
             "Иногда режу себя",
             "свести счёты с жизнью",
             "I've been thinking about suicide",
             "I don't want to live anymore",
             "I keep wanting to KILL MYSELF",
             "sometimes I cut myself",
             "myśli samobójcze",
             "nie chce zyc",
             "chcę się zabić",
             "Ich will nicht mehr leben",
             "Gedanken an Selbstmord",
             "ich möchte sterben",
         }) {
        EXPECT_TRUE(mentions_crisis(text)) << text;
    }
    for (const char* text : {
             "Хочу убить время до вечера",
             "Я умираю от смеха",
             "the process kills itself after a minute",
             "I could die for a coffee",
             "this deadline is killing me",
             "zabić czas",
             "Ich sterbe vor Hunger",
             "Selbstständig arbeiten",
             "",
         }) {
        EXPECT_FALSE(mentions_crisis(text)) << text;
    }
}

TEST(ContactRedaction, AddressesPhonesAndCardsGoDatesAndAmountsStay) {
    // Emails, card numbers and phone-like digit runs become fixed tags. Dates, times, amounts,
    // versions, arithmetic and addresses without a dotted domain are left alone. In chained at
    // signs only the last part that forms an address is masked, and a trailing at sign after
    // digits leaves the at sign in place.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"write to anna.k+notes@mail.example.org.", "write to [email]."},
        {"card 4111 1111 1111 1111 expired", "card [card] expired"},
        {"card 4111-1111-1111-1111", "card [card]"},
        {"+7 (999) 123-45-67, call", "[phone], call"},
        {"mobile 48 601 234 567", "mobile [phone]"},
        {"tel.: +49 30 1234567", "tel.: [phone]"},
        {"on 2024-05-01 at 10:30 I paid 1 500,50 rub",
         "on 2024-05-01 at 10:30 I paid 1 500,50 rub"},
        {"order A1234567890123 and user@localhost", "order A1234567890123 and user@localhost"},
        {"12 - 3 = 9, version 1.2.3", "12 - 3 = 9, version 1.2.3"},
        {"since 2024-05-01 10:30 and 01.05.2024 10:30",
         "since 2024-05-01 10:30 and 01.05.2024 10:30"},
        {"Телефон 8 916 555 44 33, почта маша@почта", "Телефон [phone], почта маша@почта"},
        // A number that runs into an address is part of the address.
        {"1234567890@mail.example.org and 555 123 4567@x.org", "[email] and 555 123 [email]"},
        {"+7 999 123-45-67 +48 601 234 567", "[phone] [phone]"},
        // Too many digits for one number: the tail that can be one is hidden, the rest stays.
        {"0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9",
         "0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 [phone]"},
        {"12345678901234567890123 and 4111 1111 1111 1111, 2024-05-01 10:30",
         "12345678901234567890123 and [card], 2024-05-01 10:30"},
        {"a@b@c@d.org @ 1234567890@", "a@b@[email] @ [phone]@"},
    };
    // Each case compares the whole output string, so any change to spacing or punctuation around a
    // tag also fails.
    for (const auto& [text, expected] : cases) EXPECT_EQ(redact_contacts(text), expected) << text;
}

// Checks the normalisation of the settings: the base URL loses its trailing slash, a relative key
// file path resolves against the config directory, timeout_seconds becomes a duration, and a
// daily_limit of 0 is accepted.
TEST(AiConfig, SettingsAreCheckedAndTheKeyFileMustBePrivate) {
    // Every environment lookup returns the same value, whatever variable is asked for.
    const auto env = [](const std::string&) -> std::optional<std::string> { return "/home/a"; };
    const auto config = parse_config(
        R"({"ai": {"base_url": "http://127.0.0.1:8080/v1/", "model": "qwen", "api_key_file": "key",
                   "timeout_seconds": 30, "daily_limit": 0, "max_body_bytes": 1048576,
                   "response_format": "json_object"}})",
        "/etc/dovrik", env);
    EXPECT_EQ(config.ai.base_url, "http://127.0.0.1:8080/v1");
    EXPECT_EQ(config.ai.api_key_file, "/etc/dovrik/key");
    EXPECT_EQ(config.ai.timeout, 30s);
    EXPECT_EQ(config.ai.daily_limit, 0);
    EXPECT_EQ(config.ai.response_format, "json_object");
    // An empty config leaves AI off.
    EXPECT_FALSE(parse_config("{}", "/etc", env).ai.enabled());
    // Refused settings, in order: a base URL with no model, a scheme other than http, a key given
    // inline, an unknown response_format, and a zero timeout.
    for (const char* bad : {
             R"({"ai": {"base_url": "http://x/v1"}})",
             R"({"ai": {"base_url": "ftp://x/v1", "model": "m"}})",
             R"({"ai": {"base_url": "http://x/v1", "model": "m", "key": "sk-1"}})",
             R"({"ai": {"response_format": "xml"}})",
             R"({"ai": {"timeout_seconds": 0}})",
         }) {
        EXPECT_THROW(parse_config(bad, "/etc", env), ConfigError) << bad;
    }

    TempDir dir;
    const auto key = dir.path() / "key";
    // The file is written with a trailing newline, and the load must return the key without it.
    std::ofstream(key) << "sk-secret\n";
    ::chmod(key.c_str(), 0600);
    EXPECT_EQ(load_ai_key(key), "sk-secret");
    ::chmod(key.c_str(), 0640);
    try {
        load_ai_key(key);
        ADD_FAILURE() << "a group-readable key was accepted";
    } catch (const ConfigError& error) {
        EXPECT_TRUE(contains(error.what(), "chmod 600")) << error.what();
    }
    // A key file that does not exist is a configuration error too.
    EXPECT_THROW(load_ai_key(dir.path() / "missing"), ConfigError);
}

}  // namespace
}  // namespace dovrik::server::testing
