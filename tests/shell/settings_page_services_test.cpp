// tests/shell/settings_page_services_test.cpp: the settings page's values
// over the program's settings: every value the page edits reaches its
// setting and comes back, and survives a save and a load (a restart) of
// the settings file.
#include "shell/settings_page_services.h"

#include "platform/registry.h"
#include "platform/secret_store.h"
#include "shell/settings_values.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>

namespace settings_page_services_test {

// Every value away from its default.
te::settings_page_values changed_values()
{
    // A field left at its default would compare equal after the restart even if it were never
    // stored. A new field on the page therefore needs a changed value here to be covered.
    te::settings_page_values page;
    page.favourite_tags = "sea sky";
    // Slot 3 is empty by default, so this also shows that a later slot keeps its position.
    page.favourite_titles[3] = "Holidays";
    page.favourite_paths[3] = "#holiday";
    page.show_rotated = false;
    page.hidden = true;
    page.show_duplicate_markers = false;
    page.show_sidecar_markers = false;
    page.confirm = false;
    page.overwrite_gps_coordinates = true;
    page.slideshow_delay = 17;
    page.create_originals = false;
    page.quality = 64;
    page.check_for_updates = false;
    page.install_updates = false;
    page.is_tester = true;
    page.use_gpu = false;
    page.use_d3d11va = true;
    page.send_crash_dumps = true;
    page.index_pictures = false;
    page.index_video = false;
    page.index_music = false;
    page.index_desktop = false;
    page.index_download = false;
    page.index_documents = false;
    page.index_dropbox = false;
    page.index_skydrive = false;
    page.index_google_drive = false;
    page.index_paths[0] = "/srv/photos";
    // The leading minus is part of the stored text and has to come back unchanged.
    page.index_paths[7] = "-/srv/photos/private";
    return page;
}

TEST(SettingsPageValues, EveryValueReachesItsSettingAndSurvivesARestart)
{
    test_support::temp_folder home;
    test_support::scoped_env env;
    env.set("HOME", home.path().c_str());
    // By the XDG convention this variable takes precedence over HOME, so one inherited from the
    // caller would lead away from the temporary folder.
    env.set("XDG_CONFIG_HOME", nullptr);
    platform::secret_store secrets(std::make_unique<platform::null_secret_backend>());

    te::settings values;
    const te::settings_page_values defaults = te::page_values_of(values);
    te::settings_page_values expected;  // the texts aside, the page's defaults are the settings'
    expected.favourite_tags = defaults.favourite_tags;
    expected.favourite_titles = defaults.favourite_titles;
    expected.favourite_paths = defaults.favourite_paths;
    EXPECT_EQ(defaults, expected);
    EXPECT_EQ(defaults.favourite_titles[0], "Last 7 days");

    const te::settings_page_values changed = changed_values();
    // From here the values are checked twice, first directly in the settings and then through the
    // page again, so an error that cancels itself out in the two conversions would still show for
    // the fields checked directly.
    te::store_page_values(values, changed);
    EXPECT_TRUE(values.hidden.load());
    EXPECT_EQ(values.quality.load(), 64);
    EXPECT_EQ(values.texts_snapshot().index_paths[7], "-/srv/photos/private");
    EXPECT_EQ(te::page_values_of(values), changed);

    {
        // The block ends this store before another one opens the file. The save's result is
        // dropped because the comparison after the load is the real check.
        platform::registry store;
        (void)values.save(store, secrets, 1);
    }
    platform::registry reopened;
    te::settings restarted;
    // A fresh settings object takes part, so whatever matches must have come from the store. Day 2
    // follows the save on day 1, as in a later run.
    restarted.load(reopened, secrets, 2);
    EXPECT_EQ(te::page_values_of(restarted), changed);
}

}  // namespace settings_page_services_test
