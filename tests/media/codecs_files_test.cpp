// Tests of thumbnails and file scans by file kind: a thumbnail for every
// kind of file the catalogue shows, the properties of containers read
// through FFmpeg, the thumbnail sidecar, and encoded pictures of files.
#include "media/codecs.h"

#include "foundation/file_path.h"
#include "media/av_format.h"
#include "metadata/file_source.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "picture_fixtures.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>

namespace codecs_files_test {
namespace {

std::string fixture(const std::string& folder, const std::string& name)
{
    return std::string(TSV_FIXTURES_DIR) + "/" + folder + "/" + name;
}

std::string text(const prop::set& set, const prop::key* key)
{
    return set.get_text(key, "(none)");
}

TEST(CodecsFiles, ThumbnailOfEveryKind)
{
    const struct {
        const char* folder;
        const char* name;
        pix::sizei size;
        bool has_alpha;
        const char* format;
    } cases[] = {
        {"pictures", "large.jpg", {300, 225}, false, "JPEG"},
        {"pictures", "alpha.png", {4, 2}, true, "PNG"},
        {"pictures", "textured.webp", {64, 48}, false, "WEBP"},
        {"pictures", "opaque.tif", {30, 20}, false, "TIFF"},
        {"media", "id3v23.mp3", {16, 16}, false, "mp3"},  // its cover picture
        {"av", "steps.mkv", {300, 225}, false, "mkv"},     // a frame, enlarged to the box
        {"av", "clip.webm", {300, 225}, false, "webm"},
        {"av", "clip.ts", {300, 225}, false, "ts"},
        // As each is meant to be seen: turned by its EXIF orientation or
        // display matrix, its pixel aspect applied, under a second long.
        {"pictures", "turn.jpg", {300, 200}, false, "JPEG"},  // 1000 x 1501 fitted: 200 x 300, turned
        {"av", "turned.mp4", {225, 300}, false, "mp4"},
        {"av", "wide.mkv", {300, 165}, false, "mkv"},
        {"av", "short.mp4", {300, 225}, false, "mp4"},
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        prop::set set;
        const auto out = c.thumbnail(te::file_path(fixture(k.folder, k.name)), set, {300, 300});
        ASSERT_TRUE(out) << out.text();
        EXPECT_EQ(out->width, k.size.cx);
        EXPECT_EQ(out->height, k.size.cy);
        EXPECT_EQ(out->has_alpha, k.has_alpha);
        EXPECT_EQ(text(set, prop::format), k.format);
    }
}

// A file the caller holds open gives the same scan and thumbnail as its
// path does, read through the open file alone: the file is gone from its
// folder (unlinked) before the second reads, which would fail on opening it.
TEST(CodecsFiles, AnOpenFileGivesWhatItsPathGivesWithoutBeingOpenedAgain)
{
    const struct {
        const char* folder;
        const char* name;
    } cases[] = {
        {"pictures", "turn.jpg"},         // turned by its EXIF orientation
        {"pictures", "large.jpg"},        // reduced while decoding
        {"pictures", "alpha.png"},
        {"pictures", "opaque.tif"},
        {"psd", "rgb-packbits.psd"},      // its layers left unread
        {"raw", "camera-turned.dng"},     // its preview, turned
    };
    const test_support::temp_folder folder;
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const te::file_path path(folder.write(k.name, test_support::read_file(fixture(k.folder, k.name))));
        pix::image by_path_picture;
        prop::set by_path_scan;
        (void)c.scan_metadata(path, by_path_picture, by_path_scan);
        prop::set by_path_read;
        const auto by_path_made = c.thumbnail(path, by_path_read, {300, 300});
        ASSERT_TRUE(by_path_made) << by_path_made.text();
        const pix::surface& by_path = *by_path_made;

        const te::file_source file(path.str());
        ASSERT_TRUE(file.is_open());
        ASSERT_EQ(::unlink(path.str().c_str()), 0);
        pix::image open_picture;
        prop::set open_scan;
        (void)c.scan_metadata(path, file, open_picture, open_scan);
        prop::set open_read;
        const auto open_made = c.thumbnail(path, file, open_read, {300, 300});
        ASSERT_TRUE(open_made) << open_made.text();
        const pix::surface& open = *open_made;

        EXPECT_TRUE(open_scan == by_path_scan);
        EXPECT_TRUE(open_read == by_path_read);
        EXPECT_EQ(open_picture.bytes().size(), by_path_picture.bytes().size());
        ASSERT_EQ(open.width, by_path.width);
        ASSERT_EQ(open.height, by_path.height);
        EXPECT_EQ(open.has_alpha, by_path.has_alpha);
        for (int y = 0; y < open.height; ++y)
            ASSERT_EQ(std::memcmp(open.row(y), by_path.row(y), static_cast<std::size_t>(open.width) * 4), 0)
                << "row " << y;
    }
}

TEST(CodecsFiles, AnEmbeddedThumbnailIsTurnedUpright)
{
    pix::codecs c;
    pix::image picture;
    prop::set set;
    ASSERT_TRUE(c.scan_metadata(te::file_path(fixture("pictures", "turned-thumb.jpg")), picture, set));
    EXPECT_EQ(set.get_int(prop::orientation, 0), 6);
    ASSERT_TRUE(picture.is_complete());
    ASSERT_EQ(picture.width(), 24u);
    ASSERT_EQ(picture.height(), 32u);
    const pix::surface shown = c.image_to_surface(picture);
    ASSERT_TRUE(shown.is_valid());
    const std::uint8_t* top = shown.row(4) + 12 * 4;      // the stored left half: red
    const std::uint8_t* bottom = shown.row(28) + 12 * 4;  // the stored right half: blue
    EXPECT_GT(top[2], 180);
    EXPECT_LT(top[0], 80);
    EXPECT_GT(bottom[0], 180);
    EXPECT_LT(bottom[2], 80);
}

TEST(CodecsFiles, VideoThumbnailIsTheFrameAtATenthWithItsProperties)
{
    pix::codecs c;
    prop::set set;
    const auto out = c.thumbnail(te::file_path(fixture("av", "steps.mkv")), set, {160, 160});
    ASSERT_TRUE(out) << out.text();
    EXPECT_NEAR(out->row(60)[80 * 4], 16 + 20, 3);  // the grey of second 1
    EXPECT_EQ(set.get_int(prop::duration, 0), 10);
    EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), (std::pair{160, 120}));
    EXPECT_EQ(text(set, prop::video_codec), "h264");
    EXPECT_EQ(text(set, prop::title), "Steps");
}

TEST(CodecsFiles, NoThumbnailWithoutAPicture)
{
    const test_support::temp_folder folder;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"tiny.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(12, 'x')},  // 16 bytes
        {"junk.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(13, 'x')},  // examined, no picture
        {"text.png", "not a picture at all, but long enough"},
        {"notes.txt", "a file of another kind altogether"},
        {"silent.mp3", std::string(64, '\0')},
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        prop::set set;
        const auto out = c.thumbnail(te::file_path(folder.write(k.name, k.bytes)), set, {300, 300});
        ASSERT_FALSE(out);
        EXPECT_FALSE(out.text().empty());
    }
    prop::set set;
    EXPECT_FALSE(c.thumbnail(te::file_path(fixture("av", "tone.flac")), set, {300, 300}));  // sound only
    // The failure names the file and the cause.
    const auto missing = c.thumbnail(te::file_path(folder / "missing.jpg"), set, {300, 300});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.text().find("missing.jpg"), std::string::npos) << missing.text();
    const auto other_kind = c.thumbnail(te::file_path(folder.write("notes.txt", "words")), set, {300, 300});
    ASSERT_FALSE(other_kind);
    EXPECT_EQ(other_kind.text(), "notes.txt: the file is of no picture kind");
}

TEST(CodecsFiles, ContainersWithoutAReaderOfTheirOwnShowTheirProperties)
{
    const struct {
        const char* name;
        int duration;
        const char* video_codec;
        const char* audio_codec;
        const char* title;
    } cases[] = {
        {"steps.mkv", 10, "h264", "aac", "Steps"},
        {"clip.webm", 2, "vp8", "(none)", "Web clip"},
        {"tone.wav", 3, "(none)", "pcm_s16le", "(none)"},
        {"tone.flac", 3, "(none)", "flac", "Flac tone"},
        {"clip.ts", 2, "mpeg2video", "mp2", "(none)"},
        {"tone.ogg", 2, "(none)", "flac", "Ogg tone"},
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        pix::image picture;
        prop::set set;
        EXPECT_TRUE(c.scan_metadata(te::file_path(fixture("av", k.name)), picture, set));
        EXPECT_EQ(set.get_int(prop::duration, -1), k.duration);
        EXPECT_EQ(text(set, prop::video_codec), k.video_codec);
        EXPECT_EQ(text(set, prop::audio_codec), k.audio_codec);
        EXPECT_EQ(text(set, prop::title), k.title);
        EXPECT_NE(text(set, prop::bitrate), "(none)");
    }
}

TEST(CodecsFiles, ThumbnailSidecarIsItsOwnPicture)
{
    pix::codecs c;
    pix::image picture;
    prop::set set;
    ASSERT_TRUE(c.scan_metadata(te::file_path(fixture("av", "thumb.thm")), picture, set));
    EXPECT_EQ(picture.format(), pix::format_jpeg);
    EXPECT_EQ(picture.width(), 160u);
    EXPECT_EQ(picture.height(), 120u);
    EXPECT_EQ(text(set, prop::camera_manufacturer), "Canon");
}

TEST(CodecsFiles, LoadImageGivesTheFileItself)
{
    pix::codecs c;
    prop::set set;
    const auto loaded = c.load_image(te::file_path(fixture("pictures", "turn.jpg")), set);
    ASSERT_TRUE(loaded) << loaded.text();
    const pix::image& picture = *loaded;
    const te::blob file = test_pictures::load("turn.jpg");
    ASSERT_EQ(picture.bytes().size(), file.size());
    EXPECT_TRUE(std::equal(file.data(), file.data() + file.size(), picture.bytes().data()));
    EXPECT_EQ(picture.width(), 1000u);
    EXPECT_EQ(picture.height(), 1501u);
    EXPECT_EQ(text(set, prop::camera_manufacturer), "Tessa");

    prop::set video;
    const auto none = c.load_image(te::file_path(fixture("media", "id3v23.mp3")), video);
    ASSERT_TRUE(none) << none.text();
    EXPECT_FALSE(none->is_complete());
    EXPECT_EQ(text(video, prop::title), "Café del Mar");
    EXPECT_FALSE(c.load_image(te::file_path(fixture("av", "missing.png")), video));
}

// Tiny pictures, 4 x 2, the left half rgb(10, 200, 30) and the right half
// blue (black and white for the one-bit formats), in the formats only the
// system's readers know.
std::string bytes_of(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

std::string system_format_ppm()
{
    std::string pixels;
    for (int row = 0; row < 2; ++row)
        pixels += bytes_of({10, 200, 30, 10, 200, 30, 0, 0, 255, 0, 0, 255});
    return "P6\n4 2\n255\n" + pixels;
}

// Uncompressed true colour without the 2.0 footer, as most writers leave
// it: 24 bits with rows from the top, or 32 bits (8 of alpha, opaque) with
// rows from the bottom; pixels blue, green, red (, alpha).
std::string system_format_tga(int bits)
{
    const bool alpha = bits == 32;
    std::string out = bytes_of({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, bits, alpha ? 0x08 : 0x20});
    const std::string green = alpha ? bytes_of({30, 200, 10, 255}) : bytes_of({30, 200, 10});
    const std::string blue = alpha ? bytes_of({255, 0, 0, 255}) : bytes_of({255, 0, 0});
    for (int row = 0; row < 2; ++row)
        out += green + green + blue + blue;
    return out;
}

// Eight rows of 16 one-bit pixels, the left byte black, the right white.
std::string wbmp_rows()
{
    std::string rows;
    for (int row = 0; row < 8; ++row)
        rows += bytes_of({0x00, 0xFF});
    return rows;
}

// Grey levels, black on the left, white on the right.
std::string system_format_pgm()
{
    return "P5\n4 2\n255\n" + bytes_of({0, 0, 255, 255, 0, 0, 255, 255});
}

// Eight rows of 16 one-bit pixels (a file of more than 16 bytes), 1
// black: the left half.
std::string system_format_pbm()
{
    std::string rows;
    for (int row = 0; row < 8; ++row)
        rows += bytes_of({0xFF, 0x00});
    return "P4\n16 8\n" + rows;
}

// An icon of one 4 x 2 picture of 32 bits (blue, green, red, alpha; rows
// from the bottom), its mask all clear.
std::string system_format_ico()
{
    std::string out = bytes_of({0, 0, 1, 0, 1, 0});                          // icon, one picture
    out += bytes_of({4, 2, 0, 0, 1, 0, 32, 0, 40 + 32 + 8, 0, 0, 0, 22, 0, 0, 0});  // its entry
    out += bytes_of({40, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0});    // header: height of picture and mask
    out += std::string(24, '\0');
    const std::string green = bytes_of({30, 200, 10, 255});
    const std::string blue = bytes_of({255, 0, 0, 255});
    for (int row = 0; row < 2; ++row)
        out += green + green + blue + blue;
    return out + std::string(8, '\0');  // the mask: two rows of four bytes
}

constexpr char system_format_xpm[] =
    "/* XPM */\nstatic char *tiny[] = {\n\"4 2 2 1\",\n\"g c #0AC81E\",\n\"b c #0000FF\",\n\"ggbb\",\n\"ggbb\"};\n";
// One bits: black on the left.
constexpr char system_format_xbm[] =
    "#define tiny_width 4\n#define tiny_height 2\nstatic unsigned char tiny_bits[] = {\n 0x03, 0x03 };\n";

using bgr = std::array<int, 3>;

// A picture in a format only the system's readers know: its bytes, the
// colours of its left and right halves, its format word and size.
struct system_format_case {
    const char* name;
    std::string bytes;
    bgr left;
    bgr right;
    const char* format;
    int width = 4;
    int height = 2;
};

std::vector<system_format_case> system_format_cases()
{
    const bgr green{30, 200, 10};
    const bgr blue{255, 0, 0};
    const bgr black{0, 0, 0};
    const bgr white{255, 255, 255};
    return {
        {"tiny.ppm", system_format_ppm(), green, blue, "PPM"},
        {"tiny.pgm", system_format_pgm(), black, white, "PGM"},
        {"small.pbm", system_format_pbm(), black, white, "PBM", 16, 8},
        {"tiny.tga", system_format_tga(24), green, blue, "TGA"},
        {"upward.tga", system_format_tga(32), green, blue, "TGA"},
        // With the 2.0 footer, as FFmpeg and most editors write it.
        {"footed.tga", system_format_tga(24) + std::string("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26), green, blue,
         "TGA"},
        {"tiny.xpm", system_format_xpm, green, blue, "XPM"},
        {"tiny.xbm", system_format_xbm, black, white, "XBM"},
        {"tiny.ico", system_format_ico(), green, blue, "ICO"},
        // Type 0, no extension headers, 16 x 8 (the reader wants the exact
        // size); bit 1 white: the right half.
        {"small.wbmp", bytes_of({0, 0, 16, 8}) + wbmp_rows(), black, white, "WBMP", 16, 8},
    };
}

TEST(CodecsFiles, FormatsOnlyTheSystemsReadersKnowShowAsThumbnailAndWhole)
{
    const test_support::temp_folder folder;
    const std::vector<system_format_case> cases = system_format_cases();
    pix::codecs c;
    const auto colour = [](const pix::surface& s, int x, int y) {
        const auto p = test_pictures::pixel(s, x, y);
        return bgr{p[0], p[1], p[2]};
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const te::file_path path(folder.write(k.name, k.bytes));
        prop::set set;
        const auto made = c.thumbnail(path, set, {300, 300});
        ASSERT_TRUE(made) << made.text();
        const pix::surface& thumbnail = *made;
        ASSERT_EQ(thumbnail.width, k.width);
        ASSERT_EQ(thumbnail.height, k.height);
        EXPECT_EQ(colour(thumbnail, 0, k.height - 1), k.left);
        EXPECT_EQ(colour(thumbnail, k.width - 1, 0), k.right);
        EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), std::make_pair(k.width, k.height));
        EXPECT_EQ(text(set, prop::format), k.format);

        // The whole picture, as the viewer loads it: its pixels unchanged.
        prop::set whole;
        const auto loaded = c.load_image(path, whole);
        ASSERT_TRUE(loaded) << loaded.text();
        const pix::image& picture = *loaded;
        EXPECT_EQ(picture.width(), static_cast<std::uint32_t>(k.width));
        EXPECT_EQ(picture.height(), static_cast<std::uint32_t>(k.height));
        const pix::surface shown = c.image_to_surface(picture);
        ASSERT_TRUE(shown.is_valid());
        EXPECT_EQ(colour(shown, k.width / 2 - 1, 0), k.left);
        EXPECT_EQ(colour(shown, k.width / 2, k.height - 1), k.right);
    }
    // A file of such a kind that no reader knows gives nothing, quickly.
    prop::set set;
    EXPECT_FALSE(c.thumbnail(te::file_path(folder.write("junk.tga", std::string(64, '\x7f'))), set, {300, 300}));
    EXPECT_FALSE(c.load_image(te::file_path(folder.write("junk.pcx", std::string(64, '\x0a'))), set));
}

// The scan of indexing gives the grid's caption the size and format word
// of such a picture ("4x2 PPM"), read from its header.
TEST(CodecsFiles, FormatsOnlyTheSystemsReadersKnowAreScannedForSizeAndFormat)
{
    const test_support::temp_folder folder;
    pix::codecs c;
    for (const system_format_case& k : system_format_cases()) {
        SCOPED_TRACE(k.name);
        const te::file_path path(folder.write(k.name, k.bytes));
        prop::set scanned;
        pix::image embedded;
        (void)c.scan_metadata(path, embedded, scanned);
        EXPECT_EQ(scanned.get_pair(prop::dimensions, {0, 0}), std::make_pair(k.width, k.height));
        EXPECT_EQ(text(scanned, prop::format), k.format);
    }
}

TEST(AvFormat, BitRateTexts)
{
    const struct {
        std::int64_t bit_rate;
        const char* text;
    } cases[] = {
        {128000, "100kbit/s"}, {5000000, "5Mbit/s"}, {500, "1kbit/s"}, {1536000, "1Mbit/s"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bit_rate);
        EXPECT_EQ(te::av_format::bit_rate_text(k.bit_rate), k.text);
    }
}

}  // namespace
}  // namespace codecs_files_test
