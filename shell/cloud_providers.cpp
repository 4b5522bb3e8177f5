// shell/cloud_providers.cpp: the configuration through service_file and
// the run's accounts.
#include "shell/cloud_providers.h"

#include "shell/service_file.h"

namespace te {

namespace {

// Sets `value` from `key` of `file` when the file gives it.
void read_text(const service_file& file, const char* key, std::string& value)
{
    // A key that is present but empty counts as missing, so an empty "google_scope" keeps the
    // default scope.
    std::string text = file.text(key);
    if (!text.empty())
        value = std::move(text);
}

}  // namespace

// The client identifiers come through read_service_identifiers, the hosts, paths and scope from
// the same file by key. A new overridable text needs a field in the config and a row in the table
// below.
cloud_service_config read_cloud_service_config(const std::string& path)
{
    const service_identifiers ids = read_service_identifiers(path);
    cloud_service_config config;
    config.google_client_id = ids.google_photos_client_id;
    config.google_client_secret = ids.google_photos_client_secret;
    config.onedrive_client_id = ids.onedrive_client_id;
    config.facebook_app_id = ids.facebook_app_id;
    config.facebook_app_secret = ids.facebook_app_secret;
    const service_file file(path);
    // The pointers lead into `config`, so the loop writes straight to its fields, and those
    // without a value in the file keep their defaults.
    const std::pair<const char*, std::string*> texts[] = {
        {"google_auth_host", &config.google_auth_host},
        {"google_auth_path", &config.google_auth_path},
        {"google_token_host", &config.google_token_host},
        {"google_token_path", &config.google_token_path},
        {"google_library_host", &config.google_library_host},
        {"google_scope", &config.google_scope},
        {"onedrive_login_host", &config.onedrive_login_host},
        {"onedrive_auth_path", &config.onedrive_auth_path},
        {"onedrive_token_path", &config.onedrive_token_path},
        {"facebook_web_host", &config.facebook_web_host},
        {"facebook_auth_path", &config.facebook_auth_path},
        {"facebook_graph_host", &config.facebook_graph_host},
        {"facebook_token_path", &config.facebook_token_path},
        {"facebook_library_host", &config.facebook_library_host},
    };
    for (const auto& [key, value] : texts)
        read_text(file, key, *value);
    fetch_options limits;
    // 16 << 20 is 16,777,216 bytes, or 16 MiB.
    limits.max_body = 16 << 20;
    // JSON pages and tokens come in seconds; renditions and originals are
    // held to the rate floor instead (web/photo_library_provider.cpp).
    limits.total_timeout_ms = 30'000;
    config.options = service_fetch_options(ids, limits);
    return config;
}

// Copies the settings' slots into the table on every call, so an account added or removed in the
// settings is seen at the next call without any notice. Callers should come through here rather
// than keep the table's slots themselves.
cloud_account_table& cloud_accounts(const settings& values)
{
    cloud_account_table& table = values.cloud_account_states();
    std::array<cloud_account_slot, cloud_account_slots> slots;
    const auto& accounts = values.texts_snapshot().cloud_accounts;
    // Bounded by both sizes: if the settings hold fewer accounts than the table has slots, the
    // remaining slots stay empty.
    for (std::size_t i = 0; i < slots.size() && i < accounts.size(); ++i)
        slots[i] = {accounts[i].key, accounts[i].name, accounts[i].provider, accounts[i].refresh_token,
                    accounts[i].scope, accounts[i].last_update};
    table.load_slots(slots);
    return table;
}

// The causes are tried in order: a missing identifier hides `failure`, because nothing can work
// until the file has it.
std::string cloud_failure_text(const cloud_provider_i& provider, const std::string& failure,
                               const std::string& config_path)
{
    const std::string missing = provider.missing_identifier();
    if (!missing.empty())
        return missing_identifier_message(provider.display_name(), missing.c_str(), config_path);
    // The name "?" marks a provider that stands for no service, so its display name would tell the
    // user nothing.
    if (std::string(provider.name()) == "?")
        return "No online service serves this account.";
    // With the failure "Timed out" and the display name "Photos" this gives "Timed out (Photos)".
    return failure + " (" + provider.display_name() + ")";
}

}  // namespace te
