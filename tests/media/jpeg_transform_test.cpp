// Tests of lossless JPEG transforms: trimmed sizes, exact pixels after four
// quarter turns, markers kept in order and the EXIF corrected (read back by
// exiftool, an independent reader).
#include "media/jpeg_transform.h"

#include "media/codecs.h"
#include "media/jpeg_exception.h"
#include "media/jpeg_lossless.h"
#include "picture_fixtures.h"
#include "support/exiftool.h"
#include "support/oriented_jpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pix::jpeg_transform_code;
using test_pictures::load;

// What `exiftool ARGS FILE` prints (ARGS split at spaces).
std::string exiftool(const std::string& args, const std::string& file)
{
    // Arguments are split at white space with no quoting, so none may contain a space. The file is
    // appended whole, so its path may.
    std::vector<std::string> argv;
    std::istringstream words(args);
    for (std::string word; words >> word;)
        argv.push_back(word);
    argv.push_back(file);
    return test_support::exiftool(argv).text;
}

// The marker lines (APPn and COM, with their lengths) of exiftool's verbose
// listing, the JFIF APP0 left out: the encoder writes its own.
std::vector<std::string> markers(const std::string& file)
{
    std::vector<std::string> out;
    const std::string listing = exiftool("-v1", file);
    std::size_t at = 0;
    while ((at = listing.find("JPEG ", at)) != std::string::npos) {
        // If the last line has no newline, end is npos: substr then takes the rest, and the next
        // find from npos fails and ends the loop.
        const std::size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end - at);
        at = end;
        if ((line.rfind("JPEG APP", 0) == 0 && line.rfind("JPEG APP0 ", 0) != 0) || line.rfind("JPEG COM", 0) == 0)
            out.push_back(line);
    }
    return out;
}

TEST(JpegTransform, TrimsPartialBlocksOnlyWhenAsked)
{
    // With 2x2 subsampling the smallest movable block is 16 x 16 pixels. The width holds 62 of
    // them, 992 pixels, and 8 over; the height holds 93, 1488 pixels, and 13 over.
    const pix::image source(load("turn.jpg"));  // 1000 x 1501, 2x2 subsampling
    ASSERT_EQ(source.width(), 1000u);
    // Only a source side that gets mirrored loses its remainder, because a partial block can stand
    // only at the right or bottom edge. rotate_90 mirrors the source height, so 1501 becomes 1488
    // and the result is 1488 x 1000; rotate_270 mirrors the width and gives 1501 x 992; transpose
    // mirrors neither and keeps both.
    const struct {
        jpeg_transform_code code;
        std::uint32_t width;
        std::uint32_t height;
    } cases[] = {
        {jpeg_transform_code::none, 1000, 1501},
        {jpeg_transform_code::flip_horizontal, 992, 1501},
        {jpeg_transform_code::flip_vertical, 1000, 1488},
        {jpeg_transform_code::transpose, 1501, 1000},
        {jpeg_transform_code::transverse, 1488, 992},
        {jpeg_transform_code::rotate_90, 1488, 1000},
        {jpeg_transform_code::rotate_180, 992, 1488},
        {jpeg_transform_code::rotate_270, 1501, 992},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        const pix::image out = pix::transform_jpeg(source, c.code, /*trim_edges=*/true);
        EXPECT_EQ(out.width(), c.width);
        EXPECT_EQ(out.height(), c.height);
        EXPECT_EQ(out.format(), pix::format_jpeg);
        const pix::image scanned(out.bytes());  // the bytes agree with the facts
        EXPECT_EQ(scanned.width(), c.width);
        EXPECT_EQ(scanned.height(), c.height);
    }
}

TEST(JpegTransform, FourQuarterTurnsGiveTheSamePixels)
{
    const pix::image source(load("square.jpg"));  // 64 x 48: whole blocks
    pix::image turned = source;
    // The sides go 64 x 48, 48 x 64 and back, twice; an edge trimmed in any turn would leave a
    // smaller picture.
    for (int i = 0; i < 4; ++i)
        turned = pix::rotated_clockwise(turned);
    EXPECT_EQ(turned.width(), 64u);
    pix::codecs c;
    const pix::surface a = c.image_to_surface(source);
    const pix::surface b = c.image_to_surface(turned);
    ASSERT_TRUE(a.is_valid());
    ASSERT_TRUE(b.is_valid());
    // Only width * 4 bytes of each row are compared, since padding up to the stride is not part of
    // the picture.
    for (int y = 0; y < a.height; ++y)
        ASSERT_EQ(0, std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width) * 4)) << "row " << y;
    // One quarter turn moves the top-left pixel to the top-right.
    const pix::surface once = c.image_to_surface(pix::rotated_clockwise(source));
    EXPECT_EQ(test_pictures::pixel(once, once.width - 1, 0), test_pictures::pixel(a, 0, 0));
}

TEST(JpegTransform, KeepsMarkersInOrderAndCorrectsTheExif)
{
    const test_support::temp_folder folder;
    const std::string source = test_pictures::path("turn.jpg");
    const pix::image turned =
        pix::transform_jpeg(pix::image(load("turn.jpg")), jpeg_transform_code::rotate_90, /*trim_edges=*/true);
    const std::string target = folder.write("turned.jpg", std::string(reinterpret_cast<const char*>(turned.bytes().data()), turned.bytes().size()));

    const std::vector<std::string> before = markers(source);
    // The count is asserted first: if exiftool printed nothing for either file, two empty lists
    // would compare equal below.
    ASSERT_EQ(before.size(), 4u);  // Exif, IPTC, XMP, comment
    EXPECT_EQ(markers(target), before);
    // -s3 prints bare values and -n prints them as numbers. Orientation has to be 1, because the
    // pixels themselves are turned and a viewer would otherwise turn them again; the recorded size
    // is the trimmed one, 1488 x 1000.
    EXPECT_EQ(exiftool("-s3 -n -Orientation -ExifImageWidth -ExifImageHeight -Make -Comment -Keywords -Title", target),
              "1\n1488\n1000\nTessa\nturn me\nturned\nTurned\n");
}

TEST(JpegTransform, RefusesWhatItCannotTurn)
{
    EXPECT_THROW((void)pix::transform_jpeg(pix::image(load("opaque.png")), jpeg_transform_code::rotate_90), pix::jpeg_exception);
    EXPECT_THROW((void)pix::transform_jpeg(pix::image(load("turn.jpg", 300)), jpeg_transform_code::rotate_90), pix::jpeg_exception);
    EXPECT_THROW((void)pix::transform_jpeg(pix::image(load("square.jpg")), static_cast<jpeg_transform_code>(8)), pix::jpeg_exception);
    // A header claiming 65000 x 65000 pixels is refused before any work.
    std::string huge = test_support::read_file(test_pictures::path("square.jpg"));
    // FF C0 marks the frame header of a baseline JPEG; the four bytes from offset 5 are height and
    // width, each FD E8, or 65000.
    const std::size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    huge.replace(sof + 5, 4, "\xFD\xE8\xFD\xE8");
    EXPECT_THROW((void)pix::transform_jpeg(pix::image(test_pictures::blob_of(huge)), jpeg_transform_code::rotate_90),
                 pix::jpeg_exception);
    // A picture that is no JPEG turns into an unchanged copy.
    const pix::image png(load("opaque.png"));
    const pix::image same = pix::rotated_clockwise(png);
    // Equal addresses mean that the copy shares the bytes. The width stays 30 as well, whereas
    // transform_jpeg throws for the same PNG.
    EXPECT_EQ(same.bytes().data(), png.bytes().data());
    EXPECT_EQ(same.width(), 30u);
}

pix::image image_of(const std::string& bytes)
{
    return pix::image(test_pictures::blob_of(bytes));
}

std::string text_of(const pix::image& picture)
{
    return std::string(reinterpret_cast<const char*>(picture.bytes().data()), picture.bytes().size());
}

TEST(JpegTransform, MovesBlocksOnlyWhereEveryOneMovesExactly)
{
    // 800 x 600 at 4:2:0: whole 16-pixel blocks across, half a block down.
    const pix::image source = image_of(test_support::oriented_jpeg(800, 600, 0));
    // The height is 37 blocks of 16 and 8 pixels over, so the transforms that mirror it are
    // inexact: flip_vertical, transverse, rotate_90 and rotate_180. The 800 pixels across are
    // exactly 50 blocks, so mirroring them loses nothing.
    const struct {
        jpeg_transform_code code;
        bool exact;
    } cases[] = {
        {jpeg_transform_code::none, true},          {jpeg_transform_code::flip_horizontal, true},
        {jpeg_transform_code::flip_vertical, false}, {jpeg_transform_code::transpose, true},
        {jpeg_transform_code::transverse, false},    {jpeg_transform_code::rotate_90, false},
        {jpeg_transform_code::rotate_180, false},    {jpeg_transform_code::rotate_270, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(pix::transforms_exactly(source, c.code), c.exact);
        if (!c.exact) {
            // trim_edges is left out here, and the default refuses instead of cutting the partial
            // blocks off.
            EXPECT_THROW((void)pix::transform_jpeg(source, c.code), pix::jpeg_exception) << "no edge is dropped";
            continue;
        }
        const pix::image out = pix::transform_jpeg(source, c.code);
        const bool sideways = c.code == jpeg_transform_code::transpose || c.code == jpeg_transform_code::rotate_270;
        EXPECT_EQ(out.width(), sideways ? 600u : 800u);
        EXPECT_EQ(out.height(), sideways ? 800u : 600u);
    }
}

// Every way a photo can be shown, on pictures whose sides are whole blocks,
// half a block and odd: the result looks, in ImageMagick, as the source
// does with the orientation tag of that transform, and keeps its size.
TEST(OrientedJpeg, ShowsEveryTransformWholeAsItsOrientationTagWould)
{
    const test_support::temp_folder folder;
    const struct {
        int width, height;
    } sizes[] = {{96, 64}, {800, 600}, {101, 75}};
    for (const auto& size : sizes) {
        for (int o = 1; o <= 8; ++o) {
            const jpeg_transform_code code = pix::transform_for_orientation(o);
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " orientation " +
                         std::to_string(o));
            const std::string plain = test_support::oriented_jpeg(size.width, size.height, 0);
            const pix::image out = pix::oriented_jpeg(image_of(plain), code);
            const std::string got = folder.write("got.jpg", text_of(out));
            const std::string tagged = folder.write("tagged.jpg", test_support::oriented_jpeg(size.width, size.height, o));
            // Both files are read upright, since got may carry a tag itself: where blocks cannot
            // move exactly, as with 101 x 75, oriented_jpeg sets the orientation and leaves the
            // pixels alone. Comparing upright pictures treats both ways alike.
            const test_support::rgb_picture a = test_support::magick_upright(got);
            const test_support::rgb_picture b = test_support::magick_upright(tagged);
            ASSERT_EQ(a.width, b.width);
            ASSERT_EQ(a.height, b.height);
            const test_support::picture_difference d = test_support::difference(a, b);
            EXPECT_LT(d.whole, 0.5) << "nothing encoded again";
            EXPECT_LT(d.edges, 1.0);
            EXPECT_LE(out.bytes().size(), plain.size() + 36) << "optimised: never larger than the tag it may add";
        }
    }
}

// The tags exiftool reads from a file, without the file system's and its
// own (name, size, dates), one "[group] name : value" line each.
std::vector<std::string> tags_of(const std::string& file)
{
    std::vector<std::string> out;
    const std::string listing = exiftool("-a -G1 -s -n", file);
    std::size_t at = 0;
    while (at < listing.size()) {
        // Without a final newline end is the listing's size, and at = end + 1 then lies beyond it
        // and stops the loop.
        const std::size_t end = std::min(listing.find('\n', at), listing.size());
        const std::string line = listing.substr(at, end - at);
        at = end + 1;
        // These groups vary with the file's name, dates and size, so keeping them would make
        // before.jpg and after.jpg differ even with equal tags.
        if (line.rfind("[System]", 0) != 0 && line.rfind("[File]", 0) != 0 && line.rfind("[ExifTool]", 0) != 0)
            out.push_back(line);
    }
    return out;
}

// An EXIF block without an Orientation entry (Software, 0x0131, stands in
// its place) on a photo whose blocks cannot move exactly: the entry is
// added, every other tag and every pixel stay as they were.
TEST(OrientedJpeg, AddsTheOrientationToAnExifWithoutOne)
{
    std::string bytes = test_support::oriented_jpeg(101, 75, 6);
    // The entry starts with tag 0x0112 and type 3, low byte first. The length 4 is given because
    // the last byte is zero, which would otherwise end the literal after three bytes.
    const std::size_t entry = bytes.find(std::string("\x12\x01\x03\x00", 4));
    ASSERT_NE(entry, std::string::npos);
    // Overwriting the low byte alone turns 0x0112 into 0x0131; the entry's size and the offsets
    // after it stay valid.
    bytes[entry] = 0x31;
    const test_support::temp_folder folder;
    const std::string before = folder.write("before.jpg", bytes);
    pix::codecs c;
    // This checks the patch: the file was made with orientation 6, and reading 1 shows that its
    // entry is gone.
    ASSERT_EQ(c.picture_orientation(image_of(bytes)), 1);

    // Neither 101 nor 75 is a multiple of 8, so a quarter turn cannot move whole blocks and the
    // tag has to carry it; rotate_90 corresponds to orientation 6.
    const pix::image out = pix::oriented_jpeg(image_of(bytes), jpeg_transform_code::rotate_90);
    const std::string after = folder.write("after.jpg", text_of(out));
    EXPECT_EQ(c.picture_orientation(out), 6);
    std::vector<std::string> expected = tags_of(before);
    const auto software = std::find_if(expected.begin(), expected.end(),
                                       [](const std::string& line) { return line.find("Software") != std::string::npos; });
    ASSERT_NE(software, expected.end());
    // insert places the line before Software, because IFD entries stand in ascending tag order and
    // 0x0112 comes before 0x0131. Comparing whole lists then checks the order as well as the
    // values.
    expected.insert(software, "[IFD0]          Orientation                     : 6");
    EXPECT_EQ(tags_of(after), expected);

    const pix::surface a = c.image_to_surface(image_of(bytes));
    const pix::surface b = c.image_to_surface(out);
    ASSERT_TRUE(a.is_valid());
    // The stored pixels keep 101 x 75, since image_to_surface does not apply the tag; only viewers
    // that honour it show the photo turned.
    ASSERT_EQ(b.width, a.width);
    ASSERT_EQ(b.height, a.height);
    for (int y = 0; y < a.height; ++y)
        ASSERT_EQ(0, std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width) * 4)) << "row " << y;
}

TEST(OptimizedJpeg, SmallerWithTheSamePixelsAndMarkers)
{
    const std::string source = test_support::oriented_jpeg(640, 480, 6);
    const te::blob out = pix::optimized_jpeg(std::span(reinterpret_cast<const std::uint8_t*>(source.data()), source.size()));
    // The size must drop while the decoded pixels stay equal, so the saving cannot come from a
    // lower quality.
    EXPECT_LT(out.size(), source.size());
    pix::codecs c;
    const pix::surface a = c.image_to_surface(image_of(source));
    const pix::surface b = c.image_to_surface(pix::image(out));
    ASSERT_TRUE(a.is_valid());
    ASSERT_EQ(a.height, b.height);
    for (int y = 0; y < a.height; ++y)
        ASSERT_EQ(0, std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width) * 4)) << "row " << y;
    EXPECT_EQ(c.picture_orientation(pix::image(out)), 6) << "the EXIF segment is carried";
    // Bytes that are no JPEG are refused.
    const std::string junk = "not a picture";
    EXPECT_THROW((void)pix::optimized_jpeg(std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size())),
                 pix::jpeg_exception);
}

TEST(EstimatedJpegQuality, ReadsTheQualityLibjpegWroteAndZeroForJunk)
{
    for (const int quality : {10, 50, 75, 80, 90, 95, 100}) {
        const std::string bytes = test_support::oriented_jpeg(64, 48, 0, quality);
        EXPECT_EQ(pix::estimated_jpeg_quality(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
                  quality);
    }
    const std::string junk = "not a picture";
    // Junk gives 0 here, where optimized_jpeg throws. libjpeg's qualities run from 1 to 100, so 0
    // cannot be mistaken for an estimate.
    EXPECT_EQ(pix::estimated_jpeg_quality(std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size())), 0);
}

}  // namespace
