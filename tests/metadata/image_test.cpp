// Tests of encoded pictures: format and size come from the bytes, copies
// share them.
#include "metadata/image.h"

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

}  // namespace
