// Tests of the session folders: XDG variables, user-dirs.dirs and fallbacks.
#include "platform/user_folders.h"

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

using platform::user_folder;

class UserFolders : public testing::Test {
protected:
    // Points HOME at an empty folder and clears both XDG variables, so the settings of the account
    // running the tests cannot reach a result. Tests then set only what they need.
    void SetUp() override
    {
        env.set("HOME", home.path().c_str());
        env.set("XDG_CONFIG_HOME", nullptr);
        env.set("XDG_DATA_HOME", nullptr);
    }

    test_support::temp_folder home;
    test_support::scoped_env env;
};

TEST_F(UserFolders, BaseFoldersFollowTheVariablesOrTheHome)
{
    EXPECT_EQ(platform::home_folder(), home.path());
    EXPECT_EQ(platform::data_home(), home / ".local/share");
    EXPECT_EQ(platform::config_home(), home / ".config");

    // The trailing slash is dropped, so callers can append "/name". A relative value counts as
    // unset and falls back to the folder under the home.
    env.set("XDG_DATA_HOME", "/data/home/");
    env.set("XDG_CONFIG_HOME", "relative/is/ignored");
    EXPECT_EQ(platform::data_home(), "/data/home");
    EXPECT_EQ(platform::config_home(), home / ".config");
}

TEST_F(UserFolders, ReadsUserDirsWithTheirConventions)
{
    // Escaped quotes lose their backslash and a trailing slash goes: the pictures line gives
    // <home>/My "Pics". $HOME counts only as a whole word; replacing it as bare text would turn
    // "$HOMEWORK/x" into "<home>WORK/x".
    home.write(".config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\n"
               "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"/\"\n"
               "XDG_MUSIC_DIR=\"/srv/music\"\n"
               "XDG_VIDEOS_DIR=\"$HOME/\"\n"
               "XDG_DOCUMENTS_DIR=\"relative\"\n"
               "XDG_DOWNLOAD_DIR=\"$HOMEWORK/x\"\n");
    const struct {
        user_folder which;
        std::string expected;
    } cases[] = {
        {user_folder::desktop, home / "Desktop"},
        {user_folder::pictures, home / "My \"Pics\""},
        {user_folder::music, "/srv/music"},
        {user_folder::videos, ""},     // the home itself means none
        {user_folder::documents, ""},  // not absolute
        {user_folder::downloads, ""},  // not $HOME
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(platform::user_folder_path(c.which), c.expected);
    }
}

TEST_F(UserFolders, MissingFileGivesTheUsualFolderOnlyWhenItExists)
{
    EXPECT_EQ(platform::user_folder_path(user_folder::pictures), "");
    // Writing the file also makes the Pictures folder, and that alone changes the answer from ""
    // to its path; Music is still missing and stays "".
    home.write("Pictures/a.jpg", "x");
    EXPECT_EQ(platform::user_folder_path(user_folder::pictures), home / "Pictures");
    EXPECT_EQ(platform::user_folder_path(user_folder::music), "");
}

// The mode bits of `path`; -1 when it is missing.
int folder_mode(const std::string& path)
{
    // The mask 07777 keeps the set-id and sticky bits as well, so an unexpected one of them also
    // fails a comparison with 0700.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(PrivateFolders, AreMadeOrTightenedToTheirOwnerOnly)
{
    // Both functions have to keep the same contract for a single folder, so each goes through the
    // same steps in a root of its own.
    const struct {
        const char* name;
        platform::io_result (*make)(const std::string&);
    } roads[] = {
        {"ensure_private_folder", platform::ensure_private_folder},
        {"make_private_folders", platform::make_private_folders},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        test_support::temp_folder root;
        const std::string fresh = root / "fresh";
        EXPECT_TRUE(road.make(fresh).ok());
        EXPECT_EQ(folder_mode(fresh), 0700) << "a new folder";

        // A data folder an earlier version (or the user) left open to others.
        const std::string open = root / "open";
        ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
        // The umask may have cut the mode given to mkdir; chmod makes sure the folder really
        // starts open to others, so that the tightening has something to do.
        ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
        EXPECT_TRUE(road.make(open).ok());
        EXPECT_EQ(folder_mode(open), 0700) << "an existing folder is tightened";

        // A plain file in the folder's place is an error, not a success just because the path
        // exists.
        const std::string file = root.write("a file", "x");
        EXPECT_EQ(road.make(file).error, ENOTDIR);
    }
}

// The owner of `path` (following a link); -1 when it is missing.
long folder_owner(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_uid) : -1;
}

// A data or cache folder planted by another user (or a link to one) is
// refused and left exactly as it was: neither made private nor used.
TEST(PrivateFolders, AnotherUsersFolderIsRefusedAndLeftAsItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a link to it" : "the folder itself");
        test_support::temp_folder root;
        const std::string planted = root / "planted";
        ASSERT_EQ(::mkdir(planted.c_str(), 0700), 0);
        ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
        std::string folder = planted;
        if (linked) {
            folder = root / "Tessavorin";
            std::filesystem::create_directory_symlink(planted, folder);
        }
        // The test runs as root here, whom permission bits do not stop, so EPERM can only come
        // from comparing the owner. The link case shows that the owner of the link's target
        // counts: root made the link itself.
        EXPECT_EQ(platform::ensure_private_folder(folder).error, EPERM);
        // Still 0777, so the owner was checked before any chmod; the other order would have
        // changed a stranger's folder first.
        EXPECT_EQ(folder_mode(planted), 0777);
        EXPECT_EQ(folder_owner(planted), 65534);
    }
}

// Base folders made on the way are 0700 under any umask (here 000, where
// mkdir's own mode would give 0777); one that exists keeps its mode.
TEST(PrivateFolders, MissingParentsAreMadePrivateWhateverTheUmask)
{
    test_support::temp_folder root;
    // A known mode other than 0700, so that a wrong tightening of the existing root would show in
    // the last mode check.
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    // The umask belongs to the whole process, so it is put back right after the call, before any
    // check and before further files are written.
    const mode_t before = ::umask(0);
    const platform::io_result made = platform::make_missing_folders(root / ".local/share/Tessavorin");
    ::umask(before);
    EXPECT_TRUE(made.ok()) << made.text();
    // Checks each level, since a recursive creation could easily give only the last folder the
    // private mode.
    for (const char* folder : {".local", ".local/share", ".local/share/Tessavorin"})
        EXPECT_EQ(folder_mode(root / folder), 0700) << folder;
    EXPECT_EQ(folder_mode(root.path()), 0755) << "an existing folder is left alone";
    EXPECT_EQ(platform::make_missing_folders(root.write("a file", "x")).error, ENOTDIR);
}

TEST(ExecutableFolder, IsTheTestProgramsFolder)
{
    const std::string folder = platform::executable_folder();
    // Has to stop the test here, because front() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // Relies on the build placing the test program under a path that contains "tests"; moving its
    // output folder elsewhere breaks this check.
    EXPECT_NE(folder.find("tests"), std::string::npos);
}

}  // namespace
