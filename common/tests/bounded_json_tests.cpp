// The depth guard in front of every JSON parse of outside input.
#include <gtest/gtest.h>

#include <string>

#include "dovrik/bounded_json.hpp"

namespace dovrik {
namespace {

std::string nested(std::size_t depth, char open, char close, const std::string& inner = "1") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open == '{' ? "{\"a\":" : std::string(1, open);
    text += inner;
    text.append(depth, close);
    return text;
}

TEST(BoundedJson, HostileDepthIsRefusedBeforeAnythingIsBuilt) {
    for (const auto& text : {nested(100000, '[', ']'), nested(100000, '{', '}'),
                             // Unclosed: the guard must not rely on the document being valid.
                             std::string(100000, '[')}) {
        EXPECT_FALSE(json_depth_within(text));
        EXPECT_TRUE(parse_bounded_json_or_discarded(text).is_discarded());
        try {
            parse_bounded_json(text);
            ADD_FAILURE() << "a 100,000-deep document was accepted";
        } catch (const BoundedJsonError& error) {
            EXPECT_EQ(error.refusal(), JsonRefusal::TooDeep);
        }
    }
}

TEST(BoundedJson, TheLimitIsInclusive) {
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {nested(kMaxJsonDepth, '[', ']'), true},
        {nested(kMaxJsonDepth + 1, '[', ']'), false},
        {nested(kMaxJsonDepth, '{', '}'), true},
        {nested(kMaxJsonDepth + 1, '{', '}'), false},
        // Mixed, and siblings do not add up: only the deepest path counts.
        {nested(kMaxJsonDepth - 1, '[', ']', "{\"x\":1}"), true},
        {nested(kMaxJsonDepth - 1, '[', ']', "{\"x\":[1]}"), false},
        {"[" + nested(kMaxJsonDepth - 1, '[', ']') + "," + nested(kMaxJsonDepth - 1, '[', ']') +
             "]",
         true},
    };
    for (const auto& [text, accepted] : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        EXPECT_EQ(json_depth_within(text), accepted);
        EXPECT_EQ(parse_bounded_json_or_discarded(text).is_discarded(), !accepted);
    }
    EXPECT_TRUE(json_depth_within(nested(3, '[', ']'), 3));
    EXPECT_FALSE(json_depth_within(nested(4, '[', ']'), 3));
}

TEST(BoundedJson, BracketsInsideStringsDoNotCount) {
    const std::string brackets(10000, '[');
    for (const std::string& text : {
             "{\"sql\":\"" + brackets + "\"}",
             // An escaped quote does not end the string; an escaped backslash before the real
             // closing quote does not keep it open.
             "[\"\\\"" + brackets + "\", \"\\\\\"]",
             "{\"" + std::string(10000, '{') + "\": \"}}}\"}",
         }) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_TRUE(json_depth_within(text));
        EXPECT_FALSE(parse_bounded_json_or_discarded(text).is_discarded());
    }
    // The same brackets outside a string are counted.
    EXPECT_FALSE(json_depth_within("[\"\\\\\"" + brackets + "]"));
}

TEST(BoundedJson, ValidShallowJsonParsesAndBrokenJsonIsNotJson) {
    const auto value =
        parse_bounded_json(R"({"command":"db_query","args":{"params":[1,"a",null]}})");
    EXPECT_EQ(value.at("args").at("params").size(), 3u);
    for (const char* text : {"", "{", "[1,]", "{\"a\":1}}", "nul", "{\"a\":\"unterminated}"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(parse_bounded_json_or_discarded(text).is_discarded());
        try {
            parse_bounded_json(text);
            ADD_FAILURE() << "broken JSON was accepted";
        } catch (const BoundedJsonError& error) {
            EXPECT_EQ(error.refusal(), JsonRefusal::NotJson);
        }
    }
}

}  // namespace
}  // namespace dovrik
