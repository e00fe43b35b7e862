/*
 * Reads and writes keyring items through libsecret, after checking on the session bus that a
 * Secret Service already owns its name. Every lookup and store connects afresh: connect runs
 * service_running, then opens a session. Items are found and written through schema_, which names
 * the schema and its single string attribute. take_error turns a GError into text and frees it,
 * and the unref and free structs let unique_ptr release GLib objects on each early return.
 */
#include "shell/platform/linux/libsecret_store.h"

#include <gio/gio.h>

#include <memory>

namespace velinto::platform {

namespace {

constexpr const char* kItemAttribute = "klasor";
constexpr const char* kServiceName = "org.freedesktop.secrets";
constexpr int kBusCallTimeoutMs = 5000;

template <class T>
struct GObjectUnref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ItemListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

// Takes ownership of error and frees it. With a null error only the context is returned.
std::string take_error(std::string_view context, GError* error) {
  std::string text(context);
  if (error != nullptr) {
    text += ": " + std::string(error->message) + " (os error " + std::to_string(error->code) + ")";
    g_error_free(error);
  }
  return text;
}

// Whether a Secret Service owns its name on the session bus now; asking the bus this never
// starts one.
Result<void> service_running() {
  GError* error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!bus) return fail(take_error("oturum veri yolu yok", error));
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr,
      &error);
  if (reply == nullptr) return fail(take_error("oturum veri yolu yanıt vermedi", error));
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  if (!owned) return fail("anahtarlık çalışmıyor");
  return {};
}

Result<GObjectPtr<SecretService>> connect() {
  if (auto running = service_running(); !running) return fail(running.error());
  GError* error = nullptr;
  GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
  if (!service) return fail(take_error("anahtarlığa bağlanılamadı", error));
  return service;
}

}  // namespace

LibsecretStore::LibsecretStore(std::string schema_name) : schema_name_(std::move(schema_name)) {
  // The schema's name points into schema_name_, so it stays valid only as long as this object
  // does, which is why copies are deleted.
  schema_.name = schema_name_.c_str();
  schema_.flags = SECRET_SCHEMA_NONE;
  schema_.attributes[0] = {kItemAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
  // A null name ends the attribute list.
  schema_.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
}

Result<std::optional<std::string>> LibsecretStore::lookup(const std::string& item) {
  auto service = connect();
  if (!service) return fail(service.error());
  std::unique_ptr<GHashTable, HashTableUnref> attributes(
      secret_attributes_build(&schema_, kItemAttribute, item.c_str(), nullptr));
  GError* error = nullptr;
  // Without SECRET_SEARCH_UNLOCK: a locked item is found, but stays locked and secretless.
  std::unique_ptr<GList, ItemListFree> found(secret_service_search_sync(
      service->get(), &schema_, attributes.get(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
      nullptr, &error));
  if (error != nullptr) return fail(take_error("anahtarlıkta aranamadı", error));
  bool locked = false;
  // The first unlocked item with a secret wins. Locked items are passed over, so a lock fails the
  // lookup only when no unlocked match exists. No match at all gives an empty optional.
  for (GList* node = found.get(); node != nullptr; node = node->next) {
    auto* secret_item = static_cast<SecretItem*>(node->data);
    if (secret_item_get_locked(secret_item)) {
      locked = true;
      continue;
    }
    std::unique_ptr<SecretValue, ValueUnref> value(secret_item_get_secret(secret_item));
    if (!value) continue;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // The secret is copied by its length, so embedded zero bytes survive.
    return std::optional<std::string>(std::string(bytes, length));
  }
  if (locked) return fail("anahtarlık kilitli");
  return std::optional<std::string>();
}

Result<void> LibsecretStore::store(const std::string& item, const std::string& label, const std::string& secret) {
  auto service = connect();
  if (!service) return fail(service.error());
  GError* error = nullptr;
  // Making a default keyring, or unlocking it, would ask the user for a password.
  GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
      service->get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
  // An error, and a null collection without an error, are separate failures.
  if (error != nullptr) return fail(take_error("varsayılan anahtarlık açılamadı", error));
  if (!collection) return fail("varsayılan anahtarlık yok");
  if (secret_collection_get_locked(collection.get())) return fail("anahtarlık kilitli");

  std::unique_ptr<GHashTable, HashTableUnref> attributes(
      secret_attributes_build(&schema_, kItemAttribute, item.c_str(), nullptr));
  std::unique_ptr<SecretValue, ValueUnref> value(
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  GObjectPtr<SecretItem> created(secret_item_create_sync(collection.get(), &schema_, attributes.get(), label.c_str(),
                                                         value.get(), SECRET_ITEM_CREATE_REPLACE, nullptr, &error));
  if (!created) return fail(take_error("anahtarlığa yazılamadı", error));
  return {};
}

}  // namespace velinto::platform
