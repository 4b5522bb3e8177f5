// web/cloud_provider.h: an online photo service behind one interface.
//
// A provider signs an account in, keeps its access token fresh, lists the
// account's items (handing each page to a sink, which the item index's
// add_cloud_items is), fetches renditions for thumbnails and the viewer,
// downloads originals into files and gives an item's page at the service.
// Providers are found by their short name ("gp", "od", "fb", compared
// without regard to letter case) in a cloud_provider_registry built from
// the service configuration; an unknown name finds the null provider ("?"),
// which fails every operation. A provider whose client id or secret is not
// configured is disabled: every operation fails and missing_identifier()
// names the setting.
//
// Every operation blocks on the calling worker (never the user-interface
// thread) and reports failure only by its result (a failed result naming
// the host and cause, an empty picture, an empty text). Operations on one account may run on several threads at
// once: a provider reads and writes an account's access token, expiry and
// address cache under its own mutex (reading the token as a copy).
#pragma once

#include "catalogue/cloud_item_info.h"
#include "foundation/clock.h"
#include "foundation/file_path.h"
#include "metadata/image.h"
#include "metadata/property_set.h"
#include "platform/result.h"
#include "web/cloud_account.h"
#include "web/oauth_sign_in.h"
#include "web/web_connection.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace te {

// Receives one listed page (also an empty one).
using cloud_item_sink = std::function<void(const std::vector<cloud_item_info>& page)>;

class cloud_provider_i {
public:
    virtual ~cloud_provider_i() = default;

    // The registry name ("gp") and the name shown ("Google Photos").
    virtual const char* name() const = 0;
    virtual const char* display_name() const = 0;
    // The configuration key whose absence disables the provider; empty when
    // it is usable.
    virtual std::string missing_identifier() const = 0;

    // Signs a new account in through `session`: a state with the provider's
    // name, the tokens and the access token's expiry (name and key empty);
    // an empty refresh token when the sign-in did not complete.
    virtual cloud_account_state connect(oauth_session& session) = 0;
    // Renews the access token whatever its expiry; a success when a new one
    // came.
    virtual platform::result<void> refresh_token(cloud_account_state& account) = 0;
    // Lists the items of `range` page by page into `sink`; a success when
    // every page arrived (pages before a failure stay delivered).
    virtual platform::result<void> list_items(cloud_account_state& account, const cloud_item_sink& sink,
                                              const cloud_date_range& range) = 0;
    // The item's rendition fitting `width` x `height`; empty on any failure.
    virtual pix::image download_thumbnail(cloud_account_state& account, const std::string& id,
                                          const prop::set& properties, int width, int height) = 0;
    // Writes the item's original to `target` (renamed into place only when
    // whole); a success when it was written.
    virtual platform::result<void> download(cloud_account_state& account, const std::string& id,
                                            const file_path& target, download_progress progress) = 0;
    // The item's page at the service; empty when there is none.
    virtual std::string web_url(cloud_account_state& account, const std::string& id) = 0;
};

// The provider that fails everything; its name is "?".
class null_cloud_provider final : public cloud_provider_i {
public:
    const char* name() const override { return "?"; }
    const char* display_name() const override { return "?"; }
    std::string missing_identifier() const override { return {}; }
    cloud_account_state connect(oauth_session&) override { return {}; }
    platform::result<void> refresh_token(cloud_account_state&) override { return unknown(); }
    platform::result<void> list_items(cloud_account_state&, const cloud_item_sink&, const cloud_date_range&) override
    {
        return unknown();
    }
    pix::image download_thumbnail(cloud_account_state&, const std::string&, const prop::set&, int, int) override
    {
        return {};
    }
    platform::result<void> download(cloud_account_state&, const std::string&, const file_path&,
                                    download_progress) override
    {
        return unknown();
    }
    std::string web_url(cloud_account_state&, const std::string&) override { return {}; }

private:
    static platform::result<void> unknown() { return platform::result<void>::failure(ENOENT, "no such online service"); }
};

// Where the services are and who the program is to them: the service
// configuration file's values. Hosts carry their port when it is not 443.
struct cloud_service_config {
    std::string google_auth_host = "accounts.google.com";
    std::string google_auth_path = "/o/oauth2/auth";
    std::string google_token_host = "www.googleapis.com";
    std::string google_token_path = "/oauth2/v4/token";
    std::string google_library_host = "photoslibrary.googleapis.com";
    std::string google_scope = "https://www.googleapis.com/auth/photoslibrary.readonly";
    std::string google_client_id;
    std::string google_client_secret;

    std::string onedrive_login_host = "login.live.com";
    std::string onedrive_auth_path = "/oauth20_authorize.srf";
    std::string onedrive_token_path = "/oauth20_token.srf";
    std::string onedrive_client_id;

    std::string facebook_web_host = "www.facebook.com";
    std::string facebook_auth_path = "/v3.2/dialog/oauth";
    std::string facebook_graph_host = "graph.facebook.com";
    std::string facebook_token_path = "/oauth/access_token";
    std::string facebook_library_host;  // no default: the service has none of this form
    std::string facebook_app_id;
    std::string facebook_app_secret;

    fetch_options options;                  // trust, limits and stop of every request
    // A listing ends incomplete after this many pages, at a page token it
    // was given before, at a page of more items than this (or than the
    // page size it asked for, when that is less), at a page that
    // would bring its items past `max_listing_items` (that page is not
    // delivered) or once it has run `max_listing_ms`: a service that
    // repeats itself, ignores the page size or never ends cannot fill the
    // index or hold a worker.
    std::size_t max_listing_pages = 10'000;
    std::size_t max_page_items = 1'000;
    std::size_t max_listing_items = 1'000'000;
    long max_listing_ms = 3 * 3'600'000;
    const clock_i* clock = &system_clock();  // "now" of token and address expiry
};

// The providers "gp", "od" and "fb", made once from a configuration.
class cloud_provider_registry {
public:
    // Copies `config`; `config.clock` must outlive the registry.
    explicit cloud_provider_registry(const cloud_service_config& config);
    ~cloud_provider_registry();
    cloud_provider_registry(const cloud_provider_registry&) = delete;
    cloud_provider_registry& operator=(const cloud_provider_registry&) = delete;

    // The provider named `name` (any letter case); the null provider
    // otherwise. Any thread.
    cloud_provider_i& find(const std::string& name) const;
    // Registry name -> display name, one entry per provider.
    std::map<std::string, std::string> names() const;

private:
    const cloud_service_config m_config;  // the providers refer to it
    std::vector<std::unique_ptr<cloud_provider_i>> m_providers;
    std::unique_ptr<cloud_provider_i> m_null;
};

// The thumbnail of item `id` of the account `key`: the account's state in
// `accounts`, its provider in `providers`, then download_thumbnail. A key
// no slot holds gives an empty picture without a request.
pix::image load_cloud_thumbnail(cloud_account_table& accounts, const cloud_provider_registry& providers, const std::string& key,
                                const std::string& id, const prop::set& properties, int width, int height);

// The same lookups, then download.
platform::result<void> download_cloud_item(cloud_account_table& accounts, const cloud_provider_registry& providers,
                                           const std::string& key, const std::string& id, const file_path& target,
                                           download_progress progress);

// The listing task of the account `key`: the items since the slot's last
// update (the whole library before the first) up to `today` ("%04d-%02d-%02d",
// UTC) into `sink`; when every page arrived the slot's last update becomes
// `today`. The listing's failure, with the last update kept, otherwise.
platform::result<void> list_cloud_account(cloud_account_table& accounts, const cloud_provider_registry& providers,
                                          const std::string& key, const cloud_item_sink& sink, const std::string& today);

}  // namespace te
