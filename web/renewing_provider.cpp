// web/renewing_provider.cpp: sign-in and token renewal.
#include "web/renewing_provider.h"

#include "web/token_answer.h"

namespace te {

// The configuration is held by reference and both names as bare pointers, so all three must
// outlive the provider. The endpoints and the missing key's name are moved in and owned.
renewing_provider::renewing_provider(const cloud_service_config& config, const char* name, const char* display_name,
                                     oauth_endpoints endpoints, std::string missing)
    : m_config(config), m_endpoints(std::move(endpoints)), m_name(name), m_display_name(display_name),
      m_missing(std::move(missing))
{
}

cloud_seconds renewing_provider::now() const
{
    return static_cast<cloud_seconds>(m_config.clock->now().value() / date_t::ticks_per_second);
}

std::string renewing_provider::bearer_line(const cloud_account_state& account)
{
    // The returned string is built before the lock is released, so a renewal on another thread
    // cannot replace the token while it is copied.
    const std::lock_guard lock(m_mutex);
    return "Authorization: Bearer " + account.access_token;
}

cloud_account_state renewing_provider::connect(oauth_session& session)
{
    cloud_account_state account;
    // A disabled provider and a sign-in that did not finish both return the account as
    // default-constructed, without a provider name.
    if (!usable())
        return account;
    const oauth_tokens tokens = start_oauth_listener(
        session, m_endpoints, [this](const std::string& redirect) { return consent_address(redirect); });
    if (!tokens.done)
        return account;
    account.provider = m_name;
    account.access_token = tokens.access_token;
    // The answer gives a lifetime, stored here as a point in time: at 5000 with 3600 seconds to
    // live, the expiry is 8600.
    account.expiry = now() + tokens.expires_in;
    account.refresh_token = tokens.refresh_token;
    account.scope = tokens.scope;
    return account;
}

platform::result<void> renewing_provider::answer_failure(const std::string& host,
                                                        const platform::result<web_response>& answer)
{
    // This test comes first because only an answer that arrived has a status to read.
    if (!answer)
        return platform::result<void>::failure(answer);
    return platform::result<void>::failure(EIO, host + ": answered status " + std::to_string(answer->status));
}

platform::result<void> renewing_provider::refresh_token(cloud_account_state& account)
{
    return refresh(account, /*force=*/true);
}

platform::result<void> renewing_provider::refresh(cloud_account_state& account, bool force)
{
    if (!usable())
        return platform::result<void>::failure(EPERM, std::string(m_display_name) + ": " + m_missing + " is not configured");
    if (!force) {
        // The lock covers only this check and is released before the request, so a slow token
        // endpoint does not block bearer_line().
        const std::lock_guard lock(m_mutex);
        // At 5000, an expiry of 5101 returns here, while 5100 goes on to renew.
        if (account.expiry > now() + 100)
            return platform::result<void>::success();
    }
    web_connection connection(m_config.options);
    const auto answer = connection.send(m_endpoints.token_host, m_endpoints.token_path, "POST",
                                        "Content-Type: application/x-www-form-urlencoded", renewal_form(account));
    if (!answer || answer->status != 200)
        return answer_failure(m_endpoints.token_host, answer);
    const auto read = read_token_answer(answer->body);
    if (!read)
        return platform::result<void>::failure(read);
    if (!read->access_token)  // a 200 without a token is no renewal
        return platform::result<void>::failure(EBADMSG, m_endpoints.token_host + ": answered no access token");
    // The account is written only from here on, so every failure above leaves its old token and
    // expiry in place.
    const std::lock_guard lock(m_mutex);
    account.access_token = *read->access_token;
    // Without a stated lifetime the token counts as expiring now, so the next unforced call renews
    // again.
    account.expiry = now() + read->expires_in.value_or(0);
    return platform::result<void>::success();
}

}  // namespace te
