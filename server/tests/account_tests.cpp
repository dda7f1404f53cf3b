// The account endpoints: /me, notification preferences, Telegram linking, feedback, deletion.
#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

class Account : public ServerTest {};

// A Telegram-only sign-in should show Telegram as linked, Google as not linked, and a null email.
TEST_F(Account, MeDescribesTheSignInMethods) {
    const SignedIn anna = sign_in_telegram("Anna");
    const auto res = get("/me", anna.access);
    ASSERT_EQ(res->status, 200);
    const json me = body_of(res);
    EXPECT_EQ(me.at("has_telegram"), true);
    EXPECT_EQ(me.at("has_google"), false);
    EXPECT_TRUE(me.at("email").is_null());
}

TEST_F(Account, NotificationPreferencesStartWithDefaultsAndTakeAnySubset) {
    const SignedIn anna = sign_in_telegram("Anna");
    const json defaults = body_of(get("/me/notifications", anna.access));
    EXPECT_EQ(defaults, (json{{"planTime", "08:00"},
                              {"summaryTime", "21:00"},
                              {"quietFrom", "23:00"},
                              {"quietTo", "07:00"},
                              {"textMode", "full"},
                              {"tz", "UTC"},
                              {"mainCurrency", "USD"}}));

    // The unknown key "somethingNew" is sent on purpose: the reply equals the defaults with only
    // the four known changes, so unknown keys are ignored rather than refused.
    const auto patched = patch("/me/notifications",
                               {{"planTime", "07:30"},
                                {"textMode", "hidden"},
                                {"tz", "Europe/Warsaw"},
                                {"mainCurrency", "PLN"},
                                {"somethingNew", 1}},
                               anna.access);
    ASSERT_EQ(patched->status, 200);
    json expected = defaults;
    expected["planTime"] = "07:30";
    expected["textMode"] = "hidden";
    expected["tz"] = "Europe/Warsaw";
    expected["mainCurrency"] = "PLN";
    EXPECT_EQ(body_of(patched), expected);
    EXPECT_EQ(body_of(get("/me/notifications", anna.access)), expected);

    // Another account keeps its own.
    const SignedIn boris = sign_in_telegram("Boris");
    // A fresh account still gets the untouched defaults, which shows that preferences are stored
    // per account.
    EXPECT_EQ(body_of(get("/me/notifications", boris.access)), defaults);
}

TEST_F(Account, BadNotificationPreferencesAreRefusedAndNothingChanges) {
    const SignedIn anna = sign_in_telegram("Anna");
    // Each body breaks one rule: hour 24, a missing leading zero, minute 60, a number instead of a
    // string, an unknown mode, a zone with dots, an empty zone, an unaccepted currency, and a
    // lower-case currency paired with a valid time.
    const std::vector<json> bad = {
        {{"planTime", "24:00"}},
        {{"summaryTime", "7:30"}},
        {{"quietFrom", "12:60"}},
        {{"quietTo", 700}},
        {{"textMode", "partial"}},
        {{"tz", "../../etc/passwd"}},
        {{"tz", ""}},
        {{"mainCurrency", "GBP"}},
        {{"planTime", "09:00"}, {"mainCurrency", "usd"}},
    };
    for (const auto& body : bad) {
        SCOPED_TRACE(body.dump());
        const auto res = patch("/me/notifications", body, anna.access);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(body_of(res).at("error"), "invalid_request");
    }
    // planTime is still "08:00", which shows that the last body's valid time was not applied while
    // its currency was refused.
    EXPECT_EQ(body_of(get("/me/notifications", anna.access)).at("planTime"), "08:00");
    // The raw client sends the literal text "[]" to show that a JSON array body is refused with
    // 400.
    const auto not_object =
        client_->Patch("/me/notifications", {{"Authorization", "Bearer " + anna.access}}, "[]",
                       "application/json");
    EXPECT_EQ(not_object->status, 400);
}

TEST_F(Account, TelegramLinkingThroughTheConfirmationPage) {
    const SignedIn anna = sign_in_telegram("Anna");
    EXPECT_EQ(body_of(get("/telegram/status", anna.access)).at("linked"), true);

    // Telegram is Anna's only way in, so it cannot be disconnected.
    const auto refused = del("/telegram/link", anna.access);
    EXPECT_EQ(refused->status, 409);
    EXPECT_EQ(body_of(refused).at("error"), "last_sign_in_method");

    // A link confirmed as another Telegram user moves the account to that user.
    const auto link = post_empty("/telegram/link", anna.access);
    ASSERT_EQ(link->status, 200);
    const std::string url = body_of(link).at("url");
    EXPECT_TRUE(url.starts_with("http://127.0.0.1:"));
    const auto page = get(path_of(url));
    EXPECT_NE(page->body.find("Yes, connect"), std::string::npos);
    // Confirming the link as a different Telegram user moves the account to that user, so signing
    // in as that user reaches the same account_key.
    ASSERT_EQ(answer_page(url, "yes", "Anna Second")->status, 200);
    const SignedIn via_new_user = sign_in_telegram("Anna Second");
    EXPECT_EQ(via_new_user.user.at("account_key"), anna.user.at("account_key"));

    // A Telegram user that belongs to another account cannot be linked.
    sign_in_telegram("Boris");
    const std::string second = body_of(post_empty("/telegram/link", anna.access)).at("url");
    // Boris's Telegram user already owns an account, so the confirmation is refused with 409.
    EXPECT_EQ(answer_page(second, "yes", "Boris")->status, 409);
}

TEST_F(Account, FeedbackIsStoredForTheAccount) {
    const SignedIn anna = sign_in_telegram("Anna");
    // The stored text is trimmed, so only the trimmed string matches the row count below.
    EXPECT_EQ(post("/feedback", {{"text", "  The chart is empty  "}}, anna.access)->status, 204);
    EXPECT_EQ(count_rows("SELECT count(*) FROM feedback WHERE text = 'The chart is empty'"), 1);
    // An object without text, text of only spaces, a non-string and 10001 characters each get 400,
    // and none of them is stored.
    for (const json& body : {json::object(), json{{"text", "   "}}, json{{"text", 3}},
                             json{{"text", std::string(10001, 'x')}}}) {
        EXPECT_EQ(post("/feedback", body, anna.access)->status, 400);
    }
    EXPECT_EQ(count_rows("SELECT count(*) FROM feedback"), 1);
}

TEST_F(Account, DeletingTheAccountRemovesEverythingHeldForIt) {
    const SignedIn anna = sign_in_telegram("Anna");
    // A second sign-in of the same account, used to check that deletion ends every session of the
    // account and not only the caller's.
    const SignedIn anna_desktop = sign_in_telegram("Anna");
    const SignedIn boris = sign_in_telegram("Boris");
    ASSERT_EQ(patch("/me/notifications", {{"planTime", "06:00"}}, anna.access)->status, 200);
    ASSERT_EQ(post("/feedback", {{"text", "hello"}}, anna.access)->status, 204);
    // A pending link confirmation now exists, so the check below can show that deletion removes
    // it.
    ASSERT_EQ(post_empty("/telegram/link", anna.access)->status, 200);

    EXPECT_EQ(del("/me", anna.access)->status, 204);

    EXPECT_EQ(get("/me", anna.access)->status, 401);
    EXPECT_EQ(get("/me", anna_desktop.access)->status, 401);
    // The other session's refresh token is refused as well, so its sign-in is gone too.
    EXPECT_EQ(post("/auth/refresh", {{"refresh", anna_desktop.refresh}})->status, 401);
    EXPECT_EQ(count_rows("SELECT count(*) FROM accounts"), 1);
    EXPECT_EQ(count_rows("SELECT count(*) FROM notification_prefs"), 0);
    EXPECT_EQ(count_rows("SELECT count(*) FROM feedback"), 0);
    EXPECT_EQ(count_rows("SELECT count(*) FROM telegram_logins WHERE purpose = 'link'"), 0);
    // The one remaining session and account are Boris's, and his access keeps working.
    EXPECT_EQ(count_rows("SELECT count(*) FROM sessions"), 1);
    EXPECT_EQ(get("/me", boris.access)->status, 200);

    // The same Telegram user now starts afresh, with a new account key.
    const SignedIn again = sign_in_telegram("Anna");
    // The same Telegram user is treated as new and gets a different account_key, so nothing of the
    // deleted account remains linked to it.
    EXPECT_TRUE(again.is_new);
    EXPECT_NE(again.user.at("account_key"), anna.user.at("account_key"));
}

}  // namespace
}  // namespace dovrik::server::testing
