// The server's own look at a support-chat message for talk of suicide or self-harm, in Russian,
// English, Polish and German. It is deliberately narrow: only explicit phrases ("хочу умереть",
// "kill myself", "odebrać sobie życie", "mich umbringen" …), never single words that also have
// harmless meanings. It works beside the model's own judgement and does not depend on it, so a
// failing or unreachable model still leaves a person in crisis with help on the screen.
#pragma once

#include <string>
#include <string_view>

namespace dovrik::server {

bool mentions_crisis(std::string_view text);

// The lower-cased text with diacritics and ё folded (ł → l, ü → u, ё → е) and every run of
// characters other than letters and digits turned into one space; apostrophes vanish.
std::string fold_for_matching(std::string_view text);

// A fixed supportive answer pointing to emergency services and helplines, in the language of
// `lang` ("ru", "en", "pl", "de"; anything else gets Russian).
const char* crisis_reply(std::string_view lang);

}  // namespace dovrik::server
