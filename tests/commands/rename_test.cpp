// Rename on real files: the template's names, the start text, runs over
// several items with sidecars following their files, the first failure
// ending a run, cancel, and the command's dialogs for one and for several
// items (the shown items take their new names only on the user-interface
// thread).
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/rename_command.h"
#include "commands/rename_template.h"
#include "file_commands_fixture.h"
#include "render/command_ids.h"
#include "support/temp_folder.h"
#include "ui/text_entries.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>


namespace {

using file_commands_test::exists;
using file_commands_test::listed_file_item;
using file_commands_test::listed_folder_item;
using file_commands_test::recorded_results;
using file_commands_test::scripted_loop;
using file_commands_test::show_and_select;
using test_support::read_file;
using test_support::temp_folder;

// Digits fill the '#' marks from the right wherever they stand, so spare marks become zeros and
// high digits without a mark are dropped: 123 in "##" gives "23", and 12 in "A#B#" gives "A1B2". A
// '?' takes the original's character at the '?' mark's own position in the template, counted in
// characters rather than bytes: in "Фото ?#" it stands at index 5, so "abcdefg" gives 'f'.
TEST(RenameTemplate, FillsDigitsFromTheEndAndOriginalCharactersByPosition)
{
    // The last row mixes in a byte that is not valid UTF-8: \xFF counts as one character and is
    // copied unchanged, \xC3\xA9 is the second, and the final '?' at index 3 lies past the end, so
    // it becomes a blank.
    const struct {
        const char* text;
        std::int64_t number;
        const char* original;
        const char* name;
    } cases[] = {
        {"Item ###", 1, "a", "Item 001"},
        {"Item ###", 7, "a", "Item 007"},
        {"##", 123, "a", "23"},
        {"A#B#", 12, "a", "A1B2"},
        {"??_#", 1, "IMG_5", "IM_1"},
        {"??_#", 2, "X", "X _2"},
        {"plain", 5, "abc", "plain"},
        {"#", 0, "a", "0"},
        {"?-###", 1, "Émilie", "É-001"},
        {"??????", 1, "Émilie", "Émilie"},
        {"Фото ?#", 3, "abcdefg", "Фото f3"},
        {"??_?", 4, "\xFF\xC3\xA9", "\xFF\xC3\xA9_ "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(te::rename_template(c.text, c.number).name_for(c.original), c.name) << c.text << " " << c.number;
}

// Characters that are not digits are skipped rather than ending the number, so "a1b2" reads as 12.
// Text without digits gives 0, and a value too large is held at 2147483647, the largest signed
// 32-bit integer.
TEST(RenameTemplate, StartTextTakesItsDigits)
{
    const struct {
        const char* text;
        std::int64_t start;
    } cases[] = {{"1", 1}, {"12a", 12}, {"", 0}, {"a1b2", 12}, {"007", 7}, {"99999999999", 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(te::parse_start_number(c.text), c.start) << c.text;
}

// Files named `names` in `folder`, listed, as detached copies.
std::vector<std::shared_ptr<te::drawable_item>> rename_test_copies(const temp_folder& folder,
                                                                   const std::vector<std::string>& names)
{
    std::vector<std::shared_ptr<te::drawable_item>> out;
    // Each file holds its own original name as content, so reading a renamed file later tells
    // which file ended up there.
    for (const std::string& name : names)
        out.push_back(te::detached_copy(*listed_file_item(folder.write(name, name))));
    return out;
}

TEST(RenameRun, DefaultTemplateNumbersTheFilesKeepingExtensions)
{
    temp_folder folder;
    const auto items = rename_test_copies(folder, {"a.jpg", "b.png", "c.jpg"});
    recorded_results run;
    std::vector<std::size_t> renamed;
    // The callback receives the item's index in `items`, which lets a caller match a rename back
    // to its own list.
    te::rename_items(items, "Item ###", "1", run, run, [&](std::size_t index) { renamed.push_back(index); });
    EXPECT_EQ(renamed, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(read_file(folder / "Item 001.jpg"), "a.jpg");
    // One counter serves the whole run whatever the extension, so the only .png still gets 002.
    EXPECT_EQ(read_file(folder / "Item 002.png"), "b.png");
    EXPECT_EQ(read_file(folder / "Item 003.jpg"), "c.jpg");
    // Outcomes are recorded under the old names, not the new ones.
    EXPECT_EQ(run.with(te::item_outcome::processed), (std::vector<std::string>{"a.jpg", "b.png", "c.jpg"}));
    EXPECT_EQ(run.completions, 1);
    EXPECT_EQ(run.closing, "");
}

TEST(RenameRun, QuestionMarksCopyTheOriginalAndABlankPastItsEnd)
{
    temp_folder folder;
    const auto items = rename_test_copies(folder, {"IMG_5.jpg", "X.jpg"});
    recorded_results run;
    te::rename_items(items, "??_#", "1", run, run, [](std::size_t) {});
    EXPECT_EQ(read_file(folder / "IM_1.jpg"), "IMG_5.jpg");
    // "X" has one character, so the second '?' gives a blank. It does not give '.', because the
    // extension is not part of the text that '?' copies from.
    EXPECT_EQ(read_file(folder / "X _2.jpg"), "X.jpg");
}

TEST(RenameRun, ATemplateWithoutNumberStopsAtTheSecondFileOfAnExtension)
{
    temp_folder folder;
    const auto items = rename_test_copies(folder, {"a.jpg", "b.jpg", "c.jpg"});
    recorded_results run;
    std::vector<std::size_t> renamed;
    // With no '#', each file would become "Holiday" plus its own extension, so the second .jpg
    // collides with the first.
    te::rename_items(items, "Holiday", "1", run, run, [&](std::size_t index) { renamed.push_back(index); });
    // The callback is not called for the item that failed; only index 0 arrives.
    EXPECT_EQ(renamed, std::vector<std::size_t>{0});
    EXPECT_EQ(read_file(folder / "Holiday.jpg"), "a.jpg") << "the first keeps the name";
    EXPECT_EQ(read_file(folder / "b.jpg"), "b.jpg") << "the second fails and nothing is replaced";
    EXPECT_EQ(read_file(folder / "c.jpg"), "c.jpg") << "the run stops at the failure";
    const auto failed = run.with(te::item_outcome::failed);
    ASSERT_EQ(failed.size(), 1u);
    // A failure is recorded as the name, ": " and the cause. Only the start is compared, because
    // the cause's wording is not this test's concern.
    EXPECT_EQ(failed[0].rfind("b.jpg: ", 0), 0u) << failed[0];
    // The failing item counts as started; c.jpg is never begun.
    EXPECT_EQ(run.started, 2);
}

TEST(RenameRun, SidecarsFollowTheirFile)
{
    temp_folder folder;
    const auto photo = listed_file_item(folder.write("IMG_1.CR2", "raw"), "IMG_1.xmp");
    folder.write("IMG_1.xmp", "<x/>");
    // The subtitle file is found through this property, so it has to be set before the detached
    // copy is taken below.
    photo->properties.set_string(prop::subtitles, "IMG_1.srt");
    folder.write("IMG_1.srt", "1");
    recorded_results run;
    // Start 4 in "Trip ##" gives the base name "Trip 04", which the photo and both sidecars share
    // while each keeps its own extension.
    te::rename_items({te::detached_copy(*photo)}, "Trip ##", "4", run, run, [](std::size_t) {});
    EXPECT_EQ(read_file(folder / "Trip 04.CR2"), "raw");
    EXPECT_EQ(read_file(folder / "Trip 04.xmp"), "<x/>");
    EXPECT_EQ(read_file(folder / "Trip 04.srt"), "1");
    EXPECT_STREQ(photo->name.c_str(), "IMG_1.CR2") << "the shown item is not touched by the worker";
}

TEST(RenameRun, TooLongANameFailsAndReadOnlyItemsStopTheRun)
{
    temp_folder folder;
    recorded_results long_run;
    // The template alone would fit in 255 bytes; with the four bytes of ".jpg" the name comes to
    // 256.
    te::rename_items(rename_test_copies(folder, {"a.jpg"}), std::string(252, 'n'), "1", long_run, long_run,
                     [](std::size_t) {});
    EXPECT_EQ(long_run.with(te::item_outcome::failed).size(), 1u) << "252 bytes and \".jpg\" exceed 255";
    EXPECT_TRUE(exists(folder / "a.jpg"));

    auto items = rename_test_copies(folder, {"b.jpg", "c.jpg"});
    // Only the item's flag is set and the file on disk stays writable, so the refusal comes from
    // the flag.
    items[0]->read_only = true;
    recorded_results run;
    te::rename_items(items, "R#", "1", run, run, [](std::size_t) {});
    EXPECT_EQ(run.with(te::item_outcome::read_only), std::vector<std::string>{"b.jpg"});
    // The read-only item ends the run just as a failure does, so c.jpg keeps its name.
    EXPECT_TRUE(exists(folder / "c.jpg"));
}

TEST(RenameTemplate, AnItemNotRenamedGivesTheCauseItsRunRecords)
{
    const struct {
        const char* name;
        std::string text;  // the template
        // Spoils the rename after the item was listed, either by changing the disk under it or by
        // changing the item itself.
        void (*spoil)(const temp_folder&, te::drawable_item&);
        int error;
    } cases[] = {
        {"NameTaken", "b", [](const temp_folder& f, te::drawable_item&) { f.write("sub/b.jpg", "b"); }, EEXIST},
        {"NameTooLong", std::string(252, 'n'), [](const temp_folder&, te::drawable_item&) {}, EINVAL},
        {"FolderReplacedByAFile", "c",
         [](const temp_folder& f, te::drawable_item&) {
             // The folder must go before a file can take its name. The item's path then leads
             // through a regular file, which gives ENOTDIR rather than a plain missing-file error.
             std::filesystem::remove_all(f / "sub");
             f.write("sub", "a file where the folder was");
         },
         ENOTDIR},
        {"ReadOnlyItem", "c", [](const temp_folder&, te::drawable_item& item) { item.read_only = true; }, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder folder;
        const auto item = te::detached_copy(*listed_file_item(folder.write("sub/a.jpg", "a")));
        c.spoil(folder, *item);
        te::rename_template names(c.text, 1);
        recorded_results run;
        // Calls the single-item step directly, so the returned error can be compared with what the
        // run recorded.
        const platform::result<void> renamed = names.rename_item(*item, run, platform::system_write_fs());
        ASSERT_FALSE(renamed);
        EXPECT_EQ(renamed.error().error, c.error) << renamed.text();
        EXPECT_FALSE(renamed.text().empty());
        if (item->read_only) {
            EXPECT_EQ(run.with(te::item_outcome::read_only), std::vector<std::string>{"a.jpg"});
            // The read-only check comes before a number is taken, so the counter stays at its
            // start of 1.
            EXPECT_EQ(names.counter(), 1) << "a read-only item takes no number";
        } else {
            EXPECT_EQ(run.with(te::item_outcome::failed), std::vector<std::string>{"a.jpg: " + renamed.text()})
                << "the run shows the cause the caller gets";
            // Any other failure has already used its number, so the counter has moved from 1 to 2.
            EXPECT_EQ(names.counter(), 2);
        }
        EXPECT_STREQ(item->name.c_str(), "a.jpg") << "the item keeps its name";
    }
}

TEST(RenameRun, CancelStopsBeforeTheNextItemAndKeepsTheNewNames)
{
    temp_folder folder;
    const auto items = rename_test_copies(folder, {"a.jpg", "b.jpg", "c.jpg"});
    recorded_results run;
    // The stop request is already up once the second item has started, yet N2.jpg must exist: an
    // item under way is finished, and only the next one is held back.
    run.cancel_after = 2;
    te::rename_items(items, "N#", "1", run, run, [](std::size_t) {});
    EXPECT_TRUE(exists(folder / "N1.jpg"));
    EXPECT_TRUE(exists(folder / "N2.jpg"));
    EXPECT_TRUE(exists(folder / "c.jpg"));
    // A cancelled run still reports completion, exactly once.
    EXPECT_EQ(run.completions, 1);
}

TEST(RenameCommand, SeveralItemsFromTheTemplateThroughTheRunPopUp)
{
    temp_folder folder;
    browsing_test::browsing world;
    const auto files = std::vector{listed_file_item(folder.write("a.jpg", "a")),
                                   listed_file_item(folder.write("b.png", "b")),
                                   listed_file_item(folder.write("c.jpg", "c"))};
    folder.write("album/x", "");
    const auto album = listed_folder_item(folder / "album");
    show_and_select(world, {album}, files, {0, 1, 2, 3});
    // The dialog is accepted without typing, so the template and start number have to come from
    // the settings.
    world.options.change_texts([](te::settings::texts& t) {
        t.rename_template = "Day ##";
        t.rename_start = "3";
    });
    int runs = 0;
    // The first pop-up is the rename dialog and is answered with OK. Any later one runs the queued
    // work while it is open, so the renames and the shown items' updates are done before invoke
    // returns.
    scripted_loop loop([&](ui::messge_popup&) {
        if (++runs == 1)
            return ui::id_ok;
        world.async.run_all();
        return 0;
    });
    const auto command = te::make_command(te::command_id::rename, 'I');
    ASSERT_TRUE(command->enabled(world.state));
    {
        const ui::modal_loop_scope installed(world.context, loop);
        command->invoke(world.state);
    }
    ASSERT_GE(loop.shown.size(), 2u);
    EXPECT_NE(loop.shown[0].find("will be renamed in an incrementing sequence."), std::string::npos)
        << loop.shown[0];
    // The folder takes the first number, 3, and the files follow with 4 to 6.
    EXPECT_TRUE(exists(folder / "Day 03")) << "folders first, renamed whole";
    EXPECT_EQ(read_file(folder / "Day 04.jpg"), "a");
    EXPECT_EQ(read_file(folder / "Day 05.png"), "b");
    EXPECT_EQ(read_file(folder / "Day 06.jpg"), "c");
    EXPECT_STREQ(files[1]->name.c_str(), "Day 05.png") << "the shown item took its new name";
    EXPECT_EQ(album->folder.str(), folder / "Day 03");
    EXPECT_EQ(world.options.texts_snapshot().rename_template, "Day ##");
}

TEST(RenameCommand, OneItemOntoAnExistingNameFailsAndLeavesBoth)
{
    temp_folder folder;
    browsing_test::browsing world;
    const auto a = listed_file_item(folder.write("a.jpg", "a"));
    folder.write("b.jpg", "b");
    show_and_select(world, {}, {a}, {0});
    // The loop has already added the current pop-up to `shown` when this is called, so a size of 1
    // means the rename dialog and the next call is the failure message.
    scripted_loop loop([&](ui::messge_popup& popup) {
        if (loop.shown.size() == 1) {
            // Types "b" without an extension; the item's own ".jpg" is kept, so the new name meets
            // the existing b.jpg.
            for (const auto& control : popup.host().controls())
                if (auto edit = std::dynamic_pointer_cast<ui::Edit>(control))
                    edit->window()->setText("b");
            return ui::id_ok;
        }
        return 0;
    });
    {
        const ui::modal_loop_scope installed(world.context, loop);
        // Nothing here runs world.async, unlike the test for several items, and the failure is
        // still shown before invoke returns.
        te::make_rename_command()->invoke(world.state);
    }
    ASSERT_EQ(loop.shown.size(), 2u);
    EXPECT_EQ(loop.shown[0], "Rename|a.jpg will be renamed.|New name:");
    // Only the start is compared, since the cause follows after the line break.
    EXPECT_EQ(loop.shown[1].rfind("Rename|Failed to rename.\n", 0), 0u) << loop.shown[1];
    EXPECT_EQ(read_file(folder / "a.jpg"), "a");
    EXPECT_EQ(read_file(folder / "b.jpg"), "b");
    EXPECT_STREQ(a->name.c_str(), "a.jpg");
}

}  // namespace
