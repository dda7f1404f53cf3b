/*
 * Validates short ASCII texts character by character, without locale or allocation. The private
 * helpers classify single characters, and number() turns a run of digits into an int. Each
 * exported check first confirms its digit fields with is_digits and only then reads them with
 * number(), because number() trusts its input. Every check returns false on empty input.
 */
#include "text_checks.hpp"

#include <algorithm>

namespace dovrik::server {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads any char as a digit, so callers check with is_digits first; the inputs here are at most
// four digits, so the int cannot overflow.
int number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

bool is_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

bool is_calendar_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !is_digits(text.substr(0, 4)) ||
        !is_digits(text.substr(5, 2)) || !is_digits(text.substr(8, 2))) {
        return false;
    }
    const int year = number(text.substr(0, 4));
    const int month = number(text.substr(5, 2));
    const int day = number(text.substr(8, 2));
    // Months outside 1..12 are rejected here, before they are used as an index into the table
    // below.
    if (month < 1 || month > 12 || day < 1) return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Example: "2024-02-29" gives days[1] = 28, plus 1 for a leap February, so 29 <= 29 passes;
    // "2023-02-29" fails because 29 > 28.
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool is_clock_time(std::string_view text) {
    return text.size() == 5 && text[2] == ':' && is_digits(text.substr(0, 2)) &&
           is_digits(text.substr(3, 2)) && number(text.substr(0, 2)) < 24 &&
           number(text.substr(3, 2)) < 60;
}

bool is_zone_name(std::string_view text) {
    if (text.empty() || text.size() > 64 || !is_letter(text.front())) return false;
    int slashes = 0;
    char previous = 0;
    for (const char c : text) {
        if (c == '/') {
            // Rejects an empty segment such as "Europe//Warsaw" and a third slash, so a name has
            // at most three segments; a trailing slash is caught after the loop.
            if (previous == '/' || ++slashes > 2) return false;
        } else if (!is_letter(c) && !is_digit(c) && c != '_' && c != '+' && c != '-') {
            return false;
        }
        previous = c;
    }
    return previous != '/';
}

bool is_positive_decimal(std::string_view text) {
    const auto point = text.find('.');
    const auto whole = text.substr(0, point);
    // find() gives npos when there is no point, so whole is the entire text. A text such as ".5"
    // leaves whole empty, and is_digits("") is false, so at least one digit is needed before the
    // point.
    if (whole.size() > 12 || !is_digits(whole)) return false;
    if (point != std::string_view::npos) {
        const auto fraction = text.substr(point + 1);
        // A point with nothing after it, as in "5.", gives an empty fraction, which is refused.
        if (fraction.size() > 12 || !is_digits(fraction)) return false;
    }
    // Rejects values made only of zeros and points, such as "0.000". "0.5" passes because '5' is
    // neither character.
    return text.find_first_not_of("0.") != std::string_view::npos;
}

bool is_country_code(std::string_view text) {
    return text.size() == 2 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace dovrik::server
