/*
 * Guards one map from account key to interned name with a mutex; an empty name removes its entry.
 */
#include "catalogue/cloud_account_names.h"

namespace te {

cloud_account_names& cloud_account_names::shared()
{
    static cloud_account_names names;
    return names;
}

void cloud_account_names::set(const std::string& key, const std::string& name)
{
    const std::lock_guard lock(m_mutex);
    if (name.empty()) {
        m_names.erase(key);
        return;
    }
    m_names[key] = str::string_pool::instance().intern(str::text_range(name));
}

str::cached cloud_account_names::name_of(const char* key) const
{
    const std::lock_guard lock(m_mutex);
    // A null key looks up as empty text, and the transparent comparison spares building a
    // std::string.
    const auto found = m_names.find(std::string_view(key ? key : ""));
    return found == m_names.end() ? str::cached() : found->second;
}

}  // namespace te
