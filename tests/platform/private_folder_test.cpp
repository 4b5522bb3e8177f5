// Tests of the walk to the program's own folders: a folder or link another
// user may change anywhere on the way refuses the folder (judging and
// making alike), nothing is made behind a refused step, and a folder that
// was open to others has what they could have put there set aside. Another
// user's folders, links and files are made with chown to a spare user id,
// so these tests need root (as CI runs them) and skip otherwise.
#include "platform/private_folder.h"

#include "platform/file_trust.h"
#include "platform/user_folders.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

namespace private_folder_test {

constexpr uid_t someone_else = 65534;  // "nobody"

// Makes `path` (a file, folder or link itself) another user's.
void give_away(const std::string& path)
{
    ASSERT_EQ(::lchown(path.c_str(), someone_else, someone_else), 0) << path;
}

// The mode bits of `path`; -1 when it is missing.
int mode_of(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A home folder with a base folder ("config") that is, in each case, a
// different way to a "Tessavorin" folder of the user's own (mode 0700).
// What differs is what lies on the way.
struct way_case {
    const char* name;
    const char* refusal;  // a part of the reason; null: the folder serves
};

class PrivateFolderWay : public testing::TestWithParam<way_case> {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make a folder or link of another user";
        env.set("HOME", home.path().c_str());
        ASSERT_EQ(::chmod(home.path().c_str(), 0700), 0);
        ASSERT_EQ(::chmod(elsewhere.path().c_str(), 0755), 0);
        build(GetParam().name);
    }

    // Makes home/config lead to elsewhere/<folder>/Tessavorin as the case says.
    void build(const std::string& which)
    {
        const std::string target = elsewhere / "base";
        std::filesystem::create_directories(target + "/Tessavorin");
        ASSERT_EQ(::chmod(target.c_str(), 0700), 0);
        ASSERT_EQ(::chmod((target + "/Tessavorin").c_str(), 0700), 0);
        if (which == "AnotherUsersOpenFolderLinkedFromHome") {
            give_away(target);
            ASSERT_EQ(::chmod(target.c_str(), 0777), 0);
        } else if (which == "MyOpenFolderLinkedFromHome") {
            ASSERT_EQ(::chmod(target.c_str(), 0777), 0);
        } else if (which == "AnotherUsersLinkInAStickyFolder") {
            ASSERT_EQ(::chmod(elsewhere.path().c_str(), 01777), 0);
            std::filesystem::create_directory_symlink(target, elsewhere / "their-link");
            give_away(elsewhere / "their-link");
            std::filesystem::create_directory_symlink(elsewhere / "their-link", home / "config");
            return;
        } else if (which == "AnotherUsersLinkAsTheFolder") {
            std::filesystem::create_directories(home / "config");
            std::filesystem::remove_all(target + "/Tessavorin");
            std::filesystem::create_directory_symlink(target, home / "config/Tessavorin");
            give_away(home / "config/Tessavorin");
            return;
        } else if (which == "AnotherUsersFolderAsTheFolder") {
            give_away(target + "/Tessavorin");
        }
        std::filesystem::create_directory_symlink(target, home / "config");
    }

    test_support::temp_folder home;
    test_support::temp_folder elsewhere;
    test_support::scoped_env env;
};

const way_case ways[] = {
    {"MyPrivateFolderLinkedFromHome", nullptr},
    {"AnotherUsersOpenFolderLinkedFromHome", "base belongs to user 65534"},
    {"MyOpenFolderLinkedFromHome", "base may be written by other users (mode 0777)"},
    {"AnotherUsersLinkInAStickyFolder", "their-link belongs to user 65534"},
    {"AnotherUsersLinkAsTheFolder", "Tessavorin belongs to user 65534"},
    {"AnotherUsersFolderAsTheFolder", "base/Tessavorin) belongs to user 65534"},
};

// Every road to the folder judges the same way: the pure check, the walk
// that makes it private, and the settings store's road through it.
TEST_P(PrivateFolderWay, EveryFolderAndLinkOnTheWayIsJudged)
{
    const std::string folder = home / "config/Tessavorin";
    const char* refusal = GetParam().refusal;
    const std::optional<std::string> why = platform::private_folder_refusal(folder);
    const platform::judged_folder made = platform::open_private_folder(folder, platform::folder_use::make);
    if (!refusal) {
        EXPECT_EQ(why, std::nullopt);
        EXPECT_EQ(made.refusal, "");
        EXPECT_TRUE(made.folder.is_open());
        return;
    }
    EXPECT_NE(why.value_or("(serves)").find(refusal), std::string::npos) << why.value_or("(serves)");
    EXPECT_NE(made.refusal.find(refusal), std::string::npos) << made.refusal;
    EXPECT_EQ(made.error, EPERM);
    EXPECT_FALSE(made.folder.is_open());
    EXPECT_EQ(platform::ensure_private_folder(folder).error, EPERM);
}

INSTANTIATE_TEST_SUITE_P(Ways, PrivateFolderWay, testing::ValuesIn(ways),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing folder behind a refused step is neither made nor passed as
// missing: another user's open folder linked as the base refuses before
// anything is made in it.
TEST(PrivateFolder, NothingIsMadeBehindARefusedStep)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    test_support::temp_folder home;
    test_support::temp_folder elsewhere;
    test_support::scoped_env env;
    env.set("HOME", home.path().c_str());
    const std::string theirs = elsewhere / "shared";
    ASSERT_EQ(::mkdir(theirs.c_str(), 0777), 0);
    give_away(theirs);
    ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
    std::filesystem::create_directory_symlink(theirs, home / "share");
    const std::string folder = home / "share/Tessavorin";
    EXPECT_NE(platform::private_folder_refusal(folder).value_or("").find("belongs to user 65534"), std::string::npos);
    EXPECT_EQ(platform::ensure_private_folder(folder).error, EPERM);
    EXPECT_FALSE(exists(theirs + "/Tessavorin")) << "made in another user's folder";

    // Made, with every missing folder on the way, where the way is the user's.
    const std::string fresh = home / "mine/deeper/Tessavorin";
    EXPECT_TRUE(platform::ensure_private_folder(fresh).ok());
    for (const char* made : {"mine", "mine/deeper", "mine/deeper/Tessavorin"})
        EXPECT_EQ(mode_of(home / made), 0700) << made;
}

// A data folder of the user's own that was open to everyone: what another
// user could have put or kept there is set aside (renamed, never used),
// what only the user could have made stays; the folder is made private
// first, and the set-aside entries are told once.
TEST(PrivateFolder, WhatOthersCouldHavePutInAnOpenFolderIsSetAside)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to plant files of another user";
    (void)platform::take_set_aside_entries();
    test_support::temp_folder home;
    test_support::temp_folder outside;
    test_support::scoped_env env;
    env.set("HOME", home.path().c_str());
    const std::string data = home / "Tessavorin";
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
    const std::string planted_db = home.write("Tessavorin/tessavorin_metadata_cache.db", "theirs");
    give_away(planted_db);
    ASSERT_EQ(::link(planted_db.c_str(), (outside / "kept.db").c_str()), 0) << "their second name";
    const std::string linked_mine = home.write("Tessavorin/custom.dic", "mine, but with a name elsewhere");
    ASSERT_EQ(::link(linked_mine.c_str(), (outside / "custom.dic").c_str()), 0);
    home.write("Tessavorin/crash_records/Tessavorin-1-1.dmp", "a planted record");
    give_away(data + "/crash_records");
    std::filesystem::create_directories(data + "/open-sub-folder");
    ASSERT_EQ(::chmod((data + "/open-sub-folder").c_str(), 0777), 0);
    std::filesystem::create_symlink("/etc/passwd", data + "/their-link");
    give_away(data + "/their-link");
    const std::string kept = home.write("Tessavorin/temporary-files", "mine alone");
    std::filesystem::create_directories(data + "/thumbnails");
    ASSERT_EQ(::chmod((data + "/thumbnails").c_str(), 0700), 0);

    EXPECT_TRUE(platform::ensure_private_folder(data).ok());
    EXPECT_EQ(mode_of(data), 0700);
    const char* const set_aside[] = {"tessavorin_metadata_cache.db", "custom.dic", "crash_records", "open-sub-folder",
                                     "their-link"};
    std::vector<std::string> told = platform::take_set_aside_entries();
    for (const char* name : set_aside) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(exists(data + "/" + name)) << "still where the program uses it";
        EXPECT_TRUE(exists(data + "/" + name + ".set-aside"));
        EXPECT_NE(std::find(told.begin(), told.end(), data + "/" + name), told.end());
    }
    EXPECT_EQ(told.size(), std::size(set_aside));
    EXPECT_EQ(test_support::read_file(kept), "mine alone");
    EXPECT_TRUE(exists(data + "/thumbnails"));

    // Closed now: a second walk finds nothing to set aside and tells nothing.
    home.write("Tessavorin/tessavorin_metadata_cache.db", "the program's own");
    EXPECT_TRUE(platform::ensure_private_folder(data).ok());
    EXPECT_TRUE(platform::take_set_aside_entries().empty());
    EXPECT_TRUE(exists(data + "/tessavorin_metadata_cache.db"));
    EXPECT_TRUE(exists(data + "/tessavorin_metadata_cache.db.set-aside")) << "the first set aside is kept";
}

// A folder that is only readable by others was never open to their
// writes: it is tightened and nothing in it is moved.
TEST(PrivateFolder, AFolderOnlyReadableByOthersIsTightenedAsItIs)
{
    (void)platform::take_set_aside_entries();
    test_support::temp_folder home;
    const std::string data = home / "Tessavorin";
    ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
    const std::string db = home.write("Tessavorin/tessavorin_metadata_cache.db", "mine");
    ASSERT_EQ(::link(db.c_str(), (home / "backup.db").c_str()), 0);
    EXPECT_TRUE(platform::ensure_private_folder(data).ok());
    EXPECT_EQ(mode_of(data), 0700);
    EXPECT_TRUE(exists(db));
    EXPECT_TRUE(platform::take_set_aside_entries().empty());
}

}  // namespace private_folder_test
