// web/onedrive_provider.cpp: sign-in and renewal only.
#include "web/onedrive_provider.h"

#include "foundation/text_codecs.h"
#include "web/renewing_provider.h"

namespace te {

namespace {

// Supplies renewing_provider with the two texts that differ for a Microsoft account, the consent
// address and the renewal form. The listing, thumbnail and download calls first let refresh renew
// a due token, then give the same refusal or empty image whatever the renewal's result was, which
// is why that result is dropped. make_onedrive_provider turns the configuration into the endpoints
// that both texts are built from.
class onedrive_provider final : public renewing_provider {
public:
    onedrive_provider(const cloud_service_config& config, oauth_endpoints endpoints, std::string missing)
        : renewing_provider(config, "od", "Microsoft OneDrive", std::move(endpoints), std::move(missing))
    {
    }

    platform::result<void> list_items(cloud_account_state& account, const cloud_item_sink&,
                                      const cloud_date_range&) override
    {
        (void)refresh(account, /*force=*/false);
        return unsupported();
    }
    pix::image download_thumbnail(cloud_account_state& account, const std::string&, const prop::set&, int, int) override
    {
        (void)refresh(account, /*force=*/false);
        return {};
    }
    platform::result<void> download(cloud_account_state& account, const std::string&, const file_path&,
                                    download_progress) override
    {
        (void)refresh(account, /*force=*/false);
        return unsupported();
    }
    std::string web_url(cloud_account_state&, const std::string&) override { return {}; }

protected:
    static platform::result<void> unsupported()
    {
        return platform::result<void>::failure(ENOTSUP, "Microsoft OneDrive: the program signs in only");
    }

    std::string consent_address(const std::string& redirect) const override
    {
        // The sign-in appends its state and PKCE challenge to this address, so it ends where
        // further query parameters can follow. The scope holds a space and the redirect has
        // slashes and a colon, hence the encoding.
        return m_endpoints.auth_url + "?client_id=" + str::url_encode(m_endpoints.client_id) + "&redirect_uri="
            + str::url_encode(redirect) + "&scope=" + str::url_encode(m_endpoints.scope) + "&response_type=code";
    }

    // The listener's base address alone, without the redirect path: the
    // address the service compares with the one of the sign-in.
    std::string renewal_form(const cloud_account_state& account) const override
    {
        // No client secret is sent, in keeping with send_client_secret being false. Encoding keeps
        // a '&' or '=' inside the refresh token from splitting the form.
        return "client_id=" + str::url_encode(m_endpoints.client_id) + "&refresh_token="
            + str::url_encode(account.refresh_token) + "&redirect_uri=" + str::url_encode(oauth_http_base())
            + "&grant_type=refresh_token";
    }
};

}  // namespace

std::unique_ptr<cloud_provider_i> make_onedrive_provider(const cloud_service_config& config)
{
    oauth_endpoints endpoints;
    endpoints.auth_url = "https://" + config.onedrive_login_host + config.onedrive_auth_path;
    // offline_access asks for a refresh token, without which renewal_form would have nothing to
    // send.
    endpoints.scope = "offline_access onedrive.readonly";
    endpoints.client_id = config.onedrive_client_id;
    endpoints.token_host = config.onedrive_login_host;
    endpoints.token_path = config.onedrive_token_path;
    endpoints.redirect_path = "/msoauth2";
    endpoints.send_client_secret = false;
    // The last argument names the setting that is empty; an empty text means that none is. The
    // client id alone is checked because this sign-in uses no secret.
    return std::make_unique<onedrive_provider>(config, std::move(endpoints),
                                               config.onedrive_client_id.empty() ? "onedrive_client_id" : "");
}

}  // namespace te
