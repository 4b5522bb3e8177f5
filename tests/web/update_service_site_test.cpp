// tests/web/update_service_site_test.cpp: the daily version check against a
// product site on loopback HTTPS: the first start of a day sends its report
// to "/ver" and stores the versions the site answers; a later start only
// asks "/locate"; the answer's place reaches the settings; with
// "InstallUpdates" off nothing is downloaded, with it on the newer version
// is fetched from the site's setup address (a tester's from the test
// release's).
#include "platform/secret_store.h"
#include "shell/update_service.h"
#include "shell/version_check.h"

#include "support/temp_folder.h"
#include "support/versions.h"
#include "tls_test_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace update_service_site_test {

// The request line's path of every request the site received.
std::vector<std::string> paths_asked(const test_support::tls_test_server& site)
{
    std::vector<std::string> paths;
    for (const std::string& request : site.requests()) {
        const std::size_t start = request.find(' ') + 1;
        paths.push_back(request.substr(start, request.find(' ', start) - start));
    }
    return paths;
}

class UpdateServiceSite : public testing::Test {
protected:
    UpdateServiceSite()
        : site([](const std::string& request) {
              test_support::test_reply reply;
              if (request.rfind("GET /ver?", 0) == 0 || request.rfind("GET /locate ", 0) == 0)
                  reply.body = R"({"current_version":")" + test_support::newer_major_version() +
                               R"(","test_version":")" + test_support::newer_major_version(1, 3) +
                               R"(","city":"Oslo","country":"Norway","latlon":"59.9,10.7"})";
              else
                  reply = {404, "<html>Not Found</html>", "text/html"};
              return reply;
          })
    {
        te::update_config config;
        config.site.address = site.url("");
        config.options = test_support::trusting_options(site);
        config.trust.publisher_certificate = "a pinned certificate";  // never reached: the site has no update
        config.os = "12.0";
        config.data_folder = data.path();
        service = std::make_unique<te::web_update_service>(config);
        values.instantiations = 26;
        values.features = std::uint64_t{1} << 32;
        values.install_updates = false;
    }

    // One start's check, with the answer's task run as the window would.
    void check()
    {
        te::check_for_updates(context, values, *service, ui_queue, {});
        ui_queue.run();
    }

    test_support::tls_test_server site;
    test_support::temp_folder data;
    std::unique_ptr<te::web_update_service> service;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings values;
    platform::task_queue ui_queue;
};

TEST_F(UpdateServiceSite, TheFirstStartReportsAndALaterStartOnlyLocates)
{
    check();
    ASSERT_EQ(paths_asked(site), (std::vector<std::string>{"/ver?v=" + test_support::current_version() + "&f=1&ft=100000000&i=1a&os=12.0"}))
        << "InstallUpdates off: the versions are stored, nothing is downloaded";
    EXPECT_EQ(values.texts_snapshot().available_version, test_support::newer_major_version());
    EXPECT_EQ(values.texts_snapshot().available_test_version, test_support::newer_major_version(1, 3));
    EXPECT_FALSE(values.first);
    EXPECT_EQ(values.features, 0u) << "the sent features are cleared";

    values.not_run_today = false;
    values.record_features(0x4);
    check();
    EXPECT_EQ(paths_asked(site).back(), "/locate");
    EXPECT_EQ(paths_asked(site).size(), 2u);
    EXPECT_EQ(values.features, 0x4u) << "a later start sends and clears nothing";
}

TEST_F(UpdateServiceSite, InstallUpdatesOnFetchesTheNewerVersionAndStagesNothingUnverified)
{
    values.install_updates = true;
    check();
    const std::vector<std::string> asked = paths_asked(site);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "/TessavorinSetup.zip");
    EXPECT_EQ(te::newest_staged_version(data / "versions", test_support::current_version(), {}), std::nullopt) << "the site's error page stages nothing";
    const auto refused = service->stage(test_support::newer_major_version(), false);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.text().find("404"), std::string::npos) << refused.text();
}

TEST_F(UpdateServiceSite, ATesterFetchesTheTestRelease)
{
    values.install_updates = true;
    values.is_tester = true;
    check();
    const std::vector<std::string> asked = paths_asked(site);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "/TessavorinSetup.Beta.zip");
}

TEST_F(UpdateServiceSite, TheAnswersPlaceReachesTheSettings)
{
    check();
    const te::user_place place = values.texts_snapshot().place;
    EXPECT_EQ(place.city, "Oslo");
    EXPECT_EQ(place.country, "Norway");
    EXPECT_DOUBLE_EQ(place.latitude, 59.9);
    EXPECT_DOUBLE_EQ(place.longitude, 10.7);
}

TEST_F(UpdateServiceSite, TheConfigurationsTrustedRootsReachTheVersionCheck)
{
    const std::string config = data.write("services.conf", "product_site = " + site.url("") + "\nca_file = "
                                                               + site.ca_file() + "\n");
    te::web_update_service configured(te::read_update_config(config, data.path()));
    te::check_for_updates(context, values, configured, ui_queue, {});
    ui_queue.run();
    EXPECT_EQ(values.texts_snapshot().available_version, test_support::newer_major_version());
}

}  // namespace update_service_site_test
