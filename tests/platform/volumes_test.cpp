// Mounted volumes: reading mountinfo lines (escaped blanks, optional fields,
// malformed lines) and the mount-point test on this machine.
#include "platform/volumes.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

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
