/*
 * Turns the Bank of Russia daily XML into rates per US dollar, written as decimal text. latest()
 * downloads the document and hands it to parse_bank_of_russia_daily. That function reads the date
 * and the needed quotes, then derives each rate by exact integer division. All arithmetic is on
 * 128-bit integers, so no rate passes through floating point, and every refusal is thrown as
 * RateSourceError.
 */
#include "rate_source.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "http_client.hpp"
#include "rate_table.hpp"
#include "text_checks.hpp"

namespace dovrik::server {

namespace {

// Operands of 15-digit decimals times a nominal of up to 10^6 and a scale of up to 10^15 stay
// below 10^36, and a remainder times ten below 10^37: far inside 128 bits.
__extension__ using Wide = unsigned __int128;

// One bound serves both the download limit and the size check before parsing.
constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;
constexpr std::size_t kMaxDecimalDigits = 15;
constexpr std::uint64_t kMaxNominal = 1'000'000;

// The currencies quoted against RUB that the program needs; RUB itself follows from USD.
constexpr std::array<std::string_view, 4> kNeeded = {"USD", "EUR", "BYN", "PLN"};

// A decimal is mantissa ÷ 10^scale: "92.5058" is mantissa 925058 with scale 4.
struct Decimal {
    Wide mantissa = 0;
    int scale = 0;  // number of fraction digits
};

Wide power_of_ten(int exponent) {
    Wide value = 1;
    for (int i = 0; i < exponent; ++i) value *= 10;
    return value;
}

// Accepts up to 15 digits with at most one inner point. A second point, a sign, a leading or
// trailing point, or a value of zero yields nullopt; "0.5" gives mantissa 5 with scale 1.
std::optional<Decimal> parse_decimal(std::string_view text) {
    if (text.empty() || text.size() > kMaxDecimalDigits + 1) return std::nullopt;
    Decimal decimal;
    bool point = false;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        decimal.mantissa = decimal.mantissa * 10 + static_cast<unsigned>(c - '0');
        ++digits;
        if (point) ++decimal.scale;
    }
    if (digits == 0 || digits > kMaxDecimalDigits || text.front() == '.' || text.back() == '.' ||
        decimal.mantissa == 0) {
        return std::nullopt;
    }
    return decimal;
}

std::string wide_to_text(Wide value) {
    std::string text;
    do {
        text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return text;
}

// numerator ÷ denominator rounded half up to `significant` significant digits.
std::string divide_to_text(Wide numerator, Wide denominator, int significant) {
    // The quotient is built digit by digit: first the whole part, then fraction digits until
    // `significant` digits are counted. Zeros before the first non-zero digit do not count, so 1 ÷
    // 3 at 10 digits gives "0.3333333333".
    const Wide whole = numerator / denominator;
    Wide remainder = numerator % denominator;
    std::string digits = wide_to_text(whole);
    std::size_t whole_length = digits.size();
    int counted = whole == 0 ? 0 : static_cast<int>(whole_length);
    // A positive quotient of these operands has a non-zero digit within 40 places.
    for (int place = 0; counted < significant && place < 80; ++place) {
        remainder *= 10;
        const auto digit = static_cast<int>(remainder / denominator);
        remainder %= denominator;
        digits += static_cast<char>('0' + digit);
        if (counted > 0 || digit != 0) ++counted;
    }
    // Rounds half up: when the leftover is at least half the denominator, the last digit is
    // raised, carrying through nines. 199 ÷ 2 at two digits turns "99" into "00" and then "100",
    // and the new leading digit widens the whole part.
    if (remainder * 2 >= denominator) {
        std::size_t at = digits.size();
        while (at > 0) {
            --at;
            if (digits[at] == '9') {
                digits[at] = '0';
                continue;
            }
            ++digits[at];
            break;
        }
        if (at == 0 && digits[0] == '0') {
            digits.insert(digits.begin(), '1');
            ++whole_length;
        }
    }
    // Trailing fraction zeros are dropped, and the point goes too when nothing is left: 925058 ÷
    // 10000 at 10 digits is written "92.5058".
    std::string text = digits.substr(0, whole_length);
    std::string fraction = digits.substr(whole_length);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

// These deleters free the parsed document and libxml strings on every exit path, including the
// throws below.
struct XmlDocFree {
    void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};
struct XmlTextFree {
    void operator()(xmlChar* text) const noexcept { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlTextFree>;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string text_of(XmlText text) {
    if (!text) return {};
    return std::string(trimmed(reinterpret_cast<const char*>(text.get())));
}

bool named(const xmlNode* node, std::string_view name) {
    return node->type == XML_ELEMENT_NODE &&
           std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

// The content of the one child element of that name; empty when there is none.
std::string child_text(const xmlNode* parent, std::string_view name) {
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (named(child, name)) return text_of(XmlText(xmlNodeGetContent(child)));
    }
    return {};
}

struct Quote {
    std::uint64_t nominal = 0;
    Decimal value;  // RUB for `nominal` units
};

// "DD.MM.YYYY" → "YYYY-MM-DD".
std::optional<std::string> iso_date(std::string_view text) {
    // Only the separator positions are checked here; is_calendar_date then judges the reordered
    // text.
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
    std::string date = std::string(text.substr(6, 4)) + "-" + std::string(text.substr(3, 2)) + "-" +
                       std::string(text.substr(0, 2));
    if (!is_calendar_date(date)) return std::nullopt;
    return date;
}

Quote read_quote(const xmlNode* valute, std::string_view code) {
    const std::string nominal_text = child_text(valute, "Nominal");
    std::string value_text = child_text(valute, "Value");
    // The length and digit checks come first, so stoull sees at most seven digits. The range check
    // then keeps the nominal within 1 to 10^6, as the width bound of Wide assumes.
    if (nominal_text.empty() || nominal_text.size() > 7 || !is_digits(nominal_text)) {
        throw RateSourceError(std::string(code) + " has no usable Nominal");
    }
    Quote quote;
    quote.nominal = std::stoull(nominal_text);
    if (quote.nominal == 0 || quote.nominal > kMaxNominal) {
        throw RateSourceError(std::string(code) + " has no usable Nominal");
    }
    // The source writes decimal commas. Only the first comma becomes a point, and any further
    // comma makes parse_decimal refuse the value.
    if (const auto comma = value_text.find(','); comma != std::string::npos) {
        value_text[comma] = '.';
    }
    const auto value = parse_decimal(value_text);
    if (!value) throw RateSourceError(std::string(code) + " has no positive Value");
    quote.value = *value;
    return quote;
}

}  // namespace

std::string divide_decimals(std::string_view numerator, std::string_view denominator,
                            int significant) {
    const auto n = parse_decimal(numerator);
    const auto d = parse_decimal(denominator);
    if (!n || !d) throw RateSourceError("not a positive decimal");
    // Both operands are scaled to integers: "1.5" ÷ "0.25" becomes 15·100 ÷ 25·10 = 1500 ÷ 250 =
    // 6.
    return divide_to_text(n->mantissa * power_of_ten(d->scale),
                          d->mantissa * power_of_ten(n->scale), significant);
}

DailyRates parse_bank_of_russia_daily(std::string_view xml) {
    // The function-local static runs xmlInitParser once, even when first calls happen
    // concurrently.
    static const bool parser_ready = (xmlInitParser(), true);
    (void)parser_ready;
    // This check runs before parsing, which also keeps the cast of the size to int in range.
    if (xml.size() > kMaxDocumentBytes) throw RateSourceError("the document is too large");
    // No network, no external entities, no DTD loading: the document is outside input.
    const std::unique_ptr<xmlDoc, XmlDocFree> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "rates.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) throw RateSourceError("the document is not well-formed XML");
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !named(root, "ValCurs")) throw RateSourceError("the document is not a ValCurs");

    DailyRates rates;
    // A missing Date attribute gives empty text, which iso_date rejects.
    const auto date =
        iso_date(text_of(XmlText(xmlGetProp(root, reinterpret_cast<const xmlChar*>("Date")))));
    if (!date) throw RateSourceError("the document has no Date DD.MM.YYYY");
    rates.date = *date;

    std::map<std::string, Quote, std::less<>> quotes;
    for (const xmlNode* node = root->children; node; node = node->next) {
        // Codes outside kNeeded are skipped. A needed code seen twice is refused, so neither copy
        // is chosen over the other.
        if (!named(node, "Valute")) continue;
        const std::string code = child_text(node, "CharCode");
        bool needed = false;
        for (const auto wanted : kNeeded) needed = needed || code == wanted;
        if (!needed) continue;
        if (quotes.contains(code)) throw RateSourceError(code + " is quoted twice");
        quotes.emplace(code, read_quote(node, code));
    }
    for (const auto wanted : kNeeded) {
        if (!quotes.contains(wanted)) {
            throw RateSourceError("the document lacks " + std::string(wanted));
        }
    }

    // x per USD = (RUB per USD) ÷ (RUB per x) = usd.value · x.nominal ÷ (usd.nominal · x.value).
    const Quote& usd = quotes.at("USD");
    // RUB per USD is the USD value divided by its nominal: a Value of 92.5058 for a nominal of 1
    // is 925058 ÷ 10000.
    rates.per_usd["RUB"] =
        divide_to_text(usd.value.mantissa, usd.nominal * power_of_ten(usd.value.scale), 10);
    for (const auto code : kNeeded) {
        if (code == "USD") continue;
        // find() succeeds because every needed code was checked present above.
        const Quote& x = quotes.find(code)->second;
        rates.per_usd[std::string(code)] =
            divide_to_text(usd.value.mantissa * x.nominal * power_of_ten(x.value.scale),
                           x.value.mantissa * usd.nominal * power_of_ten(usd.value.scale), 10);
    }
    // One currency dated before its earliest_rate_date refuses the whole document.
    for (const auto& [quote, rate] : rates.per_usd) {
        const auto first_day = earliest_rate_date(quote);
        if (first_day && rates.date < *first_day) {
            throw RateSourceError("the document is dated before " + quote + " rates begin (" +
                                  std::string(*first_day) + ")");
        }
    }
    return rates;
}

DailyRates BankOfRussiaDaily::latest(const std::atomic<bool>& cancel) {
    HttpAnswer answer;
    try {
        // Transport failures are rethrown as RateSourceError, so callers handle a single error
        // type; the cancel flag is handed to http_get.
        answer = http_get(url_, kMaxDocumentBytes, &cancel);
    } catch (const HttpFetchError& e) {
        throw RateSourceError(std::string("no answer: ") + e.what());
    }
    // Any status other than 200 is refused without looking at the body.
    if (answer.status != 200) {
        throw RateSourceError("answered HTTP " + std::to_string(answer.status));
    }
    return parse_bank_of_russia_daily(answer.body);
}

}  // namespace dovrik::server
