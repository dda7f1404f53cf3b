// The operating system's credential store: text entries addressed by (service "Dovrik", entry
// name). The host opens a fresh handle per call; the store serialises access itself.
//
// A store that cannot answer for certain never answers "absent": a locked collection, a refused
// unlock or an unreachable service is an error. Callers decide on "absent" to create keys, so a
// false "absent" would replace a key that still opens a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/command_error.hpp"

namespace dovrik {

// The credential-store error family.
class StoreError : public CommandError {
  public:
    // The store refused or failed an operation; `detail` is the store's own text.
    static StoreError unavailable(const std::string& detail) {
        return StoreError("системное хранилище недоступно: " + detail);
    }
    // The entry is there but locked away, and unlocking was refused or could not be asked for.
    static StoreError locked() {
        return unavailable("хранилище заблокировано, разблокируйте его и повторите попытку");
    }
    // An entry's value cannot be understood.
    static StoreError damaged() { return StoreError("ключ в хранилище повреждён"); }

  private:
    using CommandError::CommandError;
};

class SecretStore {
  public:
    virtual ~SecretStore() = default;
    // A missing entry is nullopt, not an error; an entry that cannot be read is an error.
    virtual std::optional<std::string> read(const std::string& entry) = 0;
    // Replaces an existing value.
    virtual void write(const std::string& entry, const std::string& value) = 0;
    // Deleting an entry that does not exist succeeds; one that stays (locked) is an error.
    virtual void remove(const std::string& entry) = 0;
    // Names of the entries that start with `prefix`, locked ones included, sorted.
    virtual std::vector<std::string> list(const std::string& prefix) = 0;
};

// The Secret Service (D-Bus org.freedesktop.secrets) through libsecret.
class LibsecretStore final : public SecretStore {
  public:
    std::optional<std::string> read(const std::string& entry) override;
    void write(const std::string& entry, const std::string& value) override;
    void remove(const std::string& entry) override;
    std::vector<std::string> list(const std::string& prefix) override;
};

}  // namespace dovrik
