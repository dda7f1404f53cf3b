// The two conversions between the interface's JSON and SQLite values: parameters in, rows out.
// Rows are written straight into JSON text, because a query of many rows must not pay for a
// JSON object tree it would only serialise again.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dovrik/sqlite.hpp"

namespace dovrik::db {

// Refuses (DbError "неподдерживаемый тип параметра") an array, object or binary element, so a
// bad element fails the call before any SQL runs.
void check_parameters(const nlohmann::json& params);

// Binds the elements of `params` to the statement's parameters 1, 2, 3, ... The element count
// must equal the statement's parameter count. `params` must outlive the statement's next step:
// text is bound without a copy.
void bind_parameters(sqlite::Statement& statement, const nlohmann::json& params);

// A growing buffer of JSON text. Writers reserve an upper bound, write through the raw pointer
// and commit where they stopped, so the row loop does no per-character capacity checks.
class JsonText {
  public:
    // Room for at least `extra` more characters; the pointer is valid until the next reserve.
    char* reserve(std::size_t extra) {
        if (capacity_ - size_ < extra) grow(extra);
        return buffer_.get() + size_;
    }
    void commit(const char* end) noexcept { size_ = static_cast<std::size_t>(end - buffer_.get()); }
    void append(std::string_view text);
    void push_back(char c) { *reserve(1) = c, ++size_; }
    std::string take() && { return std::string(buffer_.get(), size_); }

  private:
    struct Free {
        void operator()(char* p) const noexcept { std::free(p); }
    };
    // realloc, unlike a growing std::string, neither zero-fills nor (for large blocks) copies.
    void grow(std::size_t extra);
    std::unique_ptr<char, Free> buffer_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Appends `text` as a JSON string literal; invalid UTF-8 becomes U+FFFD, one per maximal
// invalid subsequence.
void append_json_string(JsonText& out, std::string_view text);
std::string json_string(std::string_view text);

// Writes the current row of a statement as a JSON object. The key order (ascending bytes) and
// the choice among same-named columns (the later one) are worked out once per statement.
class RowWriter {
  public:
    explicit RowWriter(const sqlite::Statement& statement);
    void append_row(JsonText& out, const sqlite::Statement& statement) const;

  private:
    struct Key {
        std::string prefix;  // `"name":`, preceded by a comma for all but the first key
        int column;
    };
    std::vector<Key> keys_;
};

}  // namespace dovrik::db
