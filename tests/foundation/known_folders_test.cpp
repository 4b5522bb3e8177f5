// Tests of the known folders with a fake home and XDG variables, and of the
// order in which program data files are looked for.
#include "foundation/known_folders.h"

#include "platform/temp_ledger.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace known = te::known_folders;

class KnownFolders : public testing::Test {
protected:
    void SetUp() override
    {
        env.set("HOME", home.path().c_str());
        env.set("XDG_DATA_HOME", nullptr);
        env.set("XDG_CONFIG_HOME", nullptr);
        env.set("XDG_CACHE_HOME", nullptr);
    }

    std::string folder(const std::string& name)
    {
        std::filesystem::create_directories(home / name);
        return home / name;
    }

    test_support::temp_folder home;
    test_support::scoped_env env;
};

TEST_F(KnownFolders, AppDataIsCreatedPrivateOnFirstUse)
{
    const std::string expected = home / ".local/share/Tessavorin";
    EXPECT_EQ(known::app_data().str(), expected);
    struct stat st {};
    ASSERT_EQ(stat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(known::app_data().str(), expected);

    env.set("XDG_DATA_HOME", (home / "data").c_str());
    EXPECT_EQ(known::app_data().str(), home / "data/Tessavorin");

    // A data folder an earlier run left open to others becomes private.
    ASSERT_EQ(::chmod(expected.c_str(), 0755), 0);
    env.set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(known::app_data().str(), expected);
    ASSERT_EQ(stat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "an existing data folder is made private";
}

// The mode bits of `path`; -1 when it is missing.
int mode_of(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Under umask 000 the folders made on the way to the data and cache folders
// are as private as the folders themselves; the home folder is left alone.
TEST_F(KnownFolders, FoldersMadeOnTheWayArePrivateWhateverTheUmask)
{
    ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
    const mode_t before = ::umask(0);
    (void)known::app_data();
    (void)known::app_cache();
    ::umask(before);
    for (const char* folder : {".local", ".local/share", ".local/share/Tessavorin", ".cache", ".cache/Tessavorin"})
        EXPECT_EQ(mode_of(home / folder), 0700) << folder;
    EXPECT_EQ(mode_of(home.path()), 0755);
    EXPECT_EQ(known::own_folders_refusal(), "");

    // The user's own settings folder left open to all is made private, not refused.
    std::filesystem::create_directories(home / ".config/Tessavorin");
    ASSERT_EQ(::chmod((home / ".config/Tessavorin").c_str(), 0777), 0);
    EXPECT_EQ(known::own_folders_refusal(), "");
    EXPECT_EQ(mode_of(home / ".config/Tessavorin"), 0700);
}

// A settings, data or cache folder that another user planted (chown to
// "nobody", writable by all), or a link to one, is refused with a text that
// names it and the cause, and is left as it was, empty.
TEST_F(KnownFolders, AFolderAnotherUserPlantedIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    const struct {
        const char* name;
        const char* folder;  // the program's folder, below the home folder
        bool linked;
    } plantings[] = {
        {"Cache", ".cache/Tessavorin", false},
        {"Data", ".local/share/Tessavorin", false},
        {"Settings", ".config/Tessavorin", false},
        {"CacheThroughALink", ".cache/Tessavorin", true},
    };
    for (const auto& p : plantings) {
        SCOPED_TRACE(p.name);
        test_support::temp_folder fresh_home;
        test_support::temp_folder elsewhere;
        env.set("HOME", fresh_home.path().c_str());
        const std::string planted = p.linked ? elsewhere / "planted" : fresh_home / p.folder;
        std::filesystem::create_directories(planted);
        ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
        if (p.linked) {
            std::filesystem::create_directories(fresh_home / ".cache");
            std::filesystem::create_directory_symlink(planted, fresh_home / p.folder);
        }
        const std::string told = known::own_folders_refusal();
        EXPECT_NE(told.find(fresh_home / p.folder), std::string::npos) << told;
        EXPECT_NE(told.find("belongs to user 65534"), std::string::npos) << told;
        EXPECT_EQ(mode_of(planted), 0777) << "left as it was";
        EXPECT_TRUE(std::filesystem::is_empty(planted)) << "nothing is written there";
    }
}

// A data folder of the user's own left open to everyone, with a database
// another user put there: the start sets it aside and says so once, naming
// it; the next start finds the folder closed and says nothing.
TEST_F(KnownFolders, WhatAnotherUserPutInAnOpenDataFolderIsToldOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to plant a file of another user";
    (void)known::set_aside_notice();
    const std::string data = folder(".local/share/Tessavorin");
    ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
    const std::string planted = home.write(".local/share/Tessavorin/tessavorin_metadata_cache.db", "theirs");
    ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    EXPECT_EQ(known::own_folders_refusal(), "") << "set aside, not refused";
    const std::string told = known::set_aside_notice();
    EXPECT_NE(told.find(planted), std::string::npos) << told;
    EXPECT_NE(told.find(".set-aside"), std::string::npos) << told;
    EXPECT_FALSE(std::filesystem::exists(planted));
    EXPECT_EQ(known::own_folders_refusal(), "");
    EXPECT_EQ(known::set_aside_notice(), "") << "told once";
}

TEST_F(KnownFolders, DropboxPrefersTheHomeFolderThenInfoJson)
{
    const std::string business = folder("work/Dropbox (Firm)");
    home.write(".dropbox/info.json", R"({"personal": {"path": ")" + home / "gone" +
                                         R"("}, "business": {"path": ")" + business + R"("}})");
    EXPECT_EQ(known::dropbox().str(), business);  // personal is missing

    const std::string own = folder("Dropbox");
    EXPECT_EQ(known::dropbox().str(), own);  // the home folder wins over info.json
}

TEST_F(KnownFolders, DropboxFallsBackToTheHomeFolderName)
{
    EXPECT_EQ(known::dropbox().str(), home / "Dropbox");
    home.write(".dropbox/info.json", "{not json");
    EXPECT_EQ(known::dropbox().str(), home / "Dropbox");
}

TEST_F(KnownFolders, OneDriveAndGoogleDrive)
{
    EXPECT_EQ(known::onedrive().str(), home / "SkyDrive");
    folder("OneDrive");
    EXPECT_EQ(known::onedrive().str(), home / "OneDrive");
    EXPECT_EQ(known::google_drive().str(), home / "Google Drive");
}

TEST_F(KnownFolders, LibrariesAreTheExistingUserFolders)
{
    const std::string pictures = folder("Bilder");
    home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    std::vector<te::folder_path> folders;
    known::add_library_folders(platform::user_folder::pictures, folders);
    known::add_library_folders(platform::user_folder::pictures, folders);
    known::add_library_folders(platform::user_folder::videos, folders);  // missing on disk
    known::add_library_folders(platform::user_folder::music, folders);   // not set
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].str(), pictures);
}

TEST_F(KnownFolders, DataFilesBesideTheProgramComeFirst)
{
    const std::string beside = platform::executable_folder() + "/tsv-known-folders-test.txt";
    EXPECT_EQ(te::find_data_file("tsv-known-folders-test.txt").str(),
              home / ".local/share/Tessavorin/tsv-known-folders-test.txt");  // missing everywhere
    {
        std::FILE* file = std::fopen(beside.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    EXPECT_EQ(te::find_data_file("tsv-known-folders-test.txt").str(), beside);
    std::filesystem::remove(beside);
}

// The program's ledger lives in the data folder, which is made with its
// parents when a fresh account has none yet (no ~/.local at all). Run in a
// child process: the data folder is read from the environment once.
TEST(ProgramTempLedger, ListsFilesInTheDataFolderOfAFreshAccount)
{
    test_support::temp_folder home;
    const std::string temp = home.write(".tessavorin-1-1-1.mp4", "converting");
    EXPECT_EXIT(
        {
            ::setenv("HOME", home.path().c_str(), 1);
            ::unsetenv("XDG_DATA_HOME");
            platform::temp_ledger ledger(te::program_temp_ledger_path());
            const bool listed = ledger.add(temp);
            const bool there = std::filesystem::exists(home / ".local/share/Tessavorin/temporary-files");
            std::_Exit(listed && there ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
