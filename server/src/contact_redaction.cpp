#include "contact_redaction.hpp"

#include <regex>

namespace dovrik::server {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_alnum(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_local_part(char c) {
    return is_alnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool is_domain_part(char c) {
    return is_alnum(c) || c == '.' || c == '-';
}
bool is_number_separator(char c) {
    return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')';
}

bool passes_luhn(const std::string& digits) {
    int sum = 0;
    bool twice = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        if (twice) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// The end of the address whose "@" is at `at`, or npos when there is none: a local part before
// it and a domain with a dot and a top-level name of two letters or more after it.
std::size_t address_end(std::string_view text, std::size_t at, std::size_t& start) {
    start = at;
    while (start > 0 && is_local_part(text[start - 1])) --start;
    if (start == at) return std::string_view::npos;
    std::size_t end = at + 1;
    while (end < text.size() && is_domain_part(text[end])) ++end;
    while (end > at + 1 && (text[end - 1] == '.' || text[end - 1] == '-')) --end;
    const std::string_view domain = text.substr(at + 1, end - at - 1);
    const auto dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || domain.size() - dot - 1 < 2) {
        return std::string_view::npos;
    }
    return end;
}

}  // namespace

std::string redact_contacts(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '@') {
            std::size_t start = 0;
            const std::size_t end = address_end(text, i, start);
            if (end != std::string_view::npos) {
                // The local part was already copied: take it back.
                out.resize(out.size() - (i - start));
                out += "[email]";
                i = end;
                continue;
            }
        }
        const bool starts_number =
            is_digit(c) || ((c == '+' || c == '(') && i + 1 < text.size() && is_digit(text[i + 1]));
        const bool joined_to_word = i > 0 && (is_alnum(text[i - 1]) || text[i - 1] == '@');
        if (starts_number && !joined_to_word) {
            std::string digits;
            std::size_t end = i;
            std::size_t last_digit = i;
            while (end < text.size()) {
                if (is_digit(text[end])) {
                    digits += text[end];
                    last_digit = end;
                } else if (!(is_number_separator(text[end]) || (end == i && text[end] == '+'))) {
                    break;
                } else if (end > last_digit + 2) {
                    // A third separator in a row ends the number ("12 - 3" is two numbers).
                    break;
                }
                ++end;
            }
            const std::size_t stop = last_digit + 1;
            const bool plain_run = stop == i + digits.size();
            // A date followed by a time ("2024-05-01 10:30") has enough digits to pass for a
            // phone number.
            static const std::regex date(R"(\d{4}-\d{1,2}-\d{1,2}|\d{1,2}\.\d{1,2}\.\d{2,4})");
            const bool keep_as_is =
                (stop < text.size() && is_alnum(text[stop])) ||
                (digits.size() >= 10 &&
                 std::regex_search(std::string(text.substr(i, stop - i)), date));
            if (!keep_as_is && digits.size() >= 13 && digits.size() <= 19 && passes_luhn(digits)) {
                out += "[card]";
                i = stop;
                continue;
            }
            if (!keep_as_is && digits.size() >= 10 && digits.size() <= 15) {
                out += "[phone]";
                i = stop;
                continue;
            }
            // Not a number to hide: copy the digits as they are.
            const std::size_t copy_to = plain_run ? stop : i + 1;
            out.append(text.substr(i, copy_to - i));
            i = copy_to;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace dovrik::server
