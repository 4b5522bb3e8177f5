// platform/secret_store.cpp: the keyring-or-memory store and its libsecret
// backend.
#include "platform/secret_store.h"

#include <libsecret/secret.h>

#include <cerrno>
#include <map>
#include <string>

namespace platform {

namespace {

// Keeps secrets in the desktop keyring through libsecret, and in memory where the keyring does not
// take them. The first call that needs the keyring copies all its readable items into m_keyring;
// later reads come from memory, and the backend is called only to write or delete. m_this_run
// holds the values the keyring did not take and wins over m_keyring in read(). The public methods
// lock m_mutex before touching this state, and load_once() relies on its caller holding that lock.
const SecretSchema* credential_schema()
{
    // With SECRET_SCHEMA_NONE the schema name is part of every match, so renaming it would hide
    // items stored before. The entry with the null name ends the attribute list.
    static const SecretSchema schema = {
        "org.tessavorin.Credential",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// Frees a GError, if any, and tells whether there was one.
bool failed(GError* error)
{
    if (!error)
        return false;
    g_error_free(error);
    return true;
}

// Adds `item`'s secret under its "key" attribute; an item without the
// attribute is passed over. False when its secret cannot be read.
bool read_item(SecretRetrievable* item, std::map<std::string, std::string>& secrets)
{
    GHashTable* attributes = secret_retrievable_get_attributes(item);
    const auto* key = attributes ? static_cast<const char*>(g_hash_table_lookup(attributes, "key")) : nullptr;
    bool ok = true;
    if (key) {
        GError* error = nullptr;
        SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, &error);
        ok = !failed(error) && value;
        if (value) {
            // The text is null when the secret is not plain text; such an item is left out without
            // counting as a failure.
            if (const gchar* text = secret_value_get_text(value))
                secrets[key] = text;
            secret_value_unref(value);
        }
    }
    if (attributes)
        g_hash_table_unref(attributes);
    return ok;
}

const io_result unreachable{EHOSTUNREACH};

class libsecret_backend final : public secret_backend_i {
public:
    io_result store(const std::string& key, const std::string& secret) override
    {
        GError* error = nullptr;
        const std::string label = "Tessavorin: " + key;
        const gboolean ok = secret_password_store_sync(credential_schema(), SECRET_COLLECTION_DEFAULT,
                                                       label.c_str(), secret.c_str(), nullptr, &error,
                                                       "key", key.c_str(), nullptr);
        // failed() has to run first because it also frees the error; testing ok first would leak
        // it.
        return failed(error) || !ok ? unreachable : io_result::success();
    }

    io_result lookup_all(std::map<std::string, std::string>& secrets) override
    {
        GError* error = nullptr;
        // An empty table sets no condition on "key", so the search finds every item of the schema.
        GHashTable* any = g_hash_table_new(g_str_hash, g_str_equal);
        const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                                          SECRET_SEARCH_LOAD_SECRETS);
        GList* found = secret_password_searchv_sync(credential_schema(), any, flags, nullptr, &error);
        g_hash_table_unref(any);
        if (failed(error))
            return unreachable;
        io_result result = io_result::success();
        // An unreadable item turns the result into a failure but does not stop the loop, so the
        // remaining secrets are still collected.
        for (GList* at = found; at; at = at->next) {
            if (!read_item(SECRET_RETRIEVABLE(at->data), secrets))
                result = unreachable;
        }
        g_list_free_full(found, g_object_unref);
        return result;
    }

    io_result remove(const std::string& key) override
    {
        GError* error = nullptr;
        // The return value is ignored because it is also false when nothing matched; only an error
        // counts as failure.
        secret_password_clear_sync(credential_schema(), nullptr, &error, "key", key.c_str(), nullptr);
        return failed(error) ? unreachable : io_result::success();
    }
};

}  // namespace

std::unique_ptr<secret_backend_i> make_libsecret_backend()
{
    return std::make_unique<libsecret_backend>();
}

secret_store::secret_store(std::unique_ptr<secret_backend_i> backend) : m_backend(std::move(backend)) {}

void secret_store::load_once()
{
    if (m_loaded)
        return;
    // Set before the lookup, so a failed load is not tried again. Items read before the failure
    // stay in m_keyring.
    m_loaded = true;
    m_reachable = m_backend->lookup_all(m_keyring).ok();
}

secret_store::kept secret_store::store(const std::string& key, const std::string& secret)
{
    const std::lock_guard lock(m_mutex);
    load_once();
    if (const auto held = m_keyring.find(key); held != m_keyring.end() && held->second == secret) {
        // Drops a newer value the keyring refused. With "a" in the keyring and "b" kept for this
        // run, storing "a" again must remove "b", or read() would still return it.
        m_this_run.erase(key);
        return kept::in_keyring;
    }
    if (m_backend->store(key, secret)) {
        m_reachable = true;
        m_keyring[key] = secret;
        m_this_run.erase(key);
        return kept::in_keyring;
    }
    m_this_run[key] = secret;
    return kept::for_this_run;
}

bool secret_store::keyring_answers()
{
    const std::lock_guard lock(m_mutex);
    load_once();
    return m_reachable;
}

std::optional<std::string> secret_store::read(const std::string& key)
{
    const std::lock_guard lock(m_mutex);
    load_once();
    if (const auto found = m_this_run.find(key); found != m_this_run.end())
        return found->second;
    if (const auto held = m_keyring.find(key); held != m_keyring.end())
        return held->second;
    return std::nullopt;
}

bool secret_store::remove(const std::string& key)
{
    const std::lock_guard lock(m_mutex);
    load_once();
    m_this_run.erase(key);
    // A key missing from m_keyring is surely absent only if the keyring could be read, hence
    // m_reachable as the answer.
    if (!m_keyring.contains(key))
        return m_reachable;
    // On failure the m_keyring entry stays, so read() goes on returning the secret the keyring
    // still has.
    if (!m_backend->remove(key))
        return false;
    m_keyring.erase(key);
    return true;
}

}  // namespace platform
