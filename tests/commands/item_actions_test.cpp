// The item actions on real files: tags switched across a selection,
// ratings written and read back (failures recorded, the run going on),
// flags stored in a real metadata cache, download names, the map address
// under a decimal-comma locale and the located file the map opens at.
#include "commands/item_actions.h"

#include "browsing/browsing_fixture.h"
#include "catalogue/database.h"
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/rate_command.h"
#include "commands/recorded_run.h"
#include "commands/results_summary.h"
#include "foundation/status.h"
#include "media/codecs.h"
#include "metadata/metadata_update.h"
#include "metadata/property_key.h"
#include "metadata/tag_list.h"
#include "platform/faulty_write_fs.h"
#include "render/command_ids.h"
#include "support/german_locale.h"
#include "support/jpeg_bytes.h"
#include "support/png_bytes.h"
#include "support/exiftool.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace item_actions_test {

using test_support::temp_folder;

// Every property the program's readers find in `path`.
prop::set read_back(const std::string& path)
{
    // A new reader is used for each call, so nothing kept from an earlier read can hide what the
    // file holds now. The scan's result is dropped: a file that cannot be read gives an empty set,
    // and callers see that as a missing property.
    pix::codecs reader;
    pix::image picture;
    prop::set properties;
    (void)reader.scan_metadata(te::file_path(path), picture, properties);
    return properties;
}

// A file item for `path` holding the properties read from the file.
std::shared_ptr<te::file_item> item_of(const std::string& path)
{
    // Only the path is listed; size, times and attributes keep their defaults. Tests that use this
    // item can rely on its properties but not on its facts on disk.
    te::listed_file listed;
    listed.path = te::file_path(path);
    auto item = std::make_shared<te::file_item>(listed);
    item->properties = read_back(path);
    return item;
}

std::vector<std::string> tags_of(const std::string& path)
{
    std::vector<std::string> tags;
    for (const char* tag : read_back(path).strings_of(prop::tag))
        tags.emplace_back(tag);
    return tags;
}

std::string photo(const temp_folder& folder, const std::string& name)
{
    test_support::write_bytes(folder / name, test_support::jpeg_bytes(16, 12));
    return folder / name;
}

// A list of the folder /pictures/trips, then the file `file`.
te::item_set folder_then_file(const char* file)
{
    te::item_set listed;
    te::listed_folder trips;
    trips.folder = te::folder_path("/pictures/trips");
    listed.folders.push_back(std::make_shared<te::folder_item>(trips));
    listed.files.push_back(browsing_test::make_file(file));
    return listed;
}

// Writes the tag edits of `tag` over every file of `paths`, reporting to `run`.
void switch_tag(const std::vector<std::string>& paths, const std::string& tag, commands_test::recorded_run& run)
{
    // The selection is read from disk on each call, so a second switch decides from what the first
    // one really wrote. The edits are worked out once for the whole selection and then applied
    // alike to each file, which is how a mixed selection ends up uniform.
    te::item_set selected;
    std::vector<te::file_path> files;
    for (const std::string& path : paths) {
        selected.files.push_back(item_of(path));
        files.emplace_back(path);
    }
    te::write_metadata_edits(files, te::tag_toggle_edits(selected, tag), {}, run, run);
}

TEST(TagToggle, AddsToAllUnlessAllCarryItThenRemovesFromAll)
{
    temp_folder folder;
    const std::vector<std::string> paths{photo(folder, "a.jpg"), photo(folder, "b.jpg"), photo(folder, "c.jpg")};
    // Two tags are written to the first and last photo, leaving the middle one bare. "holiday" is
    // the tag switched, and "sea" is there to show that its neighbours are left alone.
    prop::metadata_edits tagged;
    te::add_tag_props(tagged, te::split_tags("holiday sea"), {});
    for (const std::string& path : {paths[0], paths[2]})
        ASSERT_TRUE(prop::update_metadata(te::file_path(path), tagged, {}).ok());

    commands_test::recorded_run added;
    switch_tag(paths, "holiday", added);
    EXPECT_EQ(added.processed.size(), 3u);
    // Completion is reported once for the run, not once for each file.
    EXPECT_EQ(added.completions, 1);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::vector<std::string> tags = tags_of(path);
        EXPECT_NE(std::find(tags.begin(), tags.end(), "holiday"), tags.end()) << "2 of 3 tagged: added to all";
    }
    // This file carried the tag already, so the exact list also shows that adding it again makes
    // no duplicate.
    EXPECT_EQ(tags_of(paths[0]), (std::vector<std::string>{"holiday", "sea"})) << "other tags stay";

    // After the first switch all three files carry the tag, so the same call now removes it. A
    // file that had only this tag ends with none.
    commands_test::recorded_run removed;
    switch_tag(paths, "holiday", removed);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::vector<std::string> tags = tags_of(path);
        EXPECT_EQ(std::find(tags.begin(), tags.end(), "holiday"), tags.end()) << "all tagged: removed from all";
    }
    EXPECT_EQ(tags_of(paths[2]), std::vector<std::string>{"sea"});
}

// A file whose edit went into its sidecar (an MP3 whose ID3v2.2 tag has
// no place for a packet) is processed, and the run ends with where the
// edit went, so the user does not look for it in the file.
TEST(RatingRun, SaysWhereAnEditThatWentToASidecarIs)
{
    temp_folder folder;
    const std::string song = folder / "song.mp3";
    // The fixture is copied because the run writes beside the file and may write into it; the
    // shared original must stay as it is for other tests.
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/v22.mp3", song);
    commands_test::recorded_run rated;
    // The song comes first and a plain JPEG second, so the closing text can be checked for naming
    // the one and leaving out the other.
    te::write_metadata_edits({te::file_path(song), te::file_path(photo(folder, "a.jpg"))}, te::rating_edits(4), {},
                             rated, rated);
    EXPECT_EQ(rated.processed, (std::vector<std::string>{"song.mp3", "a.jpg"}));
    // A reverse search from position 0 that returns 0 means the text starts with the song's name.
    // The sidecar's name must follow somewhere after it.
    EXPECT_EQ(rated.closing.rfind("song.mp3: ", 0), 0u) << rated.closing;
    EXPECT_NE(rated.closing.find("song.xmp"), std::string::npos) << rated.closing;
    EXPECT_EQ(rated.closing.find("a.jpg"), std::string::npos) << "a file written as asked needs no word";
    EXPECT_TRUE(std::filesystem::exists(folder / "song.xmp"));
}

TEST(RatingRun, WritesAndRemovesRatingsAndGoesOnPastFailures)
{
    temp_folder folder;
    const std::string jpeg = photo(folder, "a.jpg");
    const std::string video = folder / "clip.mp4";
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/video.mp4", video);
    const std::string missing = folder / "gone.jpg";
    // The missing file stands between two good ones, so the video can only be written if the run
    // goes on after the failure.
    const std::vector<te::file_path> files{te::file_path(jpeg), te::file_path(missing), te::file_path(video)};

    commands_test::recorded_run rated;
    te::write_metadata_edits(files, te::rating_edits(4), {}, rated, rated);
    EXPECT_EQ(rated.processed, (std::vector<std::string>{"a.jpg", "clip.mp4"}));
    EXPECT_EQ(rated.failed, std::vector<std::string>{"gone.jpg: No such file or directory"})
        << "a failure is recorded with its cause, the next file written";
    // Failures are kept in their own list, and both ratings went into the files themselves, so the
    // run has nothing to add at the end.
    EXPECT_EQ(rated.closing, "");
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a failed write makes no file";
    for (const std::string& path : {jpeg, video}) {
        SCOPED_TRACE(path);
        // The default of -1 cannot be mistaken for a rating, so a file where nothing was written
        // shows up as -1 and not as some low value.
        EXPECT_EQ(read_back(path).get_int(prop::rating, -1), 4);
    }

    commands_test::recorded_run removed;
    // A rating of 0 stands for removal. Reading back gives the default -1 and not 0, which shows
    // that the property is gone from the file and not stored as zero.
    te::write_metadata_edits({te::file_path(jpeg), te::file_path(video)}, te::rating_edits(0), {}, removed, removed);
    EXPECT_EQ(removed.processed.size(), 2u);
    for (const std::string& path : {jpeg, video}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(read_back(path).get_int(prop::rating, -1), -1) << "removed";
    }
}

TEST(RatingRun, ASidecarBesideAJpegOrAnMp4TakesTheRatingToo)
{
    temp_folder folder;
    const std::string jpeg = photo(folder, "a.jpg");
    const std::string video = folder / "clip.mp4";
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/video.mp4", video);
    // The sidecars start with a rating of 2, unlike the 4 asked for. If only the photo and the
    // video were written, the stale 2 would remain for any reader that prefers the sidecar.
    const std::string rated_twice =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='2'/>"
        "</rdf:RDF></x:xmpmeta>";
    // Both forms readers pair: the extension replaced, and ".xmp" after the whole name.
    const std::string sidecars[] = {folder / "a.xmp", folder / "clip.mp4.xmp"};
    for (const std::string& sidecar : sidecars)
        test_support::write_bytes(sidecar, rated_twice);

    commands_test::recorded_run rated;
    te::write_metadata_edits({te::file_path(jpeg), te::file_path(video)}, te::rating_edits(4), {}, rated, rated);
    EXPECT_EQ(rated.processed.size(), 2u);
    for (const std::string& path : {jpeg, video})
        EXPECT_EQ(read_back(path).get_int(prop::rating, -1), 4) << path;
    for (const std::string& sidecar : sidecars) {
        SCOPED_TRACE(sidecar);
        // The sidecar is read with ExifTool, so the check does not depend on the program's own
        // merging of the two sources. The -s3 option prints the bare value, hence just "4" and a
        // line end.
        const auto rating = test_support::exiftool({"-s3", "-XMP:Rating", sidecar});
        EXPECT_EQ(rating.text, "4\n") << "the value a reader merges from the sidecar is the one asked for";
    }
}

// A write the file system refuses names its cause per file in the run's
// summary (the read-only mount, the refused permission and the full disk
// through the write seam), a PNG as much as a JPEG, and leaves the file as
// it was.
TEST(RatingRun, TheSummaryNamesWhyEachFileFailed)
{
    // Each row pairs an injected fault with the text the user should read, so the cases also fix
    // how the error is put into words.
    struct refusal {
        const char* name;
        platform::write_fault fault;
        bool after_copy;  // the fault strikes once the private copy is made
        const char* cause;
    };
    const refusal refusals[] = {
        {"ReadOnlyMount", platform::write_fault::read_only_fs, false, "Read-only file system"},
        {"PermissionRefused", platform::write_fault::rename_refused, false, "Permission denied"},
        {"DiskFull", platform::write_fault::disk_full, true, "No space left on device"},
    };
    for (const refusal& r : refusals) {
        // Both formats are tried because each has its own way of being rewritten, and the cause
        // has to come through either of them.
        for (const std::string name : {"a.jpg", "b.png"}) {
            SCOPED_TRACE(std::string(r.name) + " " + name);
            temp_folder folder;
            const std::string path = folder / name;
            const std::string bytes =
                name == "a.jpg" ? test_support::jpeg_bytes(16, 12) : test_support::png_bytes(16, 12);
            test_support::write_bytes(path, bytes);
            // The second argument is the number of bytes let through before the fault strikes. For
            // the full disk it is the size of the file, so the private copy just fits and the
            // write of the edited data fails. The other two faults strike from the start.
            platform::faulty_write_fs fs(r.fault, r.after_copy ? bytes.size() : 0);
            commands_test::recorded_run run;
            // Capturing starts just before the write, and fetching the text ends it. The two calls
            // must stay paired, since a second capture cannot begin while one is still active.
            testing::internal::CaptureStderr();
            te::write_metadata_edits({te::file_path(path)}, te::rating_edits(3), {}, run, run, fs);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the toolkit prints nothing";
            EXPECT_EQ(run.failed, std::vector<std::string>{name + ": " + r.cause});
            // The tally is filled by hand from the recorded run, to check the text the results
            // pop-up would build from it. With one file and one failure, the count reads 0 of 1.
            te::results_tally tally;
            tally.total = 1;
            tally.failed = run.failed;
            EXPECT_EQ(te::closing_text(tally).value_or(""),
                      "0 of 1 items were processed.\r\n\r\nFailed files: " + name + ": " + r.cause);
            // The whole file is compared, so even a change that leaves the picture readable would
            // be noticed.
            EXPECT_EQ(test_support::read_file(path), bytes) << "the file is as it was";
        }
    }
}

TEST(RatingRun, StopsAfterTheCurrentFileWhenCancelled)
{
    temp_folder folder;
    const std::vector<te::file_path> files{te::file_path(photo(folder, "a.jpg")), te::file_path(photo(folder, "b.jpg"))};
    commands_test::recorded_run run;
    // The request to cancel takes effect between files: the first is finished and reported, and
    // the second is not begun.
    run.cancel_after = 1;
    te::write_metadata_edits(files, te::rating_edits(2), {}, run, run);
    EXPECT_EQ(run.processed, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(read_back(files[1].str()).get_int(prop::rating, -1), -1) << "not written";
    // A cancelled run still reports its completion once, so whatever waits for the end is
    // released.
    EXPECT_EQ(run.completions, 1);
}

// The stars show as soon as the files are written: the written files of
// the selection take the new rating, a file that failed keeps its own.
TEST(RatingRun, TheWrittenFilesShowTheirNewRatingAtOnce)
{
    temp_folder folder;
    const std::string a = photo(folder, "a.jpg");
    const std::string b = photo(folder, "b.jpg");
    te::item_set selected;
    selected.files = {item_of(a), item_of(b)};
    // This rating exists only in memory, and the second photo is left out of the files written
    // below. It plays the part of a file whose write failed.
    selected.files[1]->properties.set_int(prop::rating, 1);
    commands_test::recorded_run run;
    std::vector<te::file_path> written;
    te::write_metadata_edits({te::file_path(a)}, te::rating_edits(4), {}, run, run, platform::system_write_fs(),
                             &written);
    ASSERT_EQ(written, std::vector<te::file_path>{te::file_path(a)});
    // The new rating goes only to items whose path is in the written list. The first photo takes
    // 4, and the second keeps its 1 although it is in the same selection.
    te::show_written_rating(selected, written, 4);
    EXPECT_EQ(selected.files[0]->properties.get_int(prop::rating, 0), 4);
    EXPECT_EQ(selected.files[1]->properties.get_int(prop::rating, 0), 1) << "not written: as it was";
    // The value in memory was set directly, so the file is read again to show that both agree.
    EXPECT_EQ(read_back(a).get_int(prop::rating, 0), 4) << "what the file holds";
}

TEST(RatingRun, RefusesASelectionWithAFolderOrACloudItem)
{
    browsing_test::browsing b;
    const te::item_set listed = folder_then_file("a.jpg");
    b.state.selection().show(listed, te::search_t{});
    const auto rate = te::make_command(te::command_id::rate_3, 'I');
    ASSERT_NE(rate, nullptr);
    EXPECT_FALSE(rate->enabled(b.state)) << "nothing selected";
    // A plain selection replaces whatever was selected. The folder is then added by toggling, so
    // the photo is still selected when the command turns itself off.
    b.state.selection().select(listed.files[0], false, false);
    EXPECT_TRUE(rate->enabled(b.state));
    b.state.selection().select(listed.folders[0], /*toggle=*/true, false);
    EXPECT_FALSE(rate->enabled(b.state)) << "a folder cannot be rated";
}

// A new list shows its first photo in the side panel: that photo is what
// the rating keys and F2 act on, not an empty selection ("No items are
// selected" beside the photo shown). A list that starts with a folder
// shows nothing and selects nothing.
TEST(RatingRun, TheKeysActOnThePhotoANewListShows)
{
    browsing_test::browsing b;
    te::item_set photos;
    photos.files = {browsing_test::make_file("a.jpg"), browsing_test::make_file("b.jpg")};
    // No select call follows: showing the list has to select its first photo by itself, and the
    // checks below depend on that.
    b.state.selection().show(photos, te::search_t{});
    ASSERT_EQ(b.state.media().shown_item(), photos.files[0]) << "the side panel shows the first photo";
    const auto rate = te::make_command(te::command_id::rate_4, 'I');
    const auto rename = te::make_command(te::command_id::rename, 'I');
    ASSERT_NE(rate, nullptr);
    ASSERT_NE(rename, nullptr);
    ASSERT_EQ(b.state.selection().selected().files.size(), 1u);
    EXPECT_EQ(b.state.selection().selected().files[0], photos.files[0]);
    EXPECT_TRUE(rate->enabled(b.state)) << "4 rates the photo shown";
    EXPECT_TRUE(rename->enabled(b.state)) << "F2 renames it";

    // Here the first entry is a folder. It gets the focus but is not selected, so the photo of the
    // earlier list must not stay behind as the item shown or as the target of the rating keys.
    const te::item_set albums = folder_then_file("c.jpg");
    b.state.selection().show(albums, te::search_t{});
    EXPECT_EQ(b.state.selection().focus(), albums.folders[0]);
    EXPECT_EQ(b.state.media().shown_item(), nullptr);
    EXPECT_FALSE(rate->enabled(b.state)) << "a focused folder is not selected";
}

TEST(FlagToggle, StoresEachFilesNewFlagAndReadsItBack)
{
    browsing_test::browsing b;
    temp_folder folder;
    // The database gets the same index and context as the browsing state, so flags stored by the
    // command reach this cache. It is opened in a temporary folder that goes away with the test.
    te::database db(b.index, b.context);
    db.open(te::folder_path(folder.path()), "flags");
    ASSERT_TRUE(db.is_open());

    te::item_set listed;
    listed.files = {browsing_test::make_file("a.jpg"), browsing_test::make_file("b.jpg"),
                    browsing_test::make_file("c.jpg")};
    // One of the two selected files starts with the flag, so a single run covers both directions
    // of the switch.
    listed.files[1]->flag = 1;
    b.state.selection().show(listed, te::search_t{});
    b.state.selection().select_items({listed.files[0], listed.files[1]}, /*extend=*/false);
    const auto flag = te::make_command(te::command_id::flag_action, 'F');
    ASSERT_NE(flag, nullptr);
    // The command shows as checked only when all selected files carry the flag, so a mixed
    // selection leaves it unchecked.
    EXPECT_FALSE(flag->checked(b.state)) << "only one of the two carries it";

    // Unlike the tag switch, each file changes by its own state: a.jpg goes from 0 to 1 and b.jpg
    // from 1 to 0 in the same run.
    flag->invoke(b.state);
    // Storing is queued as database work, and the test has to run that queue before it reads.
    // Without this step the lookups below would see the flags as they were before.
    b.async.run_database(db);
    EXPECT_EQ(db.load_item_flag("/pictures/a.jpg"), 1) << "unflagged becomes flagged";
    EXPECT_EQ(db.load_item_flag("/pictures/b.jpg"), 0) << "flagged becomes unflagged";
    EXPECT_EQ(db.load_item_flag("/pictures/c.jpg"), 0) << "not selected";
    EXPECT_EQ(listed.files[0]->flag, 1);
    EXPECT_EQ(listed.files[1]->flag, 0);

    b.state.selection().select(listed.files[0], false, false);
    EXPECT_TRUE(flag->checked(b.state));
    // The file carries flag 1, and the delete action stores 2 in its place. The flag is one value
    // and not a set of bits, so the two marks cannot both be present.
    te::make_command(te::command_id::flag_delete, 'F')->invoke(b.state);
    b.async.run_database(db);
    EXPECT_EQ(db.load_item_flag("/pictures/a.jpg"), 2) << "the other flag replaces it";
}

struct download_case {
    const char* name;
    std::vector<const char*> taken;
    const char* offered;
    const char* expected;
};

const download_case download_cases[] = {
    {"Free", {}, "IMG_1.jpg", "IMG_1.jpg"},
    {"TakenOnce", {"IMG_1.jpg"}, "IMG_1.jpg", "IMG_1.1.jpg"},
    {"TakenTwice", {"IMG_1.jpg", "IMG_1.1.jpg"}, "IMG_1.jpg", "IMG_1.2.jpg"},
    {"GapIsUsed", {"IMG_1.jpg", "IMG_1.2.jpg"}, "IMG_1.jpg", "IMG_1.1.jpg"},
    {"NoExtension", {"scan"}, "scan", "scan.1"},
    {"PathStaysInTheFolder", {}, "../../.bashrc", "_.._.bashrc"},
    {"HiddenNameShown", {}, "..hidden.jpg", "hidden.jpg"},
    {"ControlCharacters", {}, "a\nb\x7f" "c.jpg", "a_b_c.jpg"},
    {"Backslash", {}, "a\\b.jpg", "a_b.jpg"},
};

class DownloadName : public testing::TestWithParam<download_case> {};

TEST_P(DownloadName, OffersTheFirstFreeCleanName)
{
    const download_case& c = GetParam();
    temp_folder folder;
    // The taken names are real files, since the suggestion is made by looking at what the folder
    // holds.
    for (const char* name : c.taken)
        folder.write(name, "x");
    const te::file_path offered = te::download_suggestion(te::folder_path(folder.path()), c.offered);
    // The full path is compared, so this also shows that the suggestion stays directly inside the
    // given folder.
    EXPECT_EQ(offered.str(), folder / c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, DownloadName, testing::ValuesIn(download_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadLongName, ALongNameKeepsItsExtensionAndItsNumberWithinTheLimit)
{
    temp_folder folder;
    // The name has 304 characters with its extension, more than the limit allows, so it must be
    // shortened in the stem and not at the end.
    const std::string longest = std::string(300, 'x') + ".jpg";
    const te::file_path offered = te::download_suggestion(te::folder_path(folder.path()), longest);
    const std::string first = offered.name().c_str();
    EXPECT_EQ(first.size(), te::max_name);
    EXPECT_TRUE(first.ends_with("x.jpg"));
    // Writing the first suggestion to disk is what makes it taken. The second call gets the same
    // long name and has to shorten it before it can find that clash.
    folder.write(first, "x");
    const std::string second = te::download_suggestion(te::folder_path(folder.path()), longest).name().c_str();
    // The number has to fit within the limit too. The ".1" takes two characters, so the stem gives
    // up two more and the total stays the same.
    EXPECT_EQ(second.size(), te::max_name);
    EXPECT_TRUE(second.ends_with("x.1.jpg"));
}

using MapAddress = test_support::german_locale_test;

TEST_F(MapAddress, UsesPointDecimalsWhateverTheLocale)
{
    // In the German locale ordinary formatting would print 48,858370, and the comma would break
    // the pair of coordinates. Six decimals are written, so 48.858370 keeps its final zero.
    EXPECT_EQ(te::map_address("maps.google.com", 48.858370, 2.294481),
              "https://maps.google.com/maps?z=12&t=m&q=loc:48.858370+2.294481");
    // The plus sign separates the two numbers and is not a sign, so negative values give "+-"
    // between them.
    EXPECT_EQ(te::map_address("maps.example.org", -33.5, -70.25),
              "https://maps.example.org/maps?z=12&t=m&q=loc:-33.500000+-70.250000");
}

TEST(MapLocatedFile, OpensAtTheFirstSelectedFileWithBothCoordinates)
{
    te::item_set selected;
    selected.files = {browsing_test::make_file("a.jpg"), browsing_test::make_file("b.jpg"),
                      browsing_test::make_file("c.jpg"), browsing_test::make_file("d.jpg")};
    // A latitude alone is not a position, so this first file must be passed over even though one
    // of its coordinates is set.
    selected.files[0]->properties.set_real(prop::latitude, 10.0f);  // no longitude
    selected.files[1]->properties.set_real(prop::latitude, 47.5f);
    selected.files[1]->properties.set_real(prop::longitude, 19.0f);
    selected.files[3]->properties.set_real(prop::latitude, 1.0f);
    selected.files[3]->properties.set_real(prop::longitude, 1.0f);
    EXPECT_EQ(te::first_located_file(selected), selected.files[1]);
    // Removing the second file leaves a, c and d. The first still lacks a longitude and c has no
    // coordinates at all, so the search has to go on to d, now at index 2.
    selected.files.erase(selected.files.begin() + 1, selected.files.begin() + 2);
    EXPECT_EQ(te::first_located_file(selected), selected.files[2]);
    // With d gone, none of the files left has both coordinates, and the result is a null pointer
    // that callers must check for.
    selected.files.pop_back();
    EXPECT_EQ(te::first_located_file(selected), nullptr);
}

TEST(WebPage, OnlyHttpAndHttpsAddressesOpen)
{
    // The list covers local paths, other schemes, an https prefix with no host behind it and an
    // empty text. Each must be refused, so no browser is started by this test.
    for (const char* address : {"file:///etc/passwd", "/etc/passwd", "javascript:alert(1)", "ftp://example.com/x",
                                "data:text/html,x", "https://", ""}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(te::open_web_page(address));
    }
}

}  // namespace item_actions_test
