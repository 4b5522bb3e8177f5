// Tests of the crash-file list: loading the list file and the guards that
// mark the files being read.
#include "foundation/crash_file_list.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using te::crash_file_list;
using te::file_path;

TEST(CrashFileList, LoadsOnePathALine)
{
    test_support::temp_folder dir;
    const std::string list = dir.write("files_that_crash_tessavorin.txt",
                                       "/photos/bad.jpg\r\n\n/videos/broken clip.mp4\n/photos/last.raw");
    crash_file_list crashes;
    crashes.load(file_path(list));
    EXPECT_TRUE(crashes.contains(file_path("/photos/bad.jpg")));
    EXPECT_TRUE(crashes.contains(file_path("/videos/broken clip.mp4")));
    EXPECT_TRUE(crashes.contains(file_path("/photos/last.raw")));
    EXPECT_FALSE(crashes.contains(file_path("/photos/BAD.jpg"))) << "paths are byte-exact";
    EXPECT_FALSE(crashes.contains(file_path("/photos/good.jpg")));

    crashes.load(file_path(dir / "missing.txt"));
    EXPECT_FALSE(crashes.contains(file_path("/photos/bad.jpg"))) << "a missing list empties the set";
}

TEST(CrashFileList, ScopeMarksAFileWhileItIsRead)
{
    crash_file_list crashes;
    const file_path photo("/photos/reading.jpg");
    auto count = [&] {
        const auto files = crashes.in_progress();
        return std::count(files.begin(), files.end(), photo);
    };
    {
        const crash_file_list::scope outer(crashes, photo);
        EXPECT_EQ(count(), 1);
        {
            const crash_file_list::scope inner(crashes, photo);  // a second reader of the same file
            EXPECT_EQ(count(), 2);
        }
        EXPECT_EQ(count(), 1) << "the first reader still holds it";
    }
    EXPECT_EQ(count(), 0);
}

}  // namespace
