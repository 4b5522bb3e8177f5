// The batch edit of copyright, artist, album, album artist, genre and TV
// show: which fields reach the files, on scratch copies of a JPEG, an MP4
// and a RAW file (written into its ".xmp" sidecar), the genre words offered
// and the command's dialog.
#include "browsing/browsing_fixture.h"
#include "commands/batch_edit_command.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/read_back.h"
#include "commands/recorded_run.h"
#include "file_commands_fixture.h"
#include "media/codecs.h"
#include "metadata/media_words.h"
#include "metadata/metadata_update.h"
#include "metadata/property_key.h"
#include "render/command_ids.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace batch_edit_test {

using commands_test::read_back;
using commands_test::recorded_run;
using te::batch_field;

// The values with the fields of `ticked` ticked and their texts.
te::batch_values ticked(std::initializer_list<std::pair<batch_field, const char*>> ticked)
{
    // `ticked` and `texts` are parallel arrays indexed by the field's enum value. A field left out
    // of the list stays unticked.
    te::batch_values values;
    for (const auto& [field, text] : ticked) {
        values.ticked[static_cast<std::size_t>(field)] = true;
        values.texts[static_cast<std::size_t>(field)] = text;
    }
    return values;
}

// A missing property and an empty one both give "". Tests that must tell them apart ask is_null
// instead.
std::string text_of(const prop::set& set, const prop::key* key)
{
    return set.get_text(key, "");
}

// A field can end up in one of three places: with a text in `values`, ticked but empty in
// `removed`, unticked in neither.
TEST(BatchEdits, OnlyTickedFieldsAndAnEmptyTickedTextClears)
{
    te::batch_values values = ticked({{batch_field::album, "Summer"}, {batch_field::genre, ""}});
    // The text is set without its tick, as when a user types a value and leaves the box empty.
    values.texts[static_cast<std::size_t>(batch_field::copyright)] = "not ticked";
    const prop::metadata_edits edits = te::batch_edits(values);
    EXPECT_EQ(text_of(edits.values, prop::album), "Summer");
    EXPECT_TRUE(edits.values.is_null(prop::copyright)) << "an unticked text is not written";
    EXPECT_TRUE(edits.values.is_null(prop::genre));
    EXPECT_FALSE(edits.removed.is_null(prop::genre)) << "an empty ticked text clears the property";
    EXPECT_TRUE(edits.removed.is_null(prop::album));
    // 180 lies outside the range of a latitude, -90 to 90, so it cannot be taken for a position to
    // write.
    EXPECT_EQ(edits.latitude, 180.0);
    EXPECT_TRUE(te::batch_edits(te::batch_values{}).is_empty());
}

TEST(BatchRun, WritesOnlyTickedFieldsIntoJpegMp4AndSidecar)
{
    test_support::temp_folder dir;
    const std::string fixtures = std::string(TSV_FIXTURES_DIR) + "/writes/";
    std::filesystem::copy_file(fixtures + "photo.jpg", dir / "photo.jpg");
    std::filesystem::copy_file(fixtures + "video.mp4", dir / "video.mp4");
    std::ofstream(dir / "shot.nef") << "raw bytes";
    const std::vector<te::file_path> files{te::file_path(dir / "photo.jpg"), te::file_path(dir / "video.mp4"),
                                           te::file_path(dir / "shot.nef")};
    // The places where the values are read back: the RAW file's are in shot.xmp, although the runs
    // are given shot.nef and report that name.
    const std::string written[] = {dir / "photo.jpg", dir / "video.mp4", dir / "shot.xmp"};

    recorded_run first;
    te::batch_edit_files(files,
                         ticked({{batch_field::copyright, "© Ann 2024"},
                                 {batch_field::artist, "Ann"},
                                 {batch_field::album, "Old album"},
                                 {batch_field::genre, "Travel"}}),
                         {}, first, first);
    EXPECT_EQ(first.processed, (std::vector<std::string>{"photo.jpg", "video.mp4", "shot.nef"}));

    recorded_run second;
    te::batch_edit_files(files, ticked({{batch_field::album, "Holiday"}, {batch_field::genre, ""}}), {}, second,
                         second);
    EXPECT_EQ(second.processed.size(), 3u);
    EXPECT_TRUE(second.failed.empty());
    EXPECT_EQ(second.completions, 1);

    // The same outcome is expected of the three formats, so the rules for ticks do not depend on
    // where the values are stored.
    for (const std::string& path : written) {
        SCOPED_TRACE(path);
        const prop::set set = read_back(path);
        EXPECT_EQ(text_of(set, prop::album), "Holiday");
        EXPECT_EQ(text_of(set, prop::copyright), "© Ann 2024") << "not ticked the second time: kept";
        EXPECT_EQ(text_of(set, prop::artist), "Ann");
        EXPECT_EQ(text_of(set, prop::genre), "") << "ticked with an empty text";
    }

    recorded_run untouched;
    te::batch_edit_files(files, te::batch_values{}, {}, untouched, untouched);
    EXPECT_EQ(untouched.processed, (std::vector<std::string>{"photo.jpg", "video.mp4", "shot.nef"}))
        << "no field ticked: every file still passes through the writer";
    EXPECT_EQ(text_of(read_back(written[0]), prop::album), "Holiday");
}

// The refused file is the middle one of three: a.nef shows that earlier work stands, c.nef that
// the run carries on after a failure.
TEST(BatchRun, AFileTheWriterRefusesFailsAndTheRunGoesOn)
{
    test_support::temp_folder dir;
    std::ofstream(dir / "a.nef") << "raw";
    std::ofstream(dir / "b.nef") << "raw";
    // A folder of that name can be neither read nor replaced as a sidecar, which makes the failure
    // certain without changing permissions.
    std::filesystem::create_directory(dir / "b.xmp");  // the sidecar's name is taken by a folder
    std::ofstream(dir / "c.nef") << "raw";
    recorded_run run;
    te::batch_edit_files({te::file_path(dir / "a.nef"), te::file_path(dir / "b.nef"), te::file_path(dir / "c.nef")},
                         ticked({{batch_field::tv_show, "Show"}}), {}, run, run);
    EXPECT_EQ(run.processed, (std::vector<std::string>{"a.nef", "c.nef"}));
    EXPECT_EQ(run.failed, (std::vector<std::string>{"b.nef: the sidecar " + dir / "b.xmp" + " cannot be read"}))
        << "the failure is named with its reason";
    EXPECT_EQ(text_of(read_back(dir / "c.xmp"), prop::show), "Show");
}

TEST(BatchGenres, OneKindOffersItsWordsMixedKindsTheUnion)
{
    // Builds a selection from file names alone; no files are needed on disk.
    const auto selection = [](std::initializer_list<const char*> names) {
        te::item_set set;
        for (const char* name : names)
            set.files.push_back(browsing_test::make_file(name));
        return set;
    };
    // The function returns a reference to one of the shared lists, so comparing addresses shows
    // which list was chosen, even if two held the same words. Several files of one kind give that
    // kind's list; a picture together with a sound file gives list 103.
    EXPECT_EQ(&te::batch_genre_words(selection({"a.jpg", "b.png"})), &prop::suggestion_list(1));
    EXPECT_EQ(&te::batch_genre_words(selection({"a.mp3"})), &prop::suggestion_list(3));
    EXPECT_EQ(&te::batch_genre_words(selection({"a.mp4", "b.mov"})), &prop::suggestion_list(2));
    EXPECT_EQ(&te::batch_genre_words(selection({"a.jpg", "b.mp3"})), &prop::suggestion_list(103));
}

TEST(BatchCommand, TheDialogWritesTheTickedFieldsAndKeepsTheTexts)
{
    test_support::temp_folder dir;
    browsing_test::browsing world;
    std::ofstream(dir / "a.nef") << "raw";
    std::ofstream(dir / "b.nef") << "raw";
    file_commands_test::show_and_select(world, {},
                                        {file_commands_test::listed_file_item(dir / "a.nef"),
                                         file_commands_test::listed_file_item(dir / "b.nef")},
                                        {0, 1});
    // The dialog starts from the saved options, so the album's tick and text are set here instead
    // of being typed into its controls.
    world.options.write_album = true;
    world.options.change_texts([](te::settings::texts& t) { t.album = "Trip"; });
    int runs = 0;
    // The first call answers the dialog with OK. A later call stands where the program would wait
    // for the work: it runs the queued tasks to their end, so the sidecars exist when invoke
    // returns.
    file_commands_test::scripted_loop loop([&](ui::messge_popup&) {
        if (++runs == 1)
            return ui::id_ok;
        world.async.run_all();
        return 0;
    });
    const auto command = te::make_command(te::command_id::batch_edit, 'I');
    // Both files are selected by now, which the command needs to be enabled.
    ASSERT_TRUE(command->enabled(world.state));
    {
        const ui::modal_loop_scope installed(world.context, loop);
        command->invoke(world.state);
    }
    // The count is checked before the first text is read. More than one popup is allowed, as the
    // run may show its own after the dialog.
    ASSERT_GE(loop.shown.size(), 1u);
    EXPECT_NE(loop.shown[0].find("will have properties set."), std::string::npos) << loop.shown[0];
    for (const char* sidecar : {"a.xmp", "b.xmp"}) {
        const prop::set set = read_back(dir / sidecar);
        EXPECT_EQ(text_of(set, prop::album), "Trip") << sidecar;
        // A field left unticked must be absent from the new sidecar, not written as an empty text.
        EXPECT_TRUE(set.is_null(prop::copyright)) << "not ticked";
    }
    // The texts and ticks must outlast the run, so that the next dialog can offer them again.
    EXPECT_EQ(world.options.texts_snapshot().album, "Trip");
    EXPECT_TRUE(world.options.write_album);
    EXPECT_FALSE(world.options.write_copyright);
}

}  // namespace batch_edit_test
