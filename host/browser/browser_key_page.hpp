// The page browser mode shows at its address when a browser comes without this run's key (the
// browser was restarted and dropped its session cookie, or the address is from an earlier run):
// where to find the address with the key, in the browser's language. The page is
// self-contained (no script, no file to load) and carries nothing secret.
#pragma once

#include <string>
#include <string_view>

namespace dovrik {

// "ru", "en", "pl" or "de": the language the Accept-Language header ranks highest among them;
// Russian when it names none of them.
std::string key_page_language(std::string_view accept_language);

// The page's HTML in `language` (one of the four above), for the server on `port`.
std::string key_page_html(std::string_view language, int port);

}  // namespace dovrik
