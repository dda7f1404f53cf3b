/*
 * Builds the page for a browser that arrives without the key: key_page_language picks one of four
 * text sets from an Accept-Language header, and key_page_html fills a fixed HTML frame from that
 * set and the loopback address for the given port. All text goes through html::escape; the only
 * markup added is the frame itself and a code element around the address.
 */
#include "browser/browser_key_page.hpp"

#include <array>
#include <cctype>
#include <cstdlib>

#include "dovrik/html.hpp"

namespace dovrik {
namespace {

// One language's page text; language is the code matched against the primary subtag of each
// Accept-Language entry.
struct PageText {
    std::string_view language;
    std::string_view title;
    std::string_view heading;
    std::string_view why;
    std::string_view what;  // "{address}" stands for the address without the key
    std::string_view after_restart;
};

// texts_for falls back to the first entry, so its position decides the page for an unknown
// language.
constexpr std::array<PageText, 4> kTexts{{
    {"ru", "Dovrik: нужен ключ доступа", "Откройте адрес с ключом доступа",
     "В этом адресе нет ключа доступа текущего запуска Dovrik: например, браузер был "
     "перезапущен или адрес остался от прошлого запуска.",
     "Откройте адрес, который Dovrik напечатал при запуске: {address}?token=… Ключ действует, "
     "пока Dovrik работает, и этот адрес можно открывать снова сколько угодно раз.",
     "После перезапуска Dovrik у него новый ключ: возьмите новый адрес в терминале, где он "
     "запущен."},
    {"en", "Dovrik: access key needed", "Open the address with the access key",
     "This address does not carry the access key of Dovrik's current run: the browser may "
     "have been restarted, or the address is from an earlier run.",
     "Open the address Dovrik printed when it started: {address}?token=… The key stays valid "
     "while Dovrik keeps running, and that address can be opened again as often as you like.",
     "When Dovrik is restarted it has a new key: take the new address from the terminal where "
     "it runs."},
    {"pl", "Dovrik: potrzebny klucz dostępu", "Otwórz adres z kluczem dostępu",
     "Ten adres nie zawiera klucza dostępu bieżącego uruchomienia Dovrik: przeglądarka mogła "
     "zostać uruchomiona ponownie albo adres pochodzi z wcześniejszego uruchomienia.",
     "Otwórz adres, który Dovrik wypisał przy starcie: {address}?token=… Klucz jest ważny, "
     "dopóki Dovrik działa, a ten adres można otwierać ponownie dowolnie wiele razy.",
     "Po ponownym uruchomieniu Dovrik ma nowy klucz: weź nowy adres z terminala, w którym "
     "działa."},
    {"de", "Dovrik: Zugangsschlüssel erforderlich", "Öffne die Adresse mit dem Zugangsschlüssel",
     "Diese Adresse enthält nicht den Zugangsschlüssel des laufenden Dovrik: Der Browser wurde "
     "vielleicht neu gestartet, oder die Adresse stammt aus einem früheren Start.",
     "Öffne die Adresse, die Dovrik beim Start ausgegeben hat: {address}?token=… Der "
     "Schlüssel gilt, solange Dovrik läuft, und diese Adresse lässt sich beliebig oft erneut "
     "öffnen.",
     "Nach einem Neustart hat Dovrik einen neuen Schlüssel: Nimm die neue Adresse aus dem "
     "Terminal, in dem Dovrik läuft."},
}};

// Exact match only; "fr", "RU" or an empty string all get the first set.
const PageText& texts_for(std::string_view language) {
    for (const auto& texts : kTexts) {
        if (texts.language == language) return texts;
    }
    return kTexts.front();
}

// Strips only spaces and tabs from both ends.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// `text` escaped, with its first "{address}" shown as code.
std::string with_address(std::string_view text, std::string_view address) {
    constexpr std::string_view kSlot = "{address}";
    const auto slot = text.find(kSlot);
    // Text without a slot is escaped whole.
    if (slot == std::string_view::npos) return html::escape(text);
    const auto rest = text.substr(slot + kSlot.size());
    const auto end_of_address = rest.find(' ');
    return html::escape(text.substr(0, slot)) + "<code>" + html::escape(address) +
           html::escape(rest.substr(0, end_of_address)) + "</code>" +
           (end_of_address == std::string_view::npos ? ""
                                                     : html::escape(rest.substr(end_of_address)));
}

}  // namespace

std::string key_page_language(std::string_view accept_language) {
    std::string best = "ru";
    double best_weight = 0;
    std::string_view rest = accept_language;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        const auto semicolon = item.find(';');
        const std::string_view tag = trimmed(item.substr(0, semicolon));
        double weight = 1;
        if (semicolon != std::string_view::npos) {
            const std::string_view parameter = trimmed(item.substr(semicolon + 1));
            if (parameter.starts_with("q=")) {
                // Text strtod cannot parse gives 0, so that entry never wins.
                weight = std::strtod(std::string(parameter.substr(2)).c_str(), nullptr);
            }
        }
        std::string primary;
        // Only the part before the first hyphen is kept, lower-cased: "PL-pl" gives "pl", while
        // "*" gives "*", which matches no set.
        for (const char c : tag.substr(0, tag.find('-'))) {
            primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Only a strictly higher weight wins, so between equal weights the earlier entry stays,
        // and q=0 never wins because best_weight starts at 0.
        if (weight <= best_weight) continue;
        for (const auto& texts : kTexts) {
            if (texts.language == primary) {
                best = primary;
                best_weight = weight;
            }
        }
    }
    return best;
}

// The lang attribute uses the chosen set's code, so an unknown language yields the first set's
// text and lang together.
std::string key_page_html(std::string_view language, int port) {
    const PageText& texts = texts_for(language);
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
    return "<!doctype html>\n<html lang=\"" + std::string(texts.language) +
           "\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" +
           html::escape(texts.title) +
           "</title>\n<style>\n"
           "body{margin:0;font:16px/1.5 system-ui,sans-serif;color:#1d2433;background:#f4f1ea;"
           "hyphens:auto}\n"
           "main{max-width:36rem;margin:12vh auto;padding:2rem;background:#fff;"
           "border-radius:12px;box-shadow:0 2px 12px rgba(0,0,0,.08)}\n"
           "h1{font-size:1.4rem;margin:0 0 1rem}\n"
           "code{font-size:.95em;word-break:break-all;background:#f0ede6;padding:0 .25em;"
           "border-radius:4px}\n"
           "@media (prefers-color-scheme:dark){body{color:#e8e6e1;background:#1b1d22}"
           "main{background:#262a31;box-shadow:none}code{background:#33373f}}\n"
           "</style>\n</head>\n<body>\n<main>\n<h1>" +
           html::escape(texts.heading) + "</h1>\n<p>" + html::escape(texts.why) + "</p>\n<p>" +
           with_address(texts.what, address) + "</p>\n<p>" + html::escape(texts.after_restart) +
           "</p>\n</main>\n</body>\n</html>\n";
}

}  // namespace dovrik
