#include "contact_redaction.hpp"

#include <optional>
#include <vector>

namespace dovrik::server {

namespace {

// The most digits a hidden number has (a card number); longer runs are kept as they are, apart
// from a tail short enough to be one.
constexpr std::size_t kMostNumberDigits = 19;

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

// The Luhn check over the last `count` of `digits` (the check counts from the right).
bool passes_luhn(const std::vector<char>& digits, std::size_t count) {
    int sum = 0;
    bool twice = false;
    for (std::size_t k = 0; k < count; ++k) {
        int d = digits[digits.size() - 1 - k] - '0';
        if (twice) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

std::size_t digits_at(std::string_view text, std::size_t at, std::size_t most) {
    std::size_t n = 0;
    while (at + n < text.size() && n < most && is_digit(text[at + n])) ++n;
    return n;
}

// Whether the text holds a date, "YYYY-M-D" or "D.M.YY" with one or two digits for day and
// month and up to four for a dotted year. Called on texts of a few dozen characters.
bool contains_date(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (digits_at(text, at, 4) == 4 && at + 4 < text.size() && text[at + 4] == '-') {
            const std::size_t month = digits_at(text, at + 5, 2);
            const std::size_t next = at + 5 + month;
            if (month > 0 && next < text.size() && text[next] == '-' &&
                digits_at(text, next + 1, 2) > 0) {
                return true;
            }
        }
        const std::size_t day = digits_at(text, at, 2);
        if (day > 0 && at + day < text.size() && text[at + day] == '.') {
            const std::size_t month_at = at + day + 1;
            const std::size_t month = digits_at(text, month_at, 2);
            const std::size_t next = month_at + month;
            if (month > 0 && next < text.size() && text[next] == '.' &&
                digits_at(text, next + 1, 4) >= 2) {
                return true;
            }
        }
    }
    return false;
}

struct Address {
    std::size_t begin;
    std::size_t end;
};

// The address whose "@" is at `at`: a local part before it (not reaching back past `floor`) and
// a domain with a dot and a top-level name of two letters or more after it.
std::optional<Address> address_at(std::string_view text, std::size_t at, std::size_t floor) {
    std::size_t start = at;
    while (start > floor && is_local_part(text[start - 1])) --start;
    if (start == at) return std::nullopt;
    std::size_t end = at + 1;
    while (end < text.size() && is_domain_part(text[end])) ++end;
    while (end > at + 1 && (text[end - 1] == '.' || text[end - 1] == '-')) --end;
    const std::string_view domain = text.substr(at + 1, end - at - 1);
    const auto dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || domain.size() - dot - 1 < 2) {
        return std::nullopt;
    }
    return Address{start, end};
}

// The addresses in order. Neither part of an address holds "@", so each character is looked at
// by at most the "@" before and the one after it.
std::vector<Address> find_addresses(std::string_view text) {
    std::vector<Address> found;
    std::size_t floor = 0;
    for (std::size_t at = text.find('@'); at != std::string_view::npos;
         at = text.find('@', at + 1)) {
        if (at < floor) continue;
        if (const auto address = address_at(text, at, floor)) {
            found.push_back(*address);
            floor = address->end;
        }
    }
    return found;
}

// Copies text[from, to) to `out` with phone and card numbers masked. Numbers do not reach past
// `to`, where an address begins.
//
// A number is a run of digits and separators (at most two separators in a row) starting at a
// digit, or at "+" or "(" before one, that is not joined to a word. Where the run is too long to
// be a number, each later group of it is tried as the start of one, as a reader would: the run's
// end is the same for all of them, so their digit counts follow from one scan of the run.
void mask_numbers(std::string_view text, std::size_t from, std::size_t to, std::string& out) {
    std::size_t i = from;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> digits_before;
    std::vector<char> digits;
    while (i < to) {
        const char c = text[i];
        const bool starts_number =
            is_digit(c) || ((c == '+' || c == '(') && i + 1 < to && is_digit(text[i + 1]));
        const bool joined_to_word = i > 0 && (is_alnum(text[i - 1]) || text[i - 1] == '@');
        if (!starts_number || joined_to_word) {
            out += c;
            ++i;
            continue;
        }
        // One scan of the run: its digits, its end, and where a number could start inside it.
        starts.clear();
        digits_before.clear();
        digits.clear();
        std::size_t end = i;
        std::size_t last_digit = i;
        while (end < to) {
            const char e = text[end];
            const bool digit = is_digit(e);
            if (!digit && !(is_number_separator(e) || (end == i && e == '+'))) break;
            if (!digit && end > last_digit + 2) break;
            const bool may_start =
                end == i || ((digit || (e == '(' && end + 1 < to && is_digit(text[end + 1]))) &&
                             !is_alnum(text[end - 1]));
            if (may_start) {
                starts.push_back(end);
                digits_before.push_back(digits.size());
            }
            if (digit) {
                digits.push_back(e);
                last_digit = end;
            }
            ++end;
        }
        const std::size_t stop = last_digit + 1;
        const bool joined_after = stop < text.size() && is_alnum(text[stop]);
        std::size_t resume = stop;
        const char* mask = nullptr;
        std::size_t masked_from = stop;
        for (std::size_t k = 0; k < starts.size() && starts[k] < stop; ++k) {
            const std::size_t count = digits.size() - digits_before[k];
            if (joined_after || count > kMostNumberDigits) continue;
            if (count < 10) break;
            // A date followed by a time ("2024-05-01 10:30") has enough digits to pass for a
            // phone number.
            if (contains_date(text.substr(starts[k], stop - starts[k]))) continue;
            if (count >= 13 && passes_luhn(digits, count)) {
                mask = "[card]";
            } else if (count <= 15) {
                mask = "[phone]";
            } else {
                continue;
            }
            masked_from = starts[k];
            break;
        }
        out.append(text.substr(i, masked_from - i));
        if (mask) out += mask;
        i = resume;
    }
}

}  // namespace

std::string redact_contacts(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (const Address& address : find_addresses(text)) {
        mask_numbers(text, at, address.begin, out);
        out += "[email]";
        at = address.end;
    }
    mask_numbers(text, at, text.size(), out);
    return out;
}

nlohmann::json redact_contacts_in(const nlohmann::json& value) {
    if (value.is_string()) return redact_contacts(value.get_ref<const std::string&>());
    if (value.is_array()) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& item : value) list.push_back(redact_contacts_in(item));
        return list;
    }
    if (value.is_object()) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, item] : value.items()) {
            const bool names_a_row = key == "id" || key.ends_with("_id");
            object[key] = names_a_row ? item : redact_contacts_in(item);
        }
        return object;
    }
    return value;
}

}  // namespace dovrik::server
