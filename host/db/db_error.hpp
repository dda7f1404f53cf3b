// The database error family. Every rejected database command carries exactly one of these
// texts; the prefixes are what the interface matches on, so they never change.
#pragma once

#include <string>

#include "platform/command_error.hpp"

namespace dovrik::db {

class DbError : public CommandError {
  public:
    static DbError not_open() { return DbError("база данных не открыта"); }
    static DbError wrong_key() { return DbError("неверный ключ или файл повреждён"); }
    static DbError migration(const std::string& description) {
        return DbError("ошибка миграции: " + description);
    }
    static DbError not_read_only() {
        return DbError("db_query принимает только запросы на чтение");
    }
    // A statement of the page that would reach outside the database (another file, the key,
    // the cipher, the host's transaction or a safety setting); `what` names it.
    static DbError refused(const std::string& what) {
        return DbError("запрос не разрешён: " + what);
    }
    static DbError unsupported_parameter() { return DbError("неподдерживаемый тип параметра"); }
    // `detail` is SQLite's own text, or the service's description of a refused statement.
    static DbError sqlite(const std::string& detail) { return DbError("ошибка SQLite: " + detail); }
    // `detail` is the operating system's text.
    static DbError filesystem(const std::string& detail) {
        return DbError("ошибка файловой системы: " + detail);
    }

  private:
    using CommandError::CommandError;
};

}  // namespace dovrik::db
