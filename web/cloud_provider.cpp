// web/cloud_provider.cpp: the registry and the lookups through it.
#include "web/cloud_provider.h"

#include "foundation/text.h"
#include "web/onedrive_provider.h"
#include "web/photo_library_provider.h"

#include <cstdio>

namespace te {

cloud_provider_registry::cloud_provider_registry(const cloud_service_config& config)
    : m_config(config), m_null(std::make_unique<null_cloud_provider>())
{
    m_providers.push_back(make_google_photos_provider(m_config));
    m_providers.push_back(make_onedrive_provider(m_config));
    m_providers.push_back(make_facebook_provider(m_config));
}

cloud_provider_registry::~cloud_provider_registry() = default;

cloud_provider_i& cloud_provider_registry::find(const std::string& name) const
{
    // Names are compared without regard to case, and the first match wins. The result is a
    // reference in every case, so callers need no null check.
    for (const auto& provider : m_providers) {
        if (str::icmp(provider->name(), name.c_str()) == 0)
            return *provider;
    }
    return *m_null;
}

std::map<std::string, std::string> cloud_provider_registry::names() const
{
    // The map sorts by name, not by order of registration, and the null provider is left out.
    std::map<std::string, std::string> names;
    for (const auto& provider : m_providers)
        names.emplace(provider->name(), provider->display_name());
    return names;
}

pix::image load_cloud_thumbnail(cloud_account_table& accounts, const cloud_provider_registry& providers, const std::string& key,
                                const std::string& id, const prop::set& properties, int width, int height)
{
    // The account is a reference into the table, not a copy, so a token or address the provider
    // stores in it is there for the next call.
    cloud_account_state& account = accounts.find(key);
    return providers.find(account.provider).download_thumbnail(account, id, properties, width, height);
}

platform::result<void> download_cloud_item(cloud_account_table& accounts, const cloud_provider_registry& providers,
                                           const std::string& key, const std::string& id, const file_path& target,
                                           download_progress progress)
{
    cloud_account_state& account = accounts.find(key);
    return providers.find(account.provider).download(account, id, target, std::move(progress));
}

namespace {

// The range from the day `last_update` names to `today`; the whole library
// when `last_update` is empty or names no day.
cloud_date_range range_since(const std::string& last_update, const std::string& today)
{
    cloud_date_range range;
    if (last_update.empty())
        return range;
    // A failed read may already have stored some numbers: "12-5" sets year and month and then
    // returns 2. A fresh range is returned so that no half-filled one gets out.
    if (std::sscanf(last_update.c_str(), "%d-%d-%d", &range.from_year, &range.from_month, &range.from_day) != 3
        || std::sscanf(today.c_str(), "%d-%d-%d", &range.to_year, &range.to_month, &range.to_day) != 3)
        return cloud_date_range();
    return range;
}

}  // namespace

platform::result<void> list_cloud_account(cloud_account_table& accounts, const cloud_provider_registry& providers,
                                          const std::string& key, const cloud_item_sink& sink, const std::string& today)
{
    std::string last_update;
    // Walks a copy of the slots, so the table's lock is not held during the loop. The copy ends
    // with the loop, which is why the text is stored in a string of its own.
    for (const cloud_account_slot& slot : accounts.slots()) {
        if (!slot.key.empty() && slot.key == key) {
            last_update = slot.last_update;
            break;
        }
    }
    cloud_account_state& account = accounts.find(key);
    // The range begins on the last listed day itself, not the day after, so items added later on
    // that day are still asked for.
    auto listed = providers.find(account.provider).list_items(account, sink, range_since(last_update, today));
    // The last update stays as it was on failure, so the next attempt starts from the same day
    // again.
    if (!listed)
        return listed;
    // Set only after a complete listing. If the account was removed in the meantime, no slot holds
    // the key and this changes nothing.
    accounts.set_last_update(key, today);
    return platform::result<void>::success();
}

}  // namespace te
