/*
 * Stores a secret as a desktop keyring item and hands back a prefixed random id through which it
 * can later be read or removed. Storing and the availability check go through one gate that wants
 * a session bus, a service and an unlocked default collection; reading and removing check the
 * reference's form and the bus, then look the item up by its id. The libsecret calls are the
 * synchronous ones, so each function blocks its caller until the keyring answers. No state is kept
 * here between calls apart from the constant schema.
 */
#include "assistant/SecureStore.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <libsecret/secret.h>

namespace velto::SecureStore {

namespace {

// A reference is this prefix and the keyring item's own id; anything else in
// the settings is not ours and never reaches the keyring.
constexpr char kReferencePrefix[] = "velto-keyring:";

// Storing, searching and clearing share this schema, and items are matched by its name as well as
// by the id, so renaming it or its attribute would leave existing items unfindable. It is static
// because callers keep using the pointer after the return; the null name ends the attribute list.
const SecretSchema* keySchema()
{
    static const SecretSchema schema = {
        "app.velto.LlmApiKey",
        SECRET_SCHEMA_NONE,
        {
            { "key-id", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// Without a session bus GLib would start one of its own through X11
// autolaunch; a keyring reached that way is not the user's, so the same two
// places GLib looks at first decide whether there is a bus at all.
bool sessionBusPresent()
{
    // A non-empty address is enough; whether the bus answers shows only when the service is
    // requested.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Frees a GLib error on every way out of a scope. GLib expects the error pointer to be null on
// entry, so each call gets a holder of its own.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() { g_clear_error(&error); }
};

// The shared service object when the default collection exists and is
// unlocked; otherwise null and the reason.
SecretService* openService(QString* reason)
{
    const auto fail = [reason](const char* text) -> SecretService* {
        if (reason)
            *reason = QString::fromUtf8(text);
        return nullptr;
    };
    if (!sessionBusPresent())
        return fail("No desktop keyring is reachable (no session bus), so the API key cannot be stored. "
                    "Set OPENROUTER_API_KEY instead.");
    ErrorHolder error;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error.error);
    if (!service)
        return fail("No desktop keyring is available, so the API key cannot be stored. "
                    "Set OPENROUTER_API_KEY instead.");
    ErrorHolder aliasError;
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &aliasError.error);
    // Null covers both a missing default collection and a failed lookup. From here on each failure
    // has to release the service before returning.
    if (!collection) {
        g_object_unref(service);
        return fail("The desktop keyring has no default keyring, so the API key cannot be stored. "
                    "Set OPENROUTER_API_KEY instead.");
    }
    const bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    if (locked) {
        g_object_unref(service);
        return fail("The desktop keyring is locked, so the API key cannot be stored. "
                    "Unlock it, or set OPENROUTER_API_KEY instead.");
    }
    // The caller owns this reference and must unref it.
    return service;
}

// Turns a reference back into the item id, or into empty bytes when the prefix or the UUID form is
// wrong.
QByteArray keyIdOf(const QByteArray& reference)
{
    if (!reference.startsWith(kReferencePrefix))
        return {};
    // sizeof counts the terminating zero, so the 14-character prefix measures 15 and one is taken
    // off.
    const QByteArray id = reference.mid(int(sizeof kReferencePrefix) - 1);
    if (QUuid::fromString(QLatin1String(id)).isNull())
        return {};
    return id;
}

// The null ends the variable argument list. The caller owns the table and must unref it.
GHashTable* attributesFor(const QByteArray& id)
{
    return secret_attributes_build(keySchema(), "key-id", id.constData(), nullptr);
}

} // namespace

// Opens the service just to learn whether that works and drops it again; nothing is cached, so the
// answer holds only for the moment of the call.
Status status()
{
    Status result;
    SecretService* service = openService(&result.message);
    result.available = service != nullptr;
    if (service)
        g_object_unref(service);
    return result;
}

bool isAvailable()
{
    return status().available;
}

QByteArray protect(const QByteArray& plain)
{
    if (plain.isEmpty())
        return {};
    SecretService* service = openService(nullptr);
    if (!service)
        return {};
    // Each call makes a new id, so storing the same key twice gives two items, and an earlier one
    // stays in the keyring until its reference is discarded.
    const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    GHashTable* attributes = attributesFor(id);
    // The length is passed explicitly, so the bytes need not end in a zero.
    SecretValue* value = secret_value_new(plain.constData(), plain.size(), "text/plain");
    ErrorHolder error;
    const bool stored = secret_service_store_sync(
        service, keySchema(), attributes, SECRET_COLLECTION_DEFAULT, "Velto LLM API key", value, nullptr, &error.error);
    // Released before the outcome is looked at, so success and failure clean up alike.
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    if (!stored)
        return {};
    return QByteArray(kReferencePrefix) + id;
}

QByteArray unprotect(const QByteArray& reference)
{
    const QByteArray id = keyIdOf(reference);
    if (id.isEmpty() || !sessionBusPresent())
        return {};
    ErrorHolder serviceError;
    // Reading needs a session because secrets are transferred through one; discard moves no secret
    // and asks for none.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &serviceError.error);
    if (!service)
        return {};
    GHashTable* attributes = attributesFor(id);
    ErrorHolder error;
    // No SECRET_SEARCH_UNLOCK: a locked item stays locked and reads as
    // nothing instead of raising an unlock prompt.
    GList* items = secret_service_search_sync(
        service, keySchema(), attributes, SECRET_SEARCH_LOAD_SECRETS, nullptr, &error.error);
    g_hash_table_unref(attributes);
    QByteArray plain;
    // A failed search gives a null list, which skips the loop and is harmless to free. An item
    // with no loaded secret, such as a locked one, is passed over.
    for (GList* item = items; item && plain.isEmpty(); item = item->next) {
        SecretValue* value = secret_item_get_secret(static_cast<SecretItem*>(item->data));
        if (!value)
            continue;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        // Copied by length before the unref, since the bytes belong to the value.
        plain = QByteArray(bytes, qsizetype(length));
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    g_object_unref(service);
    return plain;
}

void discard(const QByteArray& reference)
{
    const QByteArray id = keyIdOf(reference);
    if (id.isEmpty() || !sessionBusPresent())
        return;
    ErrorHolder serviceError;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &serviceError.error);
    if (!service)
        return;
    GHashTable* attributes = attributesFor(id);
    ErrorHolder error;
    // The outcome is not reported: an item that is already gone and a failed removal look the same
    // to the caller.
    secret_service_clear_sync(service, keySchema(), attributes, nullptr, &error.error);
    g_hash_table_unref(attributes);
    g_object_unref(service);
}

} // namespace velto::SecureStore
