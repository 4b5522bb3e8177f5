// Tests of what start-up reads from the settings: the first run in a
// scratch home (defaults, the Pictures folder, the index folders as recent
// folders) and a later run (loaded values and the saved address).
#include "shell/start_settings.h"

#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "platform/secret_store.h"
#include "shell/settings_values.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class StartSettings : public testing::Test {
protected:
    StartSettings()
    {
        env.set("HOME", home.path().c_str());
        env.set("XDG_CONFIG_HOME", (home / "config").c_str());
        std::filesystem::create_directories(home / "config");
        for (const char* folder : {"Photos", "Music"})
            std::filesystem::create_directory(home / folder);
        std::ofstream(home / "config/user-dirs.dirs")
            << "XDG_PICTURES_DIR=\"$HOME/Photos\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n";
    }

    test_support::temp_folder home;
    test_support::scoped_env env;
    platform::secret_store secrets{std::make_unique<platform::null_secret_backend>()};
    platform::null_removable_volumes volumes;
};

TEST_F(StartSettings, TheFirstRunKeepsDefaultsAndStartsInPictures)
{
    platform::registry store;
    ASSERT_TRUE(store.created());
    te::settings values;
    values.volume = 5;  // not a default: proves nothing was loaded over it
    const te::start_settings start = te::load_start_settings(store, values, secrets, volumes);
    EXPECT_TRUE(start.first_run);
    EXPECT_EQ(start.address, home / "Photos");
    EXPECT_EQ(start.recent_folders,
              (std::vector<te::folder_path>{te::folder_path(home / "Music"), te::folder_path(home / "Photos")}));
    EXPECT_EQ(values.volume, 5);
    EXPECT_EQ(values.instantiations, 1);
}

TEST_F(StartSettings, LaterRunsLoadTheSettingsAndTheSavedAddress)
{
    {
        platform::registry store;
        ASSERT_TRUE(store.write_dword(nullptr, "Volume", 250));
        ASSERT_TRUE(store.write_dword(nullptr, "Instantiations", 7));
        ASSERT_TRUE(store.write_string("rating:5", nullptr, "Address"));
    }
    platform::registry store;
    ASSERT_FALSE(store.created());
    te::settings values;
    const te::start_settings start = te::load_start_settings(store, values, secrets, volumes);
    EXPECT_FALSE(start.first_run);
    EXPECT_EQ(start.address, "rating:5");
    EXPECT_TRUE(start.recent_folders.empty());
    EXPECT_EQ(values.volume, 250);
    EXPECT_EQ(values.instantiations, 8);
}

// A password an older version left in the settings file serves the run
// and is gone from the file once the start has read it.
TEST_F(StartSettings, ACredentialInTheFileLeavesItAtTheStart)
{
    {
        platform::registry store;
        ASSERT_TRUE(store.write_string("old-pass", "Email", "GooglePassword"));
    }
    platform::registry store;
    te::settings values;
    (void)te::load_start_settings(store, values, secrets, volumes);
    EXPECT_EQ(values.texts_snapshot().email_google_password, "old-pass");
    std::ifstream file(home / "config/Tessavorin/Tessavorin.conf");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("old-pass"), std::string::npos) << text;
}

}  // namespace
