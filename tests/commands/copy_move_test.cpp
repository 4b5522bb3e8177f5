// Cut, copy, and copy or move into a folder, on real files: what the
// clipboard offers (files with sidecars, cut or copied, and the focused
// photo), which destinations are valid, sidecars going along, a taken name
// numbered and told, failures reported, and a relative destination refused
// before anything is copied.
#include "catalogue/item_index_state.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/copy_move_command.h"
#include "commands/cut_copy_command.h"
#include "commands/state_folder_places.h"
#include "file_commands_fixture.h"
#include "foundation/string_pool.h"
#include "platform/faulty_write_fs.h"
#include "support/jpeg_bytes.h"
#include "support/temp_folder.h"
#include "ui/control_factories.h"
#include "ui/folder_auto_complete.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>


namespace {

using file_commands_test::exists;
using file_commands_test::listed_file_item;
using file_commands_test::listed_folder_item;
using file_commands_test::recorded_results;
using file_commands_test::scripted_loop;
using file_commands_test::show_and_select;
using test_support::read_file;
using test_support::temp_folder;

// Returns the bytes of one clipboard format unchanged, so line endings can be compared exactly. A
// format that is not offered gives an empty string.
std::string mime_text(const QMimeData& data, const char* format)
{
    return data.data(QString::fromLatin1(format)).toStdString();
}

TEST(CutCopyCommand, ClipboardOffersTheFilesWithSidecarsAndTheFocusedPhoto)
{
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        temp_folder folder;
        browsing_test::browsing world;
        // The space in the name makes the escaping visible: "a b.jpg" has to appear as "a%20b.jpg"
        // in every address. The second argument names the sidecar, which is written to disk on the
        // next line.
        const auto photo = listed_file_item(folder.write("a b.jpg", test_support::jpeg_bytes(40, 30)), "a b.xmp");
        folder.write("a b.xmp", "<x/>");
        folder.write("album/x.jpg", "x");
        show_and_select(world, {listed_folder_item(folder / "album")}, {photo}, {1, 0});
        // The picture is taken from the focused item, so the photo must have the focus even though
        // the album is also selected and is listed ahead of it.
        ASSERT_EQ(world.state.selection().focus(), photo);
        // The clipboard is shared by the whole process, so it is emptied to keep what an earlier
        // pass left from satisfying the checks.
        QGuiApplication::clipboard()->clear();

        te::make_command(cut ? 40547 : 40546, 'I')->invoke(world.state);
        world.async.run_all();  // the photo is read on a worker, then handed over

        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        // The folder path starts with a slash, so the address begins with three of them.
        const std::string uri = "file://" + folder.path();
        // In this format every line ends in CR LF, the last one too. Folders come first, and a
        // sidecar directly follows its photo.
        EXPECT_EQ(mime_text(*data, "text/uri-list"),
                  uri + "/album\r\n" + uri + "/a%20b.jpg\r\n" + uri + "/a%20b.xmp\r\n");
        // Here the first line is the verb, cut or copy, and the addresses follow, separated by a
        // single LF with none at the end. File managers read from it whether a paste should move
        // the files.
        EXPECT_EQ(mime_text(*data, "x-special/gnome-copied-files"),
                  std::string(cut ? "cut" : "copy") + "\n" + uri + "/album\n" + uri + "/a%20b.jpg\n" + uri
                      + "/a%20b.xmp");
        EXPECT_EQ(mime_text(*data, "application/x-kde-cutselection"), cut ? "1" : "0");
        ASSERT_TRUE(data->hasImage());
        // The cast gives a null image of size 0 by 0 if the data is not a picture, so the size
        // check covers that too. 40 by 30 is the size the JPEG was made with.
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        EXPECT_EQ(picture.size(), QSize(40, 30));
    }
}

TEST(CutCopyCommand, NoPictureWithoutAPhotoAndCloudItemsRefused)
{
    temp_folder folder;
    browsing_test::browsing world;
    show_and_select(world, {}, {listed_file_item(folder.write("notes.txt", "n"))}, {0});
    te::make_cut_copy_command(false)->invoke(world.state);
    // A text file needs no picture read, so no worker is queued and the clipboard is already
    // filled when invoke returns. That is why run_all is not called here.
    EXPECT_TRUE(world.async.workers.empty());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasImage());
    EXPECT_EQ(mime_text(*data, "text/uri-list"), "file://" + folder.path() + "/notes.txt\r\n");

    const auto cloud = listed_file_item(folder.write("online.jpg", "c"));
    // The file does exist on disk; only its origin marks it as a cloud item, so the refusal
    // follows from the origin and not from a missing file.
    cloud->origin = te::origin_cloud_listing;
    show_and_select(world, {}, {cloud}, {0});
    // Answers every pop-up with 0 and records what it said. It is in force only while the scope
    // object in the block below lives.
    scripted_loop loop([](ui::messge_popup&) { return 0; });
    {
        const ui::modal_loop_scope installed(world.context, loop);
        te::make_cut_copy_command(true)->invoke(world.state);
    }
    ASSERT_EQ(loop.shown.size(), 1u);
    // A recorded pop-up starts with its title and a bar. Searching backwards from position 0 finds
    // the text only at the very start, so this is a "starts with" test.
    EXPECT_EQ(loop.shown[0].rfind("Cut|", 0), 0u) << loop.shown[0];
    // The refusal has to come before the clipboard is touched, so it still holds notes.txt from
    // the first half of the test.
    EXPECT_EQ(mime_text(*QGuiApplication::clipboard()->mimeData(), "text/uri-list"),
              "file://" + folder.path() + "/notes.txt\r\n")
        << "the clipboard keeps what it had";
}

TEST(CopyMoveDestination, AbsoluteOrHomeRelativeOnly)
{
    // A closing slash is dropped, and "~" stands for the home folder only when alone or followed
    // by a slash, so "~/Pictures/2019" becomes "/home/me/Pictures/2019" while "~other/Pictures" is
    // refused. A drive letter does not make a path absolute here.
    const struct {
        const char* typed;
        const char* folder;  // "" for refused
    } cases[] = {
        {"/media/card/DCIM", "/media/card/DCIM"},
        {"/srv/photos/", "/srv/photos"},
        {"~", "/home/me"},
        {"~/Pictures/2019", "/home/me/Pictures/2019"},
        {"Pictures", ""},
        {"", ""},
        {"~other/Pictures", ""},
        {"C:/Photos", ""},
    };
    for (const auto& c : cases) {
        // The home folder is passed in, so the result does not depend on who runs the test. A
        // refused text gives an empty result, which the next line turns into "".
        const auto folder = te::destination_folder(c.typed, "/home/me");
        EXPECT_EQ(folder ? folder->str() : "", c.folder) << c.typed;
    }
}

// `names` written in `folder`, as one placed item (a file with sidecars).
te::placed_item copy_test_item(const temp_folder& folder, const std::vector<std::string>& names)
{
    // The item is known by its first name, so `names` must not be empty; the names after the first
    // are its sidecars.
    te::placed_item item{names.front(), {}};
    for (const std::string& name : names)
        item.paths.push_back(folder.write(name, "new " + name));
    return item;
}

TEST(CopyMoveRun, SidecarsGoAlongAndATakenNameIsNumberedAndTold)
{
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        temp_folder from, to;
        // Only a.jpg is taken at the destination. The name a.xmp is free there, yet the sidecar
        // must still be numbered, or it would no longer match its photo.
        to.write("a.jpg", "old");
        const te::copy_move_job job{{copy_test_item(from, {"a.jpg", "a.xmp"}), copy_test_item(from, {"b.jpg"})},
                                    te::folder_path(to.path()), move};
        recorded_results run;
        // The same recorder is passed for both roles, so it gathers the result of each item as
        // well as the closing line.
        const auto first = te::copy_move_items(job, run, run);
        // Results carry the names the items had at the source, not the numbered ones.
        EXPECT_EQ(run.with(te::item_outcome::processed), (std::vector<std::string>{"a.jpg", "b.jpg"}));
        EXPECT_EQ(read_file(to / "a.jpg"), "old") << "nothing is replaced";
        EXPECT_EQ(read_file(to / "a (2).jpg"), "new a.jpg");
        EXPECT_EQ(read_file(to / "a (2).xmp"), "new a.xmp") << "the sidecar keeps its file's number";
        EXPECT_EQ(read_file(to / "b.jpg"), "new b.jpg");
        // Only a.jpg is mentioned, because b.jpg kept its name.
        EXPECT_EQ(run.closing, move ? "a.jpg was moved as a (2).jpg." : "a.jpg was copied as a (2).jpg.");
        // What comes back is the path of the first item placed, under the name it really got, not
        // the one asked for.
        ASSERT_TRUE(first);
        EXPECT_EQ(first->str(), to / "a (2).jpg");
        // A copy leaves the source files and a move removes them, the sidecar together with its
        // photo.
        EXPECT_EQ(exists(from / "a.jpg"), !move);
        EXPECT_EQ(exists(from / "a.xmp"), !move);
    }
}

TEST(CopyMoveRun, FailuresAreReportedAndTheOthersStillGo)
{
    temp_folder from, to;
    from.write("album/inner.jpg", "i");
    // The album is told to go into itself, while c.jpg is bound for the same folder and is valid.
    // The second item must still be handled after the first has failed.
    te::copy_move_job into_itself{{{"album", {from / "album"}}, copy_test_item(from, {"c.jpg"})},
                                  te::folder_path(from / "album"), false};
    recorded_results run;
    (void)te::copy_move_items(into_itself, run, run);
    const auto failed = run.with(te::item_outcome::failed);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], "album: album is the destination folder or holds it.");
    EXPECT_EQ(run.with(te::item_outcome::processed), std::vector<std::string>{"c.jpg"});

    // This file system fails its writes as a full disk would. It goes in as the fourth argument,
    // which the other calls leave to its default.
    platform::faulty_write_fs full(platform::write_fault::disk_full);
    const te::copy_move_job job{{copy_test_item(from, {"d.jpg"})}, te::folder_path(to.path()), false};
    recorded_results full_run;
    // Nothing was placed, so there is no first path to return.
    EXPECT_FALSE(te::copy_move_items(job, full_run, full_run, full));
    ASSERT_EQ(full_run.with(te::item_outcome::failed).size(), 1u);
    // Only the leading item name is compared; the wording of the error after it is left open.
    EXPECT_EQ(full_run.with(te::item_outcome::failed)[0].rfind("d.jpg: ", 0), 0u);
    EXPECT_FALSE(exists(to / "d.jpg")) << "no partial copy is left";
}

TEST(CopyMoveRun, CancelStopsBeforeTheNextItem)
{
    temp_folder from, to;
    const te::copy_move_job job{{copy_test_item(from, {"a.jpg"}), copy_test_item(from, {"b.jpg"})},
                                te::folder_path(to.path()), false};
    recorded_results run;
    // The recorder asks to cancel after one item. What is already done stays in place: a.jpg is
    // kept and b.jpg is never begun.
    run.cancel_after = 1;
    (void)te::copy_move_items(job, run, run);
    EXPECT_TRUE(exists(to / "a.jpg"));
    EXPECT_FALSE(exists(to / "b.jpg"));
}

// Runs the copy or move command over `world` with `typed` in its folder
// entry; each later pop-up runs the queued work and is closed.
std::vector<std::string> copy_test_invoke(browsing_test::browsing& world, bool move, const std::string& typed)
{
    // Pop-ups are told apart by their order alone: the first is taken to be the destination
    // dialog, and whatever follows belongs to the run or to a refusal.
    int runs = 0;
    scripted_loop loop([&](ui::messge_popup& popup) {
        if (++runs == 1) {
            // The entry is looked up by type, so every line edit in the dialog receives the text.
            // Returning id_ok then accepts the dialog.
            for (QLineEdit* edit : popup.findChildren<QLineEdit*>())
                edit->setText(QString::fromStdString(typed));
            return ui::id_ok;
        }
        // Queued work runs only when run_all is called, so it is done here, while the command is
        // still inside invoke waiting on its pop-up. Without this call no file would be copied or
        // moved.
        world.async.run_all();
        return 0;
    });
    const ui::modal_loop_scope installed(world.context, loop);
    te::make_copy_move_command(move)->invoke(world.state);
    return loop.shown;
}

TEST(CopyMoveCommand, ARelativeDestinationIsRefusedBeforeAnythingIsCopied)
{
    temp_folder folder;
    browsing_test::browsing world;
    show_and_select(world, {}, {listed_file_item(folder.write("a.jpg", "a"))}, {0});
    const auto shown = copy_test_invoke(world, /*move=*/false, "photos");
    // Two pop-ups, the dialog and then the refusal; no progress is shown because no run was
    // started.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Copy to|'photos' is not a valid folder.");
    // A refused destination must not be remembered.
    EXPECT_TRUE(world.state.recents().recent_folders.entries().empty());
}

TEST(CopyMoveCommand, MovesIntoAMissingFolderAndRemembersIt)
{
    temp_folder folder;
    browsing_test::browsing world;
    world.options.show_results = false;
    const auto photo = listed_file_item(folder.write("a.jpg", "a"), "a.xmp");
    folder.write("a.xmp", "<x/>");
    show_and_select(world, {}, {photo}, {0});
    // Neither "new" nor "place" exists yet, so the run has to create both levels.
    const auto shown = copy_test_invoke(world, /*move=*/true, folder / "new/place");
    // At least one pop-up must follow the dialog, since the queued work is run from there; how
    // many more appear is left open.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("Move to", 0), 0u) << shown[0];
    EXPECT_EQ(read_file(folder / "new/place/a.jpg"), "a");
    EXPECT_EQ(read_file(folder / "new/place/a.xmp"), "<x/>");
    EXPECT_FALSE(exists(folder / "a.jpg"));
    ASSERT_EQ(world.state.recents().recent_folders.entries().size(), 1u);
    EXPECT_EQ(world.state.recents().recent_folders.entries()[0].str(), folder / "new/place");
}

// The destination entry suggests from the browsing state itself: the
// navigation panel's root locations and the folders of the indexed items,
// each scored by its items, so a typed name finds an indexed sub-folder and
// a typed folder offers its sub-folders.
TEST(CopyMoveFolders, SuggestionsComeFromTheRootLocationsAndTheItemIndex)
{
    // These files only make the folders exist on disk. The index is filled separately below, and
    // "Other/Trips later" is deliberately kept out of it.
    temp_folder tree;
    tree.write("Pictures/Trip2019/a.jpg", "a");
    tree.write("Pictures/Trip2019/b.jpg", "b");
    tree.write("Pictures/Work/c.jpg", "c");
    tree.write("Other/Trips later/d.jpg", "d");
    browsing_test::browsing world;
    const auto row = [](const std::string& folder, const char* name) {
        // Each row pairs a folder with the key of one item in it, whose name is interned in the
        // shared string pool.
        return std::pair{te::folder_path(folder), te::item_row_key{str::string_pool::instance().intern(str::text_range(name)), 1, 1}};
    };
    // A folder's score is the number of its rows: two for Trip2019 and one for Work.
    world.index.replace_paths({row(tree / "Pictures/Trip2019", "a.jpg"), row(tree / "Pictures/Trip2019", "b.jpg"),
                               row(tree / "Pictures/Work", "c.jpg")});
    world.shell.roots = {{te::folder_path(tree / "Pictures"), 3}, {te::folder_path(tree / "Other"), 1}};

    // `places` is declared ahead of the source built on it, so it is destroyed after it.
    te::state_folder_places places(world.state);
    const auto source = ui::make_folder_auto_complete(places, {});
    source->prepare();
    const auto offered = [&](const std::string& typed) {
        std::vector<std::pair<std::string, int>> out;
        // The callback can stay empty, because the results are read only after run_all has
        // finished the queued search.
        source->search(typed, [] {});
        world.async.run_all();
        for (const te::text_parts& line : source->results())
            out.emplace_back(line.visible_text(), line.score);
        return out;
    };
    using lines = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(offered(""), (lines{{tree / "Pictures", 3}, {tree / "Other", 1}})) << "the root locations by weight";
    // "Trips later" also starts with the typed text, but it is not indexed and so is not offered.
    EXPECT_EQ(offered("Trip"), (lines{{tree / "Pictures/Trip2019", 2}})) << "an indexed folder by its item count";
    // The closing slash makes this a folder to look into rather than a name to find. Its
    // sub-folders score 10 more than their item counts: 2 + 10 = 12 and 1 + 10 = 11.
    EXPECT_EQ(offered(tree / "Pictures/"),
              (lines{{tree / "Pictures/Trip2019", 12}, {tree / "Pictures/Work", 11}}))
        << "a typed folder's sub-folders, 10 up";
}

}  // namespace
