// Tests of lossless JPEG transforms: trimmed sizes, exact pixels after four
// quarter turns, markers kept in order and the EXIF corrected (read back by
// exiftool, an independent reader).
#include "media/jpeg_transform.h"

#include "media/codecs.h"
#include "media/jpeg_exception.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using pix::jpeg_transform_code;
using test_pictures::load;

// What `exiftool ARGS FILE` prints.
std::string exiftool(const std::string& args, const std::string& file)
{
    const std::string command = "exiftool " + args + " '" + file + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        out += buffer;
    return out;
}

// The marker lines (APPn and COM, with their lengths) of exiftool's verbose
// listing, the JFIF APP0 left out: the encoder writes its own.
std::vector<std::string> markers(const std::string& file)
{
    std::vector<std::string> out;
    const std::string listing = exiftool("-v1", file);
    std::size_t at = 0;
    while ((at = listing.find("JPEG ", at)) != std::string::npos) {
        const std::size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end - at);
        at = end;
        if ((line.rfind("JPEG APP", 0) == 0 && line.rfind("JPEG APP0 ", 0) != 0) || line.rfind("JPEG COM", 0) == 0)
            out.push_back(line);
    }
    return out;
}

TEST(JpegTransform, TrimsPartialBlocksAndSwapsSides)
{
    const pix::image source(load("turn.jpg"));  // 1000 x 1501, 2x2 subsampling
    ASSERT_EQ(source.width(), 1000u);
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
        const pix::image out = pix::transform_jpeg(source, c.code);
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
    for (int i = 0; i < 4; ++i)
        turned = pix::rotated_clockwise(turned);
    EXPECT_EQ(turned.width(), 64u);
    pix::codecs c;
    const pix::surface a = c.image_to_surface(source);
    const pix::surface b = c.image_to_surface(turned);
    ASSERT_TRUE(a.is_valid());
    ASSERT_TRUE(b.is_valid());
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
    const pix::image turned = pix::transform_jpeg(pix::image(load("turn.jpg")), jpeg_transform_code::rotate_90);
    const std::string target = folder.write("turned.jpg", std::string(reinterpret_cast<const char*>(turned.bytes().data()), turned.bytes().size()));

    const std::vector<std::string> before = markers(source);
    ASSERT_EQ(before.size(), 4u);  // Exif, IPTC, XMP, comment
    EXPECT_EQ(markers(target), before);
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
    const std::size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    huge.replace(sof + 5, 4, "\xFD\xE8\xFD\xE8");
    EXPECT_THROW((void)pix::transform_jpeg(pix::image(test_pictures::blob_of(huge)), jpeg_transform_code::rotate_90),
                 pix::jpeg_exception);
    // A picture that is no JPEG turns into an unchanged copy.
    const pix::image png(load("opaque.png"));
    const pix::image same = pix::rotated_clockwise(png);
    EXPECT_EQ(same.bytes().data(), png.bytes().data());
    EXPECT_EQ(same.width(), 30u);
}

}  // namespace
