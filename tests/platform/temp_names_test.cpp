// Tests of the marked temporary names of whole-file writes: which are a
// dead writer's leftovers, the sweep that removes those and nothing else,
// and read-only targets that a write refuses.
#include "platform/staged_file.h"
#include "platform/temp_names.h"
#include "platform/write_fs.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using test_support::read_file;
using test_support::temp_folder;

// A mark of a process that cannot exist (beyond the largest process id).
const std::string gone = ".tessavorin-2147483000-12345-1";

// The bare names of what lies directly in `folder`, subfolders included but not entered. A set,
// because directory_iterator promises no order; it throws when `folder` is missing.
std::set<std::string> names_in(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(TempNames, OnlyADeadWritersNamesAreStale)
{
    // The number passed in ends the mark, before the suffix: ".tessavorin-<process id>-<start
    // time>-7.jpg".
    const std::string own = platform::temp_name(7, ".jpg");
    ASSERT_TRUE(own.starts_with(".tessavorin-" + std::to_string(::getpid()) + "-")) << own;
    EXPECT_TRUE(own.ends_with("-7.jpg")) << own;
    // The process id alone does not decide. IdReusedByALaterProcess carries this running process's
    // id but 1 as the start time, so its writer is gone and the name is stale. A name that lacks
    // part of the mark is kept, even when its id belongs to no process.
    const struct {
        const char* name;
        std::string file;
        bool stale;
    } cases[] = {
        {"OwnProcess", own, false},
        {"OwnProcessExempiCopy", own + "._00_", false},
        {"GoneProcess", gone + ".jpg", true},
        {"GoneProcessExempiCopy", gone + ".jpg._00_", true},
        {"IdReusedByALaterProcess", ".tessavorin-" + std::to_string(::getpid()) + "-1-1.jpg", true},
        {"AUsersFile", "photo.jpg", false},
        {"AUsersLookalike", ".tessavorin-notes.txt", false},
        {"NoStartTime", ".tessavorin-2147483000.jpg", false},
        {"ProcessZero", ".tessavorin-0-1-1.jpg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::is_stale_temp(c.file), c.stale);
    }
}

TEST(TempNames, SweepRemovesADeadWritersFilesOnly)
{
    const temp_folder dir;
    dir.write(gone + ".jpg", std::string(1000, 'c'));
    dir.write(gone + ".jpg._00_", std::string(1000, 'e'));
    dir.write("photo.jpg", "the photo");
    dir.write(".tessavorin-notes.txt", "kept");
    const std::string own = dir.write(platform::temp_name(99, ".tmp"), "being written");
    // A folder under a dead writer's mark is not a temporary file and has to survive, so the sweep
    // counts 2: the plain leftover and its "._00_" copy.
    std::filesystem::create_directory(dir / (gone + ".folder"));
    EXPECT_EQ(platform::sweep_stale_temps(platform::system_write_fs(), dir.path()), 2);
    // write() gave `own` as a full path; the substr cuts the folder and its slash so that it
    // compares with bare names.
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"photo.jpg", ".tessavorin-notes.txt",
                                                           own.substr(dir.path().size() + 1), gone + ".folder"}));
    // A folder that cannot be listed counts as nothing removed.
    EXPECT_EQ(platform::sweep_stale_temps(platform::system_write_fs(), dir / "missing"), 0);
}

// No sweep is called here: write_whole_file itself has to remove the leftover on its way to
// replacing clip.mp4.
TEST(TempNames, FirstWriteIntoAFolderSweepsIt)
{
    const temp_folder dir;
    dir.write(gone + ".mp4", std::string(1000, 'v'));
    const std::string path = dir.write("clip.mp4", "old");
    ASSERT_TRUE(platform::write_whole_file(platform::system_write_fs(), path, "new", 3));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"clip.mp4"}));
    EXPECT_EQ(read_file(path), "new");
}

// Putting a new file over an old one by rename needs write permission on the folder, not on the
// file, so the system would let a 0444 target be replaced. The EACCES has to come from an explicit
// check, and each way of writing needs it.
TEST(TempNames, ReadOnlyTargetIsRefusedAndKept)
{
    const temp_folder dir;
    const std::string path = dir.write("clip.mp4", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(platform::check_replaceable(path).error, EACCES);
    EXPECT_EQ(platform::write_whole_file(platform::system_write_fs(), path, "new", 3).error, EACCES);
    platform::staged_file staged(platform::system_write_fs(), path);
    EXPECT_EQ(staged.open().error, EACCES);
    // A file made read-only while its new content was being written.
    const std::string other = dir.write("other.mp4", "old");
    std::string temp;
    // The copy is made while the target is still writable, so only a second check at the commit
    // can notice the chmod that follows.
    ASSERT_TRUE(platform::copy_beside(platform::system_write_fs(), other, ".mp4", temp));
    ASSERT_EQ(::chmod(other.c_str(), 0444), 0);
    EXPECT_EQ(platform::commit_file(platform::system_write_fs(), temp, other).error, EACCES);
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(read_file(other), "old");
    // The refused commit also has to delete `temp`, or the copy would stay in the user's folder.
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"clip.mp4", "other.mp4"})) << "no copy left";
    EXPECT_TRUE(platform::check_replaceable(dir / "missing.mp4")) << "a new file replaces nothing";
}

}  // namespace
