// Tests of the crash-file list: loading the list file and the guards that
// mark the files being read.
#include "foundation/crash_file_list.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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

// The slots a signal handler reads: every guard that got one is listed,
// the ones past the slot count mark nothing, and a
// released slot is used again.
TEST(CrashFileList, SlotsHoldWhatAHandlerCanRead)
{
    crash_file_list crashes;
    std::vector<std::unique_ptr<crash_file_list::scope>> guards;
    for (std::size_t i = 0; i <= crash_file_list::slot_count; ++i)
        guards.push_back(std::make_unique<crash_file_list::scope>(crashes, file_path("/p/" + std::to_string(i) + ".jpg")));
    std::vector<std::string> seen;
    crashes.for_each_in_progress_unguarded([&](const char* path) { seen.emplace_back(path); });
    EXPECT_EQ(seen.size(), crash_file_list::slot_count);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "/p/0.jpg"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "/p/" + std::to_string(crash_file_list::slot_count) + ".jpg"), 0);

    guards.front().reset();
    const crash_file_list::scope later(crashes, file_path("/p/later.jpg"));
    const auto files = crashes.in_progress();
    EXPECT_EQ(std::count(files.begin(), files.end(), file_path("/p/later.jpg")), 1) << "a freed slot is taken again";
    EXPECT_EQ(std::count(files.begin(), files.end(), file_path("/p/0.jpg")), 0);
}

}  // namespace
