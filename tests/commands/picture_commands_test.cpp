// The picture commands' runs over files: resize, rotate, convert and
// combine to PDF, on photos made in the test and the committed clips.
#include "browsing/browsing_fixture.h"
#include "file_commands_fixture.h"
#include "commands/combine_command.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/convert_command.h"
#include "commands/recorded_run.h"
#include "commands/resize_command.h"
#include "commands/rotate_command.h"
#include "commands/run_outputs.h"
#include "foundation/status.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/photo_scanner.h"
#include "platform/temp_ledger.h"
#include "render/command_ids.h"
#include "support/jpeg_bytes.h"
#include "support/oriented_jpeg.h"
#include "support/exiftool.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "ui/display_controls.h"
#include "web/pdf_file.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using commands_test::recorded_run;

using test_support::jpeg_bytes;
using test_support::read_bytes;
using test_support::write_bytes;

// The pixel size of the picture file `path`.
std::pair<int, int> size_of(const std::string& path)
{
    // The scanner takes the size from the file's bytes without decoding the picture here. `bytes`
    // must outlive `header`, since the span handed over only points into it.
    const std::string bytes = read_bytes(path);
    const prop::photo_scanner header(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return {static_cast<int>(header.width), static_cast<int>(header.height)};
}

// The content is JPEG whatever the name ends in, so a photo made here as "a.png" is a JPEG named
// as a PNG.
te::file_path photo_at(const test_support::temp_folder& folder, const std::string& name, int width, int height)
{
    write_bytes(folder / name, jpeg_bytes(width, height));
    return te::file_path(folder / name);
}

}  // namespace

TEST(ResizeRun, CopiesFitTheSquareLargerAndSmallerPhotosAlike)
{
    test_support::temp_folder folder;
    test_support::temp_folder out;
    // The size is the edge of the square: 500 x 375 scaled by 256/500 gives 256 x 192, and 128 x
    // 64 is doubled to 256 x 128, so small photos are enlarged too.
    te::resize_job job{{photo_at(folder, "wide.jpg", 500, 375), photo_at(folder, "small.jpg", 128, 64)},
                       te::folder_path(out.path()), 256, 90};
    recorded_run run;
    // The one recorder is given for both of the last parameters, so what is processed, what fails
    // and the completion all end up in `run`.
    const auto first = te::resize_photos(job, run, run);
    EXPECT_EQ(run.processed, (std::vector<std::string>{"wide.jpg", "small.jpg"}));
    EXPECT_EQ(run.completions, 1);
    EXPECT_EQ(size_of(out / "wide.jpg"), std::make_pair(256, 192));
    EXPECT_EQ(size_of(out / "small.jpg"), std::make_pair(256, 128));
    EXPECT_EQ(size_of(folder / "wide.jpg"), std::make_pair(500, 375)) << "the original stays";
    ASSERT_TRUE(first);
    EXPECT_EQ(first->str(), out / "wide.jpg");
}

TEST(ResizeRun, CopiesIntoThePhotosOwnFolderFailAndLeaveThemUnchanged)
{
    test_support::temp_folder folder;
    const te::file_path a = photo_at(folder, "a.jpg", 64, 48);
    const te::file_path b = photo_at(folder, "b.jpg", 48, 64);
    const std::string before = read_bytes(a.str());
    recorded_run run;
    // Copies keep their source's name, so with the source folder as destination each output is its
    // own source. Both must be refused before anything is written, or the originals would be
    // overwritten.
    const auto first = te::resize_photos({{a, b}, te::folder_path(folder.path()), 16, 90}, run, run);
    EXPECT_FALSE(first) << "nothing written: the view stays where it was";
    EXPECT_TRUE(run.processed.empty());
    EXPECT_EQ(run.failed, (std::vector<std::string>{"a.jpg: the destination is the original file",
                                                   "b.jpg: the destination is the original file"}));
    EXPECT_EQ(read_bytes(a.str()), before);
    EXPECT_EQ(size_of(b.str()), std::make_pair(48, 64));
}

TEST(RunOutputs, NeverTheSourceAndNeverTwiceOneName)
{
    test_support::temp_folder folder;
    const te::file_path source = photo_at(folder, "a.png", 8, 8);
    te::run_outputs outputs;
    EXPECT_FALSE(outputs.claim(source, source));
    const te::file_path wanted(folder / "a.jpg");
    // The test writes no a.jpg, so the numbers come from the claims themselves: the first claim
    // takes the plain name, the next ones get " (2)" and " (3)".
    EXPECT_EQ(outputs.claim(source, wanted)->str(), folder / "a.jpg");
    EXPECT_EQ(outputs.claim(source, wanted)->str(), folder / "a (2).jpg");
    EXPECT_EQ(outputs.claim(source, wanted)->str(), folder / "a (3).jpg");
}

TEST(RotateRun, AClockwiseTurnOfAJpegIsJpegtransLosslessTurn)
{
    test_support::temp_folder folder;
    // Whole 16-pixel blocks across, a last row of blocks only half full (as
    // 4000 x 3000 has): the turn must move the partial blocks as jpegtran does.
    const te::file_path photo = photo_at(folder, "turn.jpg", 400, 296);
    // The reference has to be made before the run, because rotate_photos writes the turned picture
    // over the photo.
    const std::string reference = folder / "reference.jpg";
    const auto turned = test_support::run_program({"jpegtran", "-rotate", "90", "-outfile", reference, photo.str()});
    ASSERT_EQ(turned.status, 0) << turned.text;
    recorded_run run;
    te::rotate_photos({photo}, /*clockwise=*/true, 90, run, run);
    EXPECT_EQ(run.processed, std::vector<std::string>{"turn.jpg"});
    // 400 is 25 blocks of 16, and 296 is 18 blocks and 8 rows; the turn swaps the two sides and
    // keeps those 8 rows instead of trimming them to 288.
    EXPECT_EQ(size_of(photo.str()), std::make_pair(296, 400));
    // The same coefficients decode to the same pixels; a new encoding would not.
    const auto compared = test_support::run_program({"compare", "-metric", "AE", photo.str(), reference, "null:"});
    // AE counts the pixels that differ, and "null:" discards the difference picture, so the text
    // is the count alone; 0 means identical pictures.
    EXPECT_EQ(compared.text, "0") << compared.text;
}

TEST(RotateRun, AnticlockwiseTurnsBackAndAFileThatDoesNotLoadFails)
{
    test_support::temp_folder folder;
    const te::file_path photo = photo_at(folder, "tall.jpg", 32, 48);
    write_bytes(folder / "broken.jpg", "not a picture");
    recorded_run run;
    // The broken file comes second, so this case does not say whether a run goes on after a
    // failure.
    te::rotate_photos({photo, te::file_path(folder / "broken.jpg")}, /*clockwise=*/false, 90, run, run);
    EXPECT_EQ(size_of(photo.str()), std::make_pair(48, 32));
    // `failed` holds the bare name when the photo cannot be loaded, and the cause goes to
    // `reasons`; for a refused destination the cause is part of the `failed` text.
    EXPECT_EQ(run.failed, std::vector<std::string>{"broken.jpg"});
    ASSERT_EQ(run.reasons.size(), 1u) << "the failure comes with its cause";
    EXPECT_FALSE(run.reasons[0].empty());
    EXPECT_EQ(read_bytes(folder / "broken.jpg"), "not a picture");
}

TEST(RotateRun, ATurnedJpegKeepsItsExactGpsAndItsXmp)
{
    test_support::temp_folder folder;
    const te::file_path photo = photo_at(folder, "located.jpg", 64, 48);
    // exiftool stores the seconds in fiftieths, as cameras do; the XMP
    // toolkit reads such a latitude as 50 degrees 5.28 minutes.
    const auto tagged = test_support::exiftool({"-q", "-overwrite_original", "-GPSLatitude=50.08805",
                                                   "-GPSLatitudeRef=N", "-GPSLongitude=14.42076", "-GPSLongitudeRef=E",
                                                   "-XMP-dc:Subject=sea", photo.str()});
    ASSERT_EQ(tagged.status, 0) << tagged.text;
    recorded_run run;
    te::rotate_photos({photo}, /*clockwise=*/true, 90, run, run);
    ASSERT_EQ(run.processed, std::vector<std::string>{"located.jpg"});

    // The turned file is read back with a codec of its own, so the position checked is the one on
    // disk, not one kept from the run.
    pix::codecs reader;
    prop::set properties;
    ASSERT_TRUE(reader.load_image(photo, properties));
    // The tolerance tells the two apart: 50 degrees 5.28 minutes is 50.088, which is 0.00005 off,
    // five times the 0.00001 allowed.
    EXPECT_NEAR(properties.get_real(prop::latitude, 180), 50.08805, 1e-5) << "not the rounded 50.088";
    EXPECT_NEAR(properties.get_real(prop::longitude, 180), 14.42076, 1e-5);
    // "-s3" prints bare values and nothing for a tag that is absent, so a GPSLatitude in the XMP
    // would show as a second line.
    const auto xmp = test_support::exiftool({"-s3", "-XMP-exif:GPSLatitude", "-XMP-dc:Subject", photo.str()});
    EXPECT_EQ(xmp.text, "sea\n") << "the packet's own subject, no copy of the EXIF position";
}

TEST(ConvertRun, NamesByKind)
{
    // Nothing here is on disk: the copy's name follows from the source's name and the folder
    // alone. The upper-case JPG shows that the case is ignored and the new ending is lower-case.
    const te::folder_path out("/out");
    const struct {
        const char* source;
        const char* copy;  // "" for none
    } cases[] = {
        {"/in/a.png", "/out/a.jpg"}, {"/in/b.jpeg", "/out/b.jpg"}, {"/in/c.JPG", "/out/c.jpg"},
        {"/in/clip.mov", "/out/clip.mp4"}, {"/in/song.wav", "/out/song.m4a"}, {"/in/notes.txt", ""},
    };
    for (const auto& c : cases) {
        const auto copy = te::converted_name(te::file_path(c.source), out);
        EXPECT_EQ(copy ? copy->str() : "", c.copy) << c.source;
    }
    // The job's third field is the quality limit, and 0 means no limit, which gives the default of
    // 85.
    EXPECT_EQ(te::convert_quality({}), 85) << "not limited";
    EXPECT_EQ(te::convert_quality({{}, {}, 60, 0}), 60);
}

// "Limit output quality" holds for JPEG sources: a lower limit encodes
// again at the limit; a limit at or above the source's quality copies every
// pixel with optimised tables. Either way the copy is smaller than the
// quality-90 source.
TEST(ConvertRun, TheQualityLimitHoldsForJpegSources)
{
    test_support::temp_folder folder;
    const std::string source = folder / "photo.jpg";
    write_bytes(source, test_support::oriented_jpeg(800, 600, 6, 90));
    // With limit 100 the copy still reads as 90: the pixels are kept, so the source's quantisation
    // tables stay. Encoding again at 100 would read as 100.
    const struct {
        int limit;
        const char* quality;
    } cases[] = {{80, "80"}, {90, "90"}, {100, "90"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        test_support::temp_folder out;
        recorded_run run;
        const auto first = te::convert_files({{te::file_path(source)}, te::folder_path(out.path()), c.limit, 0}, run, run);
        ASSERT_TRUE(first);
        EXPECT_EQ(test_support::run_program({"identify", "-format", "%Q", first->str()}).text, c.quality);
        EXPECT_LT(std::filesystem::file_size(first->str()), std::filesystem::file_size(source));
        if (c.limit >= 90) {
            const auto compared = test_support::run_program({"compare", "-metric", "AE", source, first->str(), "null:"});
            EXPECT_EQ(compared.text, "0") << "every pixel kept";
        }
    }
}

// "Limit output quality" reaches the H.264 encoder of a video's copy: the
// encoder's settings, which x264 writes into the stream, say constant
// quality (crf 51 x (100 - Quality) / 100) when limited, else the average
// bit rate.
TEST(ConvertRun, TheQualityLimitHoldsForVideos)
{
    // 40 gives 51 x 60 / 100 = 30.6 and 70 gives 51 x 30 / 100 = 15.3: a higher quality means a
    // lower crf. 0 is no limit and falls back to the average bit rate.
    const struct {
        int quality;
        const char* setting;
    } cases[] = {{40, "rc=crf mbtree=1 crf=30.6"}, {70, "rc=crf mbtree=1 crf=15.3"}, {0, "rc=abr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        test_support::temp_folder out;
        recorded_run run;
        const te::convert_job job{{te::file_path(std::string(TSV_FIXTURES_DIR) + "/av/short.mp4")},
                                  te::folder_path(out.path()), c.quality, 0};
        const auto first = te::convert_files(job, run, run);
        ASSERT_TRUE(first) << (run.failed.empty() ? "" : run.failed.front());
        // x264 writes its settings as plain text inside the video stream, so a search of the raw
        // bytes finds them without taking the file apart.
        const std::string bytes = test_support::read_file(first->str());
        EXPECT_NE(bytes.find(c.setting), std::string::npos) << "the encoder's settings as x264 wrote them";
    }
}

TEST(ConvertDialog, SaysWhatEachKindBecomes)
{
    using lines = std::vector<std::string>;
    // The paths need not exist: the lines are chosen from the names alone.
    const auto of = [](std::initializer_list<const char*> names) {
        std::vector<te::file_path> files;
        for (const char* name : names)
            files.emplace_back(name);
        return te::convert_lines(files);
    };
    const std::string photos = "Photos will be converted to JPEG.";
    const std::string videos = "Videos will be converted to MP4 (H.264 video, AAC sound).";
    EXPECT_EQ(of({"/in/clip.mov"}), (lines{videos})) << "a video alone is not told it becomes a JPEG";
    EXPECT_EQ(of({"/in/a.png", "/in/b.jpg"}), (lines{photos}));
    EXPECT_EQ(of({"/in/a.png", "/in/clip.mp4", "/in/song.wav"}),
              (lines{photos, videos, "Music and sound will be converted to M4A (AAC)."}));
}

TEST(ConvertRun, PhotosVideosAndAudioGetTheirCopiesAndNoneReplacesAnother)
{
    test_support::temp_folder folder;
    test_support::temp_folder out;
    test_support::temp_folder data;
    platform::temp_ledger ledger(data / "temporary-files");
    // a.jpeg and a.png both want a.jpg. The sizes, 40 x 30 and 30 x 20, tell afterwards which
    // source each copy came from.
    write_bytes(folder / "a.jpeg", jpeg_bytes(40, 30));
    ASSERT_EQ(test_support::run_program({"convert", "-size", "30x20", "xc:red", folder / "a.png"}).status, 0);
    const te::convert_job job{{te::file_path(folder / "a.jpeg"), te::file_path(folder / "a.png"),
                               te::file_path(std::string(TSV_FIXTURES_DIR) + "/av/short.mp4"),
                               te::file_path(std::string(TSV_FIXTURES_DIR) + "/av/tone.wav")},
                              te::folder_path(out.path()), 0, 0, &ledger};
    recorded_run run;
    const auto first = te::convert_files(job, run, run);
    EXPECT_EQ(run.processed.size(), 4u) << (run.failed.empty() ? "" : run.failed.front());
    EXPECT_EQ(size_of(out / "a.jpg"), std::make_pair(40, 30));
    EXPECT_EQ(size_of(out / "a (2).jpg"), std::make_pair(30, 20)) << "both sources keep their copies";
    const auto quality = test_support::run_program({"identify", "-format", "%Q", out / "a (2).jpg"});
    EXPECT_EQ(quality.text, "85");
    for (const char* copy : {"short.mp4", "tone.m4a"}) {
        // ffprobe ends with status 0 when it can open the file and read its streams, so this shows
        // a readable media file and not just a file of the right name.
        const auto probed = test_support::run_program({"ffprobe", "-v", "error", out / copy});
        EXPECT_EQ(probed.status, 0) << copy << probed.text;
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(first->str(), out / "a.jpg");
    // The growing copies of the video and the audio file were listed in the
    // job's ledger (which made the file) and struck off once in place.
    EXPECT_EQ(test_support::read_file(data / "temporary-files"), "");
}

TEST(CombineRun, NamesThePdfAfterTheSetting)
{
    // A name without an extension gets ".pdf"; one with an extension has it replaced, so no
    // "holiday.jpg.pdf" results.
    EXPECT_EQ(te::combined_name("/out", "Results").str(), "/out/Results.pdf");
    EXPECT_EQ(te::combined_name("/out", "holiday.jpg").str(), "/out/holiday.pdf");
}

TEST(CombineRun, ANameThatLeavesTheFolderWritesNothing)
{
    test_support::temp_folder parent;
    // The chosen folder is one level down in the test's own folder, so a file from "../evil" would
    // land in `parent`, where the last checks can see it.
    const std::string inner = parent / "out";
    std::filesystem::create_directory(inner);
    for (const char* name : {"../evil", "a/b"}) {
        SCOPED_TRACE(name);
        const te::file_path output = te::combined_name(inner, name);
        // A name with a "/" in it gives a path that is not valid, and not an exception;
        // combine_photos then has to refuse it by itself.
        EXPECT_FALSE(output.is_valid());
        te::pdf_file pdf(612, 792);
        recorded_run run;
        te::combine_photos({{photo_at(parent, "a.jpg", 20, 20)}, output, 90}, pdf, run, run);
        // The refusal comes through the closing text, not through `processed`, because it concerns
        // the output and no single photo.
        EXPECT_EQ(run.closing, std::string("'") + output.name().c_str() + "' is not a valid file name.");
        EXPECT_TRUE(run.processed.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(parent / "evil.pdf")) << "nothing outside the chosen folder";
    EXPECT_FALSE(std::filesystem::exists(inner + "/a"));
}

TEST(CombineRun, CancelAfterTwoOfFiveGivesTwoPages)
{
    test_support::temp_folder folder;
    std::vector<te::file_path> photos;
    for (int i = 0; i < 5; ++i)
        photos.push_back(photo_at(folder, "p" + std::to_string(i) + ".jpg", 40 + i, 30));
    te::pdf_file pdf(612, 792);
    recorded_run run;
    // Cancel ends the loop after the second photo but not the run: the pages made so far are still
    // saved and the closing text stays empty, so nothing is reported as failed.
    run.cancel_after = 2;
    te::combine_photos({photos, te::file_path(folder / "Results.pdf"), 90}, pdf, run, run);
    EXPECT_EQ(pdf.page_count(), 2u);
    EXPECT_EQ(run.processed.size(), 2u);
    EXPECT_EQ(run.closing, "");
    const std::string written = read_bytes(folder / "Results.pdf");
    EXPECT_NE(written.find("/Count 2>>"), std::string::npos);
    // qpdf is optional: where it does not start, its check of the file's structure is skipped and
    // the test still passes on the checks above.
    if (test_support::run_program({"qpdf", "--version"}).status == 0) {
        EXPECT_EQ(test_support::run_program({"qpdf", "--check", folder / "Results.pdf"}).status, 0);
    }
}

TEST(CombineRun, UnloadablePhotosFailOtherPicturesBecomeJpegPages)
{
    test_support::temp_folder folder;
    write_bytes(folder / "broken.jpg", "not a picture");
    ASSERT_EQ(test_support::run_program({"convert", "-size", "30x20", "xc:blue", folder / "drawn.png"}).status, 0);
    te::pdf_file pdf(612, 792);
    recorded_run run;
    // The unloadable photo comes first, so the page of drawn.png shows that combining goes on
    // after a failure.
    te::combine_photos({{te::file_path(folder / "broken.jpg"), te::file_path(folder / "drawn.png")},
                        te::file_path(folder / "Results.pdf"), 90},
                       pdf, run, run);
    EXPECT_EQ(run.failed, std::vector<std::string>{"broken.jpg"});
    EXPECT_EQ(run.processed, std::vector<std::string>{"drawn.png"});
    EXPECT_EQ(pdf.page_count(), 1u);
    // DCTDecode is PDF's filter for JPEG data; finding it shows that the PNG was encoded as JPEG
    // for its page.
    EXPECT_NE(read_bytes(folder / "Results.pdf").find("/Filter/DCTDecode"), std::string::npos);
}

TEST(CombineRun, AnUnwritableFolderIsReported)
{
    test_support::temp_folder folder;
    te::pdf_file pdf(612, 792);
    recorded_run run;
    // "missing" is not created, so the save fails. The run must still complete exactly once, with
    // the failure as its closing text.
    const te::file_path output(folder / "missing/Results.pdf");
    te::combine_photos({{photo_at(folder, "a.jpg", 20, 20)}, output, 90}, pdf, run, run);
    EXPECT_EQ(run.closing, "Failed to save " + output.str());
    EXPECT_EQ(run.completions, 1);
}

TEST(PictureCommands, BoundInTheirMapsInPlaceOfPlaceholders)
{
    // 40514 and 40515 stand in two maps each and must be bound in both. A null command means that
    // the pair has no binding.
    for (const auto& [id, map] : std::vector<std::pair<int, char>>{
             {40084, 'I'}, {40514, 'I'}, {40514, 'M'}, {40515, 'I'}, {40515, 'M'}, {40317, 'I'}, {40319, 'I'}}) {
        const auto command = te::make_command(id, map);
        ASSERT_NE(command, nullptr) << id;
    }
    browsing_test::browsing world;
    EXPECT_FALSE(te::make_command(te::command_id::resize, 'I')->enabled(world.state)) << "nothing selected";
}

// Runs the resize command's dialog over `photo` in `world`, into the folder
// `out`, with "ShowResults" `show`; returns the folder shown afterwards
// ("" for the search of no folder).
std::string resize_test_shown_after(browsing_test::browsing& world, const std::string& photo, const std::string& out,
                                    bool show)
{
    file_commands_test::show_and_select(world, {}, {file_commands_test::listed_file_item(photo)}, {0});
    world.options.show_results = show;
    world.options.resize_size = 64;  // the photo's own size: what is shown is the point, not the picture
    world.options.change_texts([&](te::settings::texts& t) { t.out_folder = out; });
    int runs = 0;
    // The loop stands in for each pop-up in turn: the first call is the dialog and answers OK, the
    // second is the progress pop-up, where the queued work is run so that the resize finishes
    // while the pop-up is open.
    file_commands_test::scripted_loop loop([&](ui::messge_popup&) {
        if (++runs == 1)
            return ui::id_ok;
        world.async.run_all();
        return 0;
    });
    {
        // The scope ends before the work left over is run, so the scripted loop answers for the
        // pop-ups of invoke alone.
        const ui::modal_loop_scope installed(world.context, loop);
        te::make_command(te::command_id::resize, 'I')->invoke(world.state);
    }
    // Runs what is still queued once the pop-up has closed; without it the search read below could
    // be the one from before the results were shown.
    world.async.run_all();
    const auto& selectors = world.state.navigation().search().selectors;
    return selectors.empty() ? "" : selectors.front().folder.str();
}

TEST(ResizeCommand, ShowResultsShowsTheFolderWrittenAndOnlyThen)
{
    test_support::temp_folder folder;
    const std::string photo = photo_at(folder, "a.jpg", 64, 48).str();
    {
        // Each case has a world of its own, since a folder shown by one would still be the search
        // of the next and hide a view that did not change.
        browsing_test::browsing world;
        EXPECT_EQ(resize_test_shown_after(world, photo, folder / "out", /*show=*/true), folder / "out");
        EXPECT_TRUE(file_commands_test::exists(folder / "out/a.jpg"));
    }
    {
        browsing_test::browsing world;
        EXPECT_EQ(resize_test_shown_after(world, photo, folder / "quiet", /*show=*/false), "");
        EXPECT_TRUE(file_commands_test::exists(folder / "quiet/a.jpg"));
    }
    {
        browsing_test::browsing world;
        EXPECT_EQ(resize_test_shown_after(world, photo, folder.path(), /*show=*/true), "")
            << "nothing written (the photo's own folder): the view stays";
    }
}

// A resize of a broken photo and a good one stops at the broken one: the
// failing call's error text heads the summary, the good photo is never
// written, and the pop-up stays open with the summary.
TEST(ResizeCommand, ABrokenPhotoStopsTheRunAndItsReasonHeadsTheSummary)
{
    test_support::temp_folder folder;
    const std::string broken = folder / "a-broken.jpg";
    write_bytes(broken, jpeg_bytes(64, 48).substr(0, 40));  // the header and no picture
    const std::string good = photo_at(folder, "b-good.jpg", 64, 48).str();
    browsing_test::browsing world;
    // Both are selected in list order with the broken photo first; the other way round the good
    // copy would be written before the run stops.
    file_commands_test::show_and_select(
        world, {}, {file_commands_test::listed_file_item(broken), file_commands_test::listed_file_item(good)}, {0, 1});
    world.options.show_results = false;
    world.options.resize_size = 32;
    world.options.change_texts([&](te::settings::texts& t) { t.out_folder = folder / "out"; });
    int runs = 0;
    std::string summary;
    file_commands_test::scripted_loop loop([&](ui::messge_popup& popup) {
        if (++runs == 1)
            return ui::id_ok;
        // The work has to finish before the controls are read, because the summary is the text the
        // progress control holds once the run is over.
        world.async.run_all();
        for (const auto& control : popup.host().controls())
            if (const auto progress = std::dynamic_pointer_cast<ui::Progress>(control))
                summary = progress->text();
        return 0;
    });
    {
        const ui::modal_loop_scope installed(world.context, loop);
        te::make_command(te::command_id::resize, 'I')->invoke(world.state);
    }
    world.async.run_all();
    EXPECT_FALSE(file_commands_test::exists(folder / "out/a-broken.jpg"));
    EXPECT_FALSE(file_commands_test::exists(folder / "out/b-good.jpg")) << "the run stopped at the broken photo";
    // `counts` is where the blank line after the reason begins, so it equals the reason's length.
    // 0 would mean no reason, and an earlier line break a reason of several lines.
    const std::size_t counts = summary.find("\n\n0 of 2 items were processed.\n\nFailed files: a-broken.jpg");
    ASSERT_NE(counts, std::string::npos) << summary;
    EXPECT_GT(counts, 0u) << "the reason comes first: " << summary;
    EXPECT_EQ(summary.find('\n'), counts) << "the reason is one line: " << summary;
}

struct cancel_case {
    const char* what;
    int id;
    std::function<void(const te::settings&)> check;  // the settings after Cancel
};

// Each dialog with every edit given "777" and every check box flipped, and
// what its settings hold then.
std::vector<cancel_case> cancel_cases()
{
    // The flags follow from the values the test sets first: show_results starts true and ends
    // false, the two convert limits start false and end true. The number fields hold 777 because
    // they are edits as well.
    return {
        {"resize", te::command_id::resize,
         [](const te::settings& s) {
             EXPECT_EQ(s.resize_size.load(), 777);
             EXPECT_EQ(s.texts_snapshot().out_folder, "777");
             EXPECT_FALSE(s.show_results.load());
         }},
        {"convert", te::command_id::convert,
         [](const te::settings& s) {
             EXPECT_EQ(s.convert_max.load(), 777);
             EXPECT_EQ(s.texts_snapshot().out_folder, "777");
             EXPECT_TRUE(s.convert_limit_quality.load());
             EXPECT_TRUE(s.convert_limit_dimension.load());
             EXPECT_FALSE(s.show_results.load());
         }},
        {"combine", te::command_id::combine,
         [](const te::settings& s) {
             EXPECT_EQ(s.texts_snapshot().out_name, "777");
             EXPECT_EQ(s.texts_snapshot().out_folder, "777");
         }},
        {"batch edit", te::command_id::batch_edit,
         [](const te::settings& s) {
             const te::settings::texts t = s.texts_snapshot();
             for (const std::string& text : {t.copyright, t.creator, t.album, t.album_artist, t.genre, t.tv_show})
                 EXPECT_EQ(text, "777");
             // The test sets no start value for these two; one click making them true rests on
             // their being off by default.
             EXPECT_TRUE(s.write_album.load());
             EXPECT_TRUE(s.write_genre.load());
         }},
    };
}

// The dialogs of resize, convert, combine and batch edit edit their
// settings as the user types: after Cancel the next dialog offers what was
// typed and ticked, and nothing runs.
TEST(PictureCommands, CancelKeepsWhatTheDialogsFieldsWereGiven)
{
    test_support::temp_folder folder;
    const std::string photo = photo_at(folder, "a.jpg", 16, 16).str();
    for (const cancel_case& c : cancel_cases()) {
        browsing_test::browsing world;
        file_commands_test::show_and_select(world, {}, {file_commands_test::listed_file_item(photo)}, {0});
        world.options.show_results = true;
        world.options.convert_limit_quality = false;
        world.options.convert_limit_dimension = false;
        // Showing and selecting may already have queued work, so the number is compared before and
        // after, not with zero.
        const std::size_t posted = world.async.workers.size();
        int shown = 0;
        file_commands_test::scripted_loop loop([&](ui::messge_popup& popup) {
            ++shown;
            for (QLineEdit* edit : popup.findChildren<QLineEdit*>())
                edit->setText(QStringLiteral("777"));
            // Plain buttons are passed over: a click on OK or Cancel here could answer the dialog
            // before the script returns its own answer.
            for (QAbstractButton* button : popup.findChildren<QAbstractButton*>())
                if (button->isCheckable())
                    button->click();
            return ui::id_cancel;
        });
        {
            const ui::modal_loop_scope installed(world.context, loop);
            te::make_command(c.id, 'I')->invoke(world.state);
        }
        SCOPED_TRACE(c.what);
        // A second call would be the progress pop-up, a sign that Cancel had started the run.
        EXPECT_EQ(shown, 1) << "the dialog alone";
        EXPECT_EQ(world.async.workers.size(), posted) << "nothing runs";
        c.check(world.options);
    }
}
