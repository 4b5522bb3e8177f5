// The Trash on temporary folders: a home trash under a private data folder
// and a second "volume" beside it, each entry with its info file (the
// percent-encoded path and the deletion date); numbered names on a clash;
// volumes without a usable trash and failing writes leave the entry where
// it was and no info file behind.
#include "platform/faulty_write_fs.h"
#include "platform/trash.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <regex>

namespace {

using test_support::read_file;
using test_support::temp_folder;

// Uses lstat so that a link counts as an entry itself, even when its target is missing. Any lstat
// failure reads as "not there".
bool trash_exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Home trash in `root`/data/Trash; everything under `root`/volume lies on a
// second volume whose top folder is `root`/volume.
class two_volumes final : public platform::trash_volumes_i {
public:
    explicit two_volumes(const temp_folder& root) : m_root(root.path()) {}
    std::string home_trash() const override { return m_root + "/data/Trash"; }
    // An empty result means the home trash's volume. The slash added to `top` keeps a sibling such
    // as "volume2/a.jpg" out, and rfind from position 0 matches only at the start:
    // "<root>/volume/DCIM/x.jpg" gives "<root>/volume", "<root>/photos/a.jpg" gives "".
    std::string other_volume_top(const std::string& path) const override
    {
        const std::string top = m_root + "/volume";
        return path.rfind(top + "/", 0) == 0 ? top : std::string();
    }

private:
    std::string m_root;
};

// The Path line of an info file.
std::string info_path_line(const std::string& info)
{
    std::smatch found;
    // Needs a name of its own: `found` holds iterators into this string, which would dangle if
    // read_file's result were passed to regex_search directly.
    const std::string text = read_file(info);
    return std::regex_search(text, found, std::regex("\nPath=([^\n]*)\n")) ? found[1].str() : "";
}

// Ends the name of the user's trash folder on another volume, so two users of one volume do not
// share a trash.
const std::string trash_user_id = std::to_string(::getuid());

TEST(Trash, HomeVolumeEntryGoesToTheHomeTrashWithItsInfo)
{
    temp_folder root;
    const two_volumes volumes(root);
    // The blank, the percent sign and the two-byte é each need encoding in the info file (%20,
    // %25, %C3%A9), while the trashed file keeps its name byte for byte.
    const std::string photo = root.write("photos/a b%é.jpg", "bytes");

    const auto trashed = platform::move_to_trash(photo, volumes);
    ASSERT_TRUE(trashed) << trashed.text();
    EXPECT_FALSE(trash_exists(photo));
    EXPECT_EQ(trashed->files_path, root / "data/Trash/files/a b%é.jpg");
    EXPECT_EQ(read_file(trashed->files_path), "bytes");
    EXPECT_EQ(trashed->info_path, root / "data/Trash/info/a b%é.jpg.trashinfo");
    const std::string info = read_file(trashed->info_path);
    // regex_match has to cover the whole text, so an extra line before, between or after these
    // three fails the test.
    EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=[^\n]*\n"
                                                  "DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << info;
    EXPECT_EQ(info_path_line(trashed->info_path), root.path() + "/photos/a%20b%25%C3%A9.jpg");
    struct stat trash;
    ASSERT_EQ(::stat((root / "data/Trash").c_str(), &trash), 0);
    // Nothing made this folder beforehand, so the mode is the one move_to_trash gives it: deleted
    // files stay private to their owner.
    EXPECT_EQ(trash.st_mode & 0777, 0700u);
}

// A name is free only if neither an info file nor an entry holds it. The first move takes "a.jpg",
// the stray file takes "a (2).jpg" without any info file, so the second move has to end at "a
// (3).jpg".
TEST(Trash, ATakenNameGetsANumberAndTheOldEntryStays)
{
    temp_folder root;
    const two_volumes volumes(root);
    ASSERT_TRUE(platform::move_to_trash(root.write("one/a.jpg", "first"), volumes));
    // An entry without an info file holds the next name too.
    root.write("data/Trash/files/a (2).jpg", "stray");
    const auto second = platform::move_to_trash(root.write("two/a.jpg", "second"), volumes);
    ASSERT_TRUE(second) << second.text();
    EXPECT_EQ(second->files_path, root / "data/Trash/files/a (3).jpg");
    EXPECT_EQ(read_file(root / "data/Trash/files/a.jpg"), "first");
    EXPECT_EQ(read_file(root / "data/Trash/files/a (2).jpg"), "stray");
    EXPECT_EQ(read_file(second->files_path), "second");
    // An info file left behind while trying this name would describe the stray entry with the path
    // of another file.
    EXPECT_FALSE(trash_exists(root / "data/Trash/info/a (2).jpg.trashinfo"));
    EXPECT_EQ(info_path_line(second->info_path), root.path() + "/two/a.jpg");
}

// The shared ".Trash" is used only with its sticky bit, which stops users from removing each
// other's folders in it; otherwise the user's own folder at the top serves. For user id 1000 the
// rows give ".Trash-1000", ".Trash/1000" and ".Trash-1000".
TEST(Trash, OtherVolumeUsesItsOwnTrashWithPathsFromItsTop)
{
    const struct {
        const char* name;
        mode_t shared_mode;  // of "$top/.Trash"; 0 for none
        const char* trash;   // under the top folder
    } cases[] = {
        {"NoSharedTrash", 0, ".Trash-"},
        {"StickySharedTrash", 01777, ".Trash/"},
        {"SharedTrashWithoutStickyBit", 0777, ".Trash-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder root;
        const two_volumes volumes(root);
        const std::string top = root / "volume";
        const std::string photo = root.write("volume/DCIM/x y.jpg", "card");
        if (c.shared_mode != 0) {
            ASSERT_EQ(::mkdir((top + "/.Trash").c_str(), 0700), 0);
            // The umask cuts the mode given to mkdir, so chmod sets the exact bits that the case
            // depends on.
            ASSERT_EQ(::chmod((top + "/.Trash").c_str(), c.shared_mode), 0);
        }
        const auto trashed = platform::move_to_trash(photo, volumes);
        ASSERT_TRUE(trashed) << trashed.text();
        const std::string trash = top + "/" + c.trash + trash_user_id;
        EXPECT_EQ(trashed->files_path, trash + "/files/x y.jpg");
        EXPECT_EQ(read_file(trashed->files_path), "card");
        // Relative to the volume's top, so the entry can still be restored when the volume is
        // mounted somewhere else.
        EXPECT_EQ(info_path_line(trash + "/info/x y.jpg.trashinfo"), "DCIM/x%20y.jpg");
        EXPECT_FALSE(trash_exists(root / "data/Trash")) << "the home trash is not touched";
    }
}

TEST(Trash, AVolumeWithoutUsableTrashKeepsTheEntry)
{
    const struct {
        const char* name;
        // A failed ASSERT inside one of these functions returns from that function only; the loop
        // body goes on with a half-prepared volume, though the test is already marked as failed.
        void (*prepare)(const temp_folder& root);
    } cases[] = {
        {"TrashNameIsAFile", [](const temp_folder& root) { root.write("volume/.Trash-" + trash_user_id, "not a folder"); }},
        {"TrashIsALinkElsewhere",
         [](const temp_folder& root) {
             ASSERT_EQ(::symlink((root / "elsewhere").c_str(), (root / ("volume/.Trash-" + trash_user_id)).c_str()), 0);
         }},
        {"StickyTrashUserFolderIsALink",
         [](const temp_folder& root) {
             // Both choices have to be blocked here. The sticky shared trash holds a link under
             // the user's id, and the fallback ".Trash-<id>" is a plain file; with either one
             // usable, the move would succeed.
             ASSERT_EQ(::mkdir((root / "volume/.Trash").c_str(), 0700), 0);
             ASSERT_EQ(::chmod((root / "volume/.Trash").c_str(), 01777), 0);
             ASSERT_EQ(::symlink((root / "elsewhere").c_str(), (root / ("volume/.Trash/" + trash_user_id)).c_str()), 0);
             root.write("volume/.Trash-" + trash_user_id, "and no own trash either");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder root;
        const two_volumes volumes(root);
        const std::string photo = root.write("volume/photo.jpg", "kept");
        // Gives the links an existing folder to point at, so a move that followed one would
        // succeed and show up, instead of failing on a dangling link.
        root.write("elsewhere/keep", "");
        c.prepare(root);
        const auto trashed = platform::move_to_trash(photo, volumes);
        EXPECT_FALSE(trashed);
        // The message has to name the volume, so the user can tell which one has no usable trash.
        EXPECT_NE(trashed.text().find(root / "volume"), std::string::npos) << trashed.text();
        EXPECT_EQ(read_file(photo), "kept");
        EXPECT_EQ(read_file(root / "elsewhere/keep"), "") << "nothing went through the link";
        EXPECT_FALSE(trash_exists(root / "data/Trash")) << "never the home trash across volumes";
    }
}

TEST(Trash, AFolderGoesWhole)
{
    temp_folder root;
    const two_volumes volumes(root);
    root.write("album/inner/a.jpg", "a");
    const auto trashed = platform::move_to_trash(root / "album", volumes);
    ASSERT_TRUE(trashed) << trashed.text();
    EXPECT_EQ(read_file(root / "data/Trash/files/album/inner/a.jpg"), "a");
    EXPECT_FALSE(trash_exists(root / "album"));
}

// A relative path is refused, not resolved against the working folder, and an empty one gets the
// same ENOENT as a missing file.
TEST(Trash, AMissingOrRelativePathFails)
{
    temp_folder root;
    const two_volumes volumes(root);
    for (const std::string& path : {root / "missing.jpg", std::string("relative.jpg"), std::string()}) {
        const auto trashed = platform::move_to_trash(path, volumes);
        EXPECT_FALSE(trashed) << path;
        EXPECT_EQ(trashed.error().error, ENOENT) << path;
    }
}

TEST(Trash, SystemHomeTrashFollowsTheDataFolder)
{
    temp_folder root;
    test_support::scoped_env env;
    env.set("XDG_DATA_HOME", root.path().c_str());
    EXPECT_EQ(platform::system_trash_volumes().home_trash(), root / "Trash");
    const std::string photo = root.write("photos/a.jpg", "a");
    EXPECT_EQ(platform::system_trash_volumes().other_volume_top(photo), "")
        << "a file beside the data folder is on the home trash's volume";
    // Without a volumes argument the system's own are used, so XDG_DATA_HOME must still point into
    // `root` here; otherwise the photo would land in the real Trash of whoever runs the tests.
    const auto trashed = platform::move_to_trash(photo);
    ASSERT_TRUE(trashed) << trashed.text();
    EXPECT_EQ(trashed->files_path, root / "Trash/files/a.jpg");
    EXPECT_EQ(info_path_line(root / "Trash/info/a.jpg.trashinfo"), photo);
}

// Each parameter pairs a fault to inject with the error number that the move has to report for it.
class TrashFaults : public testing::TestWithParam<test_support::write_fault_case> {};

TEST_P(TrashFaults, AFailingStepLeavesTheEntryAndNoInfoFile)
{
    temp_folder root;
    const two_volumes volumes(root);
    const std::string photo = root.write("photos/a.jpg", "kept");
    // This move runs without faults and makes the trash folders, so the injected fault meets the
    // steps for the entry itself and not the folder setup. It also leaves one info file that the
    // snapshot has to find unchanged.
    ASSERT_TRUE(platform::move_to_trash(root.write("photos/warm.jpg", ""), volumes)) << "the trash folders exist";
    const auto info_before = test_support::folder_snapshot::of(root / "data/Trash/info");
    platform::faulty_write_fs fs(GetParam().fault);
    const auto trashed = platform::move_to_trash(photo, volumes, fs);
    EXPECT_FALSE(trashed);
    EXPECT_EQ(trashed.error().error, GetParam().error);
    EXPECT_EQ(read_file(photo), "kept");
    // Compares the whole folder, so it catches a leftover under any name as well as damage to the
    // info file of warm.jpg.
    EXPECT_EQ(test_support::folder_snapshot::of(root / "data/Trash/info"), info_before);
}

INSTANTIATE_TEST_SUITE_P(Faults, TrashFaults, testing::ValuesIn(test_support::write_fault_cases()),
                         test_support::fault_case_name);

}  // namespace
