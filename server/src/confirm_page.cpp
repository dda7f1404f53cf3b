/*
 * Renders the HTML page for a pending sign-in or link confirmation and handles its posted answer,
 * reaching the sign-in state only through the ConfirmationDesk that ConfirmPage holds. show()
 * looks the handle up and renders either a form with the confirmation code and a per-page secret,
 * or a status page. answer() looks the handle up again and requires the posted secret to match. It
 * then rejects or confirms through the desk and maps the returned Decision to a page. Every page
 * goes through page(), which escapes the title but inserts a body the caller must already have
 * escaped.
 */
#include "confirm_page.hpp"

#include <openssl/crypto.h>

#include "dovrik/html.hpp"
#include "request_body.hpp"

namespace dovrik::server {

namespace {

// Limit in bytes on the trimmed name; the form's maxlength attribute repeats the same number.
constexpr std::size_t kMaxNameLength = 64;

// Only inline styles appear, since the Content-Security-Policy from headers() permits
// 'unsafe-inline' styles and loads nothing else.
const char* kStyle =
    "body{font-family:system-ui,sans-serif;max-width:28rem;margin:3rem auto;padding:0 1rem;"
    "color:#1d1d1f}h1{font-size:1.4rem}.code{font:600 2.4rem ui-monospace,monospace;"
    "letter-spacing:.2em;padding:.6rem 1rem;border:1px solid #ccc;border-radius:.5rem;"
    "display:inline-block}label{display:block;margin:1.2rem 0 .3rem}input[type=text]{width:100%;"
    "font-size:1rem;padding:.4rem;box-sizing:border-box}.buttons{margin-top:1.2rem;display:flex;"
    "gap:.6rem}button{font-size:1rem;padding:.5rem 1.1rem;cursor:pointer}"
    ".yes{background:#2563eb;color:#fff;border:0;border-radius:.4rem}"
    ".no{background:#fff;border:1px solid #999;border-radius:.4rem}.error{color:#b91c1c}";

// The title is escaped here but body goes in raw, so every caller builds it from fixed markup plus
// html::escape'd values.
std::string page(std::string_view title, std::string_view body) {
    std::string html =
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>";
    html += html::escape(title);
    html += "</title><style>";
    html += kStyle;
    html += "</style></head><body><h1>";
    html += html::escape(title);
    html += "</h1>";
    html += body;
    html += "</body></html>";
    return html;
}

// The status is passed through unchanged; only the message text is escaped and wrapped in one
// paragraph.
PageResponse message_page(int status, std::string_view title, std::string_view message) {
    return {status, page(title, "<p>" + html::escape(message) + "</p>")};
}

PageResponse not_found_page() {
    return message_page(404, "Link not valid",
                        "This confirmation link is not valid. Start again in the app.");
}

// confirmed matters only for Done: false renders "Declined" after a No, true renders the success
// page. The purpose changes only that title.
PageResponse decided_page(Decision decision, bool confirmed, LoginPurpose purpose) {
    switch (decision) {
        case Decision::Done:
            if (!confirmed) {
                return message_page(200, "Declined", "Nothing happened. You can close this page.");
            }
            return message_page(200,
                                purpose == LoginPurpose::Link ? "Telegram connected" : "Signed in",
                                "Done. Return to the app: it continues by itself.");
        case Decision::NotFound:
            return not_found_page();
        case Decision::Expired:
            return message_page(410, "Link expired",
                                "Confirmation time ran out (10 minutes). Start again in the app.");
        case Decision::AlreadyDecided:
            return message_page(409, "Already answered",
                                "This confirmation has already been answered.");
        case Decision::TelegramLinkedElsewhere:
            return message_page(409, "Telegram user already linked",
                                "This Telegram user belongs to another account.");
    }
    // Reached only for a Decision value none of the cases names; it falls back to the not-found
    // page.
    return not_found_page();
}

// A Telegram display name as the page accepts it: trimmed, printable, of modest length.
std::optional<std::string> clean_name(std::string_view raw) {
    // Example: "  Ann \n" gives first=2 and last non-blank=4, so substr(2, 3) is "Ann". Empty or
    // all-blank input returns nullopt here.
    const auto first = raw.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    raw = raw.substr(first, raw.find_last_not_of(" \t\r\n") - first + 1);
    // Length is measured after trimming. UTF-8 validity is checked first, so the loop below only
    // has to refuse ASCII control bytes.
    if (raw.size() > kMaxNameLength || !is_valid_utf8(raw)) return std::nullopt;
    for (const char c : raw) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    }
    return std::string(raw);
}

// Lengths are compared first because CRYPTO_memcmp needs equal sizes. Its comparison time does not
// depend on where the first differing byte is, so timing does not show how much of a guess was
// right.
bool same_secret(std::string_view expected, std::string_view given) {
    return expected.size() == given.size() &&
           CRYPTO_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

// The error paragraph appears only when error is non-empty; show() passes "". The hidden secret
// field carries page_secret back to answer(), where same_secret checks it.
std::string form_html(const ConfirmationView& view, std::string_view error) {
    const bool link = view.purpose == LoginPurpose::Link;
    std::string body;
    body +=
        "<p>Code on this device:</p><p class=\"code\">" + html::escape(view.confirm_code) + "</p>";
    body += link ? "<p>Connect this Telegram user to the Dovrik account only if the code matches "
                   "the code shown in the app.</p>"
                 : "<p>Sign in only if the code matches the code shown in the app. If it is "
                   "different, press “No”: someone is trying to sign in with a foreign "
                   "link.</p>";
    if (!error.empty()) body += "<p class=\"error\" role=\"alert\">" + html::escape(error) + "</p>";
    body += "<form method=\"post\"><input type=\"hidden\" name=\"secret\" value=\"" +
            html::escape(view.page_secret) + "\">";
    body +=
        "<label for=\"name\">Telegram user</label>"
        "<input type=\"text\" id=\"name\" name=\"name\" maxlength=\"64\" autocomplete=\"off\" "
        "autofocus required>";
    body +=
        "<div class=\"buttons\"><button class=\"yes\" type=\"submit\" name=\"answer\" "
        "value=\"yes\">";
    body += link ? "Yes, connect" : "Yes, sign in";
    // formnovalidate lets No submit with an empty name despite required; answer() never reads the
    // name for "no".
    body +=
        "</button><button class=\"no\" type=\"submit\" name=\"answer\" value=\"no\" "
        "formnovalidate>No</button></div></form>";
    return body;
}

// An absent field reads as an empty string, so callers treat missing and empty alike.
std::string field(const std::map<std::string, std::string>& form, const char* name) {
    const auto found = form.find(name);
    return found == form.end() ? std::string() : found->second;
}

}  // namespace

// A function-local static, built once on first call; every call returns a reference to the same
// vector.
const std::vector<std::pair<std::string, std::string>>& ConfirmPage::headers() {
    static const std::vector<std::pair<std::string, std::string>> list = {
        {"Content-Security-Policy",
         "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
         "frame-ancestors 'none'; base-uri 'none'"},
        {"X-Frame-Options", "DENY"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", "no-store"},
    };
    return list;
}

PageResponse ConfirmPage::too_many_requests() {
    return message_page(429, "Too many attempts",
                        "Wait a minute, then open the link from the app again.");
}

// Check order: unknown handle gives 404; a decided confirmation gives 409 before expiry is looked
// at, so one both decided and expired shows "Already answered". Only a pending, unexpired one gets
// the form.
PageResponse ConfirmPage::show(std::string_view handle) {
    const auto view = desk_.look_up(handle);
    if (!view) return not_found_page();
    if (view->state != LoginState::Pending) {
        return decided_page(Decision::AlreadyDecided, false, view->purpose);
    }
    if (view->expired) return decided_page(Decision::Expired, false, view->purpose);
    const char* title =
        view->purpose == LoginPurpose::Link ? "Connect Telegram to Dovrik" : "Sign in to Dovrik";
    return {200, page(title, form_html(*view, ""))};
}

PageResponse ConfirmPage::answer(std::string_view handle,
                                 const std::map<std::string, std::string>& form) {
    // The view is fetched again here, so secret, state and purpose come from the current lookup
    // rather than from the shown page.
    const auto view = desk_.look_up(handle);
    if (!view) return not_found_page();
    // The secret is only in the page the server rendered, so a form planted on another site
    // cannot answer for the user.
    if (!same_secret(view->page_secret, field(form, "secret"))) {
        return message_page(403, "Form expired",
                            "This form is no longer valid. Open the link from the app again.");
    }
    const std::string answer = field(form, "answer");
    // A No goes straight to the desk without checking state or expiry here; the Decision the desk
    // returns picks the page, and confirmed=false makes Done read "Declined".
    if (answer == "no") return decided_page(desk_.reject(handle), false, view->purpose);
    if (answer != "yes") {
        return message_page(400, "Unknown answer", "Press “Yes” or “No”.");
    }
    const auto name = clean_name(field(form, "name"));
    if (!name) {
        // A bad name on a confirmation no longer pending gets its final status page instead of the
        // form again. Unlike show(), expiry is tested first here, so an expired and decided one
        // reports "Link expired".
        if (view->state != LoginState::Pending || view->expired) {
            return decided_page(view->expired ? Decision::Expired : Decision::AlreadyDecided, false,
                                view->purpose);
        }
        const char* title = view->purpose == LoginPurpose::Link ? "Connect Telegram to Dovrik"
                                                                : "Sign in to Dovrik";
        // The same form is rendered again with status 400 and the error; it carries the same
        // page_secret, so the next submit still passes the secret check.
        return {400, page(title, form_html(*view,
                                           "Enter the Telegram user's name (up to 64 "
                                           "characters)."))};
    }
    // Page answers get their own identifier space so that they can never collide with the
    // numeric user ids a real bot would report.
    const TelegramUser user{"page:" + *name, *name};
    // Example: name "Ann" becomes the user with id "page:Ann" and display name "Ann". The desk's
    // Decision then picks the page, e.g. 409 for TelegramLinkedElsewhere.
    return decided_page(desk_.confirm(handle, user), true, view->purpose);
}

}  // namespace dovrik::server
