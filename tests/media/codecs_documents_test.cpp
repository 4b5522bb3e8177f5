// Tests of the file paths of Photoshop documents and camera raw files:
// thumbnails, file scans and encoded pictures through codecs, by the file's
// kind, as the catalogue asks for them.
#include "media/codecs.h"

#include "foundation/file_path.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs Photoshop and raw fixtures through the three ways codecs reads a file by path: a thumbnail
// fitted to a box, a scan for properties, and a whole picture as encoded bytes. The same file can
// give a different size each way, since a raw file holds a preview beside its sensor picture, and
// the tables pin down which one is used. Damaged copies then have to fail in both picture calls.
std::string fixture(const std::string& folder, const std::string& name)
{
    return std::string(TSV_FIXTURES_DIR) + "/" + folder + "/" + name;
}

TEST(CodecsDocuments, ThumbnailsOfDocumentsAndRawFiles)
{
    // Small pictures are not enlarged to the 300 x 300 box, so 7 x 4 stays. The large preview of
    // 1616 x 1080 is reduced by its width: 1080 * 300 / 1616 is about 200.
    const struct {
        const char* folder;
        const char* name;
        pix::sizei size;
        const char* format;
    } cases[] = {
        {"psd", "rgb-packbits.psd", {7, 4}, "PSD"},
        {"psd", "cmyk.psd", {7, 4}, "PSD"},
        {"raw", "camera.dng", {160, 120}, "RGBG"},
        {"raw", "camera-large.dng", {300, 200}, "RGBG"},
        {"raw", "camera-turned.dng", {120, 160}, "RGBG"},  // its preview turned upright
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        prop::set set;
        const auto out = c.thumbnail(te::file_path(fixture(k.folder, k.name)), set, {300, 300});
        ASSERT_TRUE(out) << out.text();
        EXPECT_EQ(out->width, k.size.cx);
        EXPECT_EQ(out->height, k.size.cy);
        EXPECT_FALSE(out->has_alpha);
        // Compares the characters, as comparing the two C strings directly would compare
        // addresses.
        EXPECT_STREQ(set.get_text(prop::format, ""), k.format);
    }
}

TEST(CodecsDocuments, ScansGiveTheFullPicturesDimensions)
{
    const struct {
        const char* folder;
        const char* name;
        std::pair<int, int> dimensions;
        const char* format;
        // The turned file reports orientation 6 with its dimensions still 64 x 48: a scan
        // describes the picture as stored, while the thumbnail comes out turned. The document's 0
        // is also the default used when the property is absent.
        int orientation;
    } cases[] = {
        // The preview comes first in this file, so its directories describe
        // a 1616 x 1080 picture.
        {"raw", "camera-large.dng", {64, 48}, "RGBG", 1},  // as its directory says
        {"raw", "camera-turned.dng", {64, 48}, "RGBG", 6},
        {"psd", "gray.psd", {7, 4}, "PSD", 0},
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        pix::image picture;
        prop::set set;
        EXPECT_TRUE(c.scan_metadata(te::file_path(fixture(k.folder, k.name)), picture, set));
        EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), k.dimensions);
        EXPECT_STREQ(set.get_text(prop::format, ""), k.format);
        EXPECT_EQ(set.get_int(prop::orientation, 0), k.orientation);
        EXPECT_STREQ(set.get_text(prop::camera, ""), k.folder == std::string("raw") ? "Fixture One" : "");
    }
}

TEST(CodecsDocuments, PicturesOfDocumentsAndRawFiles)
{
    // The sizes show which source was taken: camera.dng gives 64 x 48 here but 160 x 120 as a
    // thumbnail.
    const struct {
        const char* folder;
        const char* name;
        std::uint32_t width, height;
    } cases[] = {
        {"psd", "rgb16.psd", 7, 4},               // stored as a JPEG
        {"raw", "camera-large.dng", 1616, 1080},  // its preview
        {"raw", "camera.dng", 64, 48},            // developed
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        prop::set set;
        const auto loaded = c.load_image(te::file_path(fixture(k.folder, k.name)), set);
        ASSERT_TRUE(loaded) << loaded.text();
        const pix::image& picture = *loaded;
        EXPECT_EQ(picture.format(), pix::format_jpeg);
        EXPECT_EQ(picture.width(), k.width);
        EXPECT_EQ(picture.height(), k.height);
    }
}

TEST(CodecsDocuments, ShortOrBrokenFilesGiveNoPicture)
{
    const test_support::temp_folder folder;
    const std::string psd = test_support::read_file(fixture("psd", "rgb-packbits.psd"));
    const std::string dng = test_support::read_file(fixture("raw", "camera.dng"));
    // One byte more than 16 gets junk17.nef past the size limit, so its content has to be
    // rejected. The cut document keeps its header and loses its last 10 bytes.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"junk.dng", "0123456789abcdef"},  // 16 bytes: never examined
        {"junk.psd", "0123456789abcdef"},
        {"junk17.nef", "0123456789abcdefg"},
        {"cut.psd", psd.substr(0, psd.size() - 10)},
        {"header.dng", dng.substr(0, 200)},
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const te::file_path path(folder.write(k.name, k.bytes));
        prop::set set;
        // This call stands outside the try block: a thumbnail must report failure by its result,
        // not by throwing.
        EXPECT_FALSE(c.thumbnail(path, set, {300, 300}));
        // Stays false if load_image throws, so an exception and a failed result count alike.
        bool loaded = false;
        try {
            loaded = c.load_image(path, set).ok();
        } catch (const std::exception&) {  // a document cut short may throw
        }
        EXPECT_FALSE(loaded);
    }
}

}  // namespace
