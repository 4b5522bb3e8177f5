// Tests of the tables set at start: the service identifiers and hosts read
// from the installation's file and the registry of cloud providers.
#include "shell/cloud_providers.h"
#include "shell/service_identifiers.h"
#include "shell/settings_values.h"

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// Covers the path from a services.conf file to the cloud providers. The file is read into plain
// structs, te::service_identifiers and te::cloud_service_config, and a te::cloud_provider_registry
// made from the latter finds a provider by its short code. What the file leaves out shows up later
// as a provider that names its missing identifier and does nothing. te::settings carries a
// registry of its own, so two of the tests go through it instead of a config.
TEST(ServiceIdentifiers, ReadsTheFileAndLeavesMissingOnesEmpty)
{
    const test_support::temp_folder folder;
    // The lines differ in form on purpose: a comment, blanks around "=", none at all, a value that
    // itself contains colons, and a key with no value. google_photos_client_secret has no line,
    // and reads as empty just like the key without a value.
    const std::string path = folder.write("services.conf",
                                          "# supplied with the installation\n"
                                          "google_photos_client_id = gp-id.apps \n"
                                          "places_key=plk\n"
                                          "map_host=maps.example.org\n"
                                          "maps_script = https://maps.example.org:8443/maps/api/js\n"
                                          "facebook_app_id=\n");
    const te::service_identifiers ids = te::read_service_identifiers(path);
    EXPECT_EQ(ids.google_photos_client_id, "gp-id.apps");
    EXPECT_EQ(ids.places_key, "plk");
    EXPECT_EQ(ids.maps_script, "https://maps.example.org:8443/maps/api/js") << "a URL is one value";
    EXPECT_EQ(ids.google_photos_client_secret, "");
    EXPECT_EQ(ids.facebook_app_id, "");
    EXPECT_EQ(ids.map_host, "maps.example.org");

    // A file that does not exist is no error: the identifiers stay empty and only the map host has
    // something to fall back on.
    const te::service_identifiers none = te::read_service_identifiers(folder / "missing.conf");
    EXPECT_EQ(none.places_key, "");
    EXPECT_EQ(none.map_host, te::default_map_host) << "the map site has a default";

    const std::string message = te::missing_identifier_message("Google Photos", "google_photos_client_secret", path);
    EXPECT_EQ(message, "Google Photos is not available: this installation gives no \"google_photos_client_secret\" in " +
                           path + ".");
}

TEST(CloudProviderRegistry, FindsTheThreeServicesAndTheNullProviderOtherwise)
{
    const te::settings values;
    const te::cloud_provider_registry& registry = values.cloud_providers();
    EXPECT_EQ(registry.names().size(), 3u);
    EXPECT_STREQ(registry.find("gp").display_name(), "Google Photos");
    EXPECT_STREQ(registry.find("od").display_name(), "Microsoft OneDrive");
    EXPECT_STREQ(registry.find("fb").display_name(), "Facebook");

    te::cloud_provider_i& unknown = registry.find("zz");
    EXPECT_STREQ(unknown.name(), "?");
    // Compares addresses: every unknown code, the empty one included, leads to one shared
    // provider, so callers get a usable reference and need no null check.
    EXPECT_EQ(&unknown, &registry.find(""));
    te::cloud_account_state account;
    EXPECT_FALSE(unknown.refresh_token(account));
    // Even the provider that stands for no service has a text to show the user.
    EXPECT_FALSE(te::cloud_failure_text(unknown, "failed").empty());
}

// A run's settings make its registry from the configuration file of the
// moment, once: settings made after the configuration folder moved meet
// that folder's services, and the first run's registry stays as it was.
TEST(CloudProviderRegistry, EachRunHasTheRegistryOfItsConfiguration)
{
    const test_support::temp_folder configured;
    configured.write("Tessavorin/services.conf", "google_photos_client_id = gp-id\n"
                                                 "google_photos_client_secret = gp-secret\n");
    const test_support::temp_folder bare;
    test_support::scoped_env env;
    // Has to come before the settings are made, since they find services.conf through this
    // variable.
    env.set("XDG_CONFIG_HOME", configured.path().c_str());
    const te::settings first;
    const te::cloud_provider_registry& registry = first.cloud_providers();
    EXPECT_EQ(registry.find("gp").missing_identifier(), "");

    env.set("XDG_CONFIG_HOME", bare.path().c_str());
    const te::settings second;
    // The bare folder has no services.conf, so the first identifier the provider needs is reported
    // as missing.
    EXPECT_EQ(second.cloud_providers().find("gp").missing_identifier(), "google_photos_client_id");
    // Asked again after the variable has changed, the first settings still return the same object,
    // with the identifiers it was made with.
    EXPECT_EQ(&first.cloud_providers(), &registry) << "made once for the run";
    EXPECT_EQ(registry.find("gp").missing_identifier(), "");
}

TEST(CloudProviderRegistry, ProvidersWithoutAClientFetchNothingAndSayWhy)
{
    const test_support::temp_folder folder;
    const std::string target = folder / "IMG_1.jpg";
    te::cloud_service_config config;  // no identifiers configured
    const te::cloud_provider_registry registry(config);
    for (const std::string code : {"gp", "od", "fb", "zz"}) {
        SCOPED_TRACE(code);
        te::cloud_provider_i& provider = registry.find(code);
        te::cloud_account_state account;
        account.provider = code;
        // A token is filled in so that the refusals below do not come from an empty account.
        account.refresh_token = "token";
        EXPECT_EQ(provider.web_url(account, "AF1Qip"), "");
        EXPECT_FALSE(provider.download(account, "AF1Qip", te::file_path(target), {}));
        // A refused download must not leave an empty file behind at the target.
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_FALSE(te::cloud_failure_text(provider, "failed").empty());
    }
    // The text names the key to be filled in, in quotes as it is spelled in services.conf, so the
    // user can find it.
    EXPECT_NE(te::cloud_failure_text(registry.find("gp"), "failed").find("\"google_photos_client_id\""),
              std::string::npos);
}

TEST(CloudServiceConfig, ReadsHostsAndIdentifiersAndKeepsTheDefaults)
{
    const test_support::temp_folder folder;
    const std::string path = folder.write("services.conf",
                                          "google_photos_client_id = gid\n"
                                          "google_photos_client_secret = gsecret\n"
                                          "google_library_host = localhost:8443\n"
                                          "facebook_library_host = photos.example:9443\n"
                                          "ca_file = /tmp/ca.pem\n");
    const te::cloud_service_config config = te::read_cloud_service_config(path);
    EXPECT_EQ(config.google_client_id, "gid");
    EXPECT_EQ(config.google_client_secret, "gsecret");
    EXPECT_EQ(config.google_library_host, "localhost:8443");
    EXPECT_EQ(config.facebook_library_host, "photos.example:9443");
    EXPECT_EQ(config.options.ca_file, "/tmp/ca.pem");
    // Compared with a freshly made config instead of a literal: a key that the file lacks must
    // leave the default untouched.
    EXPECT_EQ(config.google_token_host, te::cloud_service_config().google_token_host);
    EXPECT_EQ(config.google_token_path, "/oauth2/v4/token");
    // Listing pages and tokens are JSON: they come within seconds, not in
    // the hours their cap would take at the stall speed.
    EXPECT_GT(config.options.total_timeout_ms, 0);
    // Together with the check above this keeps the limit set, and at one minute or less.
    EXPECT_LE(config.options.total_timeout_ms, 60'000);
    const te::cloud_provider_registry registry(config);
    // Google Photos has both its id and its secret from the file, so nothing is missing. The file
    // gives nothing for OneDrive, whose first missing key is reported.
    EXPECT_EQ(registry.find("gp").missing_identifier(), "");
    EXPECT_EQ(registry.find("od").missing_identifier(), "onedrive_client_id");
}

}  // namespace
