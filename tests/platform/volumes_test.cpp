// Mounted volumes: reading mountinfo lines (escaped blanks, optional fields,
// malformed lines) and the mount-point test on this machine, and the watch
// that hears the mount table change.
#include "platform/volumes.h"
#include "platform/mount_watcher.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

TEST(Volumes, ParsesMountinfo)
{
    const std::string text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /media/ana/My\\040Stick rw,nosuid shared:20 master:3 - vfat /dev/sdb1 rw\n"
        "garbage line\n"
        "41 22 0:5 / /no/separator rw\n"
        "42 22 0:6 / /tmp rw - tmpfs\n"  // the source field is missing
        "43 22 0:7 / /proc rw - proc proc rw";  // no final newline
    const auto mounts = platform::parse_mountinfo(text);
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].mount_point, "/");
    EXPECT_EQ(mounts[0].source, "/dev/sda1");
    EXPECT_EQ(mounts[1].mount_point, "/media/ana/My Stick");
    EXPECT_EQ(mounts[1].source, "/dev/sdb1");
    EXPECT_EQ(mounts[2].mount_point, "/proc");
    EXPECT_TRUE(platform::parse_mountinfo("").empty());
}

TEST(Volumes, MountPoints)
{
    EXPECT_TRUE(platform::is_mount_point("/"));
    const test_support::temp_folder dir;
    EXPECT_FALSE(platform::is_mount_point(dir.path()));
    EXPECT_FALSE(platform::is_mount_point(dir / "missing"));
    EXPECT_EQ(platform::volume_label(dir.path()), "");
}

}  // namespace

namespace mount_watch_test {

// In a child with a mount table of its own (as root): the watch hears
// nothing until a file system is mounted, then the mount, once.
// Exit codes: 0 heard as expected, 1 a change before any, 2 the mount not
// heard, 3 heard twice, 77 no private mount table here.
int watch_in_child(const std::string& target)
{
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(77);
        platform::mount_watcher watch;
        if (watch.changed(0))
            _exit(1);
        if (mount("tessavorin-test", target.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        if (!watch.changed(10'000))
            _exit(2);
        _exit(watch.changed(0) ? 3 : 0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(MountWatcher, HearsAMountOnce)
{
    test_support::temp_folder home;
    const std::string target = home / "card";
    std::filesystem::create_directory(target);
    const int result = watch_in_child(target);
    if (result == 77)
        GTEST_SKIP() << "no private mount table here (not root, or no namespaces)";
    EXPECT_EQ(result, 0);
}

}  // namespace mount_watch_test

