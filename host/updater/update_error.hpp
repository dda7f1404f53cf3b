// Why an update was not checked or not installed. The texts are fixed: the interface shows each
// family in the person's language by matching the text's beginning.
#pragma once

#include <string>

#include "platform/command_error.hpp"

namespace dovrik::updater {

// Each factory puts a fixed family text in front of its detail, and callers tell the families
// apart by that prefix.
class UpdateError : public CommandError {
  public:
    // The only family that carries no detail.
    static UpdateError unavailable() {
        return UpdateError("обновления в этой сборке не настроены");
    }
    static UpdateError unreachable(const std::string& detail) {
        return UpdateError("сервер обновлений не ответил: " + detail);
    }
    static UpdateError bad_signature(const std::string& detail) {
        return UpdateError("подпись обновления не подтверждена: " + detail);
    }
    // An unreadable document shares the signature family's prefix, so it is matched as a signature
    // failure.
    static UpdateError bad_document(const std::string& detail) {
        return UpdateError("подпись обновления не подтверждена: документ не читается: " + detail);
    }
    static UpdateError bad_package(const std::string& detail) {
        return UpdateError("загруженный пакет не совпадает с опубликованным: " + detail);
    }
    // The message ends in "offered ≤ current", for example "0.18.2 ≤ 0.19.0".
    static UpdateError not_newer(const std::string& offered, const std::string& current) {
        return UpdateError("предложенная версия не новее установленной: " + offered + " ≤ " +
                           current);
    }
    static UpdateError installer(const std::string& detail) {
        return UpdateError("установщик пакетов завершился с ошибкой: " + detail);
    }
    static UpdateError local(const std::string& detail) {
        return UpdateError("непредвиденная ошибка обновления: " + detail);
    }

  private:
    using CommandError::CommandError;
};

}  // namespace dovrik::updater
