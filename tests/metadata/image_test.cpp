// Tests of encoded pictures: format and size come from the bytes, copies
// share them; two JPEGs hold the same coded picture whatever their
// metadata.
#include "metadata/image.h"

#include "metadata/coded_picture.h"
#include "support/oriented_jpeg.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

te::blob blob_of(const std::string& bytes)
{
    te::blob b;
    b.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return b;
}

TEST(Image, ScansItsBytes)
{
    const struct {
        const char* file;
        pix::format_code format;
        std::uint32_t width;
        std::uint32_t height;
    } cases[] = {
        {"xmp.png", pix::format_png, 20, 10},
        {"camera.jpg", pix::format_jpeg, 64, 48},
        {"plain.bmp", pix::format_bmp, 30, 20},
        {"xmp.gif", pix::format_gif, 12, 34},
        {"big-endian.tif", pix::format_tiff, 40, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const te::blob bytes = blob_of(test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/photos/" + c.file));
        const pix::image picture(bytes);
        EXPECT_EQ(picture.format(), c.format);
        EXPECT_EQ(picture.width(), c.width);
        EXPECT_EQ(picture.height(), c.height);
        EXPECT_TRUE(picture.is_complete());
        EXPECT_EQ(picture.bytes().data(), bytes.data());  // shared, not copied
    }
}

TEST(Image, IncompleteWithoutFormatOrSize)
{
    EXPECT_FALSE(pix::image().is_complete());
    const pix::image text(blob_of("plain text that is no picture at all"));
    EXPECT_EQ(text.format(), pix::format_none);
    EXPECT_FALSE(text.is_complete());
    std::string jpeg_head("\xFF\xD8\xFF", 3);
    jpeg_head.resize(20, '\0');
    const pix::image sizeless(blob_of(jpeg_head));
    EXPECT_EQ(sizeless.format(), pix::format_jpeg);
    EXPECT_FALSE(sizeless.is_complete());
}

// Two JPEGs hold the same coded picture when every byte from the first
// segment that is neither APPn nor a comment is the same, whatever their
// metadata segments say; a file of another format never does.
TEST(Image, TheSameCodedPictureWhateverTheMetadataSays)
{
    const std::string six = test_support::oriented_jpeg(48, 32, 6);
    std::string commented = six;
    commented.insert(2, std::string("\xFF\xFE\x00\x05hey", 7));
    std::string flipped = six;
    flipped[six.size() - 3] = static_cast<char>(flipped[six.size() - 3] ^ 0x01);  // in the scan, before EOI
    const std::string png = test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/photos/xmp.png");
    const struct {
        const char* name;
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {"OrientationChanged", six, test_support::oriented_jpeg(48, 32, 3), true},
        {"ExifAdded", test_support::oriented_jpeg(48, 32, 0), six, true},
        {"CommentAdded", six, commented, true},
        {"EncodedAnew", six, test_support::oriented_jpeg(48, 32, 6, /*quality=*/60), false},
        {"OtherPixels", six, test_support::oriented_jpeg(32, 48, 6), false},
        {"CutShort", six, six.substr(0, six.size() - 10), false},
        {"OneByteOfTheScanChanged", six, flipped, false},
        {"NotAJpeg", png, png, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pix::image a(blob_of(c.a));
        const pix::image b(blob_of(c.b));
        EXPECT_EQ(pix::same_coded_picture(a, b), c.same);
        EXPECT_EQ(pix::same_coded_picture(b, a), c.same);
    }
}

}  // namespace
