// shell/cloud_providers.h: the registry of the cloud services the program
// can list photos from, by two-letter code ("gp" Google Photos, "od"
// Microsoft OneDrive, "fb" Facebook). Until a service's client exists its
// entry is a provider that lists nothing and reports why; any other code
// finds the null provider. Built once at start; read from any thread.
#pragma once

#include "shell/settings_values.h"

#include <map>
#include <memory>
#include <string>

namespace te {

class cloud_provider_i {
public:
    virtual ~cloud_provider_i() = default;
    // The two-letter code ("" for the null provider) and the name shown.
    virtual const std::string& code() const = 0;
    virtual const std::string& display_name() const = 0;
    // Refreshes the listing of the account; false when nothing was listed
    // (with `why` set to a text for the user).
    virtual bool refresh_listing(std::string& why) = 0;
    // The web page of the item `cloud_id` of `account`; "" with `why` set
    // to a text for the user when there is none.
    virtual std::string web_url(const settings::cloud_account& account, const std::string& cloud_id,
                                std::string& why) = 0;
    // Fetches the original file of the item `cloud_id` of `account` into
    // `target` (only a complete download replaces `target`); false, with
    // `why` set, when nothing was stored.
    virtual bool download(const settings::cloud_account& account, const std::string& cloud_id,
                          const std::string& target, std::string& why) = 0;
};

class cloud_provider_registry {
public:
    // The three services, each still without a client.
    cloud_provider_registry();
    ~cloud_provider_registry();

    // The provider of `code`; the null provider (code "", name "") for any
    // code not registered.
    cloud_provider_i& find(const std::string& code) const;

    const std::map<std::string, std::unique_ptr<cloud_provider_i>>& providers() const { return m_providers; }

private:
    std::map<std::string, std::unique_ptr<cloud_provider_i>> m_providers;
    std::unique_ptr<cloud_provider_i> m_null;
};

// The run's registry, made on first use and kept until exit.
const cloud_provider_registry& cloud_providers();

}  // namespace te
