// The error family of export and import. Every failure of the three data commands carries
// exactly one of these texts (or a database or credential-store message passed through).
#pragma once

#include <string>

#include "platform/command_error.hpp"

namespace dovrik::transfer {

inline constexpr std::size_t kMinPasswordLength = 8;

class TransferError : public CommandError {
  public:
    static TransferError password_too_short() {
        return TransferError("пароль должен быть не короче " + std::to_string(kMinPasswordLength) +
                             " символов");
    }
    static TransferError not_export() { return TransferError("это не файл экспорта Dovrik"); }
    static TransferError bad_password() {
        return TransferError("неверный пароль или файл повреждён");
    }
    static TransferError newer_version() {
        return TransferError("файл создан более новой версией приложения — обновите приложение");
    }
    static TransferError encryption() { return TransferError("ошибка шифрования"); }
    // `message` is the database family's complete text.
    static TransferError database(const std::string& message) {
        return TransferError("ошибка БД: " + message);
    }
    static TransferError sqlite(const std::string& detail) {
        return TransferError("ошибка SQLite: " + detail);
    }
    static TransferError filesystem(const std::string& detail) {
        return TransferError("ошибка файловой системы: " + detail);
    }
    static TransferError archive(const std::string& detail) {
        return TransferError("ошибка архива: " + detail);
    }
    static TransferError opened_badly(const std::string& outcome) {
        return TransferError("импорт выполнен, но БД не открылась: " + outcome);
    }

  private:
    using CommandError::CommandError;
};

}  // namespace dovrik::transfer
