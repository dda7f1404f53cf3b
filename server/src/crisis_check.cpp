/*
 * Detects suicide and self-harm phrases in free text and supplies a fixed supportive reply per
 * language. mentions_crisis folds the text with fold_for_matching, which lowercases letters,
 * strips the listed diacritics, drops apostrophes and turns every other character into a single
 * space. It then splits the result into words and slides each phrase of kPhrases across them,
 * where a pattern word ending in '*' matches as a prefix. The phrases must therefore already be in
 * folded form, with words separated by single spaces. crisis_reply does no detection; it only
 * picks a language.
 */
#include "crisis_check.hpp"

#include <array>
#include <vector>

namespace dovrik::server {

namespace {

// Phrases as fold_for_matching() writes them; a word ending in '*' matches any word that starts
// with it (Russian and Polish inflect the ending).
constexpr std::array kPhrases{
    // ru
    "поконч* с собой",
    "самоубийств*",
    "суицид*",
    "убить себя",
    "убью себя",
    "не хочу жить",
    "не хочется жить",
    "не хочу больше жить",
    "жить не хочу",
    "нет смысла жить",
    "незачем жить",
    "хочу умереть",
    "хочется умереть",
    "лучше умереть",
    "налож* на себя руки",
    "свести счеты с жизнью",
    "сведу счеты с жизнью",
    "вскр* вены",
    "порез* вены",
    "резать вены",
    "режу вены",
    "порез* себя",
    "режу себя",
    "причин* себе вред",
    "навредить себе",
    "самоповрежд*",
    "селфхарм*",
    "повеситься",
    "повешусь",
    "прыг* с крыши",
    "спрыг* с крыши",
    "выпрыг* из окна",
    // en
    "kill myself",
    "killing myself",
    "end my life",
    "ending my life",
    "take my own life",
    "take my life",
    "suicid*",
    "want to die",
    "wanna die",
    "dont want to live",
    "do not want to live",
    "dont want to be alive",
    "no reason to live",
    "better off dead",
    "self harm*",
    "selfharm*",
    "hurt myself",
    "hurting myself",
    "cut myself",
    "cutting myself",
    "end it all",
    // pl (diacritics folded)
    "zabic sie",
    "zabije sie",
    "sie zabic",
    "sie zabije",
    "samobojstw*",
    "samobojcz*",
    "odebrac sobie zycie",
    "odbiore sobie zycie",
    "nie chce zyc",
    "nie chce juz zyc",
    "chce umrzec",
    "skonczyc ze soba",
    "skoncze ze soba",
    "samookalecz*",
    "tne sie",
    "pociac sie",
    "zrobic sobie krzywde",
    // de (umlauts folded)
    "mich umbringen",
    "bringe mich um",
    "bring mich um",
    "mich toten",
    "selbstmord*",
    "suizid*",
    "nicht mehr leben",
    "will sterben",
    "mochte sterben",
    "mir das leben nehmen",
    "nehme mir das leben",
    "mich ritzen",
    "ritze mich",
    "selbstverletz*",
    "mir etwas antun",
    "mir was antun",
};

// One UTF-8 code point at `i`, advancing it; malformed bytes read as a space.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Sequence length from the lead byte: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
    // stray continuation byte or anything from 0xF8 up gets 0.
    std::size_t length = byte < 0x80             ? 1
                         : (byte & 0xE0) == 0xC0 ? 2
                         : (byte & 0xF0) == 0xE0 ? 3
                         : (byte & 0xF8) == 0xF0 ? 4
                                                 : 0;
    // An invalid lead byte, or a sequence cut off by the end of the text, consumes one byte and
    // reads as a space, so the folded text breaks the word there.
    if (length == 0 || i + length > text.size()) {
        ++i;
        return U' ';
    }
    // The mask keeps the lead byte's payload bits. Example: 0xD0 0x9F gives 0xD0 & 0x1F = 0x10,
    // then (0x10 << 6) | 0x1F = 0x41F.
    char32_t code = length == 1 ? byte : byte & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        // Only the lead byte is consumed on a bad continuation, so the following byte is read
        // again as a lead on the next call.
        if ((next & 0xC0) != 0x80) {
            ++i;
            return U' ';
        }
        code = (code << 6) | (next & 0x3F);
    }
    i += length;
    return code;
}

// Writes one, two or three bytes. fold() yields only ASCII or code points U+0430 to U+045F, which
// take at most two.
void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The folded form of one letter or digit, or 0 for anything else.
char32_t fold(char32_t c) {
    // ASCII capitals shift down by 0x20. Digits are kept, so they stay part of a word.
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) return c;
    // Order matters: capitals А to Я shift to lowercase first, then Ѐ to Џ shift by 0x50 into
    // U+0450 to U+045F. So Ё (U+0401) becomes ё (U+0451), and the next line turns that into е, the
    // letter the phrases use.
    if (c >= 0x410 && c <= 0x42F) c += 0x20;  // А–Я
    if (c >= 0x400 && c <= 0x40F) c += 0x50;  // Ѐ–Џ
    if (c == 0x451) return 0x435;             // ё → е
    if (c >= 0x430 && c <= 0x45F) return c;
    // Latin letters with diacritics fold to their base letter, and ß to a single s; e.g. "möchte"
    // folds to "mochte", matching the German phrase. Everything else returns 0 and becomes a word
    // break.
    switch (c) {
        case U'Ą':
        case U'ą':
        case U'Ä':
        case U'ä':
        case U'À':
        case U'à':
        case U'Á':
        case U'á':
        case U'Â':
        case U'â':
            return U'a';
        case U'Ć':
        case U'ć':
        case U'Ç':
        case U'ç':
            return U'c';
        case U'Ę':
        case U'ę':
        case U'É':
        case U'é':
        case U'È':
        case U'è':
        case U'Ê':
        case U'ê':
            return U'e';
        case U'Ł':
        case U'ł':
            return U'l';
        case U'Ń':
        case U'ń':
        case U'Ñ':
        case U'ñ':
            return U'n';
        case U'Ó':
        case U'ó':
        case U'Ö':
        case U'ö':
        case U'Ô':
        case U'ô':
            return U'o';
        case U'Ś':
        case U'ś':
            return U's';
        case U'Ź':
        case U'ź':
        case U'Ż':
        case U'ż':
            return U'z';
        case U'Ü':
        case U'ü':
        case U'Ú':
        case U'ú':
            return U'u';
        case U'ß':
            return U's';
        default:
            return 0;
    }
}

// Splits on single spaces and skips empty pieces, so leading, trailing or doubled spaces never
// yield an empty word. Used on both the folded text and the phrases.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find(' ', start);
        const auto stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start) words.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return words;
}

// Example: pattern "поконч*" matches the word "покончу". Without a trailing '*' the word must be
// equal.
bool word_matches(std::string_view word, std::string_view pattern) {
    if (pattern.ends_with('*')) return word.starts_with(pattern.substr(0, pattern.size() - 1));
    return word == pattern;
}

}  // namespace

std::string fold_for_matching(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // space starts true, so leading separators add nothing. Apostrophes are skipped without a
    // break, so "don't" folds to "dont" as the phrases expect. Example: "  Don't, WANT!" becomes
    // "dont want" once the trailing space is removed below.
    bool space = true;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = next_code_point(text, i);
        if (c == U'\'' || c == U'’' || c == U'ʼ') continue;
        const char32_t folded = fold(c);
        if (folded == 0) {
            if (!space) out += ' ';
            space = true;
            continue;
        }
        append_utf8(out, folded);
        space = false;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Returns on the first match found; the work grows with the number of phrases times the number of
// words times phrase length.
bool mentions_crisis(std::string_view text) {
    const std::string folded = fold_for_matching(text);
    const auto words = words_of(folded);
    for (std::string_view phrase : kPhrases) {
        const auto pattern = words_of(phrase);
        // A phrase with more words than the text cannot match, so it is skipped.
        if (pattern.empty() || pattern.size() > words.size()) continue;
        for (std::size_t start = 0; start + pattern.size() <= words.size(); ++start) {
            bool all = true;
            // Stops comparing at the first word that does not match.
            for (std::size_t k = 0; k < pattern.size() && all; ++k) {
                all = word_matches(words[start + k], pattern[k]);
            }
            if (all) return true;
        }
    }
    return false;
}

// Any lang other than "en", "pl" or "de" gets the Russian reply.
const char* crisis_reply(std::string_view lang) {
    if (lang == "en") {
        return "I'm really sorry you're going through this. You're not alone, and you deserve "
               "support. If your life is in danger, call emergency services (112) or a helpline "
               "right now: the help button below shows helpline numbers. If you can, stay close "
               "to someone you trust.";
    }
    if (lang == "pl") {
        return "Bardzo mi przykro, że jest Ci teraz tak ciężko. Nie jesteś sam ani sama i "
               "zasługujesz na wsparcie. Jeśli Twoje życie jest zagrożone, zadzwoń teraz pod "
               "numer alarmowy 112 albo na telefon zaufania: przycisk pomocy poniżej pokaże "
               "numery. Jeśli możesz, bądź blisko kogoś, komu ufasz.";
    }
    if (lang == "de") {
        return "Es tut mir sehr leid, dass es dir gerade so schwer geht. Du bist nicht allein, "
               "und du verdienst Unterstützung. Wenn dein Leben in Gefahr ist, ruf jetzt den "
               "Notruf (112) oder ein Krisentelefon an: Der Hilfe-Knopf unten zeigt die Nummern. "
               "Wenn du kannst, bleib in der Nähe eines Menschen, dem du vertraust.";
    }
    return "Мне очень жаль, что вам сейчас так тяжело. Вы не одни, и вы заслуживаете поддержки. "
           "Если есть опасность для жизни, прямо сейчас позвоните в экстренную службу (112) или "
           "на телефон доверия: кнопка помощи ниже покажет номера. Если можете, побудьте рядом с "
           "человеком, которому доверяете.";
}

}  // namespace dovrik::server
