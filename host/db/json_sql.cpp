#include "db/json_sql.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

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
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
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
    return taken == length ? length : -taken;
}

void append_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default: {
            static constexpr char digits[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', digits[c >> 4], digits[c & 0x0F]};
            out.append(escaped, sizeof escaped);
        }
    }
}

void append_int(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void append_real(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    out += text;
    // A REAL that happens to be whole still reads back as a floating-point number.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void append_hex(std::string& out, const unsigned char* data, int size) {
    static constexpr char digits[] = "0123456789abcdef";
    const std::size_t start = out.size();
    out.resize(start + 2 * static_cast<std::size_t>(size) + 2);
    char* p = out.data() + start;
    *p++ = '"';
    for (int i = 0; i < size; ++i) {
        *p++ = digits[data[i] >> 4];
        *p++ = digits[data[i] & 0x0F];
    }
    *p = '"';
}

}  // namespace

void check_parameters(const json& params) {
    if (params.is_null()) return;
    if (!params.is_array()) throw DbError::unsupported_parameter();
    for (const json& element : params) {
        if (!is_supported(element)) throw DbError::unsupported_parameter();
    }
}

void bind_parameters(sqlite::Statement& statement, const json& params) {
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

void append_json_string(std::string& out, std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    const auto* run = p;  // start of the bytes still to be copied verbatim
    const auto flush = [&](const unsigned char* upto) {
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(upto - run));
    };
    out.push_back('"');
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                ++p;
                continue;
            }
            flush(p);
            append_escape(out, c);
            run = ++p;
            continue;
        }
        const int length = utf8_sequence(p, end);
        if (length > 0) {
            p += length;
            continue;
        }
        flush(p);
        out += "\xEF\xBF\xBD";
        p += -length;
        run = p;
    }
    flush(p);
    out.push_back('"');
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
        if (i + 1 < columns.size() && columns[i + 1].name == columns[i].name) continue;
        std::string prefix = keys_.empty() ? "" : ",";
        append_json_string(prefix, columns[i].name);
        prefix.push_back(':');
        keys_.push_back({std::move(prefix), columns[i].column});
    }
}

void RowWriter::append_row(std::string& out, const sqlite::Statement& statement) const {
    sqlite3_stmt* handle = statement.handle();
    out.push_back('{');
    for (const Key& key : keys_) {
        out += key.prefix;
        switch (sqlite3_column_type(handle, key.column)) {
            case SQLITE_INTEGER:
                append_int(out, sqlite3_column_int64(handle, key.column));
                break;
            case SQLITE_FLOAT:
                append_real(out, sqlite3_column_double(handle, key.column));
                break;
            case SQLITE_TEXT: {
                const auto* text = sqlite3_column_text(handle, key.column);
                const int size = sqlite3_column_bytes(handle, key.column);
                append_json_string(out, std::string_view(reinterpret_cast<const char*>(text),
                                                         static_cast<std::size_t>(size)));
                break;
            }
            case SQLITE_BLOB: {
                const auto* data =
                    static_cast<const unsigned char*>(sqlite3_column_blob(handle, key.column));
                append_hex(out, data, sqlite3_column_bytes(handle, key.column));
                break;
            }
            default:
                out += "null";
        }
    }
    out.push_back('}');
}

}  // namespace dovrik::db
