// platform/secret_store.cpp: the keyring-or-memory store and its libsecret
// backend.
#include "platform/secret_store.h"

#include <libsecret/secret.h>

namespace platform {

namespace {

const SecretSchema* credential_schema()
{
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

class libsecret_backend final : public secret_backend_i {
public:
    keyring_result store(const std::string& key, const std::string& secret) override
    {
        GError* error = nullptr;
        const std::string label = "Tessavorin: " + key;
        const gboolean ok = secret_password_store_sync(credential_schema(), SECRET_COLLECTION_DEFAULT,
                                                       label.c_str(), secret.c_str(), nullptr, &error,
                                                       "key", key.c_str(), nullptr);
        return failed(error) || !ok ? keyring_result::unreachable : keyring_result::ok;
    }

    keyring_result lookup(const std::string& key, std::string& secret) override
    {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(credential_schema(), nullptr, &error,
                                                   "key", key.c_str(), nullptr);
        if (failed(error))
            return keyring_result::unreachable;
        if (!found)
            return keyring_result::missing;
        secret = found;
        secret_password_free(found);
        return keyring_result::ok;
    }

    keyring_result remove(const std::string& key) override
    {
        GError* error = nullptr;
        secret_password_clear_sync(credential_schema(), nullptr, &error, "key", key.c_str(), nullptr);
        return failed(error) ? keyring_result::unreachable : keyring_result::ok;
    }
};

}  // namespace

std::unique_ptr<secret_backend_i> make_libsecret_backend()
{
    return std::make_unique<libsecret_backend>();
}

secret_store::secret_store(std::unique_ptr<secret_backend_i> backend) : m_backend(std::move(backend)) {}

secret_store::kept secret_store::store(const std::string& key, const std::string& secret)
{
    const std::lock_guard lock(m_mutex);
    if (m_backend->store(key, secret) == keyring_result::ok) {
        m_this_run.erase(key);
        return kept::in_keyring;
    }
    m_this_run[key] = secret;
    return kept::for_this_run;
}

std::optional<std::string> secret_store::read(const std::string& key)
{
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_this_run.find(key); found != m_this_run.end())
        return found->second;
    std::string secret;
    if (m_backend->lookup(key, secret) != keyring_result::ok)
        return std::nullopt;
    return secret;
}

bool secret_store::remove(const std::string& key)
{
    const std::lock_guard lock(m_mutex);
    m_this_run.erase(key);
    return m_backend->remove(key) == keyring_result::ok;
}

}  // namespace platform
