// Copying and moving into a folder as a paste or a drop does, on temporary
// folders: numbered names on collision that keep a photo with its
// sidecars, nothing ever replaced, self-moves refused, links copied as
// links, folders moved across file systems, each failure reported.
#include "platform/faulty_write_fs.h"
#include "platform/file_transfer.h"
#include "support/forwarding_write_fs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace {

using test_support::read_file;
using test_support::temp_folder;

// Uses lstat, so a link counts as present even when its target is gone, and a link is not mistaken
// for what it names.
bool exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Number 1 is the name unchanged; from 2 on, " (n)" goes in before the first dot. So
// "IMG_1.jpg.xmp" with 3 becomes "IMG_1 (3).jpg.xmp" and still matches "IMG_1 (3).jpg". A leading
// dot does not count as the first one, or ".hidden" would lose its start.
TEST(FileTransfer, NumberedNamesGoBeforeTheFirstDot)
{
    const struct {
        const char* name;
        int n;
        const char* numbered;
    } cases[] = {{"IMG_1.CR2", 1, "IMG_1.CR2"}, {"IMG_1.CR2", 2, "IMG_1 (2).CR2"},
                 {"IMG_1.jpg.xmp", 3, "IMG_1 (3).jpg.xmp"}, {"notes", 2, "notes (2)"},
                 {".hidden", 2, ".hidden (2)"}, {".hidden.txt", 2, ".hidden (2).txt"}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::numbered_name(c.name, c.n), c.numbered) << c.name << " " << c.n;
}

TEST(FileTransfer, CopyRenamesOnCollisionAndKeepsSidecarsTogether)
{
    temp_folder from, to;
    const std::string photo = from.write("IMG_1.CR2", "raw");
    const std::string xmp = from.write("IMG_1.xmp", "xmp");
    const std::string other = from.write("other.jpg", "new");
    to.write("IMG_1.CR2", "old raw");
    to.write("other.jpg", "old");
    to.write("other (2).jpg", "older");

    // The last argument chooses between move (true) and copy (false). "IMG_1.CR2" is taken, so the
    // photo gets 2, and the sidecar with the same stem must follow. For "other.jpg" both 1 and 2
    // are taken, which leaves 3.
    const platform::transfer_report got = platform::transfer_into({photo, xmp, other}, to.path(), false);
    EXPECT_TRUE(got.failures.empty());
    // The placed paths come in the order of the sources, so a caller can pair them up when nothing
    // failed.
    EXPECT_EQ(got.placed, (std::vector<std::string>{to / "IMG_1 (2).CR2", to / "IMG_1 (2).xmp", to / "other (3).jpg"}))
        << "the sidecar takes its photo's number although its own name was free";
    EXPECT_EQ(read_file(to / "IMG_1.CR2"), "old raw") << "nothing is replaced";
    EXPECT_EQ(read_file(to / "other.jpg"), "old");
    EXPECT_EQ(read_file(to / "IMG_1 (2).xmp"), "xmp");
    EXPECT_TRUE(exists(photo)) << "a copy keeps its source";
}

TEST(FileTransfer, SidecarsBesideOfferedFilesJoinThem)
{
    temp_folder from;
    for (const char* name : {"IMG_1.jpg", "IMG_1.XMP", "IMG_1.jpg.xmp", "IMG_1.thm", "IMG_1.srt", "IMG_10.xmp",
                             "IMG_1.txt", "IMG_2.CR2", "img_2.xmp", "notes"})
        from.write(name, name);
    ::mkdir((from / "IMG_3.xmp").c_str(), 0755);
    from.write("IMG_3.jpg", "3");
    // The .srt is offered along with its photo and would also be found beside it, which sets up
    // the check for duplicates below.
    const std::vector<std::string> sidecars_of_1 = platform::with_sidecars({from / "IMG_1.jpg", from / "IMG_1.srt"});
    ASSERT_FALSE(sidecars_of_1.empty());
    EXPECT_EQ(sidecars_of_1.front(), from / "IMG_1.jpg");
    // Compared as a set because the order of the sidecars found is not part of the promise; the
    // size check afterwards catches a path listed twice, which the set would hide.
    const std::set<std::string> found(sidecars_of_1.begin(), sidecars_of_1.end());
    EXPECT_EQ(found, (std::set<std::string>{from / "IMG_1.jpg", from / "IMG_1.XMP", from / "IMG_1.jpg.xmp",
                                            from / "IMG_1.thm", from / "IMG_1.srt"}))
        << "other names that only begin alike stay";
    EXPECT_EQ(sidecars_of_1.size(), found.size()) << "an offered sidecar is not added twice";
    // Stems match without regard to case: "img_2.xmp" belongs to "IMG_2.CR2".
    EXPECT_EQ(platform::with_sidecars({from / "IMG_2.CR2"}),
              (std::vector<std::string>{from / "IMG_2.CR2", from / "img_2.xmp"}));
    // "IMG_3.xmp" exists but is a folder, so it must not travel with "IMG_3.jpg".
    EXPECT_EQ(platform::with_sidecars({from / "notes", from / "IMG_3.jpg"}),
              (std::vector<std::string>{from / "notes", from / "IMG_3.jpg"}))
        << "no extension finds nothing; a folder is no sidecar";
    // A folder that cannot be listed adds nothing, and the offered path comes back as it was; the
    // failure is left for the transfer to report.
    EXPECT_EQ(platform::with_sidecars({"/nonexistent-folder/a.jpg"}), std::vector<std::string>{"/nonexistent-folder/a.jpg"});
}

TEST(FileTransfer, MoveRefusesTheDestinationAndWhatHoldsIt)
{
    temp_folder root;
    root.write("album/inner/a.jpg", "a");
    const std::string album = root / "album";
    // The destination lies inside the source. Carried out, the folder would have to end up within
    // itself, so the request is refused before anything moves.
    const platform::transfer_report into_itself = platform::transfer_into({album}, album + "/inner", true);
    ASSERT_EQ(into_itself.failures.size(), 1U);
    EXPECT_NE(into_itself.failures[0].reason.find("holds it"), std::string::npos);
    // Copying is refused as well: the copy would be written into the tree being read.
    const platform::transfer_report onto_itself = platform::transfer_into({album}, album, false);
    EXPECT_EQ(onto_itself.failures.size(), 1U);
    // The root folder has no name: the message names its path.
    const platform::transfer_report the_root = platform::transfer_into({"/"}, album, false);
    ASSERT_EQ(the_root.failures.size(), 1U);
    EXPECT_EQ(the_root.failures[0].reason, "/ is the destination folder or holds it.");
    EXPECT_TRUE(exists(album + "/inner/a.jpg"));

    const std::string a = album + "/inner/a.jpg";
    // The file's own name is "taken" by the file itself here. That must not count as a collision,
    // or the move would rename it to "a (2).jpg".
    const platform::transfer_report same_folder = platform::transfer_into({a}, album + "/inner", true);
    EXPECT_TRUE(same_folder.failures.empty());
    EXPECT_EQ(same_folder.placed, std::vector<std::string>{a}) << "moving into its own folder leaves it";
    EXPECT_TRUE(exists(a));
}

TEST(FileTransfer, FolderCopyKeepsLinksAsLinksAndReportsEachFailure)
{
    temp_folder from, to, outside;
    outside.write("secret.txt", "outside");
    from.write("trip/day1/a.jpg", "a");
    from.write("trip/b.jpg", "b");
    // A copy that followed this link would bring "secret.txt" from outside the chosen folder into
    // the destination.
    ASSERT_EQ(::symlink(outside.path().c_str(), (from / "trip/escape").c_str()), 0);
    // Opening a FIFO for reading waits until someone writes to it, so a copy that treated it as a
    // plain file could hang here.
    ASSERT_EQ(::mkfifo((from / "trip/pipe").c_str(), 0600), 0);

    const platform::transfer_report got = platform::transfer_into({from / "trip"}, to.path(), false);
    EXPECT_EQ(read_file(to / "trip/day1/a.jpg"), "a");
    EXPECT_EQ(read_file(to / "trip/b.jpg"), "b");
    struct stat info;
    ASSERT_EQ(::lstat((to / "trip/escape").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "a link is copied as a link, never followed";
    ASSERT_EQ(got.failures.size(), 1U) << "the pipe alone fails";
    // The failure names the entry inside the tree, not the folder that was handed in, and the
    // other entries are still copied.
    EXPECT_EQ(got.failures[0].path, from / "trip/pipe");
    EXPECT_TRUE(got.placed.empty()) << "an incomplete folder is not reported as placed";
}

TEST(FileTransfer, MissingSourcesAndDestinationsAreReported)
{
    temp_folder from, to;
    const std::string here = from.write("a.jpg", "a");
    // The missing source comes first on purpose: its failure must not stop the file after it from
    // being placed.
    const platform::transfer_report missing = platform::transfer_into({from / "gone.jpg", here}, to.path(), false);
    ASSERT_EQ(missing.failures.size(), 1U);
    EXPECT_EQ(missing.failures[0].path, from / "gone.jpg");
    EXPECT_EQ(missing.placed, std::vector<std::string>{to / "a.jpg"});

    const platform::transfer_report nowhere = platform::transfer_into({here}, to / "none", false);
    ASSERT_EQ(nowhere.failures.size(), 1U);
    EXPECT_NE(nowhere.failures[0].reason.find("does not exist"), std::string::npos);
}

// The real file system, but renames out of `root` fail as between two
// file systems.
class other_device_fs final : public test_support::forwarding_write_fs {
public:
    explicit other_device_fs(std::string root) : m_root(std::move(root)) {}
    // A source path that begins with m_root gets EXDEV and the disk is not touched. Other renames
    // reach the real file system, so those that start in the destination still work.
    platform::io_result rename_no_replace(const std::string& from, const std::string& to) override
    {
        if (from.compare(0, m_root.size(), m_root) == 0)
            return {EXDEV};
        return forwarding_write_fs::rename_no_replace(from, to);
    }

private:
    std::string m_root;
};

TEST(FileTransfer, MovesAcrossFileSystemsCopyThenRemove)
{
    temp_folder from, to;
    from.write("trip/a.jpg", "a");
    from.write("trip/sub/b.jpg", "b");
    const std::string single = from.write("c.jpg", "c");
    to.write("c.jpg", "old c");
    other_device_fs cross(from.path());

    // Both sources lie under the root that cannot be renamed out of, so each must be copied and
    // then removed. The collision rule holds on this route too: "c.jpg" is taken and the file
    // lands as "c (2).jpg".
    const platform::transfer_report got = platform::transfer_into({from / "trip", single}, to.path(), true, cross);
    EXPECT_TRUE(got.failures.empty());
    EXPECT_EQ(read_file(to / "trip/sub/b.jpg"), "b");
    EXPECT_EQ(read_file(to / "c (2).jpg"), "c");
    EXPECT_EQ(read_file(to / "c.jpg"), "old c");
    // The sources are gone after the copy, the nested folder included, so the result looks the
    // same as a plain rename.
    EXPECT_FALSE(exists(from / "trip"));
    EXPECT_FALSE(exists(single));
}

TEST(FileTransfer, AFailedCopyOfAFileLeavesNothingBehind)
{
    temp_folder from, to;
    const std::string a = from.write("a.jpg", std::string(4096, 'x'));
    platform::faulty_write_fs full(platform::write_fault::disk_full, 100);
    const platform::transfer_report got = platform::transfer_into({a}, to.path(), false, full);
    ASSERT_EQ(got.failures.size(), 1U);
    // The reason opens with the file's name and a colon, ahead of the cause.
    EXPECT_NE(got.failures[0].reason.find("a.jpg: "), std::string::npos);
    // No partly written file may stay under the final name, where it would pass for a complete
    // photo.
    EXPECT_FALSE(exists(to / "a.jpg"));
}

}  // namespace
