// The open export's CSV dialect: UTF-8 with a byte-order mark, CR LF after every line, a header
// line of column names, and fields quoted only when they hold a comma, a double quote, CR or LF.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dovrik/sqlite.hpp"

namespace dovrik::transfer {

// The shortest decimal text that reads back as the same double, never in exponent form and
// without a ".0" for whole numbers: 1.5 -> "1.5", 100.0 -> "100", 1e21 -> 22 digits.
std::string real_text(double value);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view text);
// Appends one field, quoted when it must be.
void append_field(std::string& out, std::string_view text);

// The whole CSV entry of one table: `SELECT *` of the quoted name on the connection. Throws
// sqlite::Error.
std::string table_csv(sqlite::Connection& connection, std::string_view table);

}  // namespace dovrik::transfer
