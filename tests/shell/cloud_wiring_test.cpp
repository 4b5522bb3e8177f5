// Tests of the online photo accounts in the running window, against a fake
// photo library on loopback HTTPS that the services configuration names
// (with its test authority as "ca_file"): the window lists every account
// slot at its creation into the index, a search that names no folder shows
// the account's photos, the grid's thumbnails come from the service, a
// complete listing moves the slot's last update to today, leaving the
// settings page lists again from that day, and "Open in browser" hands the
// shown photo's page at the service to the browser, and the picture
// commands (desktop background) take a listed photo's original.
#include "shell/frame_content.h"
#include "shell/frame_delegate.h"
#include "shell/run_services.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "views/items_source.h"
#include "views/texture_state.h"

#include "catalogue/file_item.h"
#include "media/audio_output.h"
#include "platform/removable_volumes.h"
#include "commands/command.h"
#include "commands/current_image.h"
#include "commands/item_actions.h"
#include "commands/picture_handoff_commands.h"
#include "platform/file_system.h"
#include "shell/app_frame.h"
#include "shell/cloud_listing.h"
#include "shell/cloud_providers.h"
#include "shell/settings_page_services.h"
#include "shell/settings_values.h"
#include "shell/version_check.h"
#include "support/event_pump.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "ui/modal_loop.h"
#include "web/oauth_sign_in.h"
#include "web/tls_test_server.h"
#include "frame_fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QTextBrowser>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>

namespace cloud_wiring_test {

using test_support::test_reply;

// How the photo library misbehaves in a test.
enum class library_fault { none, drips_its_listing };

// The photo library's answers: one photo, its rendition and its token.
test_reply library_answer(const std::string& request, const std::string& host, const std::string& jpeg,
                          library_fault fault = library_fault::none)
{
    const std::string line = request.substr(0, request.find("\r\n"));
    if (line.rfind("POST /token ", 0) == 0)
        return {200, R"({"access_token":"fresh","expires_in":3600})"};
    const std::string item = R"({"id":"cloud-1","filename":"beach.jpg","baseUrl":"https://)" + host
        + R"(/r/cloud-1","mediaMetadata":{"creationTime":"2024-05-01T10:00:00Z","width":"64","height":"48","photo":{}}})";
    if (line.rfind("GET /v1/mediaItems?pageSize=100 ", 0) == 0 || line.rfind("POST /v1/mediaItems:search", 0) == 0) {
        test_reply page{200, R"({"mediaItems":[)" + item + "]}"};
        if (fault == library_fault::drips_its_listing) {
            // 1.1 KB a second, just above the stall speed: ten minutes.
            page.body.resize(660'000, ' ');
            page.drip_ms = 100;
            page.drip_bytes = 110;
        }
        return page;
    }
    if (line.rfind("GET /r/cloud-1=w", 0) == 0 || line.rfind("GET /r/cloud-1=d ", 0) == 0)
        return {200, jpeg, "image/jpeg"};
    if (line.rfind("GET /v1/mediaItems/cloud-1 ", 0) == 0)  // the listing names no web page
        return {200, R"({"baseUrl":"https://)" + host + R"(/r/cloud-1","productUrl":"https://photos.test/p/cloud-1"})"};
    return {404, R"({"error":"no route"})"};
}

class CloudWiring : public frame_test::frame_fixture {
protected:
    CloudWiring()
    {
        std::filesystem::create_directory(photos);
        home.write("config/Tessavorin/services.conf",
                   "google_photos_client_id = gid\ngoogle_photos_client_secret = gsecret\n"
                   "google_token_host = " + library.host() + "\ngoogle_token_path = /token\n"
                   "google_library_host = " + library.host() + "\nca_file = " + library.ca_file() + "\n");
        // A refresh token of this test alone: the run's account table keeps
        // each account's state (its access token) by key.
        const std::string token = "refresh-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
        values.change_texts([&](te::settings::texts& t) {
            t.cloud_accounts[0] = {te::cloud_account_key("gp", token), "Holiday", "gp", token, "photos", ""};
        });
    }

    ~CloudWiring() override { content.run().stop(); }

    // Pumps the window's events until `done`, a minute at most.
    bool pump_at_most(const std::function<bool()>& done)
    {
        return test_support::pump_until(done, 60'000);
    }

    // The request lines the library received beginning with `prefix`.
    std::size_t asked(const std::string& prefix)
    {
        std::size_t count = 0;
        for (const std::string& request : library.requests())
            count += request.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    // The listed cloud item, or null.
    std::shared_ptr<te::file_item> listed_cloud_item()
    {
        for (const auto& file : content.state().selection().items().files)
            if (file->origin == te::origin_cloud_listing)
                return file;
        return nullptr;
    }

    // Opens `frame` on the content and searches for "beach" until the
    // listed photo is among the items; a failure saying which step did not
    // come within a minute.
    testing::AssertionResult open_on_listed_photo(te::app_frame& frame)
    {
        content.attach(frame);
        frame.open();
        if (!pump_at_most([&] { return content.run().index.cloud_count() == 1; }))
            return testing::AssertionFailure() << "the account was not listed into the index";
        if (!content.state().navigation().navigate(te::search_t::parse("beach")))
            return testing::AssertionFailure() << "the search was refused";
        if (!pump_at_most([&] { return listed_cloud_item() != nullptr; }))
            return testing::AssertionFailure() << "the search does not show the listed photo";
        return testing::AssertionSuccess();
    }

    std::string jpeg = test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg");
    std::atomic<library_fault> fault{library_fault::none};
    test_support::tls_test_server library{
        [this](const std::string& request) { return library_answer(request, library.host(), jpeg, fault.load()); }};
};

TEST_F(CloudWiring, TheWindowListsTheAccountAndShowsItsPhotosWithTheirThumbnails)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, home / "photos", false, false);
    content.attach(frame);
    frame.open();
    ASSERT_TRUE(pump_at_most([&] { return content.run().index.cloud_count() == 1; }))
        << "the window's creation lists the account into the index";
    EXPECT_EQ(asked("GET /v1/mediaItems?pageSize=100 "), 1u) << "the first listing takes the whole library";
    ASSERT_TRUE(pump_at_most([&] { return values.texts_snapshot().cloud_accounts[0].last_update == te::utc_day_text(); }))
        << "a complete listing moves the slot's last update to today";

    ASSERT_TRUE(content.state().navigation().navigate(te::search_t::parse("beach")));
    ASSERT_TRUE(pump_at_most([&] { return listed_cloud_item() != nullptr; })) << "a search without folders shows it";
    const std::shared_ptr<te::file_item> photo = listed_cloud_item();
    EXPECT_STREQ(photo->name.c_str(), "beach.jpg");
    // What the grid asks when it paints the item (the offscreen window
    // draws nothing).
    const std::vector<std::shared_ptr<te::drawable_item>> visible{photo};
    content.thumbnails().request(visible, {});
    ASSERT_TRUE(pump_at_most([&] { return asked("GET /r/cloud-1=w") > 0 && photo->thumbnail.bytes().size() > 0; }))
        << "the grid's thumbnail comes from the service";

    content.reactions().refresh_cloud_accounts();  // leaving the settings page
    ASSERT_TRUE(pump_at_most([&] { return asked("POST /v1/mediaItems:search") == 1; }))
        << "a later listing asks from the day of the last one";
    frame.close();
}

// Closing the window stops a listing that the service drips: the window's
// workers are joined at once, not after the page's ten minutes (the bound
// leaves room for a loaded machine, where a close takes some seconds).
TEST_F(CloudWiring, ClosingTheWindowEndsAListingThatDripsAtOnce)
{
    fault = library_fault::drips_its_listing;
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, home / "photos", false, false);
    content.attach(frame);
    frame.open();
    ASSERT_TRUE(pump_at_most([&] { return asked("GET /v1/mediaItems?pageSize=100 ") == 1; }));
    QDeadlineTimer dripping(500);
    ASSERT_TRUE(pump_at_most([&] { return dripping.hasExpired(); }));  // the page is coming, slowly
    const auto start = std::chrono::steady_clock::now();
    frame.close();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(30)) << "closing waited for the service";
    EXPECT_EQ(content.run().index.cloud_count(), 0u) << "the page never came";
    EXPECT_TRUE(values.texts_snapshot().cloud_accounts[0].last_update.empty()) << "an incomplete listing";
}

// Pop-ups of the test end at once, as if closed; they are counted.
class closing_loop final : public ui::modal_loop_i {
public:
    void run(platform::event&) override { ++runs; }
    int runs = 0;
};

TEST_F(CloudWiring, OpenInBrowserHandsTheServicesPageOfAListedPhotoToTheBrowser)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, home / "photos", false, false);
    ASSERT_TRUE(open_on_listed_photo(frame));
    content.state().media().set_shown_item(listed_cloud_item());

    QTextBrowser browser;  // stands in for the desktop's web browser
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "setSource");
    closing_loop popups;
    {
        const ui::modal_loop_scope installed(content.state().context(), popups);
        te::open_in_browser(content.state(), content.state().options().cloud_providers());
        EXPECT_TRUE(pump_at_most([&] { return !browser.source().isEmpty() || popups.runs > 0; }));
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(browser.source().toString().toStdString(), "https://photos.test/p/cloud-1");
    EXPECT_EQ(popups.runs, 0) << "no failure was told";
    EXPECT_EQ(asked("GET /v1/mediaItems/cloud-1 "), 1u) << "the page the listing lacked was asked for";
    frame.close();
}

// Desktop Background (and every command that takes the picture on
// screen) works on a listed photo: the original is fetched from the
// service on a worker into a temporary file, handed over whole, and the
// file is removed again.
TEST_F(CloudWiring, ThePictureCommandsTakeTheOriginalOfAListedPhoto)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, home / "photos", false, false);
    ASSERT_TRUE(open_on_listed_photo(frame));
    content.state().selection().select(listed_cloud_item(), /*toggle=*/false, /*extend=*/false);
    EXPECT_TRUE(te::make_desktop_background_command()->enabled(content.state())) << "a photo, though not local";

    const auto temporary_files = [] {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(platform::run_temp_folder()))
            count += entry.path().extension() == ".jpg" ? 1 : 0;
        return count;
    };
    const std::size_t before = temporary_files();
    std::optional<pix::image> handed;
    te::with_current_image(content.state(), [&handed](pix::image picture) { handed = std::move(picture); });
    ASSERT_TRUE(pump_at_most([&] { return handed.has_value(); })) << "the picture was handed over";
    EXPECT_EQ(asked("GET /r/cloud-1=d "), 1u) << "the original, not a rendition";
    EXPECT_TRUE(handed->is_complete());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(handed->bytes().data()), handed->bytes().size()), jpeg);
    EXPECT_EQ(temporary_files(), before) << "the fetched file is removed";
    frame.close();
}

// The side panel, the large view and full screen show a listed photo's
// picture, not the placeholder that stands in until it comes: the display
// element of the selected photo asks the service for a rendition of at
// most 1920 x 1080 on a worker and shows what it sends.
TEST_F(CloudWiring, TheDisplayShowsTheServicesRenditionOfAListedPhoto)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, home / "photos", false, false);
    ASSERT_TRUE(open_on_listed_photo(frame));
    content.state().selection().select(listed_cloud_item(), /*toggle=*/false, /*extend=*/false);
    content.state().playback().update_display();
    const std::vector<std::shared_ptr<te::texture_state>>& elements = content.state().media().elements();
    ASSERT_FALSE(elements.empty());
    const std::shared_ptr<te::texture_state> shown = elements.front();
    ASSERT_EQ(shown->item, listed_cloud_item());
    EXPECT_TRUE(shown->placeholder) << "no thumbnail was asked for: the placeholder stands in";

    shown->set_layout_rect(content.state().playback().services(), {0, 0, 800, 600});  // the side panel's place
    ASSERT_TRUE(pump_at_most([&] { return !shown->placeholder; })) << "the rendition came";
    EXPECT_EQ(asked("GET /r/cloud-1=w1920-h1080 "), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown->picture.bytes().data()), shown->picture.bytes().size()),
              jpeg);
    frame.close();
}

// The accounts' run state (access tokens, address caches) belongs to the
// settings it follows: a second run's settings start without the first's.
// The page the browser shows at the end of a sign-in from the settings
// page links to the program's web site as the configuration names it.
TEST_F(CloudWiring, TheSignInsAnswerPageLinksToTheConfiguredSite)
{
    home.write("config/Tessavorin/services.conf",
               test_support::read_file(home / "config/Tessavorin/services.conf") + "product_site = https://site.test/\n");
    te::settings_page_services services({values, content.run(), {}, {}, [] { return static_cast<QWidget*>(nullptr); },
                                         content.state().spelling(), context});
    const te::web_response page = te::make_reply_page("<h1>hi</h1>", services.sign_in_setup().page_links);
    EXPECT_NE(page.body.find("<a href = 'https://site.test'>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("'https://site.test/static/css/screen.css'"), std::string::npos);
    EXPECT_EQ(page.body.find("tessavorin.org"), std::string::npos) << page.body;
}

TEST(CloudAccounts, EachRunsSettingsKeepTheirOwnAccountStates)
{
    const auto with_account = [](te::settings& values) {
        values.change_texts([](te::settings::texts& texts) {
            texts.cloud_accounts[0].name = "Holiday";
            texts.cloud_accounts[0].provider = "google";
            texts.cloud_accounts[0].refresh_token = "refresh";
        });
    };
    te::settings first;
    with_account(first);
    const std::string key = te::cloud_accounts(first).slots()[0].key;
    ASSERT_FALSE(key.empty());
    te::cloud_accounts(first).find(key).access_token = "token of the first run";
    EXPECT_EQ(te::cloud_accounts(first).find(key).access_token, "token of the first run") << "kept for the run";

    te::settings second;
    with_account(second);
    EXPECT_EQ(te::cloud_accounts(second).find(key).access_token, "");
}

}  // namespace cloud_wiring_test
