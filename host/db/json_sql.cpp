/*
 * Converts between nlohmann::json and SQLite: parameter arrays are checked and bound to statement
 * placeholders, and result rows are written as JSON objects straight into a JsonText buffer. Each
 * writer reserves a worst-case size, writes through the raw pointer and commits where it stopped,
 * so kMaxInt, kMaxReal and max_string must stay true upper bounds of what the matching writer
 * emits. Strings take an eight-bytes-at-a-time fast path and fall back to byte-by-byte handling
 * for escapes and UTF-8 checks. RowWriter settles key order and column choice once per statement,
 * and append_row then runs once per row.
 */
#include "db/json_sql.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "db/db_error.hpp"

namespace dovrik::db {
namespace {

using json = nlohmann::json;

bool is_supported(const json& element) {
    return !(element.is_array() || element.is_object() || element.is_binary());
}

// Length of the well-formed UTF-8 sequence at `p`, or, when it is ill-formed, the negated
// length of its maximal subpart (the bytes one U+FFFD replaces).
int utf8_sequence(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = *p;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Leads E0 and F0 narrow the second byte's range to refuse overlong forms, ED refuses
        // surrogates and F4 refuses code points above U+10FFFF. Later bytes keep the range 80..BF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Continuation bytes, C0, C1 and F5..FF cannot start a sequence, so each is replaced on
        // its own.
        return -1;
    }
    int taken = 1;
    while (taken < length && p + taken < end) {
        const unsigned char c = p[taken];
        const unsigned char min = taken == 1 ? low : 0x80;
        const unsigned char max = taken == 1 ? high : 0xBF;
        if (c < min || c > max) break;
        ++taken;
    }
    // E2 82 at the end of the text stops with taken 2 and gives -2, so one U+FFFD stands for both
    // bytes. E0 80 breaks at taken 1 and gives -1, so the 80 is then replaced separately.
    return taken == length ? length : -taken;
}

// Writes the escape of an ASCII character that JSON does not allow as is.
char* write_escape(char* w, unsigned char c) {
    static constexpr char digits[] = "0123456789abcdef";
    *w++ = '\\';
    switch (c) {
        case '"':
            *w++ = '"';
            return w;
        case '\\':
            *w++ = '\\';
            return w;
        case '\b':
            *w++ = 'b';
            return w;
        case '\f':
            *w++ = 'f';
            return w;
        case '\n':
            *w++ = 'n';
            return w;
        case '\r':
            *w++ = 'r';
            return w;
        case '\t':
            *w++ = 't';
            return w;
        default:
            *w++ = 'u';
            *w++ = '0';
            *w++ = '0';
            *w++ = digits[c >> 4];
            *w++ = digits[c & 0x0F];
            return w;
    }
}

// True when any of the 8 bytes needs more than a plain copy: a control character, '"', '\\'
// or a byte of a multi-byte sequence.
bool needs_care(std::uint64_t bytes) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto has_zero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    // Subtracting 0x20 from each lane borrows into the lane's high bit only when the byte is below
    // 0x20, and masking with ~bytes drops lanes that were already 0x80 or more. XOR with a
    // repeated '"' or '\\' turns a matching byte into zero for has_zero. A flag only sends the
    // word to the byte-by-byte path, which writes the same result, so a flag never changes the
    // output.
    const std::uint64_t below_space = (bytes - ones * 0x20) & ~bytes & highs;
    return ((bytes & highs) | below_space | has_zero(bytes ^ (ones * '"')) |
            has_zero(bytes ^ (ones * '\\'))) != 0;
}

// Upper bounds of what each value writer below produces.
constexpr std::size_t kMaxInt = 20;
// kMaxInt fits the longest int64 text, -9223372036854775808 (20 characters). write_real keeps two
// of its kMaxReal characters free for an appended ".0".
constexpr std::size_t kMaxReal = 34;

char* write_int(char* w, std::int64_t value) {
    return std::to_chars(w, w + kMaxInt, value).ptr;
}

char* write_real(char* w, double value) {
    // NaN and the infinities have no JSON form, so they are written as null.
    if (!std::isfinite(value)) return std::copy_n("null", 4, w);
    // The value 3.0 prints as "3" and becomes "3.0". The value 1e+20 already has an 'e' and is
    // left alone.
    char* end = std::to_chars(w, w + kMaxReal - 2, value).ptr;
    // A REAL that happens to be whole still reads back as a floating-point number.
    if (std::find_if(w, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}

char* write_hex(char* w, const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    *w++ = '"';
    for (std::size_t i = 0; i < size; ++i) {
        *w++ = digits[data[i] >> 4];
        *w++ = digits[data[i] & 0x0F];
    }
    *w++ = '"';
    return w;
}

// Worst case: every byte becomes a six-character escape.
constexpr std::size_t max_string(std::size_t bytes) {
    // Hex for a blob (2 characters per byte) and U+FFFD (3 bytes for at least one input byte) both
    // stay under this bound.
    return 6 * bytes + 2;
}

char* write_json_string(char* w, std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    *w++ = '"';
    while (p < end) {
        while (end - p >= 8) {
            std::uint64_t bytes;
            std::memcpy(&bytes, p, 8);
            if (needs_care(bytes)) break;
            std::memcpy(w, p, 8);
            w += 8;
            p += 8;
        }
        if (p == end) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *w++ = static_cast<char>(c);
            } else {
                w = write_escape(w, c);
            }
            ++p;
            continue;
        }
        // Two-byte sequences (Cyrillic, most Latin accents) are the common case: no call.
        if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            *w++ = static_cast<char>(c);
            *w++ = static_cast<char>(p[1]);
            p += 2;
            continue;
        }
        const int length = utf8_sequence(p, end);
        if (length > 0) {
            for (int i = 0; i < length; ++i) *w++ = static_cast<char>(p[i]);
            p += length;
        } else {
            *w++ = '\xEF';
            *w++ = '\xBF';
            *w++ = '\xBD';
            // The negative length skips the whole maximal ill-formed subpart behind the single
            // U+FFFD.
            p += -length;
        }
    }
    *w++ = '"';
    return w;
}

}  // namespace

void check_parameters(const json& params) {
    // Null means no parameters. Any other non-array, such as a single number, is refused.
    if (params.is_null()) return;
    if (!params.is_array()) throw DbError::unsupported_parameter();
    for (const json& element : params) {
        if (!is_supported(element)) throw DbError::unsupported_parameter();
    }
}

void bind_parameters(sqlite::Statement& statement, const json& params) {
    // A null params counts as zero given, so it passes only for a statement without placeholders.
    const std::size_t given = params.is_array() ? params.size() : 0;
    const int expected = statement.parameter_count();
    if (given != static_cast<std::size_t>(expected)) {
        throw DbError::sqlite("передано параметров: " + std::to_string(given) +
                              ", а инструкция ожидает: " + std::to_string(expected));
    }
    sqlite3_stmt* handle = statement.handle();
    int index = 0;
    for (const json& element : params) {
        ++index;
        int rc = SQLITE_OK;
        switch (element.type()) {
            case json::value_t::null:
                rc = sqlite3_bind_null(handle, index);
                break;
            case json::value_t::boolean:
                rc = sqlite3_bind_int(handle, index, element.get<bool>() ? 1 : 0);
                break;
            case json::value_t::number_integer:
                rc = sqlite3_bind_int64(handle, index, element.get<std::int64_t>());
                break;
            case json::value_t::number_unsigned: {
                const auto value = element.get<std::uint64_t>();
                // An unsigned value above INT64_MAX, such as 18446744073709551615, cannot be an
                // SQLite integer and is bound as a REAL.
                rc = value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                         ? sqlite3_bind_int64(handle, index, static_cast<std::int64_t>(value))
                         : sqlite3_bind_double(handle, index, static_cast<double>(value));
                break;
            }
            case json::value_t::number_float:
                rc = sqlite3_bind_double(handle, index, element.get<double>());
                break;
            case json::value_t::string: {
                const auto& text = element.get_ref<const std::string&>();
                // SQLITE_STATIC keeps the pointer into the json string itself, so params must stay
                // alive and unchanged while the statement steps.
                rc = sqlite3_bind_text64(handle, index, text.data(), text.size(), SQLITE_STATIC,
                                         SQLITE_UTF8);
                break;
            }
            default:
                throw DbError::unsupported_parameter();
        }
        if (rc != SQLITE_OK) throw DbError::sqlite(sqlite3_errmsg(sqlite3_db_handle(handle)));
    }
}

void JsonText::grow(std::size_t extra) {
    // Each growth at least doubles the capacity and adds 4096 spare bytes; from empty, reserve(10)
    // gives a capacity of 4106.
    const std::size_t capacity = std::max(capacity_ * 2, size_ + extra + 4096);
    char* grown = static_cast<char*>(std::realloc(buffer_.get(), capacity));
    // If realloc fails it leaves the old block in place, buffer_ still owns it, and the text
    // written so far stays intact.
    if (!grown) throw std::bad_alloc();
    // realloc has already freed or reused the old block, so release keeps the deleter from freeing
    // it a second time.
    buffer_.release();
    buffer_.reset(grown);
    capacity_ = capacity;
}

void JsonText::append(std::string_view text) {
    char* w = reserve(text.size());
    std::memcpy(w, text.data(), text.size());
    size_ += text.size();
}

void append_json_string(JsonText& out, std::string_view text) {
    out.commit(write_json_string(out.reserve(max_string(text.size())), text));
}

std::string json_string(std::string_view text) {
    JsonText out;
    append_json_string(out, text);
    return std::move(out).take();
}

RowWriter::RowWriter(const sqlite::Statement& statement) {
    struct Named {
        std::string_view name;
        int column;
    };
    std::vector<Named> columns;
    const int count = statement.column_count();
    columns.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) columns.push_back({statement.column_name(i), i});
    // string_view compares as unsigned bytes; ties keep column order, so the last of a run of
    // equal names is the later column.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Named& a, const Named& b) { return a.name < b.name; });
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // After the stable sort, each run of equal names keeps column order, so skipping all but
        // the last entry keeps the later column. For example, id(0), name(1), id(2) sorts to
        // id(0), id(2), name(1) and yields the keys id→2 and name→1.
        if (i + 1 < columns.size() && columns[i + 1].name == columns[i].name) continue;
        // Only the first kept key lacks a leading comma, so append_row can emit the prefixes back
        // to back.
        std::string prefix = keys_.empty() ? "" : ",";
        // json_string copies the name, so the views from column_name are not kept past the
        // constructor.
        prefix += json_string(columns[i].name);
        prefix.push_back(':');
        keys_.push_back({std::move(prefix), columns[i].column});
    }
}

void RowWriter::append_row(JsonText& out, const sqlite::Statement& statement) const {
    sqlite3_stmt* handle = statement.handle();
    out.push_back('{');
    for (const Key& key : keys_) {
        const int column = key.column;
        const int type = sqlite3_column_type(handle, column);
        const void* data = nullptr;
        std::size_t size = 0;
        // kMaxReal also covers an integer (20) and null (4), so one bound serves every non-text
        // type.
        std::size_t bound = kMaxReal;
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            data = type == SQLITE_TEXT
                       ? static_cast<const void*>(sqlite3_column_text(handle, column))
                       : sqlite3_column_blob(handle, column);
            size = static_cast<std::size_t>(sqlite3_column_bytes(handle, column));
            bound = max_string(size);
        }
        // The pointer from reserve is valid only until the next reserve, so each column is written
        // and committed before the next one.
        char* w = out.reserve(key.prefix.size() + bound);
        // Key prefixes are a few bytes: a plain loop beats a library call.
        for (const char c : key.prefix) *w++ = c;
        switch (type) {
            case SQLITE_INTEGER:
                w = write_int(w, sqlite3_column_int64(handle, column));
                break;
            case SQLITE_FLOAT:
                w = write_real(w, sqlite3_column_double(handle, column));
                break;
            case SQLITE_TEXT:
                w = write_json_string(w, std::string_view(static_cast<const char*>(data), size));
                break;
            case SQLITE_BLOB:
                w = write_hex(w, static_cast<const unsigned char*>(data), size);
                break;
            default:
                w = std::copy_n("null", 4, w);
        }
        out.commit(w);
    }
    out.push_back('}');
}

}  // namespace dovrik::db
