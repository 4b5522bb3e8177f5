// Tests of the settings store in a private configuration folder: every
// value type round trips through the file, lists, binary limits, the
// first-run flag, a corrupt file, and a file only its owner may read.
#include "platform/registry.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

class Registry : public testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_saved = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_CONFIG_HOME", m_config.path().c_str(), 1);
    }

    void TearDown() override
    {
        if (m_saved)
            setenv("XDG_CONFIG_HOME", m_saved->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    std::string file() const { return m_config / "Tessavorin/Tessavorin.conf"; }

    // Copies the settings file into a second folder and points the store
    // there, so that the next store parses the file text afresh (the
    // settings library keeps files it has read in memory, by path).
    void move_to_fresh_folder()
    {
        const std::string text = test_support::read_file(file());
        m_fresh.write("Tessavorin/Tessavorin.conf", text);
        setenv("XDG_CONFIG_HOME", m_fresh.path().c_str(), 1);
    }

    test_support::temp_folder m_config;
    test_support::temp_folder m_fresh;
    std::optional<std::string> m_saved;
};

TEST_F(Registry, LivesInTheConfigFolderAndIsCreatedOnce)
{
    EXPECT_EQ(platform::registry::file_path(), file());
    {
        platform::registry store;
        EXPECT_TRUE(store.created());
        EXPECT_TRUE(store.write_dword(nullptr, "Hidden", 1));
    }
    platform::registry again;
    EXPECT_FALSE(again.created());
}

// The mode bits of `path`; -1 when it is missing.
int settings_mode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST_F(Registry, OnlyItsOwnerMayReadTheFile)
{
    {
        platform::registry store;
        EXPECT_TRUE(store.write_string("ann@example.org", "Email", "Address"));
        EXPECT_TRUE(store.save());
        EXPECT_EQ(settings_mode(file()), 0600) << "a new file";
        EXPECT_TRUE(store.write_string("Ann", "Email", "Name"));
    }
    EXPECT_EQ(settings_mode(file()), 0600) << "saved again";

    ASSERT_EQ(::chmod(file().c_str(), 0644), 0);  // as an earlier version left it
    {
        platform::registry store;
        EXPECT_EQ(settings_mode(file()), 0600) << "an existing file is tightened when opened";
        EXPECT_TRUE(store.write_dword(nullptr, "Hidden", 1));
    }
    EXPECT_EQ(settings_mode(file()), 0600);

    test_support::temp_folder untouched;
    setenv("XDG_CONFIG_HOME", untouched.path().c_str(), 1);
    { platform::registry store; }
    EXPECT_EQ(settings_mode(untouched / "Tessavorin/Tessavorin.conf"), -1) << "a store without writes makes no file";
}

// Sets the umask for the life of the object.
class scoped_umask {
public:
    explicit scoped_umask(mode_t mask) : m_old(::umask(mask)) {}
    ~scoped_umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Under a umask that would give every file to everyone, the folder (which
// holds the service configuration too) is its owner's alone and the file
// is 0600 from the moment it exists: it is made before the first value is
// set, since the settings library may write it from an event loop before
// the save.
TEST_F(Registry, FolderAndFileArePrivateWhateverTheUmask)
{
    const scoped_umask open_to_all(0);
    const std::string folder = m_config / "Tessavorin";
    {
        platform::registry store;
        EXPECT_EQ(settings_mode(folder), 0700) << "a new folder";
        EXPECT_EQ(settings_mode(file()), -1) << "no file before a value is set";
        EXPECT_TRUE(store.write_string("ann@example.org", "Email", "Address"));
        EXPECT_EQ(settings_mode(file()), 0600) << "the file as it was made, before any save";
        EXPECT_TRUE(store.save());
        EXPECT_EQ(settings_mode(file()), 0600) << "saved";
    }

    // Missing parents are made private too (the XDG convention).
    test_support::temp_folder fresh;
    setenv("XDG_CONFIG_HOME", (fresh / "config").c_str(), 1);
    {
        platform::registry store;
        EXPECT_TRUE(store.write_dword(nullptr, "Hidden", 1));
    }
    EXPECT_EQ(settings_mode(fresh / "config"), 0700);
    EXPECT_EQ(settings_mode(fresh / "config/Tessavorin"), 0700);
    EXPECT_EQ(settings_mode(fresh / "config/Tessavorin/Tessavorin.conf"), 0600);

    // A folder of ours left open to others (an earlier version made it by
    // the umask) is tightened when the store opens.
    setenv("XDG_CONFIG_HOME", m_config.path().c_str(), 1);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    { platform::registry store; }
    EXPECT_EQ(settings_mode(folder), 0700);
}

TEST_F(Registry, RemovedValuesAreGoneFromTheFile)
{
    {
        platform::registry store;
        ASSERT_TRUE(store.write_string("pass-word", "Email", "GooglePassword"));
        ASSERT_TRUE(store.write_string("Ann", "Email", "GoogleName"));
    }
    move_to_fresh_folder();
    {
        platform::registry store;
        EXPECT_TRUE(store.remove("Email", "GooglePassword"));
        EXPECT_TRUE(store.remove("Email", "NeverThere"));
        EXPECT_FALSE(store.read_string("Email", "GooglePassword"));
        EXPECT_TRUE(store.save());
    }
    const std::string text = test_support::read_file(m_fresh / "Tessavorin/Tessavorin.conf");
    EXPECT_EQ(text.find("pass-word"), std::string::npos) << text;
    EXPECT_NE(text.find("Ann"), std::string::npos) << text;
}

TEST_F(Registry, EveryValueTypeRoundTripsThroughTheFile)
{
    const std::vector<std::uint8_t> binary = {0, 1, 2, 0xFF, '\n', '"'};
    const std::string text = " blanks, commas; \"quotes\" 'x' [g] \xC3\xBC\n@ByteArray(no) ";
    {
        platform::registry store;
        EXPECT_TRUE(store.write_dword(nullptr, "ResizeSize", 1024));
        EXPECT_TRUE(store.write_dword("Index", "Pictures", 0xFFFFFFFF));
        EXPECT_TRUE(store.write_qword(nullptr, "Big", 0xFEDCBA9876543210));
        EXPECT_TRUE(store.write_features(0x8000000000000001));
        EXPECT_TRUE(store.write_string(text, "Texts", "Odd"));
        EXPECT_TRUE(store.write_string("", "Texts", "Empty"));
        EXPECT_TRUE(store.write_binary("Secrets", "Blob", binary));
        EXPECT_TRUE(store.write_binary("Secrets", "None", {}));
        EXPECT_TRUE(store.save());
    }
    move_to_fresh_folder();
    platform::registry store;
    EXPECT_EQ(store.read_dword(nullptr, "ResizeSize"), 1024u);
    EXPECT_EQ(store.read_dword("Index", "Pictures"), 0xFFFFFFFFu);
    EXPECT_EQ(store.read_qword(nullptr, "Big"), 0xFEDCBA9876543210u);
    EXPECT_EQ(store.read_qword(nullptr, "Features"), 0x8000000000000001u);
    EXPECT_EQ(store.read_string("Texts", "Odd"), text);
    EXPECT_EQ(store.read_string("Texts", "Empty"), "");
    EXPECT_EQ(store.read_binary("Secrets", "Blob"), binary);
    EXPECT_EQ(store.read_binary("Secrets", "None"), std::vector<std::uint8_t>{});
    // Sub-keys are groups: the same name elsewhere is another value.
    EXPECT_FALSE(store.read_dword(nullptr, "Pictures"));
}

TEST_F(Registry, ListsOfEightReadWhatExistsAndReportTheRest)
{
    const std::array<std::string, 8> paths = {"/photos", "/music", "", "/a b", "/c,d",
                                               "/e", "/f", "/g"};
    {
        platform::registry store;
        EXPECT_TRUE(store.write_strings("Index", "Path", paths));
    }
    move_to_fresh_folder();
    platform::registry store;
    const auto read = store.read_strings("Index", "Path");
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(read[i], paths[i]) << i;

    // Only Path0 to Path6: seven read, the eighth none.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(store.write_string("p" + std::to_string(i), "Other", ("Path" + std::to_string(i)).c_str()));
    const auto partial = store.read_strings("Other", "Path");
    EXPECT_EQ(partial[0], "p0");
    EXPECT_EQ(partial[6], "p6");
    EXPECT_FALSE(partial[7]);
}

TEST_F(Registry, BinaryValuesUpTo8192Bytes)
{
    platform::registry store;
    const std::vector<std::uint8_t> largest(8192, 0xAB);
    const std::vector<std::uint8_t> too_large(8193, 0xCD);
    EXPECT_TRUE(store.write_binary(nullptr, "Largest", largest));
    EXPECT_EQ(store.write_binary(nullptr, "TooLarge", too_large).error, EFBIG);
    EXPECT_TRUE(store.save());
    move_to_fresh_folder();
    platform::registry reread;
    EXPECT_EQ(reread.read_binary(nullptr, "Largest"), largest);
    EXPECT_FALSE(reread.read_binary(nullptr, "TooLarge"));

    // A hand-made value beyond the limit is refused on reading too.
    std::string huge = "[General]\nHuge=@ByteArray(" + std::string(8193, 'x') + ")\n";
    test_support::temp_folder other;
    setenv("XDG_CONFIG_HOME", other.path().c_str(), 1);
    other.write("Tessavorin/Tessavorin.conf", huge);
    platform::registry hand_made;
    EXPECT_FALSE(hand_made.read_binary(nullptr, "Huge"));
    std::vector<std::uint8_t> buffer(16);
    EXPECT_FALSE(hand_made.read_bytes(nullptr, "Huge", buffer));
}

TEST_F(Registry, UnreadableValuesLeaveTheDefaults)
{
    m_config.write("Tessavorin/Tessavorin.conf",
                   "[General]\nHidden=abc\nNegative=-1\nTooBig=4294967296\nBytes=@ByteArray(ab)\n"
                   "List=a, b\n\x01\x02\xFF garbage line\n[Index\nPictures=1\n[Broken]]]\n=x\n");
    platform::registry store;
    EXPECT_FALSE(store.created());
    EXPECT_FALSE(store.read_dword(nullptr, "Hidden"));
    EXPECT_FALSE(store.read_dword(nullptr, "TooBig"));
    EXPECT_FALSE(store.read_dword(nullptr, "Bytes"));
    EXPECT_FALSE(store.read_dword(nullptr, "Missing"));
    EXPECT_EQ(store.read_dword(nullptr, "Negative"), 0xFFFFFFFFu);
    EXPECT_FALSE(store.read_string(nullptr, "Bytes"));
    EXPECT_FALSE(store.read_string(nullptr, "Missing"));
    EXPECT_FALSE(store.read_binary(nullptr, "Hidden"));

    // The corrupt file is replaced by a clean one on the next save.
    EXPECT_TRUE(store.write_dword(nullptr, "Hidden", 1));
    EXPECT_TRUE(store.save());
    move_to_fresh_folder();
    platform::registry again;
    EXPECT_EQ(again.read_dword(nullptr, "Hidden"), 1u);
}

// The settings are written into the folder that was judged when the store
// opened: a folder put in its place during the run (by whoever could
// rename it) gets nothing, neither the file nor a value.
TEST_F(Registry, WritesIntoTheFolderItJudgedNotWhatLiesAtItsPathLater)
{
    const std::string folder = m_config / "Tessavorin";
    platform::registry store;
    EXPECT_TRUE(store.write_string("ann", "Account", "Name"));
    std::filesystem::rename(folder, m_config / "judged");
    std::filesystem::create_directory(folder);
    EXPECT_TRUE(store.write_string("ann@example.org", "Account", "Address"));
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(std::filesystem::exists(folder + "/Tessavorin.conf"));
    EXPECT_NE(test_support::read_file(m_config / "judged/Tessavorin.conf").find("ann@example.org"), std::string::npos);
}

// With the configuration folder a link to another user's folder, the
// store neither reads nor writes there (the service configuration beside
// it is refused the same way).
TEST_F(Registry, RefusesAWayThroughAnotherUsersFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    test_support::temp_folder theirs;
    std::filesystem::create_directories(theirs / "config/Tessavorin");
    ASSERT_EQ(::chmod((theirs / "config/Tessavorin").c_str(), 0700), 0);
    ASSERT_EQ(::chown((theirs / "config").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((theirs / "config").c_str(), 0777), 0);
    std::filesystem::create_directory_symlink(theirs / "config", m_config / "linked");
    setenv("XDG_CONFIG_HOME", (m_config / "linked").c_str(), 1);
    {
        platform::registry store;
        EXPECT_EQ(store.write_string("ann@example.org", "Account", "Address").error, EACCES);
        EXPECT_EQ(store.save().error, EACCES);
    }
    EXPECT_FALSE(std::filesystem::exists(theirs / "config/Tessavorin/Tessavorin.conf"));
}

TEST_F(Registry, FailsEverythingWhenTheFolderCannotBeMade)
{
    m_config.write("Tessavorin", "a file where the folder should be");
    platform::registry store;
    EXPECT_EQ(store.write_dword(nullptr, "Hidden", 1).error, EACCES);
    EXPECT_FALSE(store.read_dword(nullptr, "Hidden"));
    EXPECT_EQ(store.save().error, EACCES);
    EXPECT_EQ(store.remove(nullptr, "Hidden").error, EACCES);
}

}  // namespace
