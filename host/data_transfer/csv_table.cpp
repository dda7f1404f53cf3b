/*
 * Turns one SQLite table into the open export's CSV text: a SELECT * over the quoted table name, a
 * header of column names, then one line per row with each value written according to its storage
 * type. Floats go through real_text, blobs become lowercase hex, and text is repaired to valid
 * UTF-8 before quoting, so the output is valid UTF-8 even when the stored text is not.
 */
#include "data_transfer/csv_table.hpp"

#include <charconv>
#include <cmath>

namespace dovrik::transfer {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr char kHexDigits[] = "0123456789abcdef";

// Doubles every double quote and wraps the name in quotes, so the name my"t becomes "my""t" and
// cannot end the identifier early.
std::string quoted_identifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it is not one; `bad`
// receives how many bytes the replacement character stands for (the longest start of a valid
// sequence, at least one byte).
std::size_t valid_sequence(std::string_view text, std::size_t& bad) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    bad = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // low and high bound only the second byte. E0 and F0 raise the floor to reject overlong forms,
    // ED lowers the ceiling to reject surrogates, and F4 lowers it so nothing above U+10FFFF
    // passes.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Continuation bytes, C0, C1 and F5 to FF never start a sequence; bad stays 1.
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // A sequence cut off by the end of the text is invalid, and bad still counts the bytes
        // that did match.
        if (i >= text.size()) return 0;
        const unsigned char next = byte(i);
        const unsigned char min = i == 1 ? low : 0x80, max = i == 1 ? high : 0xBF;
        if (next < min || next > max) return 0;
        // Example: E2 82 followed by 'A' fails at the third byte with bad = 2, so one replacement
        // covers both bytes and 'A' is read next.
        bad = i + 1;
    }
    return length;
}

}  // namespace

std::string real_text(double value) {
    if (std::isnan(value)) return "NaN";
    // 400 bytes hold the longest fixed form of any finite double, which is about 309 integer
    // digits for the largest.
    char buffer[400];
    // Shortest round-trip digits in fixed notation; to_chars writes no ".0" for whole numbers.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t bad = 1;
        const std::size_t length = valid_sequence(text.substr(i), bad);
        if (length > 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append(kReplacement);
            // Skipping `bad` bytes, which is never less than one, keeps the loop advancing on any
            // input.
            i += bad;
        }
    }
    return out;
}

void append_field(std::string& out, std::string_view text) {
    // Example: a,b is written as "a,b" and say "hi" as "say ""hi"""; text needing no quotes is
    // appended as it is.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string table_csv(sqlite::Connection& connection, std::string_view table) {
    sqlite::Statement statement = connection.prepare("SELECT * FROM " + quoted_identifier(table));
    std::string out(kByteOrderMark);
    const int columns = statement.column_count();
    for (int i = 0; i < columns; ++i) {
        if (i > 0) out += ',';
        out.append(statement.column_name(i));
    }
    out.append(kLineEnd);
    // Each row ends with CR LF, including the last one; the loop stops at the first step that
    // yields no row.
    while (statement.step() == sqlite::Statement::Step::Row) {
        for (int i = 0; i < columns; ++i) {
            if (i > 0) out += ',';
            switch (statement.column_type(i)) {
                case SQLITE_NULL:
                    // A NULL leaves the field empty between its commas.
                    break;
                case SQLITE_INTEGER:
                    out.append(std::to_string(statement.column_int64(i)));
                    break;
                case SQLITE_FLOAT:
                    out.append(real_text(statement.column_double(i)));
                    break;
                case SQLITE_BLOB:
                    // Each blob byte becomes two lowercase hex digits, high half first, so bytes
                    // 0A FF give 0aff; the field is never quoted.
                    for (std::uint8_t byte : statement.column_blob(i)) {
                        out += kHexDigits[byte >> 4];
                        out += kHexDigits[byte & 0x0F];
                    }
                    break;
                default:
                    // Text, and any type not matched above, is repaired to valid UTF-8 and then
                    // quoted if needed.
                    append_field(out, valid_utf8(statement.column_text(i)));
                    break;
            }
        }
        out.append(kLineEnd);
    }
    return out;
}

}  // namespace dovrik::transfer
