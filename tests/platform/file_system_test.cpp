// Tests of the platform's file and folder calls: attribute word, times,
// atomic whole-file writes, renames that never replace, temporary files.
#include "platform/file_system.h"

#include "platform/file_time.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

namespace {

using test_support::file_size_limit;
using test_support::read_file;
using test_support::temp_folder;

// Names in a folder, to show that no temporary file was left behind.
std::set<std::string> names_in(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Follows a link to its target. The mask 07777 drops the file type bits and keeps the permission,
// set-id and sticky bits, so 0100640 comes back as 0640. When stat fails, the test is marked as
// failed but goes on, and the zeroed struct gives mode 0.
mode_t mode_of(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// One row of the table below. The name becomes the test's suffix, so it must be unique and made of
// letters, digits or underscores, as GoogleTest demands.
struct attribute_case {
    const char* name;
    const char* entry;  // the entry examined, made by the fixture
    std::uint32_t attributes;
};

// The link bit tells of the entry itself and the directory bit of what it leads to: a link to a
// folder carries both, a link to nothing the link bit alone. A missing entry has its own value,
// distinct from 0, which is a plain file.
const attribute_case attribute_cases[] = {
    {"PlainFile", "plain.jpg", 0},
    {"HiddenFile", ".hidden.jpg", platform::attribute_hidden},
    {"Folder", "folder", platform::attribute_directory},
    {"HiddenFolder", ".folder", platform::attribute_directory | platform::attribute_hidden},
    {"ReadOnlyFile", "locked.jpg", platform::attribute_read_only},
    {"LinkToFile", "link.jpg", platform::attribute_link},
    {"LinkToFolder", "link-folder", platform::attribute_link | platform::attribute_directory},
    {"DanglingLink", "dangling", platform::attribute_link},
    {"Missing", "missing.jpg", platform::invalid_file_attributes},
};

class AttributeWord : public testing::TestWithParam<attribute_case> {
protected:
    // GoogleTest builds a new fixture for each row, so every case gets its own folder holding all
    // these entries.
    void SetUp() override
    {
        m_dir.write("plain.jpg", "12345");
        m_dir.write(".hidden.jpg", "x");
        m_dir.write("locked.jpg", "x");
        ::chmod((m_dir / "locked.jpg").c_str(), 0444);  // the mode is the attribute, also for root
        std::filesystem::create_directory(m_dir / "folder");
        std::filesystem::create_directory(m_dir / ".folder");
        std::filesystem::create_symlink(m_dir / "plain.jpg", m_dir / "link.jpg");
        std::filesystem::create_symlink(m_dir / "folder", m_dir / "link-folder");
        // "nowhere" is not created anywhere, which makes this link dangle; create_symlink does not
        // look at its target.
        std::filesystem::create_symlink(m_dir / "nowhere", m_dir / "dangling");
    }

    temp_folder m_dir;
};

TEST_P(AttributeWord, MatchesTheEntry)
{
    const auto& c = GetParam();
    EXPECT_EQ(platform::folder_attributes(m_dir / c.entry), c.attributes);

    platform::folder_reader reader(m_dir.path());
    ASSERT_TRUE(reader.is_open());
    // Starts as the invalid value so that the "Missing" row passes when the listing holds no such
    // name, while any other row fails if its entry is not listed.
    std::uint32_t listed = platform::invalid_file_attributes;
    while (const auto entry = reader.next())
        if (entry->name == c.entry)
            listed = entry->info.attributes;
    EXPECT_EQ(listed, c.attributes) << "the listing must agree with the path form";
}

INSTANTIATE_TEST_SUITE_P(Entries, AttributeWord, testing::ValuesIn(attribute_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileSystem, FileInfoGivesSizeTimesAndIdentity)
{
    temp_folder dir;
    const std::string path = dir.write("a.bin", std::string(1000, 'x'));
    const auto examined = platform::file_attributes_ex(path);
    ASSERT_TRUE(examined);
    const platform::file_info& info = *examined;
    EXPECT_EQ(info.size, 1000u);
    // The POSIX epoch is itself a large number in this time scale, so a time wrongly counted from
    // 1970 would fall below it and fail here.
    EXPECT_GT(info.modified, platform::filetime_from_posix(0, 0));
    EXPECT_GT(info.created, 0);
    // The 10'000'000 units of 100 ns allow one second of slack between the two times.
    EXPECT_LE(info.created, info.modified + 10'000'000) << "birth time, else modification time";

    // This call looks through a link, unlike folder_attributes, which reports the link bit: inode,
    // device and size must be those of the file, so the size is 1000 and not the length of the
    // link's text.
    std::filesystem::create_symlink(path, dir / "b.bin");
    const auto through_link = platform::file_attributes_ex(dir / "b.bin");
    ASSERT_TRUE(through_link);
    EXPECT_EQ(through_link->inode, info.inode);
    EXPECT_EQ(through_link->device, info.device);
    EXPECT_EQ(through_link->size, 1000u);

    const auto missing = platform::file_attributes_ex(dir / "missing");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error().error, ENOENT) << "the failure carries the system's reason";
}

TEST(FileSystem, FiletimeOfPosixEpochAndFractions)
{
    // The scale is the FILETIME one: units of 100 ns since 1601. The years up to 1970 make
    // 11'644'473'600 seconds, times 10'000'000.
    EXPECT_EQ(platform::filetime_from_posix(0, 0), 116'444'736'000'000'000);
    // One second adds 10'000'000 units. The 999 ns make 9 whole units, and the remaining 99 ns are
    // dropped.
    EXPECT_EQ(platform::filetime_from_posix(1, 999), 116'444'736'010'000'009);
}

TEST(FileSystem, SetFileTimeSetsModificationToWholeMilliseconds)
{
    temp_folder dir;
    const std::string path = dir.write("a.jpg", "x");
    const auto before = platform::file_attributes_ex(path);
    ASSERT_TRUE(before);

    // 2020-06-15 12:00:00.1234567 UTC
    const std::int64_t noon = platform::filetime_from_posix(1'592'222'400, 0);
    // The added 1'234'567 units are 123.4567 ms. 123 whole milliseconds are 1'230'000 units, and
    // the other 4'567 are cut off, not rounded.
    ASSERT_TRUE(platform::set_file_time(path, noon + 1'234'567));

    auto after = platform::file_attributes_ex(path);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->modified, noon + 1'230'000);
    // Setting the modification time must leave the access time as it was; nothing between the two
    // queries reads the file.
    EXPECT_EQ(after->accessed, before->accessed);

    // Before 1970 the cut must still go towards the past. This time is 999.5 ms before the epoch:
    // rounding down gives -1000 ms, the expected whole second, while cutting towards zero would
    // give -999 ms.
    const std::int64_t before_1970 = platform::filetime_from_posix(-1, 0) + 5'000;  // 1969, 0.5 ms past a second
    ASSERT_TRUE(platform::set_file_time(path, before_1970));
    after = platform::file_attributes_ex(path);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->modified, platform::filetime_from_posix(-1, 0));

    EXPECT_FALSE(platform::set_file_time(dir / "missing.jpg", noon));
}

TEST(FileSystem, CreateFolderNeedsItsParentAndNoNamesake)
{
    temp_folder dir;
    EXPECT_TRUE(platform::create_folder(dir / "a"));
    EXPECT_EQ(platform::create_folder(dir / "a").error, EEXIST);
    // Just the last level is made: a missing parent is a failure, and the next check shows that it
    // was not created on the way.
    EXPECT_FALSE(platform::create_folder(dir / "missing/b"));
    EXPECT_FALSE(platform::file_exists(dir / "missing"));
}

TEST(FileSystem, CreateNewFileNeverOpensAnExistingOne)
{
    temp_folder dir;
    const std::string old = dir.write("a.tmp", "keep");
    EXPECT_EQ(platform::create_new_file(old).error, EEXIST);
    EXPECT_EQ(read_file(old), "keep");
    EXPECT_TRUE(platform::create_new_file(dir / "b.tmp"));
    // The new file is open to its owner alone, with no bits for group or others.
    EXPECT_EQ(mode_of(dir / "b.tmp"), 0600u);
}

TEST(FileSystem, DeleteFileRemovesFilesOnly)
{
    temp_folder dir;
    const std::string path = dir.write("a.jpg", "x");
    std::filesystem::create_directory(dir / "folder");
    EXPECT_TRUE(platform::delete_file(path));
    EXPECT_FALSE(platform::file_exists(path));
    // The second delete finds nothing and reports failure, so a caller can tell "removed" from
    // "was not there".
    EXPECT_FALSE(platform::delete_file(path));
    EXPECT_FALSE(platform::delete_file(dir / "folder"));
}

TEST(FileSystem, FolderReaderOfMissingFolderReadsNothing)
{
    temp_folder dir;
    platform::folder_reader reader(dir / "missing");
    EXPECT_FALSE(reader.is_open());
    // Calling next() on a reader that did not open gives no entry, so a loop such as the one in
    // MatchesTheEntry ends at once.
    EXPECT_FALSE(reader.next());
}

TEST(AtomicWrite, ReplacesContentAndKeepsMode)
{
    temp_folder dir;
    // The old content is longer than the new, so a write over it without shortening the file would
    // leave a visible tail.
    const std::string path = dir.write("a.txt", "old content that is longer");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(platform::write_file_atomic(path, "new", 3));
    EXPECT_EQ(read_file(path), "new");
    // 0640 differs from the 0600 that create_new_file gives, so a replacement that did not take
    // over the old file's mode would show here.
    EXPECT_EQ(mode_of(path), 0640u);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"a.txt"});
}

TEST(AtomicWrite, CreatesNewAndEmptyFiles)
{
    temp_folder dir;
    ASSERT_TRUE(platform::write_file_atomic(dir / "new.txt", "abc", 3));
    EXPECT_EQ(read_file(dir / "new.txt"), "abc");
    ASSERT_TRUE(platform::write_file_atomic(dir / "empty.txt", "", 0));
    EXPECT_EQ(read_file(dir / "empty.txt"), "");
}

TEST(AtomicWrite, WritesThroughALinkAndKeepsIt)
{
    temp_folder dir;
    const std::string target = dir.write("target.txt", "old");
    std::filesystem::create_symlink(target, dir / "link.txt");
    ASSERT_TRUE(platform::write_file_atomic(dir / "link.txt", "new", 3));
    // Were the link itself replaced, it would now be a regular file and the target would still
    // read "old".
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_EQ(read_file(target), "new");
}

TEST(AtomicWrite, InterruptedWriteLeavesTheOldFileWhole)
{
    temp_folder dir;
    const std::string path = dir.write("photo.jpg", "the old photo");
    // 65'536 bytes against a limit of 4096: the write cannot finish and must fail part of the way
    // through.
    const std::string big(64 * 1024, 'n');
    {
        // The limit object lives for this block alone, so the checks after it run once it is gone.
        const file_size_limit limit(4096);
        EXPECT_EQ(platform::write_file_atomic(path, big.data(), big.size()).error, EFBIG);
    }
    EXPECT_EQ(read_file(path), "the old photo");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"photo.jpg"});
}

TEST(AtomicWrite, UnwritableFolderGivesFalse)
{
    temp_folder dir;
    const std::string file = dir.write("file", "x");
    // Each path fails for its own reason, and for root as well: the parent is a regular file, the
    // parent is missing, or the parent is /proc, which takes no new files.
    for (const std::string& path : {file + "/under-a-file.txt", dir / "missing/a.txt",
                                    std::string("/proc/tessavorin-cannot-write.txt")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform::write_file_atomic(path, "abc", 3));
        EXPECT_FALSE(platform::file_exists(path));
    }
    EXPECT_EQ(read_file(file), "x");
}

TEST(RenameNoReplace, MovesFilesAndFolders)
{
    temp_folder dir;
    const std::string from = dir.write("a.jpg", "photo");
    ASSERT_TRUE(platform::rename_no_replace(from, dir / "b.jpg"));
    EXPECT_FALSE(platform::file_exists(from));
    EXPECT_EQ(read_file(dir / "b.jpg"), "photo");

    // A folder moves with what is in it, under the same no-replace rule as a file.
    dir.write("folder/inside.jpg", "x");
    ASSERT_TRUE(platform::rename_no_replace(dir / "folder", dir / "moved"));
    EXPECT_EQ(read_file(dir / "moved/inside.jpg"), "x");
}

TEST(RenameNoReplace, NeverReplacesAnExistingName)
{
    temp_folder dir;
    const std::string from = dir.write("a.jpg", "first");
    const std::string to = dir.write("b.jpg", "second");
    // A folder in the way counts as a taken name too. A plain rename of a file onto a folder would
    // report EISDIR, so EEXIST here shows that callers get one error for both kinds of collision.
    std::filesystem::create_directory(dir / "folder");
    for (const std::string& target : {to, dir / "folder"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(platform::rename_no_replace(from, target).error, EEXIST);
    }
    EXPECT_EQ(read_file(from), "first");
    EXPECT_EQ(read_file(to), "second");
    EXPECT_EQ(platform::rename_no_replace(dir / "missing.jpg", dir / "c.jpg").error, ENOENT);
}

// A second file system for moves across devices: /dev/shm is a tmpfs on
// Linux; the test is skipped where it shares the scratch folder's device.
class RenameAcrossFileSystems : public testing::Test {
protected:
    // Device numbers are compared after both stat calls have succeeded. Skipping here keeps the
    // test body from running, but TearDown still runs.
    void SetUp() override
    {
        struct stat a {}, b {};
        if (::stat(m_here.path().c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev)
            GTEST_SKIP() << "no second file system beside " << m_here.path();
        // The process id keeps test programs that run at the same time out of each other's folder.
        m_there = "/dev/shm/tsv-test-" + std::to_string(::getpid());
        std::filesystem::create_directory(m_there);
    }
    void TearDown() override
    {
        // Empty when SetUp skipped before choosing a folder; then there is nothing to remove.
        if (!m_there.empty())
            std::filesystem::remove_all(m_there);
    }

    temp_folder m_here;
    std::string m_there;
};

TEST_F(RenameAcrossFileSystems, CopiesContentModeAndTimeThenRemovesTheSource)
{
    const std::string from = m_here.write("a.jpg", std::string(200'000, 'p'));
    ::chmod(from.c_str(), 0604);
    // A time far in the past, which a copy would not get by chance. It is a whole second, so
    // set_file_time cuts nothing off, and it is set after the content because writing would change
    // it.
    const std::int64_t when = platform::filetime_from_posix(1'500'000'000, 0);
    ASSERT_TRUE(platform::set_file_time(from, when));

    const std::string to = m_there + "/a.jpg";
    ASSERT_TRUE(platform::rename_no_replace(from, to));
    EXPECT_FALSE(platform::file_exists(from));
    EXPECT_EQ(read_file(to), std::string(200'000, 'p'));
    // 0604 is an unusual mode, so a file created with default permissions would not match it by
    // accident.
    EXPECT_EQ(mode_of(to), 0604u);
    const auto info = platform::file_attributes_ex(to);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->modified, when);
    // Nothing but the finished file may remain, so a temporary name used during the copy would be
    // caught.
    EXPECT_EQ(names_in(m_there), std::set<std::string>{"a.jpg"});
}

TEST_F(RenameAcrossFileSystems, NeverReplacesAndNeverMovesFolders)
{
    const std::string from = m_here.write("a.jpg", "mine");
    const std::string to = m_there + "/a.jpg";
    ASSERT_TRUE(platform::write_file_atomic(to, "theirs", 6));
    EXPECT_EQ(platform::rename_no_replace(from, to).error, EEXIST);
    EXPECT_EQ(read_file(from), "mine");
    EXPECT_EQ(read_file(to), "theirs");
    EXPECT_EQ(names_in(m_there), std::set<std::string>{"a.jpg"});

    std::filesystem::create_directory(m_here / "folder");
    // A file is copied across devices, but for a folder the EXDEV is handed back and the source
    // stays. transfer_into takes over from there by copying the tree itself, as the tests in
    // file_transfer_test.cpp show.
    EXPECT_EQ(platform::rename_no_replace(m_here / "folder", m_there + "/folder").error, EXDEV);
    EXPECT_TRUE(std::filesystem::is_directory(m_here / "folder"));
}

TEST(RunTempFolder, IsPrivateAndTheSameForTheRun)
{
    const std::string& folder = platform::run_temp_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(mode_of(folder), 0700u);
    // Compares addresses: later calls must hand out the same string object, so a reference kept by
    // a caller stays good for the run.
    EXPECT_EQ(&platform::run_temp_folder(), &folder);
    EXPECT_EQ(platform::run_temp_folder(), folder);
}

TEST(LastErrorText, NamesTheCapturedError)
{
    // Code 0 means no error and gives an empty text, not the system's word for success.
    EXPECT_EQ(platform::last_error_text(0), "");
    EXPECT_EQ(platform::last_error_text(ENOENT), "No such file or directory");
}

}  // namespace
