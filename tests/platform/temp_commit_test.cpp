// Tests of the streamed-write pair: a temporary file beside the target, then
// put in place over it.
#include "platform/file_system.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace {

// Nothing but commit_temp may touch the target: it still reads "old" after the new bytes are
// complete in the temporary file, and that file's name is gone once they are in place.
TEST(TempCommit, ReplacesTheTargetOnlyWhenCommitted)
{
    test_support::temp_folder folder;
    const std::string target = folder.write("archive.zip", "old");

    const platform::result<std::string> made = platform::create_temp_beside(target);
    ASSERT_TRUE(made) << made.text();
    const std::string& temp = *made;
    // The compared prefix includes the slash, hence the + 1. A rename cannot cross file systems,
    // so the temporary file has to lie in the target's own folder.
    EXPECT_EQ(temp.substr(0, folder.path().size() + 1), folder.path() + "/");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything reads or commits it.
    std::ofstream(temp, std::ios::binary) << "new";
    EXPECT_EQ(test_support::read_file(target), "old");

    ASSERT_TRUE(platform::commit_temp(temp, target));
    EXPECT_EQ(test_support::read_file(target), "new");
    EXPECT_FALSE(platform::file_exists(temp));
}

TEST(TempCommit, FailedCommitRemovesTheTemporaryFile)
{
    test_support::temp_folder folder;
    // The missing folder serves twice: no temporary file can be made in it, and later no commit
    // can reach it.
    const std::string target = folder / "sub/archive.zip";  // its folder is missing
    const platform::result<std::string> refused = platform::create_temp_beside(target);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().error, ENOENT);

    const platform::result<std::string> made = platform::create_temp_beside(folder / "x.zip");
    ASSERT_TRUE(made) << made.text();
    const std::string& temp = *made;
    EXPECT_FALSE(platform::commit_temp(temp, target));
    EXPECT_FALSE(platform::file_exists(temp));
}

}  // namespace
