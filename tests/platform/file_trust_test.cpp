// Tests of the check that a file the program takes orders from could not
// have been changed by another user: the owner and mode rules on injected
// attributes (the tests run as root, where access checks tell nothing), and
// the walk over a real file, its folders, a link and the folders of its real
// path; and of the check that a folder of the program's own is this user's
// alone. Another user's folders are made with chown to a spare user id.
#include "platform/file_trust.h"

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr uid_t me = 1000;
constexpr uid_t someone_else = 65534;  // "nobody"

// Makes `path` (a file or folder) another user's, with `mode`.
void give_away(const std::string& path, mode_t mode)
{
    ASSERT_EQ(::chown(path.c_str(), someone_else, someone_else), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

struct trust_case {
    const char* name;
    uid_t owner;
    mode_t mode;
    const char* refusal;  // a part of the reason; null: trusted
};

const trust_case trust_cases[] = {
    {"MineForMeAlone", me, S_IFREG | 0600, nullptr},
    {"MineReadableByAll", me, S_IFREG | 0644, nullptr},
    {"RootsReadableByAll", 0, S_IFREG | 0644, nullptr},
    {"AnotherUsers", 1001, S_IFREG | 0600, "belongs to user 1001"},
    {"WritableByMyGroup", me, S_IFREG | 0664, "may be written by other users (mode 0664)"},
    {"WritableByAll", me, S_IFREG | 0666, "(mode 0666)"},
    {"MyPrivateFolder", me, S_IFDIR | 0700, nullptr},
    {"FolderWritableByAll", me, S_IFDIR | 0777, "(mode 0777)"},
    {"RootsStickyFolderWritableByAll", 0, S_IFDIR | 01777, nullptr},
    {"StickyFolderOfAnotherUser", 1001, S_IFDIR | 01777, "belongs to user 1001"},
    {"StickyBitOnAFileIsNoExcuse", me, S_IFREG | 01666, "(mode 1666)"},
    {"MyLinkWhateverItsMode", me, S_IFLNK | 0777, nullptr},
    {"AnotherUsersLink", 1001, S_IFLNK | 0777, "belongs to user 1001"},
};

class OthersMayChange : public testing::TestWithParam<trust_case> {};

TEST_P(OthersMayChange, OnlyTheUserAndRootMayChangeATrustedEntry)
{
    const trust_case& c = GetParam();
    const std::optional<std::string> why = platform::others_may_change("/x/services.conf", {c.owner, c.mode}, me);
    if (!c.refusal) {
        EXPECT_EQ(why, std::nullopt);
        return;
    }
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("/x/services.conf"), std::string::npos) << *why;
    EXPECT_NE(why->find(c.refusal), std::string::npos) << *why;
}

INSTANTIATE_TEST_SUITE_P(Entries, OthersMayChange, testing::ValuesIn(trust_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The mode checks on real files: a file or a folder above it that others
// may write makes the file untrusted, up to the home folder; a link is
// judged by where it lies and by what it names.
TEST(UntrustedFileReason, WalksTheFileItsFoldersAndItsLink)
{
    test_support::temp_folder home;
    test_support::scoped_env env;
    env.set("HOME", home.path().c_str());
    const std::string file = home.write("config/app/services.conf", "product_site = https://example.org\n");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_EQ(::chmod((home / "config").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((home / "config/app").c_str(), 0700), 0);
    EXPECT_EQ(platform::untrusted_file_reason(file), std::nullopt);
    EXPECT_EQ(platform::untrusted_file_reason(home / "config/app/missing.conf"), std::nullopt) << "nothing to read";

    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    EXPECT_NE(platform::untrusted_file_reason(file).value_or("").find("(mode 0666)"), std::string::npos);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);

    ASSERT_EQ(::chmod((home / "config").c_str(), 0777), 0);
    EXPECT_NE(platform::untrusted_file_reason(file).value_or("").find(home / "config"), std::string::npos)
        << "whoever may write a folder above may replace the file";
    ASSERT_EQ(::chmod((home / "config").c_str(), 0700), 0);

    // A link in the private folder to a file that others may write.
    test_support::temp_folder elsewhere;
    const std::string target = elsewhere.write("shared.conf", "x");
    ASSERT_EQ(::chmod(target.c_str(), 0646), 0);
    const std::string link = home / "config/app/linked.conf";
    std::filesystem::create_symlink(target, link);
    EXPECT_NE(platform::untrusted_file_reason(link).value_or("").find("shared.conf"), std::string::npos);
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    EXPECT_EQ(platform::untrusted_file_reason(link), std::nullopt);
}

// A folder on the way that is a link is followed: the folders the file
// really lies in decide, up to "/" outside the home folder. The file itself
// is the user's and private in every case; what differs is where the
// program's folder "config/app" leads.
TEST(UntrustedFileReason, JudgesEveryFolderOfTheRealPath)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    struct place {
        const char* name;
        const char* planted;  // the folder the link names, below a scratch folder
        uid_t planted_owner;
        mode_t planted_mode;
        const char* refusal;  // a part of the reason; null: trusted
    } const places[] = {
        {"AnotherUsersFolderWritableByAll", "planted", someone_else, 0777, "planted belongs to user 65534"},
        {"AnotherUsersFolderOnlyTheirs", "planted", someone_else, 0700, "belongs to user 65534"},
        {"MyFolderWritableByAll", "planted", 0, 0777, "planted may be written by other users (mode 0777)"},
        {"MyPrivateFolderInAnotherUsersFolder", "shared/planted", 0, 0700, "shared belongs to user 65534"},
        {"MyPrivateFolder", "planted", 0, 0700, nullptr},
    };
    for (const place& p : places) {
        SCOPED_TRACE(p.name);
        test_support::temp_folder home;
        test_support::temp_folder elsewhere;
        test_support::scoped_env env;
        env.set("HOME", home.path().c_str());
        const std::string planted = elsewhere / p.planted;
        const std::string file = elsewhere.write(std::string(p.planted) + "/services.conf", "x = 1\n");
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        ASSERT_EQ(::chown(planted.c_str(), p.planted_owner, p.planted_owner), 0);
        ASSERT_EQ(::chmod(planted.c_str(), p.planted_mode), 0);
        if (std::string(p.planted).find('/') != std::string::npos)
            give_away(elsewhere / "shared", 0755);
        std::filesystem::create_directories(home / "config");
        ASSERT_EQ(::chmod((home / "config").c_str(), 0700), 0);
        std::filesystem::create_directory_symlink(planted, home / "config/app");
        const std::optional<std::string> why = platform::untrusted_file_reason(home / "config/app/services.conf");
        if (!p.refusal) {
            EXPECT_EQ(why, std::nullopt);
            continue;
        }
        EXPECT_NE(why.value_or("").find(p.refusal), std::string::npos) << why.value_or("(trusted)");
    }
}

// What open_trusted_file hands out is the file it judged: a file put in its
// place afterwards is not what is read; a missing file gives nothing, a
// refused one no descriptor.
TEST(OpenTrustedFile, ReadsTheFileThatWasJudged)
{
    test_support::temp_folder home;
    test_support::scoped_env env;
    env.set("HOME", home.path().c_str());
    const std::string file = home.write("services.conf", "judged");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    platform::trusted_file opened = platform::open_trusted_file(file);
    ASSERT_EQ(opened.refusal, "");
    ASSERT_TRUE(opened.file.is_open());
    std::filesystem::rename(home.write("other.conf", "put there later"), file);
    char bytes[32] = {};
    const platform::result<std::size_t> got = opened.file.read(bytes, sizeof bytes);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(std::string(bytes, *got), "judged");

    const platform::trusted_file missing = platform::open_trusted_file(home / "missing.conf");
    EXPECT_FALSE(missing.file.is_open());
    EXPECT_EQ(missing.refusal, "");

    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    const platform::trusted_file refused = platform::open_trusted_file(file);
    EXPECT_FALSE(refused.file.is_open());
    EXPECT_NE(refused.refusal.find("(mode 0666)"), std::string::npos) << refused.refusal;

    ASSERT_EQ(::mkfifo((home / "pipe.conf").c_str(), 0600), 0);
    EXPECT_NE(platform::open_trusted_file(home / "pipe.conf").refusal.find("not a regular file"), std::string::npos)
        << "a FIFO in its place neither blocks nor is read";
}

// The file that was opened must be the one the real path leads to: a file
// swapped in between the open and the walk over the path (here: a file
// opened under one name, judged under another, both private and the
// user's) is refused, not read.
TEST(OpenedFileRefusal, TheOpenedFileMustBeTheOneThePathLeadsTo)
{
    test_support::temp_folder home;
    test_support::scoped_env env;
    env.set("HOME", home.path().c_str());
    const std::string judged = home.write("services.conf", "judged");
    const std::string swapped_in = home.write("swapped.conf", "read in its place");
    for (const std::string& file : {judged, swapped_in})
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    platform::result<platform::file_handle> opened_file = platform::file_handle::open_read(swapped_in, true);
    ASSERT_TRUE(opened_file.ok());
    const platform::file_handle& opened = *opened_file;
    EXPECT_EQ(platform::opened_file_refusal(opened.fd(), swapped_in), std::nullopt) << "the same file";
    const std::optional<std::string> why = platform::opened_file_refusal(opened.fd(), judged);
    EXPECT_NE(why.value_or("(trusted)").find("changed while it was being checked"), std::string::npos)
        << why.value_or("(trusted)");
}

// A folder of the program's own (settings, data, cache) must be the user's
// and closed to others; a link is judged by the folder it names.
TEST(PrivateFolderRefusal, OnlyTheUsersOwnClosedFolderServes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    struct folder_case {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool linked;          // the program's folder is a link to it
        const char* refusal;  // a part of the reason; null: it serves
    } const cases[] = {
        {"MinePrivate", 0, 0700, false, nullptr},
        {"MineReadableByAll", 0, 0755, false, nullptr},
        {"MineWritableByAll", 0, 0777, false, "may be written by other users (mode 0777)"},
        {"MineWritableByMyGroup", 0, 0770, false, "(mode 0770)"},
        {"AnotherUsersWritableByAll", someone_else, 0777, false, "belongs to user 65534"},
        {"AnotherUsersPrivate", someone_else, 0700, false, "belongs to user 65534"},
        {"ALinkToAnotherUsers", someone_else, 0777, true, "belongs to user 65534"},
        {"ALinkToMine", 0, 0700, true, nullptr},
    };
    for (const folder_case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::temp_folder root;
        const std::string folder = root / "folder";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        std::string used = folder;
        if (c.linked) {
            used = root / "Tessavorin";
            std::filesystem::create_directory_symlink(folder, used);
        }
        const std::optional<std::string> why = platform::private_folder_refusal(used);
        if (!c.refusal) {
            EXPECT_EQ(why, std::nullopt);
            continue;
        }
        EXPECT_NE(why.value_or("").find(used), std::string::npos) << why.value_or("(serves)");
        EXPECT_NE(why.value_or("").find(c.refusal), std::string::npos) << why.value_or("(serves)");
    }
    test_support::temp_folder root;
    EXPECT_EQ(platform::private_folder_refusal(root / "missing"), std::nullopt) << "made private when created";
}

}  // namespace
