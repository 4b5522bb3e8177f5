// Tests of what start-up reads from the settings: the first run in a
// scratch home (defaults, the Pictures folder, the index folders as recent
// folders) and a later run (loaded values and the saved address).
#include "shell/start_settings.h"

#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "platform/secret_store.h"
#include "shell/settings_values.h"
#include "support/map_keyring.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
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
    EXPECT_TRUE(start.welcome) << "\"First\" starts set";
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

// The settings file as text.
std::string settings_text(const test_support::temp_folder& home)
{
    std::ifstream file(home / "config/Tessavorin/Tessavorin.conf");
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A password an older version left in the settings file serves the run.
// With a keyring it moves there and is gone from the file once the start
// has read it. Without one it cannot be kept: the start says so, naming it,
// while it is still in the file, and it leaves the file at the close.
TEST_F(StartSettings, ACredentialInTheFileLeavesItOnlyWhereItIsKeptOrAfterTheUserWasTold)
{
    for (const bool keyring_answers : {true, false}) {
        SCOPED_TRACE(keyring_answers ? "with a keyring" : "without a keyring");
        {
            platform::registry store;
            ASSERT_TRUE(store.write_string("old-pass", "Email", "GooglePassword"));
        }
        std::map<std::string, std::string> keyring;
        platform::secret_store run_secrets{keyring_answers ? std::unique_ptr<platform::secret_backend_i>(
                                                                 std::make_unique<test_support::map_keyring>(keyring))
                                                           : std::make_unique<platform::null_secret_backend>()};
        platform::registry store;
        te::settings values;
        const te::start_settings start = te::load_start_settings(store, values, run_secrets, volumes);
        EXPECT_EQ(values.texts_snapshot().email_google_password, "old-pass");
        if (keyring_answers) {
            EXPECT_EQ(start.keyring_notice, "");
            EXPECT_EQ(keyring["Email/GooglePassword"], "old-pass");
            EXPECT_EQ(settings_text(home).find("old-pass"), std::string::npos) << settings_text(home);
            continue;
        }
        EXPECT_NE(start.keyring_notice.find("No keyring"), std::string::npos) << start.keyring_notice;
        EXPECT_NE(start.keyring_notice.find("Email/GooglePassword"), std::string::npos) << start.keyring_notice;
        EXPECT_NE(settings_text(home).find("old-pass"), std::string::npos) << "still there while the user is told";
        EXPECT_EQ(values.save(store, run_secrets, 1).error().error, ENOKEY);
        ASSERT_TRUE(store.save().ok());
        EXPECT_EQ(settings_text(home).find("old-pass"), std::string::npos) << "gone after the close";
    }
}

// The same start on the program's own keyring link (libsecret) when no
// session bus answers, as on a desktop without a keyring: the credential
// serves the run, the notice names it, and no text of the notice or of the
// file that the start shows holds the password itself.
TEST_F(StartSettings, WithoutASessionBusTheRealKeyringLinkGivesTheNotice)
{
    env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tessavorin-test-bus");
    {
        platform::registry store;
        ASSERT_TRUE(store.write_string("old-pass", "Email", "GooglePassword"));
    }
    platform::secret_store run_secrets(platform::make_libsecret_backend());
    ASSERT_FALSE(run_secrets.keyring_answers());
    platform::registry store;
    te::settings values;
    const te::start_settings start = te::load_start_settings(store, values, run_secrets, volumes);
    EXPECT_EQ(values.texts_snapshot().email_google_password, "old-pass");
    EXPECT_NE(start.keyring_notice.find("Email/GooglePassword"), std::string::npos) << start.keyring_notice;
    EXPECT_EQ(start.keyring_notice.find("old-pass"), std::string::npos) << start.keyring_notice;
    EXPECT_NE(settings_text(home).find("old-pass"), std::string::npos) << "still there while the user is told";
}

}  // namespace
