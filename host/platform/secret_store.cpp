/*
 * Implements SecretStore over libsecret's synchronous API. Each public call opens its own service
 * connection, builds an attribute table with service "Dovrik" (plus the entry when one is given),
 * and searches or stores under one schema. Reads and removals ask the service to unlock matching
 * items first. Any item still locked, or a locked default collection with no visible items, then
 * becomes StoreError::locked instead of an absent entry. Every GError is turned into
 * StoreError::unavailable carrying the service's own message.
 */
#include "platform/secret_store.hpp"

#include <libsecret/secret.h>

#include <algorithm>
#include <memory>

#include "platform/glib_ptr.hpp"

namespace dovrik {
namespace {

// SECRET_SCHEMA_DONT_MATCH_NAME lets lookups match items by their attributes alone, without
// comparing the stored schema name. The row with a null name ends the attribute list.
const SecretSchema* dovrik_schema() {
    static const SecretSchema schema = {"com.dovrik.app.Credential",
                                        SECRET_SCHEMA_DONT_MATCH_NAME,
                                        {
                                            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

constexpr const char* kService = "Dovrik";

struct HashTableUnref {
    void operator()(GHashTable* table) const noexcept { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct SecretValueUnref {
    void operator()(SecretValue* value) const noexcept { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Takes ownership of the GError, so it is freed while the exception propagates.
[[noreturn]] void throw_unavailable(GError* raw) {
    GErrorPtr error(raw);
    throw StoreError::unavailable(error_text(error.get()));
}

AttributesPtr attributes(const std::string* entry) {
    // Keys and values are g_strdup copies that the table frees through its g_free destroy
    // functions. A null entry gives a table that matches every item of the service, which is how
    // list asks for all names.
    AttributesPtr table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(table.get(), g_strdup("service"), g_strdup(kService));
    if (entry) g_hash_table_insert(table.get(), g_strdup("entry"), g_strdup(entry->c_str()));
    return table;
}

GObjectPtr<SecretService> connect() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error) throw_unavailable(error);
    return adopt(service);
}

// Every matching item in every collection, locked ones included. With `unlock`, locked items
// are offered to the store's own unlock prompt first; those still locked afterwards come back
// locked.
std::vector<GObjectPtr<SecretItem>> search(SecretService* service, GHashTable* wanted,
                                           bool unlock) {
    // SECRET_SEARCH_ALL returns every match instead of only the first. With unlock set, secrets
    // are also loaded, so secret_text usually finds them already present. list passes false, so no
    // unlock prompt appears when only names are needed.
    const int flags = SECRET_SEARCH_ALL | (unlock ? SECRET_SEARCH_UNLOCK : 0) |
                      (unlock ? SECRET_SEARCH_LOAD_SECRETS : 0);
    GError* error = nullptr;
    GList* found = secret_service_search_sync(
        service, dovrik_schema(), wanted, static_cast<SecretSearchFlags>(flags), nullptr, &error);
    if (error) throw_unavailable(error);
    std::vector<GObjectPtr<SecretItem>> items;
    // The returned items are owned by the caller: each one is adopted, and then only the list
    // cells are freed.
    for (GList* node = found; node; node = node->next) {
        items.push_back(adopt(static_cast<SecretItem*>(node->data)));
    }
    g_list_free(found);
    return items;
}

// A store that hides the items of a locked collection cannot tell "absent" from "locked away";
// a locked default collection (where this program writes) then counts as locked.
bool default_collection_locked(SecretService* service) {
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (error) throw_unavailable(error);
    // A missing default collection counts as not locked, so read can answer "absent".
    if (!collection) return false;
    // owned exists only to unref the collection when the function returns.
    const GObjectPtr<SecretCollection> owned = adopt(collection);
    return secret_collection_get_locked(collection);
}

std::optional<std::string> secret_text(SecretItem* item) {
    // No value means the secret was not loaded yet, so it is loaded once and read again. If there
    // is still none, the result is nullopt, and read moves on to the next item.
    SecretValuePtr value(secret_item_get_secret(item));
    if (!value) {
        GError* error = nullptr;
        secret_item_load_secret_sync(item, nullptr, &error);
        if (error) throw_unavailable(error);
        value.reset(secret_item_get_secret(item));
    }
    if (!value) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // Using the explicit length keeps any NUL bytes inside the secret in the returned text.
    return std::string(bytes, length);
}

}  // namespace

// Returns the text of the first unlocked item that has a value. If there were matches but none
// gave a value, the entry exists but is locked away, so the call throws locked. With no matches, a
// locked default collection also means locked, since its items may be hidden. Only "no matches and
// no locked default collection" yields nullopt.
std::optional<std::string> LibsecretStore::read(const std::string& entry) {
    const GObjectPtr<SecretService> service = connect();
    const AttributesPtr wanted = attributes(&entry);
    const auto items = search(service.get(), wanted.get(), true);
    for (const auto& item : items) {
        if (secret_item_get_locked(item.get())) continue;
        if (std::optional<std::string> text = secret_text(item.get())) return text;
    }
    if (!items.empty() || default_collection_locked(service.get())) throw StoreError::locked();
    return std::nullopt;
}

void LibsecretStore::write(const std::string& entry, const std::string& value) {
    GError* error = nullptr;
    // The label is only the text a person sees; the attributes address the item. For entry "abc"
    // the label is "Dovrik: abc".
    const std::string label = std::string(kService) + ": " + entry;
    // When an item with the same attributes already exists in the collection, libsecret updates it
    // in place, which gives write its replace behaviour.
    secret_password_store_sync(dovrik_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                               value.c_str(), nullptr, &error, "service", kService, "entry",
                               entry.c_str(), nullptr);
    if (error) throw_unavailable(error);
}

// libsecret's own clear passes over locked items and reports success, which would leave a key
// behind after an account deletion that said it was done.
void LibsecretStore::remove(const std::string& entry) {
    const GObjectPtr<SecretService> service = connect();
    const AttributesPtr wanted = attributes(&entry);
    const auto items = search(service.get(), wanted.get(), true);
    bool locked = false;
    for (const auto& item : items) {
        if (secret_item_get_locked(item.get())) {
            locked = true;
            continue;
        }
        GError* error = nullptr;
        secret_item_delete_sync(item.get(), nullptr, &error);
        if (error) throw_unavailable(error);
    }
    // Every unlocked match is deleted before locked ones are reported, so a partly locked set
    // still loses what it can. No matches with a locked default collection is also reported as
    // locked, because the entry may be hidden there.
    if (locked || (items.empty() && default_collection_locked(service.get()))) {
        throw StoreError::locked();
    }
}

// Searches without unlocking and reads names from attributes, so names of locked entries come back
// too. Several items with one name, such as copies in two collections, collapse to one after
// sorting and unique.
std::vector<std::string> LibsecretStore::list(const std::string& prefix) {
    const GObjectPtr<SecretService> service = connect();
    const AttributesPtr wanted = attributes(nullptr);
    std::vector<std::string> names;
    for (const auto& item : search(service.get(), wanted.get(), false)) {
        // The attribute table is returned with a new reference, which AttributesPtr drops at the
        // end of each iteration.
        const AttributesPtr found(secret_item_get_attributes(item.get()));
        const auto* name = static_cast<const char*>(g_hash_table_lookup(found.get(), "entry"));
        if (name && std::string_view(name).starts_with(prefix)) names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace dovrik
