// Delete and revert on real files: the selection and its sidecars go to the
// Trash of a private data folder or of a second volume, with their info
// files, asked first unless "Confirm" is off; a volume without a trash
// keeps its files and says so; the focus moves on after a delete. Revert
// puts the backup over the photo once and is then no longer offered.
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/delete_command.h"
#include "commands/revert_command.h"
#include "file_commands_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using file_commands_test::exists;
using file_commands_test::listed_file_item;
using file_commands_test::listed_folder_item;
using file_commands_test::scripted_loop;
using file_commands_test::show_and_select;
using test_support::read_file;
using test_support::temp_folder;

// Home trash in `root`/data/Trash; `root`/card is a second volume.
class card_and_home final : public platform::trash_volumes_i {
public:
    // Keeps its own copy of the root path, with no slash at the end; the paths below add theirs.
    explicit card_and_home(const temp_folder& root) : m_root(root.path()) {}
    std::string home_trash() const override { return m_root + "/data/Trash"; }
    // The slash after "card" is part of the prefix, so a sibling such as `root`/card2 does not
    // count as the second volume. With the root at /t, /t/card/DCIM/a.jpg gives /t/card, while
    // /t/photos/a.jpg gives an empty string, which stands for no other volume.
    std::string other_volume_top(const std::string& path) const override
    {
        return path.rfind(m_root + "/card/", 0) == 0 ? m_root + "/card" : std::string();
    }

private:
    std::string m_root;
};

// The order of the members matters, since they are initialised from top to bottom: `volumes` reads
// the path of `root`, and `command` is made from `volumes`.
struct delete_world {
    temp_folder root;
    card_and_home volumes{root};
    browsing_test::browsing world;
    std::shared_ptr<te::command_i> command = te::make_delete_command(volumes);

    // a.jpg (with a.xmp), b.jpg and c.jpg listed in `folder` under the root;
    // a and b selected, a focused.
    void list_three(const std::string& folder)
    {
        // The item is told the name of its sidecar here, and the sidecar itself is written by the
        // next statement; both must say a.xmp, or the checks on the sidecar would look at a file
        // the item does not know.
        const auto a = listed_file_item(root.write(folder + "/a.jpg", "a"), "a.xmp");
        root.write(folder + "/a.xmp", "<x/>");
        // c.jpg stays unselected, so that a delete leaves one item for the focus to move to.
        show_and_select(world, {},
                        {a, listed_file_item(root.write(folder + "/b.jpg", "b")),
                         listed_file_item(root.write(folder + "/c.jpg", "c"))},
                        {0, 1});
    }
};

TEST(DeleteCommand, SelectionAndSidecarsGoToTheTrashOfTheirVolumeAndTheFocusMovesOn)
{
    const struct {
        const char* name;
        const char* folder;
        const char* trash;        // under the root
        // Empty for the second volume, whose info files hold a path relative to the top of that
        // volume.
        const char* path_prefix;  // of the info files' Path, after the root
    } cases[] = {
        {"HomeVolume", "photos", "data/Trash", "/photos/"},
        {"SecondVolume", "card/DCIM", "card/.Trash-", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete_world w;
        w.world.options.confirm = false;
        w.list_three(c.folder);
        // With "Confirm" off no answer is needed; the loop is there so that a pop-up shown by
        // mistake is noted in `shown` and fails the check below.
        scripted_loop loop([](ui::messge_popup&) { return ui::id_ok; });
        {
            const ui::modal_loop_scope installed(w.world.context, loop);
            ASSERT_TRUE(w.command->enabled(w.world.state));
            w.command->invoke(w.world.state);
        }
        EXPECT_TRUE(loop.shown.empty()) << "\"Confirm\" off asks nothing";
        std::string trash = w.root / c.trash;
        // The trash of a second volume belongs to one user: the trailing dash marks the case where
        // the user id must follow, so uid 1000 gives card/.Trash-1000.
        if (std::string(c.trash).back() == '-')
            trash += std::to_string(::getuid());
        // a.xmp was never selected itself; it has to leave with a.jpg and gets an info file of its
        // own.
        for (const char* name : {"a.jpg", "a.xmp", "b.jpg"}) {
            EXPECT_FALSE(exists(w.root / (std::string(c.folder) + "/" + name))) << name;
            EXPECT_TRUE(exists(trash + "/files/" + name)) << name;
            const std::string info = read_file(trash + "/info/" + name + ".trashinfo");
            // For a.jpg on the card the line is Path=DCIM/a.jpg, without the volume's top, so it
            // still holds when the card is mounted elsewhere. In the home trash it is the full
            // path, the root followed by /photos/a.jpg. The closing newline makes sure that
            // nothing follows the name.
            const std::string path = std::string(c.path_prefix).empty()
                                         ? "Path=DCIM/" + std::string(name) + "\n"
                                         : "Path=" + w.root.path() + c.path_prefix + name + "\n";
            EXPECT_NE(info.find(path), std::string::npos) << info;
            // The newline in front demands that the date starts a line of its own after another
            // one.
            EXPECT_NE(info.find("\nDeletionDate="), std::string::npos) << info;
        }
        EXPECT_EQ(read_file(trash + "/files/a.xmp"), "<x/>");
        EXPECT_EQ(read_file(w.root / (std::string(c.folder) + "/c.jpg")), "c");
        // Read only after the command ran, so this is the selection the delete left behind. The
        // size is asserted first because the lines below index into it.
        const auto& selected = w.world.state.selection().selected();
        ASSERT_EQ(selected.files.size(), 1u);
        EXPECT_STREQ(selected.files[0]->name.c_str(), "c.jpg");
        EXPECT_EQ(w.world.state.selection().focus(), selected.files[0]);
    }
}

TEST(DeleteCommand, ConfirmationDecides)
{
    const struct {
        const char* name;
        int answer;
        // A pop-up that closes with 0, neither OK nor Cancel, must count as a refusal: only
        // `id_ok` may delete.
        bool deleted;
    } cases[] = {{"Delete", ui::id_ok, true}, {"Cancel", ui::id_cancel, false}, {"Closed", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete_world w;
        w.list_three("photos");
        scripted_loop loop([&](ui::messge_popup&) { return c.answer; });
        {
            const ui::modal_loop_scope installed(w.world.context, loop);
            w.command->invoke(w.world.state);
        }
        // One pop-up in every case: the question itself, and no further message after a delete
        // that worked or was refused.
        ASSERT_EQ(loop.shown.size(), 1u);
        EXPECT_EQ(loop.shown[0].rfind("Delete|", 0), 0u) << loop.shown[0];
        EXPECT_NE(loop.shown[0].find("will be moved to the Trash."), std::string::npos) << loop.shown[0];
        // The photo and its sidecar share one fate, so both are gone after OK and both are still
        // there otherwise.
        EXPECT_EQ(exists(w.root / "photos/a.jpg"), !c.deleted);
        EXPECT_EQ(exists(w.root / "photos/a.xmp"), !c.deleted);
        EXPECT_TRUE(exists(w.root / "photos/c.jpg"));
    }
}

TEST(DeleteCommand, AVolumeWithoutTrashKeepsTheFilesAndTellsWhy)
{
    delete_world w;
    w.world.options.confirm = false;
    w.list_three("card/DCIM");
    // A plain file takes the name the user's trash folder would have, so that folder can be
    // neither used nor created on the card.
    w.root.write("card/.Trash-" + std::to_string(::getuid()), "a file, not a trash");
    scripted_loop loop([](ui::messge_popup&) { return ui::id_ok; });
    {
        const ui::modal_loop_scope installed(w.world.context, loop);
        w.command->invoke(w.world.state);
    }
    ASSERT_EQ(loop.shown.size(), 1u);
    // `/` binds tighter than `+`, so the path of the card is built first and then appended to the
    // text. Searching with `rfind` from position 0 tests that the message starts this way; more
    // text may follow.
    EXPECT_EQ(loop.shown[0].rfind("Delete|Failed to Delete Selected File.\nNo trash can be used on the volume of "
                                  + w.root / "card",
                                  0),
              0u)
        << loop.shown[0];
    // The failure must leave no half-done delete: the selected photos and the sidecar are all
    // still in place.
    for (const char* name : {"a.jpg", "a.xmp", "b.jpg"})
        EXPECT_TRUE(exists(w.root / (std::string("card/DCIM/") + name))) << name;
    EXPECT_EQ(w.world.state.selection().selected().files.size(), 2u) << "the selection stays";
    EXPECT_FALSE(exists(w.root / "data/Trash")) << "never the home trash for another volume";
}

TEST(DeleteCommand, NothingSelectedIsNotOfferedAndInvokedShowsTheReasons)
{
    delete_world w;
    scripted_loop loop([](ui::messge_popup&) { return ui::id_ok; });
    // `enabled` is only advice to menus and toolbars; `invoke` can still be called, so the command
    // has to check the selection again by itself.
    EXPECT_FALSE(w.command->enabled(w.world.state));
    {
        const ui::modal_loop_scope installed(w.world.context, loop);
        w.command->invoke(w.world.state);
    }
    ASSERT_EQ(loop.shown.size(), 1u);
    EXPECT_EQ(loop.shown[0].rfind("Delete|", 0), 0u) << loop.shown[0];
}

TEST(DeleteCommand, TheQuestionMentionsSubFoldersOnlyForFolders)
{
    temp_folder root;
    // Writing a file inside it is what brings the album folder into being.
    root.write("album/inner.jpg", "x");
    const auto folder = listed_folder_item(root / "album");
    const auto a = listed_file_item(root.write("a.jpg", "a"));
    const auto b = listed_file_item(root.write("b.jpg", "b"));
    te::item_set files_only;
    files_only.files = {a, b};
    // A copy of the first set plus one folder, so the folder is the only difference between the
    // two questions.
    te::item_set with_folder = files_only;
    with_folder.folders = {folder};
    const std::string sentence = " Including items in sub folders.";
    const std::string plain = te::delete_question(files_only);
    EXPECT_EQ(plain.find(sentence), std::string::npos) << plain;
    // The ending is tested as well, so no other sentence may follow when there are just files.
    EXPECT_TRUE(plain.ends_with(" will be moved to the Trash.")) << plain;
    const std::string folders = te::delete_question(with_folder);
    EXPECT_TRUE(folders.ends_with(" will be moved to the Trash." + sentence)) << folders;
}

TEST(RevertCommand, BackupNames)
{
    // The mark goes before the last dot only, and the extension keeps its case: IMG.2.JPG becomes
    // IMG.2.original.JPG. A name without a dot gets it at the end.
    const struct {
        const char* path;
        const char* backup;
    } cases[] = {
        {"/p/test.jpg", "/p/test.original.jpg"},
        {"/p/IMG.2.JPG", "/p/IMG.2.original.JPG"},
        {"/p/notes", "/p/notes.original"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(te::original_path(te::file_path(c.path)).str(), c.backup) << c.path;
}

TEST(RevertCommand, RestoresTheBytesRemovesTheBackupAndIsThenNotOffered)
{
    temp_folder root;
    browsing_test::browsing world;
    const auto command = te::make_revert_command();
    const auto photo = listed_file_item(root.write("test.jpg", "edited"));
    show_and_select(world, {}, {photo}, {0});
    EXPECT_FALSE(command->enabled(world.state)) << "no backup yet";
    // The backup appears after the photo was listed and nothing is listed again, so `enabled` has
    // to look at the disk each time it is asked.
    root.write("test.original.jpg", "original bytes");
    ASSERT_TRUE(command->enabled(world.state));

    command->invoke(world.state);
    EXPECT_EQ(read_file(root / "test.jpg"), "original bytes");
    EXPECT_FALSE(exists(root / "test.original.jpg"));
    // The backup was used up by the first run, which is what makes a second revert impossible.
    EXPECT_FALSE(command->enabled(world.state));
    command->invoke(world.state);  // nothing left to do
    EXPECT_EQ(read_file(root / "test.jpg"), "original bytes");
}

// A new list focuses its first item on its own: nobody chose it, so Revert
// (which loses the edit) waits until it is selected.
TEST(RevertCommand, TheFocusOfANewListIsNotReverted)
{
    temp_folder root;
    browsing_test::browsing world;
    const auto command = te::make_revert_command();
    const auto photo = listed_file_item(root.write("test.jpg", "edited"));
    root.write("test.original.jpg", "original bytes");
    te::item_set listed;
    listed.files = {photo};
    // Calls `show` directly instead of the fixture's `show_and_select`, because here the item must
    // have the focus without being selected.
    world.state.selection().show(listed, te::search_t{});
    ASSERT_EQ(world.state.selection().focus(), photo);
    EXPECT_FALSE(command->enabled(world.state));
    // The backup exists, so only the missing selection holds the command back; `invoke` must
    // refuse too, not just `enabled`.
    command->invoke(world.state);
    EXPECT_EQ(read_file(root / "test.jpg"), "edited");

    // Same photo and same focus as before; choosing it is the only change, and it is enough.
    world.state.selection().select(photo, /*toggle=*/false, /*extend=*/false);
    EXPECT_TRUE(command->enabled(world.state));
}

TEST(RevertCommand, NoFocusIsNotOffered)
{
    browsing_test::browsing world;
    const auto command = te::make_revert_command();
    // Without a focus there is no photo to derive a name from, and the result is an empty path
    // rather than a bare ".original".
    EXPECT_TRUE(te::original_path(world.state).name().empty());
    EXPECT_FALSE(command->enabled(world.state));
    // Nothing is checked afterwards: the call just has to return without a focused item to work
    // on.
    command->invoke(world.state);
}

TEST(FileCommands, BoundInTheirMapsInPlaceOfPlaceholders)
{
    // 40020 is looked up in two maps, as a command bound in one is not thereby bound in the other.
    for (const auto& [id, map] : std::vector<std::pair<int, char>>{{40020, 'I'}, {40020, 'M'}, {40034, 'I'}}) {
        const auto command = te::make_command(id, map);
        ASSERT_NE(command, nullptr) << id;
    }
}

}  // namespace
