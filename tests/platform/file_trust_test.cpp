// Tests of the check that a file the program takes orders from could not
// have been changed by another user: the owner and mode rules on injected
// attributes (the tests run as root, where access checks tell nothing), and
// the walk over a real file, its folders and a link.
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

}  // namespace
