// Tests of the write path: staged whole-file writes, copies and moves on the
// real file system, and each injected fault leaving the target as it was.
#include "platform/faulty_write_fs.h"
#include "platform/staged_file.h"
#include "platform/write_fs.h"

#include "support/temp_folder.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using test_support::folder_snapshot;
using test_support::read_file;
using test_support::temp_folder;
using test_support::write_fault_case;

// Runs whole-file writes, staged files, copies, moves and new names against real files in
// temporary folders. Most tests act on a small folder and then check content, metadata or a folder
// snapshot, so a leftover temporary file fails them just as a damaged target does. The WriteFaults
// tests repeat the operations once per fault case through a faulty file system and expect that
// case's error code. The helpers ask the system directly for modes and attributes, which keeps the
// checks independent of the code being tested.
unsigned mode_of(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A missing attribute, a file system without attributes and a value over 256 bytes all come back
// as an empty string, so callers can't tell these apart.
std::string xattr_of(const std::string& path, const char* name)
{
    // getxattr adds no terminating zero, so the string is built from the returned length.
    char value[256];
    const ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
    return got < 0 ? std::string() : std::string(value, static_cast<std::size_t>(got));
}

// A photo with a mode and an extended attribute that a rewrite must keep.
std::string make_photo(const temp_folder& dir)
{
    const std::string path = dir.write("photo.jpg", "the old photo");
    ::chmod(path.c_str(), 0640);
    ::setxattr(path.c_str(), "user.rating", "4", 1, 0);
    return path;
}

TEST(StagedFile, NewContentKeepsModeOwnerAndAttributes)
{
    temp_folder dir;
    const std::string path = make_photo(dir);
    // make_photo ignores the result of setxattr; an empty value here means the attribute never
    // took, and the check further down would fail for no fault of the write.
    if (xattr_of(path, "user.rating").empty())
        GTEST_SKIP() << "no user extended attributes here";
    ASSERT_TRUE(platform::write_whole_file(platform::system_write_fs(), path, "new", 3));
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(mode_of(path), 0640u);
    EXPECT_EQ(xattr_of(path, "user.rating"), "4");
    // The one entry is the photo itself.
    EXPECT_EQ(folder_snapshot::of(dir.path()).entries.size(), 1u) << "no temporary file left";
}

TEST(StagedFile, DiscardedOrDestroyedLeavesNothing)
{
    temp_folder dir;
    const std::string path = make_photo(dir);
    const folder_snapshot before = folder_snapshot::of(dir.path());
    {
        // The inner scope ends without a commit, so the destructor has to remove the half-written
        // file before the snapshots are compared.
        platform::staged_file staged(platform::system_write_fs(), path);
        ASSERT_TRUE(staged.open());
        ASSERT_TRUE(staged.file().write("half", 4));
    }
    EXPECT_EQ(folder_snapshot::of(dir.path()), before);
    EXPECT_EQ(platform::write_whole_file(platform::system_write_fs(), dir / "missing/a.txt", "x", 1).error, ENOENT);
}

// The fixture only carries the parameter; each test makes its own folder and file system, so no
// state passes between cases.
class WriteFaults : public testing::TestWithParam<write_fault_case> {};

TEST_P(WriteFaults, WholeFileWriteReportsTheErrorAndLeavesTheTarget)
{
    temp_folder dir;
    make_photo(dir);
    const folder_snapshot before = folder_snapshot::of(dir.path());
    platform::faulty_write_fs fs(GetParam().fault);
    const std::string content(100'000, 'n');
    const platform::io_result r = platform::write_whole_file(fs, dir / "photo.jpg", content.data(), content.size());
    EXPECT_EQ(r.error, GetParam().error) << r.text();
    // Shows that the fault was really reached, not that the write failed or passed for some other
    // reason.
    EXPECT_GT(fs.faults_given(), 0);
    EXPECT_EQ(folder_snapshot::of(dir.path()), before);
}

TEST_P(WriteFaults, FailedCopyLeavesNoPartialFile)
{
    temp_folder dir;
    const std::string from = dir.write("a.mp4", std::string(300'000, 'v'));
    // The budget is a third of the 300,000-byte source, so a fault that counts bytes strikes after
    // part of the copy is stored.
    platform::faulty_write_fs fs(GetParam().fault, /*budget=*/100'000);
    const platform::io_result r = fs.copy(from, dir / "b.mp4");
    // These two faults strike renames, so for them the copy has to succeed.
    const bool touches_copy = GetParam().fault != platform::write_fault::rename_refused
                              && GetParam().fault != platform::write_fault::cross_device;
    if (!touches_copy) {
        EXPECT_TRUE(r) << "a copy renames nothing";
        return;
    }
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_EQ(folder_snapshot::of(dir.path()).entries.size(), 1u);
}

TEST_P(WriteFaults, FailedMoveKeepsTheSourceWhole)
{
    temp_folder dir;
    const std::string from = dir.write("a.mp4", "movie");
    platform::faulty_write_fs fs(GetParam().fault);
    const folder_snapshot before = folder_snapshot::of(dir.path());
    const platform::io_result r = fs.move_no_replace(from, dir / "b.mp4");
    // Either outcome is valid, depending on the fault: a successful move must deliver the content,
    // a failed one must leave the folder exactly as it was.
    if (r) {
        EXPECT_EQ(read_file(dir / "b.mp4"), "movie") << "a rename writes no bytes";
        return;
    }
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_EQ(folder_snapshot::of(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WriteFaults, testing::ValuesIn(test_support::write_fault_cases()),
                         test_support::fault_case_name);

TEST(WriteFaultBudget, ShortWriteStoresPartThenFails)
{
    temp_folder dir;
    // With 5 bytes to spend, "abc" leaves 2, so "defgh" stores "de" and then fails; "x" stores
    // nothing, and the file ends as "abcde".
    platform::faulty_write_fs fs(platform::write_fault::short_write, /*budget=*/5);
    std::unique_ptr<platform::write_file_i> file;
    ASSERT_TRUE(fs.create_new(dir / "a.bin", 0600, file));
    ASSERT_TRUE(file->write("abc", 3));
    EXPECT_EQ(file->write("defgh", 5).error, EIO);
    EXPECT_EQ(file->write("x", 1).error, EIO) << "stays failed";
    ASSERT_TRUE(file->close());
    EXPECT_EQ(read_file(dir / "a.bin"), "abcde");
}

// New folders and links never replace anything; a read-only mount refuses
// them, and so does a full disk once its last byte is taken.
TEST(NewNames, FoldersAndLinksAreNewOrRefused)
{
    temp_folder dir;
    platform::write_fs_i& fs = platform::system_write_fs();
    ASSERT_TRUE(fs.make_folder(dir / "trip", 0700));
    // Only the owner's bits are compared, since a new folder may inherit others, such as setgid,
    // from its parent.
    EXPECT_EQ(mode_of(dir / "trip") & 0700, 0700u);
    EXPECT_EQ(fs.make_folder(dir / "trip", 0700).error, EEXIST);
    EXPECT_EQ(fs.make_folder(dir / "none/trip", 0700).error, ENOENT);
    ASSERT_TRUE(fs.make_link("trip", dir / "current"));
    EXPECT_EQ(std::filesystem::read_symlink(dir / "current"), "trip");
    EXPECT_EQ(fs.make_link("other", dir / "current").error, EEXIST);
    EXPECT_EQ(std::filesystem::read_symlink(dir / "current"), "trip") << "not replaced";

    const struct {
        platform::write_fault fault;
        std::uint64_t budget;
        int error;
    } rows[] = {
        {platform::write_fault::read_only_fs, 1000, EROFS},
        {platform::write_fault::disk_full, 0, ENOSPC},
        {platform::write_fault::disk_full, 1000, 0},
        {platform::write_fault::short_write, 0, 0},
        {platform::write_fault::rename_refused, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(platform::fault_name(row.fault)) + " budget " + std::to_string(row.budget));
        temp_folder fresh;
        platform::faulty_write_fs faulty(row.fault, row.budget);
        EXPECT_EQ(faulty.make_folder(fresh / "a", 0700).error, row.error);
        EXPECT_EQ(faulty.make_link("a", fresh / "b").error, row.error);
        // symlink_status looks at the link itself, so the answer doesn't depend on whether its
        // target can be found.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(fresh / "b")), row.error == 0);
    }
}

TEST(CopyFile, KeepsContentModeAttributesAndTime)
{
    temp_folder dir;
    const std::string from = make_photo(dir);
    // Access time comes first, modification time second; they differ so that a mix-up would show.
    const timespec times[2] = {{1'400'000'000, 0}, {1'500'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, from.c_str(), times, 0), 0);
    ASSERT_TRUE(platform::system_write_fs().copy(from, dir / "copy.jpg"));
    EXPECT_EQ(read_file(dir / "copy.jpg"), "the old photo");
    EXPECT_EQ(mode_of(dir / "copy.jpg"), 0640u);
    // Compared with the source and not with "4", so the test also holds where attributes are
    // unsupported and both are empty.
    EXPECT_EQ(xattr_of(dir / "copy.jpg", "user.rating"), xattr_of(from, "user.rating"));
    struct stat st {};
    ::stat((dir / "copy.jpg").c_str(), &st);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'500'000'000);
    EXPECT_EQ(platform::system_write_fs().copy(from, dir / "copy.jpg").error, EEXIST) << "never replaces";
}

}  // namespace
