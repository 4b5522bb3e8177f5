// Every picture the commands write shows the photo as people see it and
// whole: each output of a photo stored on its side (EXIF Orientation 6 and
// 8), of a mirrored one (2, 4, 5, 7) and of an odd-sized 4:2:0 photo (no
// side a whole 16-pixel block) is compared, by pixels, with ImageMagick's
// -auto-orient reading of the source; a lost edge changes the size, an
// edge left unturned shows in the outermost rows and columns.
//
// Capture and scan take no photo file (a video frame, the grabber turns
// upright itself; a scanner's pixels, which have no orientation), so they
// have no row here.
#include "commands/combine_command.h"
#include "commands/convert_command.h"
#include "commands/cut_copy_command.h"
#include "commands/picture_handoff_commands.h"
#include "commands/recorded_run.h"
#include "commands/resize_command.h"
#include "commands/rotate_command.h"
#include "media/codecs.h"
#include "media/image_edits.h"
#include "media/png_encoder.h"
#include "metadata/property_set.h"
#include "support/jpeg_bytes.h"
#include "support/oriented_jpeg.h"
#include "support/exiftool.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "ui/data_client.h"
#include "views/edit_save.h"
#include "views/edit_state.h"
#include "web/email_sender.h"
#include "web/pdf_file.h"

#include <QMimeData>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace picture_orientation_test {

using commands_test::recorded_run;
using test_support::magick_upright;
using test_support::rgb_picture;

struct fixture_case {
    const char* name;
    int width;  // as stored
    int height;
    int orientation;
};

const fixture_case fixtures[] = {
    {"Orientation6", 800, 600, 6},
    {"Orientation8", 800, 600, 8},
    {"OddSized", 101, 75, 1},
    {"OddSizedOrientation6", 101, 75, 6},
    {"Orientation2", 800, 600, 2},
    {"OddSizedOrientation4", 101, 75, 4},
    {"Orientation5", 800, 600, 5},
    {"OddSizedOrientation7", 101, 75, 7},
};

// One output of one command: what it writes from `source` (a copy the
// output may change) into `out`, and the ImageMagick operations that turn
// the upright source into what the output should show; `scaled`: the
// output has a size of its own, so the reference is resized to it.
struct output_case {
    const char* name;
    std::function<std::string(const std::string& source, const test_support::temp_folder& out)> write;
    std::vector<std::string> then;
    bool scaled = false;
};

std::string rotated(const std::string& source, bool clockwise, int turns)
{
    recorded_run run;
    for (int i = 0; i < turns; ++i)
        te::rotate_photos({te::file_path(source)}, clockwise, 90, run, run);
    return run.failed.empty() ? source : std::string();
}

std::string converted(const std::string& source, const test_support::temp_folder& out, int quality)
{
    recorded_run run;
    const te::convert_job job{{te::file_path(source)}, te::folder_path(out.path()), quality, 0};
    const auto first = te::convert_files(job, run, run);
    return first ? first->str() : std::string();
}

std::string resized(const std::string& source, const test_support::temp_folder& out)
{
    recorded_run run;
    const auto first = te::resize_photos({{te::file_path(source)}, te::folder_path(out.path()), 400, 90}, run, run);
    return first ? first->str() : std::string();
}

// The one picture of the PDF `pdf`, taken out by pdfimages with `format`
// ("-j": as the JPEG stored; "-png": decoded) into `out`; empty if it fails.
std::string page_picture(const std::string& pdf, const char* format, const test_support::temp_folder& out)
{
    if (test_support::run_program({"pdfimages", format, pdf, out / "page"}).status != 0)
        return {};
    return out / (std::string("page-000.") + (std::string_view(format) == "-j" ? "jpg" : "png"));
}

// The page picture of a one-photo PDF, as pdfimages gives it.
std::string combined(const std::string& source, const test_support::temp_folder& out)
{
    te::pdf_file pdf(612, 792);
    recorded_run run;
    te::combine_photos({{te::file_path(source)}, te::file_path(out / "Results.pdf"), 90}, pdf, run, run);
    return page_picture(out / "Results.pdf", "-j", out);
}

// The desktop background bitmap for a 1920 x 1080 screen, fitted inside.
std::string wallpaper(const std::string& source, const test_support::temp_folder& out)
{
    pix::codecs pictures;
    prop::set properties;
    const auto loaded = pictures.load_image(te::file_path(source), properties);
    if (!loaded)
        return {};
    const pix::image& picture = *loaded;
    pix::image_edits edits;
    const pix::sizei box = te::wallpaper_size(pictures.shown_size(picture), {1920, 1080}, false);
    edits.resize_width = box.cx;
    edits.resize_height = box.cy;
    const te::file_path target(out / "Wallpaper.bmp");
    return pictures.render_edits_and_save(picture, target, edits, 90) ? target.str() : std::string();
}

// The thumbnail of the items view, written as PNG for the comparison.
std::string thumbnail(const std::string& source, const test_support::temp_folder& out)
{
    pix::codecs pictures;
    prop::set properties;
    const auto cell = pictures.thumbnail(te::file_path(source), properties, {160, 160});
    if (!cell)
        return {};
    const te::blob png = pix::encode_png(*cell);
    test_support::write_bytes(out / "thumbnail.png", std::string(reinterpret_cast<const char*>(png.data()), png.size()));
    return out / "thumbnail.png";
}

// The e-mail copy of a photo limited to 64 pixels, below every fixture's
// size: a photo that fits the limit goes as it is, with no copy to look at.
std::string emailed(const std::string& source, const test_support::temp_folder& out)
{
    te::email_sender sender(out.path());
    if (!sender.attach_file(te::file_path(source), /*zip=*/false, /*convert=*/true, 64, 90))
        return {};
    const auto& attachments = sender.attachments();
    if (attachments.size() != 1 || attachments.begin()->second.str() == source)
        return {};
    // The sender removes its copies when it goes: the copy is kept aside.
    const std::string kept = out / "emailed.jpg";
    std::filesystem::copy_file(attachments.begin()->second.str(), kept);
    return kept;
}

// The page picture of a one-photo print to a PDF file, as pdfimages gives it.
std::string printed(const std::string& source, const test_support::temp_folder& out)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(out / "printed.pdf"));
    if (te::print_pictures(printer, {te::file_path(source)}) != 1)
        return {};
    return page_picture(out / "printed.pdf", "-png", out);
}

// Copy puts the photo's picture on the clipboard; another program (or
// Paste) saves it as a picture file.
std::string pasted(const std::string& source, const test_support::temp_folder& out)
{
    pix::codecs pictures;
    prop::set properties;
    const auto picture = pictures.load_image(te::file_path(source), properties);
    if (!picture)
        return {};
    const auto data = te::clipboard_data({source}, /*cut=*/false, te::clipboard_picture(*picture));
    const auto saved = ui::data_client(*data, [](const std::string&, const std::string&) {})
                           .paste_picture(out.path(), "Pasted");
    return saved ? out / *saved : std::string();
}

// The editor's save of the photo turned a quarter clockwise as seen.
std::string edit_saved(const std::string& source, const test_support::temp_folder& out)
{
    pix::codecs pictures;
    prop::set properties;
    const auto loaded = pictures.load_image(te::file_path(source), properties);
    if (!loaded)
        return {};
    const pix::image& picture = *loaded;
    te::edit_state state;
    const pix::sizei size{static_cast<int>(picture.width()), static_cast<int>(picture.height())};
    state.load(properties, size, pictures.picture_orientation(picture));
    state.edits.quad = state.edits.quad.transform(pix::orientation::rotate_90_clockwise);
    te::save_request request;
    request.source = te::file_path(source);
    request.destination = te::file_path(out / "edited.jpg");
    request.edits = state.edits;
    request.has_picture = true;
    request.picture_size = size;
    request.shown = state.shown;
    request.create_originals = false;
    request.quality = 90;
    return te::run_save(request).ok() ? request.destination.str() : std::string();
}

const output_case outputs[] = {
    {"RotateClockwise", [](const std::string& s, const auto&) { return rotated(s, true, 1); }, {"-rotate", "90"}},
    {"RotateAnticlockwise", [](const std::string& s, const auto&) { return rotated(s, false, 1); }, {"-rotate", "-90"}},
    {"RotateFourTimes", [](const std::string& s, const auto&) { return rotated(s, true, 4); }, {}},
    {"ConvertAtLowerQuality", [](const std::string& s, const auto& o) { return converted(s, o, 80); }, {}},
    {"ConvertKeepingEveryPixel", [](const std::string& s, const auto& o) { return converted(s, o, 95); }, {}},
    {"Resize", resized, {}, true},
    {"CombineToPdf", combined, {}},
    {"Wallpaper", wallpaper, {}, true},
    {"Thumbnail", thumbnail, {}, true},
    {"EmailCopy", emailed, {}, true},
    {"Print", printed, {}, true},
    {"CopyAndPaste", pasted, {}},
    {"EditSaveTurned", edit_saved, {"-rotate", "90"}},
};

struct table_case {
    fixture_case fixture;
    output_case output;
};

std::vector<table_case> every_case()
{
    std::vector<table_case> out;
    for (const output_case& o : outputs)
        for (const fixture_case& f : fixtures)
            out.push_back({f, o});
    return out;
}

class PictureOutputs : public testing::TestWithParam<table_case> {};

TEST_P(PictureOutputs, ShowThePhotoAsSeenAndWhole)
{
    const table_case& c = GetParam();
    test_support::temp_folder folder;
    test_support::temp_folder out;
    const std::string source = folder / "photo.jpg";
    const std::string original = folder / "original.jpg";
    const std::string bytes =
        test_support::oriented_jpeg(c.fixture.width, c.fixture.height, c.fixture.orientation);
    ASSERT_FALSE(bytes.empty());
    test_support::write_bytes(source, bytes);
    test_support::write_bytes(original, bytes);

    const std::string written = c.output.write(source, out);
    ASSERT_FALSE(written.empty()) << "nothing written";
    const rgb_picture got = magick_upright(written);
    ASSERT_GT(got.width, 0) << written << " does not read";
    std::vector<std::string> then = c.output.then;
    if (c.output.scaled) {
        // A copy of its own size keeps the photo's shape as seen.
        const bool sideways = c.fixture.orientation >= 5;
        const double seen = sideways ? double(c.fixture.height) / c.fixture.width
                                     : double(c.fixture.width) / c.fixture.height;
        EXPECT_NEAR(double(got.width) / got.height, seen, 0.03) << got.width << "x" << got.height;
        then.insert(then.end(), {"-resize", std::to_string(got.width) + "x" + std::to_string(got.height) + "!"});
    }
    const rgb_picture expected = magick_upright(original, then);
    ASSERT_EQ(got.width, expected.width) << "the size as seen, no edge lost";
    ASSERT_EQ(got.height, expected.height);
    const test_support::picture_difference d = test_support::difference(got, expected);
    EXPECT_LT(d.whole, 4) << "upright as the source is seen";
    EXPECT_LT(d.edges, 8) << "every edge in its place";
}

INSTANTIATE_TEST_SUITE_P(Outputs, PictureOutputs, testing::ValuesIn(every_case()), [](const auto& info) {
    return std::string(info.param.output.name) + info.param.fixture.name;
});

// Four quarter turns either way give back the very pixels, size and
// orientation; a turn that moves blocks exactly writes orientation 1,
// one that cannot changes only the tag and keeps every coefficient.
TEST(RotateRun, FourTurnsGiveBackTheSamePicture)
{
    for (const fixture_case& f : fixtures) {
        for (const bool clockwise : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (clockwise ? " clockwise" : " anticlockwise"));
            test_support::temp_folder folder;
            const std::string source = folder / "photo.jpg";
            test_support::write_bytes(source, test_support::oriented_jpeg(f.width, f.height, f.orientation));
            const rgb_picture before = magick_upright(source);
            for (int turn = 1; turn <= 4; ++turn) {
                ASSERT_EQ(rotated(source, clockwise, 1), source) << "turn " << turn;
                const rgb_picture now = magick_upright(source);
                const bool sideways = turn % 2 == 1;
                EXPECT_EQ(now.width, sideways ? before.height : before.width) << "turn " << turn;
            }
            const rgb_picture after = magick_upright(source);
            ASSERT_EQ(after.width, before.width);
            ASSERT_EQ(after.height, before.height);
            EXPECT_LT(test_support::difference(after, before).whole, 0.05);
        }
    }
}

// The tags exiftool reads from `file`, one "[group] name : value" line
// each, without the file system's and its own.
std::vector<std::string> tags_of(const std::string& file)
{
    const std::string listing = test_support::exiftool({"-a", "-G1", "-s", "-n", file}).text;
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < listing.size()) {
        const std::size_t end = std::min(listing.find('\n', at), listing.size());
        const std::string line = listing.substr(at, end - at);
        at = end + 1;
        if (line.rfind("[System]", 0) != 0 && line.rfind("[File]", 0) != 0 && line.rfind("[ExifTool]", 0) != 0)
            out.push_back(line);
    }
    return out;
}

// The stored pixels of the JPEG file `path`, decoded by the program.
pix::surface stored_pixels(const std::string& path)
{
    const std::string bytes = test_support::read_file(path);
    te::blob blob;
    blob.assign(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    pix::codecs codecs;
    return codecs.image_to_surface(pix::image(std::move(blob)));
}

bool same_pixels(const pix::surface& a, const pix::surface& b)
{
    if (!a.is_valid() || a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width) * 4) != 0)
            return false;
    return true;
}

// Writes into `path` a phone's `width` x `height` JPEG without an
// Orientation entry: its Make, Model and DateTimeOriginal, the exiftool
// assignments `more`, and an embedded thumbnail fitted into `box`
// ("160x120"). False when a tool fails.
bool write_phone_photo(const std::string& path, int width, int height, const char* box,
                       const std::vector<std::string>& more = {})
{
    if (!test_support::write_bytes(path, test_support::oriented_jpeg(width, height, 0, 88)))
        return false;
    std::vector<std::string> tags{"-Make=Phonemaker", "-Model=Phone 12", "-DateTimeOriginal=2024:05:06 07:08:09"};
    tags.insert(tags.end(), more.begin(), more.end());
    return test_support::embed_thumbnail(path, {"-resize", box}, tags);
}

// A camera photo whose EXIF has no Orientation entry, its sides no whole
// 16-pixel blocks (as a 4031 x 3023 phone photo): each turn adds or
// changes that one entry and encodes nothing again, so four turns give
// back every pixel, the thumbnail and every other tag.
TEST(RotateRun, FourTurnsOfAPhotoWithoutAnOrientationKeepEveryPixelAndTag)
{
    test_support::temp_folder folder;
    const std::string source = folder / "camera.jpg";
    ASSERT_TRUE(write_phone_photo(source, 403, 302, "160x120", {"-GPSLatitude=51.5", "-GPSLatitudeRef=N"}));
    const std::vector<std::string> tags = tags_of(source);
    ASSERT_TRUE(std::none_of(tags.begin(), tags.end(),
                             [](const std::string& t) { return t.find("Orientation") != std::string::npos; }));
    const pix::surface before = stored_pixels(source);
    ASSERT_TRUE(before.is_valid());
    const int seen[4] = {6, 3, 8, 1};
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn + 1));
        ASSERT_EQ(rotated(source, /*clockwise=*/true, 1), source);
        EXPECT_TRUE(same_pixels(stored_pixels(source), before)) << "encoded again";
        pix::codecs codecs;
        prop::set properties;
        ASSERT_TRUE(codecs.load_image(te::file_path(source), properties));
        EXPECT_EQ(properties.get_int(prop::orientation, 0), seen[turn]);
    }
    // The entry joins IFD0 in tag order: after Model (272), before
    // XResolution (282).
    std::vector<std::string> expected = tags;
    const auto model = std::find_if(expected.begin(), expected.end(),
                                    [](const std::string& t) { return t.rfind("[IFD0]          Model ", 0) == 0; });
    ASSERT_NE(model, expected.end());
    expected.insert(model + 1, "[IFD0]          Orientation                     : 1");
    EXPECT_EQ(tags_of(source), expected);
}

// After each turn the embedded thumbnail still shows the photo as seen,
// whether the turn moved the blocks (sides of whole blocks) or changed
// only the tag (odd sides), and whatever orientation of its own IFD1 gave.
// One whose IFD1 disagreed with IFD0 cannot be turned along (which
// directory was right is not known): it is dropped, and the photo's own
// pixels stand in for it.
TEST(RotateRun, TheEmbeddedThumbnailTurnsAlong)
{
    const struct {
        int width, height;
    } sizes[] = {{96, 64}, {101, 75}};
    for (const auto& size : sizes) {
        for (const int thumbnail : {0, 1, 6}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " IFD1 " << thumbnail);
            test_support::temp_folder folder;
            const std::string source = folder / "photo.jpg";
            ASSERT_TRUE(test_support::write_photo_with_thumbnail(source, size.width, size.height, 6, thumbnail));
            for (int turn = 1; turn <= 3; ++turn) {
                ASSERT_EQ(rotated(source, /*clockwise=*/turn != 2, 1), source);
                pix::codecs codecs;
                pix::image embedded;
                prop::set properties;
                ASSERT_TRUE(codecs.scan_metadata(te::file_path(source), embedded, properties));
                if (thumbnail == 1 && !embedded.is_complete())
                    break;
                const pix::surface shown = codecs.image_to_surface(embedded);
                ASSERT_TRUE(shown.is_valid());
                rgb_picture got;
                got.width = shown.width;
                got.height = shown.height;
                for (int y = 0; y < shown.height; ++y)
                    for (int x = 0; x < shown.width; ++x) {
                        const std::uint8_t* p = shown.row(y) + x * 4;
                        got.pixels.insert(got.pixels.end(), {p[2], p[1], p[0]});
                    }
                const rgb_picture expected = magick_upright(
                    source, {"-resize", std::to_string(got.width) + "x" + std::to_string(got.height) + "!"});
                const double d = test_support::difference(got, expected).whole;
                EXPECT_TRUE(d >= 0 && d < 10) << "turn " << turn << " differs by " << d;
            }
        }
    }
}

// A camera photo with EXIF and an embedded thumbnail but no Orientation,
// its sides whole 16-pixel blocks (as a 4032 x 3024 photo), so that every
// quarter turn moves its blocks: after each turn no Orientation in the
// file (as exiftool and ImageMagick read it) claims a turn the stored
// pixels do not have, the thumbnail's pixels are turned along (seen
// without a turn they show the photo as seen), and every other tag is as
// before; four turns give back the photo's pixels.
TEST(RotateRun, ATurnThatMovesTheBlocksLeavesNoOrientationClaimingATurn)
{
    test_support::temp_folder folder;
    const std::string source = folder / "camera.jpg";
    ASSERT_TRUE(write_phone_photo(source, 128, 96, "40x40"));
    // The tags a turn may change: the size, the thumbnail's bytes and place.
    const auto kept_tags = [](const std::vector<std::string>& tags) {
        std::vector<std::string> kept;
        for (const std::string& t : tags)
            if (t.find("Thumbnail") == std::string::npos && t.find("ImageSize") == std::string::npos
                && t.find("ImageWidth") == std::string::npos && t.find("ImageHeight") == std::string::npos)
                kept.push_back(t);
        return kept;
    };
    const std::vector<std::string> before = tags_of(source);
    const pix::surface pixels_before = stored_pixels(source);
    ASSERT_TRUE(pixels_before.is_valid());
    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        ASSERT_EQ(rotated(source, /*clockwise=*/true, 1), source);
        const std::vector<std::string> now = tags_of(source);
        for (const std::string& t : now)
            EXPECT_TRUE(t.find("Orientation") == std::string::npos || t.ends_with(": 1")) << t;
        const std::string magick = test_support::run_program({"identify", "-format", "%[orientation]", source}).text;
        EXPECT_TRUE(magick == "Undefined" || magick == "TopLeft") << "ImageMagick reads " << magick;
        EXPECT_EQ(kept_tags(now), kept_tags(before));

        const std::string embedded = folder / "embedded.jpg";
        test_support::write_bytes(embedded,
                                  test_support::exiftool({"-b", "-ThumbnailImage", source}).text);
        const rgb_picture thumbnail = magick_upright(embedded);
        ASSERT_GT(thumbnail.width, 0) << "the thumbnail is kept";
        const rgb_picture expected = magick_upright(
            source, {"-resize", std::to_string(thumbnail.width) + "x" + std::to_string(thumbnail.height) + "!"});
        const double d = test_support::difference(thumbnail, expected).whole;
        EXPECT_TRUE(d >= 0 && d < 10) << "the thumbnail differs by " << d;
    }
    EXPECT_TRUE(same_pixels(stored_pixels(source), pixels_before));
}

// The Orientation exiftool reads from directory `group` ("IFD0", "IFD1")
// of `file`; 0 when it has none.
int orientation_in(const std::string& file, const std::string& group)
{
    const std::string text =
        test_support::exiftool({"-s3", "-n", "-" + group + ":Orientation", file}).text;
    return text.empty() ? 0 : std::atoi(text.c_str());
}

// A camera photo whose EXIF cannot say how its thumbnail is turned (IFD0
// and IFD1 disagree, or the thumbnail is not stored in the photo's shape)
// or can, turned a quarter at a time: odd sides change only the tag at
// most turns (the first turn of each row does), whole 16-pixel blocks
// move. After each turn no IFD1
// Orientation differs from IFD0's, and a thumbnail left in the file shows
// the photo as seen when turned as other programs turn it (by IFD1's
// Orientation, else IFD0's); one the EXIF could not describe is dropped,
// one it could is kept.
struct doubtful_case {
    const char* name;
    int width;  // as stored
    int height;
    int photo;      // IFD0 Orientation, 0: none
    int thumbnail;  // IFD1 Orientation, 0: none
    int turn;       // the thumbnail's pixels: the stored photo's turned by this (degrees)
    bool clockwise;
    bool kept;
};

const doubtful_case doubtful_cases[] = {
    {"SixBesideOneTagOnly", 101, 75, 6, 1, 0, true, false},
    {"EightBesideOneTagOnly", 101, 75, 8, 1, 0, false, false},
    {"OneBesideSixTagOnly", 101, 75, 1, 6, 0, true, false},
    {"SixWithUprightThumbnailOfOtherShapeTagOnly", 101, 75, 6, 0, 90, true, false},
    {"SixBesideOneBlocksMove", 128, 96, 6, 1, 0, true, false},
    {"OneBesideSixBlocksMove", 128, 96, 1, 6, 0, true, false},
    {"SixAloneTagOnly", 101, 75, 6, 0, 0, true, true},
    {"SixBesideSixTagOnly", 101, 75, 6, 6, 0, true, true},
    {"SixAloneBlocksMove", 128, 96, 6, 0, 0, true, true},
};

class TurnedCameraThumbnail : public testing::TestWithParam<doubtful_case> {};

TEST_P(TurnedCameraThumbnail, IsDroppedOrShowsThePhotoAsSeen)
{
    const doubtful_case& c = GetParam();
    test_support::temp_folder folder;
    const std::string source = folder / "camera.jpg";
    ASSERT_TRUE(test_support::write_camera_photo(source, c.width, c.height, c.photo, c.thumbnail, c.turn));
    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        ASSERT_EQ(rotated(source, c.clockwise, 1), source);
        const int photo = orientation_in(source, "IFD0");
        const int thumbnail = orientation_in(source, "IFD1");
        EXPECT_TRUE(thumbnail == 0 || thumbnail == (photo != 0 ? photo : 1))
            << "IFD0 " << photo << ", IFD1 " << thumbnail;

        const std::string embedded = folder / "embedded.jpg";
        test_support::write_bytes(embedded,
                                  test_support::exiftool({"-b", "-ThumbnailImage", source}).text);
        const rgb_picture stored = magick_upright(embedded);
        EXPECT_EQ(stored.width > 0, c.kept) << "the thumbnail is " << (c.kept ? "kept" : "dropped");
        if (stored.width == 0)
            continue;
        const int shown_as = thumbnail != 0 ? thumbnail : photo;
        const char* degrees = shown_as == 6 ? "90" : shown_as == 3 ? "180" : shown_as == 8 ? "270" : "0";
        const rgb_picture shown = magick_upright(embedded, {"-rotate", degrees});
        const rgb_picture expected = magick_upright(
            source, {"-resize", std::to_string(shown.width) + "x" + std::to_string(shown.height) + "!"});
        const rgb_picture seen = magick_upright(source);
        EXPECT_EQ(shown.width < shown.height, seen.width < seen.height) << "the thumbnail is on its side";
        const double d = test_support::difference(shown, expected).whole;
        EXPECT_TRUE(d >= 0 && d < 10) << "the thumbnail differs by " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(Directories, TurnedCameraThumbnail, testing::ValuesIn(doubtful_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace picture_orientation_test
