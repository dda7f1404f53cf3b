#include "platform/secret_store.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace dovrik {
namespace {

const SecretSchema* dovrik_schema() {
    static const SecretSchema schema = {
        "com.dovrik.app.Credential",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

constexpr const char* kService = "Dovrik";

struct ErrorFree {
    void operator()(GError* e) const noexcept { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct PasswordFree {
    void operator()(gchar* p) const noexcept { secret_password_free(p); }
};

[[noreturn]] void throw_unavailable(GError* raw) {
    ErrorPtr error(raw);
    throw StoreError::unavailable(error && error->message ? error->message : "unknown error");
}

}  // namespace

std::optional<std::string> LibsecretStore::read(const std::string& entry) {
    GError* error = nullptr;
    std::unique_ptr<gchar, PasswordFree> value(secret_password_lookup_sync(
        dovrik_schema(), nullptr, &error, "service", kService, "entry", entry.c_str(), nullptr));
    if (error) throw_unavailable(error);
    if (!value) return std::nullopt;
    return std::string(value.get());
}

void LibsecretStore::write(const std::string& entry, const std::string& value) {
    GError* error = nullptr;
    const std::string label = std::string(kService) + ": " + entry;
    secret_password_store_sync(dovrik_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                               value.c_str(), nullptr, &error, "service", kService, "entry",
                               entry.c_str(), nullptr);
    if (error) throw_unavailable(error);
}

void LibsecretStore::remove(const std::string& entry) {
    GError* error = nullptr;
    secret_password_clear_sync(dovrik_schema(), nullptr, &error, "service", kService, "entry",
                               entry.c_str(), nullptr);
    if (error) throw_unavailable(error);
}

}  // namespace dovrik
