#include "lib/startup_checks.hpp"

#include "dovrik/sqlite.hpp"

namespace dovrik {

std::string sqlcipher_version() {
    try {
        auto connection = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE);
        auto statement = connection.prepare("PRAGMA cipher_version");
        if (statement.step() != sqlite::Statement::Step::Row) return {};
        return std::string(statement.column_text(0));
    } catch (const sqlite::Error&) {
        return {};
    }
}

}  // namespace dovrik
