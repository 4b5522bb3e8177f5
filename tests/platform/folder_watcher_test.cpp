// Tests of the folder watcher: what each change to a watched folder reports,
// including a file written in place and the folder moved away or deleted.
#include "platform/folder_watcher.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The notices that arrive within a few seconds of a change (the first
// batch and anything read right after it); empty when none comes.
std::vector<platform::folder_notice> next_notices(platform::folder_watcher& watcher)
{
    pollfd ready{watcher.native_handle(), POLLIN, 0};
    // A timeout (0) and a failed poll (-1) both give an empty list, so a caller that expects a
    // change must check for emptiness first.
    if (::poll(&ready, 1, 5000) <= 0)
        return {};
    return watcher.read_notices();
}

struct change_case {
    const char* name;
    // Gets the watched folder and a path beside it where nothing exists yet; only the move uses
    // the second.
    std::function<void(const std::string& shown, const std::string& elsewhere)> act;
    platform::folder_change expected;
};

const change_case change_cases[] = {
    {"FileCreated", [](const std::string& shown, const std::string&) { std::ofstream(shown + "/new.jpg") << "x"; },
     platform::folder_change::changed},
    {"FileWrittenInPlace",
     [](const std::string& shown, const std::string&) {
         // Opening with in and out but without trunc keeps the existing content, so the write
         // turns "abc" into "ybc". No file is created, renamed or removed, which leaves the write
         // itself as the thing to be noticed.
         std::fstream file(shown + "/a.jpg", std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(0);
         file << "y";
     },
     platform::folder_change::changed},
    {"FileRenamed",
     [](const std::string& shown, const std::string&) { fs::rename(shown + "/a.jpg", shown + "/b.jpg"); },
     platform::folder_change::changed},
    {"FileDeleted", [](const std::string& shown, const std::string&) { fs::remove(shown + "/a.jpg"); },
     platform::folder_change::changed},
    {"FolderMovedAway",
     [](const std::string& shown, const std::string& elsewhere) { fs::rename(shown, elsewhere); },
     platform::folder_change::gone},
    {"FolderDeleted", [](const std::string& shown, const std::string&) { fs::remove_all(shown); },
     platform::folder_change::gone},
};

class FolderWatcherChange : public testing::TestWithParam<change_case> {};

TEST_P(FolderWatcherChange, IsReported)
{
    const change_case& c = GetParam();
    test_support::temp_folder root;
    const std::string shown = root / "shown";
    root.write("shown/a.jpg", "abc");
    platform::folder_watcher watcher;
    ASSERT_TRUE(watcher.watch(shown));
    // a.jpg was written before the watch began and must not show up here. With nothing pending,
    // whatever is read later stems from the case's own action.
    EXPECT_TRUE(watcher.read_notices().empty());

    // The target lies in the same temporary folder, so the rename moves the folder within one file
    // system instead of failing across two.
    c.act(shown, root / "moved");
    const std::vector<platform::folder_notice> notices = next_notices(watcher);
    ASSERT_FALSE(notices.empty());
    // One action may give several notices: remove_all deletes a.jpg before the folder itself, so a
    // "changed" may come along with the "gone". One match is enough, but each notice must name the
    // watched folder.
    bool found = false;
    for (const platform::folder_notice& notice : notices) {
        EXPECT_EQ(notice.folder, shown);
        found |= notice.change == c.expected;
    }
    EXPECT_TRUE(found);
    // Checked after the notices were read, since reading them is how the watcher gets to learn
    // that the folder is gone.
    if (c.expected == platform::folder_change::gone)
        EXPECT_TRUE(watcher.watched().empty()) << "a gone folder is no longer watched";
    else
        EXPECT_EQ(watcher.watched(), std::vector<std::string>{shown});
}

INSTANTIATE_TEST_SUITE_P(Changes, FolderWatcherChange, testing::ValuesIn(change_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FolderWatcher, WatchesOnlyFoldersAndStopsWhenCleared)
{
    test_support::temp_folder root;
    const std::string file = root.write("a.jpg", "abc");
    platform::folder_watcher watcher;
    EXPECT_FALSE(watcher.watch(root / "missing"));
    EXPECT_FALSE(watcher.watch(file));
    ASSERT_TRUE(watcher.watch(root.path()));
    ASSERT_TRUE(watcher.watch(root.path()));  // again: still one watch
    EXPECT_EQ(watcher.watched().size(), 1u);

    watcher.clear();
    EXPECT_TRUE(watcher.watched().empty());
    root.write("b.jpg", "x");
    // Read directly, without next_notices, which would wait out its full five seconds when nothing
    // comes.
    EXPECT_TRUE(watcher.read_notices().empty());
}

TEST(FolderWatcher, ABurstOfChangesIsOneNotice)
{
    test_support::temp_folder root;
    platform::folder_watcher watcher;
    ASSERT_TRUE(watcher.watch(root.path()));
    // All 20 files are written before the first read, so their events are already waiting together
    // when next_notices asks for them.
    for (int i = 0; i < 20; ++i)
        root.write("f" + std::to_string(i) + ".jpg", "x");
    const std::vector<platform::folder_notice> notices = next_notices(watcher);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].change, platform::folder_change::changed);
}

}  // namespace
