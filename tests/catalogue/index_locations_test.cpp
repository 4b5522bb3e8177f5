// The index locations from the settings, in a fake home with fake volumes.
#include "catalogue/index_locations.h"
#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

// Turns index settings into the sets of folders to walk and to leave out, and reads such settings
// back from the registry. The fixture points HOME and XDG_CONFIG_HOME at a temporary folder and
// fills it before each test, so the folders of the real user play no part. The volumes come from a
// fixed list instead of the mounted ones. Results are compared as sets of shortened path texts,
// because the folders arrive in unordered sets.
class fake_volumes final : public platform::removable_volumes_i {
public:
    std::vector<platform::removable_volume> list() const override
    {
        // Two labels differ only in case, to catch a match that ignores it. The empty label must
        // not be matched by the lone "-" entry of the settings, which has nothing after its minus.
        return {{"/media/u/HOLIDAY", "HOLIDAY"}, {"/media/u/holiday", "holiday"}, {"/media/u/WORK", "WORK"},
                {"/media/u/NONAME", ""}};
    }
};

class IndexLocations : public testing::Test {
protected:
    IndexLocations()
    {
        env.set("HOME", home.path().c_str());
        env.set("XDG_CONFIG_HOME", (home / ".config").c_str());
        home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pics\"\nXDG_VIDEOS_DIR=\"$HOME/Vids\"\n"
                                             "XDG_MUSIC_DIR=\"$HOME/\"\nXDG_DESKTOP_DIR=\"$HOME/Missing\"\n");
        // Creating "photos/private" also creates "photos", which the settings include. "Missing"
        // from user-dirs.dirs is left out on purpose.
        for (const char* folder : {"Pics", "Vids", "Dropbox", "Google Drive", "photos/private", "other"})
            std::filesystem::create_directories(home / folder);
    }

    std::set<std::string> texts(const std::unordered_set<te::folder_path>& folders) const
    {
        std::set<std::string> out;
        for (const te::folder_path& folder : folders) {
            const std::string text = folder.str();
            // A folder under the temporary home gets "~" for that prefix, so home + "/Pics"
            // becomes "~/Pics"; volume paths stay whole.
            out.insert(text.starts_with(home.path()) ? "~" + text.substr(home.path().size()) : text);
        }
        return out;
    }

    test_support::temp_folder home;
    test_support::scoped_env env;
};

TEST_F(IndexLocations, FoldersFromUserFoldersCloudDrivesPathsAndVolumeLabels)
{
    te::index_settings settings;
    settings.video = false;
    // A minus excludes the entry, also after leading spaces or a tab, and works for paths and
    // labels alike.
    settings.paths = {home / "photos", "  -" + home / "photos/private", "HOLIDAY", "\t-WORK",
                      "/missing/folder", "-", "-" + home / "other", home / "other"};
    const te::index_folders folders = te::index_folders_from_settings(settings, fake_volumes());

    EXPECT_EQ(texts(folders.included),
              (std::set<std::string>{"~/Pics", "~/Dropbox", "~/Google Drive", "~/photos", "/media/u/HOLIDAY"}))
        << "no Videos (switched off), Music (the home itself), Desktop (missing), OneDrive (missing); labels "
           "match byte for byte; a folder both included and excluded is not walked";
    EXPECT_EQ(texts(folders.excluded), (std::set<std::string>{"~/photos/private", "/media/u/WORK", "~/other"}));
    // The folder "2019" was never created: exclusion reaches everything below an excluded folder
    // by its path alone.
    EXPECT_TRUE(te::is_excluded(folders.excluded, te::folder_path(home / "photos/private/2019")));
}

TEST_F(IndexLocations, SettingsReadFromTheStoreKeepDefaultsForMissingValues)
{
    {
        // The writing store ends with this block, so the values below are read through a second
        // store, after the save.
        platform::registry store;
        ASSERT_TRUE(store.write_dword("Index", "Music", 0));
        ASSERT_TRUE(store.write_string("/srv/photos", "Index", "Path3"));
        ASSERT_TRUE(store.save());
    }
    const platform::registry store;
    const te::index_settings settings = te::index_settings::read(store);
    EXPECT_FALSE(settings.music);
    EXPECT_TRUE(settings.pictures);
    EXPECT_TRUE(settings.google_drive);
    EXPECT_EQ(settings.paths[3], "/srv/photos");
    EXPECT_EQ(settings.paths[0], "");
}

}  // namespace
