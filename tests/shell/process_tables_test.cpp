// Tests of the tables set at start: the service identifiers read from the
// installation's file and the registry of cloud providers.
#include "shell/cloud_providers.h"
#include "shell/service_identifiers.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceIdentifiers, ReadsTheFileAndLeavesMissingOnesEmpty)
{
    const test_support::temp_folder folder;
    const std::string path = folder.write("services.conf",
                                          "# supplied with the installation\n"
                                          "google_photos_client_id = gp-id.apps \n"
                                          "places_key=plk\n"
                                          "facebook_app_id=\n");
    const te::service_identifiers ids = te::read_service_identifiers(path);
    EXPECT_EQ(ids.google_photos_client_id, "gp-id.apps");
    EXPECT_EQ(ids.places_key, "plk");
    EXPECT_EQ(ids.google_photos_client_secret, "");
    EXPECT_EQ(ids.facebook_app_id, "");

    const te::service_identifiers none = te::read_service_identifiers(folder / "missing.conf");
    EXPECT_EQ(none.places_key, "");

    const std::string message = te::missing_identifier_message("Google Photos", "google_photos_client_secret", path);
    EXPECT_EQ(message, "Google Photos is not available: this installation gives no \"google_photos_client_secret\" in " +
                           path + ".");
}

TEST(CloudProviderRegistry, FindsTheThreeServicesAndTheNullProviderOtherwise)
{
    const te::cloud_provider_registry registry;
    ASSERT_EQ(registry.providers().size(), 3u);
    EXPECT_EQ(registry.find("gp").display_name(), "Google Photos");
    EXPECT_EQ(registry.find("od").display_name(), "Microsoft OneDrive");
    EXPECT_EQ(registry.find("fb").display_name(), "Facebook");

    te::cloud_provider_i& unknown = registry.find("zz");
    EXPECT_EQ(unknown.code(), "");
    EXPECT_EQ(&unknown, &registry.find(""));
    std::string why;
    EXPECT_FALSE(unknown.refresh_listing(why));
    EXPECT_FALSE(why.empty());
}

TEST(CloudProviderRegistry, ProvidersWithoutAClientOpenAndFetchNothingAndSayWhy)
{
    const test_support::temp_folder folder;
    const std::string target = folder / "IMG_1.jpg";
    const te::settings::cloud_account account{"*gp0badf00d", "me", "gp", "token", "scope", ""};
    const te::cloud_provider_registry& registry = te::cloud_providers();
    for (const std::string code : {"gp", "od", "fb", "zz"}) {
        SCOPED_TRACE(code);
        te::cloud_provider_i& provider = registry.find(code);
        std::string why;
        EXPECT_EQ(provider.web_url(account, "AF1Qip", why), "");
        EXPECT_FALSE(why.empty());
        why.clear();
        EXPECT_FALSE(provider.download(account, "AF1Qip", target, why));
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

}  // namespace
