// web/renewing_provider.h: what every online photo provider shares: its
// names, its sign-in record and the sign-in itself, and the renewal of an
// account's access token, which asks the token endpoint only when the token
// has 100 seconds or less left (or when forced) and writes the new token and
// expiry under the provider's mutex. For the providers' own files only.
#pragma once

#include "web/cloud_provider.h"

#include <mutex>
#include <string>

namespace te {

class renewing_provider : public cloud_provider_i {
public:
    const char* name() const override { return m_name; }
    const char* display_name() const override { return m_display_name; }
    std::string missing_identifier() const override { return m_missing; }
    cloud_account_state connect(oauth_session& session) override;
    platform::result<void> refresh_token(cloud_account_state& account) override;

protected:
    // `missing` names the configuration key whose absence disables the
    // provider (empty: usable).
    renewing_provider(const cloud_service_config& config, const char* name, const char* display_name,
                      oauth_endpoints endpoints, std::string missing);

    // The consent address for `redirect_address`, before the sign-in adds
    // its state and challenge.
    virtual std::string consent_address(const std::string& redirect_address) const = 0;
    // The form body of a renewal of `account`'s access token.
    virtual std::string renewal_form(const cloud_account_state& account) const = 0;

    // Renews the access token when it is due or `force`; a success when the
    // account has a usable token afterwards. A failure for a disabled
    // provider.
    platform::result<void> refresh(cloud_account_state& account, bool force);
    // The failure of an answer from `host` that is no success: the
    // request's own failure, else its status.
    static platform::result<void> answer_failure(const std::string& host, const platform::result<web_response>& answer);

    // Seconds since 1601 on the configured clock.
    cloud_seconds now() const;
    // "Authorization: Bearer " and a copy of the account's access token.
    std::string bearer_line(const cloud_account_state& account);

    bool usable() const { return m_missing.empty(); }

    const cloud_service_config& m_config;
    const oauth_endpoints m_endpoints;
    std::mutex m_mutex;  // the accounts' access token, expiry and address cache

private:
    const char* m_name;
    const char* m_display_name;
    const std::string m_missing;
};

}  // namespace te
