// The embedded thumbnail of an EXIF block found and replaced: a smaller
// picture goes where the old one was, a larger one too when the old one
// ends the block, else after the block, the
// old bytes zeroed either way, only the offset and length entries change,
// and a block that cannot take the picture is refused.
#include "metadata/exif_thumbnail.h"

#include "byte_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace exif_thumbnail_test {

using test_bytes::bytes;
using test_bytes::tiff_builder;

constexpr std::uint32_t old_size = 64;

// A block of IFD0 (a Make) and IFD1 whose thumbnail, `old_size` bytes of
// 0xAB, follows the tables; the offset and length entries are `type`
// (SHORT or LONG).
bytes block_with_thumbnail(bool big_endian, std::uint16_t type, std::uint32_t after = 0)
{
    const auto make = [&](std::uint32_t offset) {
        tiff_builder t(big_endian);
        const int ifd0 = t.add_directory();
        const int ifd1 = t.add_directory();
        t.ascii(ifd0, 271, "Cameramaker").shorts(ifd1, 259, {6});
        if (type == 3)
            t.shorts(ifd1, 513, {static_cast<std::uint16_t>(offset)}).shorts(ifd1, 514, {old_size});
        else
            t.longs(ifd1, 513, {offset}).longs(ifd1, 514, {old_size});
        t.link(ifd0, ifd1);
        return t.build();
    };
    bytes block = make(make(0).size());
    block.insert(block.end(), old_size, 0xAB);
    block.insert(block.end(), after, 0xEE);  // other values after the picture
    return block;
}

struct replace_case {
    const char* name;
    bool big_endian;
    std::uint16_t type;
    std::uint32_t after;  // bytes of other values after the old picture
    std::uint32_t new_size;
    bool appended;
};

const replace_case replace_cases[] = {
    {"SmallerInPlace", false, 4, 10, 40, false},
    {"SameSizeInPlace", true, 4, 10, old_size, false},
    {"LargerAppended", false, 4, 10, 100, true},
    {"LargerAppendedBigEndian", true, 4, 11, 101, true},
    {"LargerInPlaceWhenLast", false, 4, 0, 100, false},
    {"ShortEntriesInPlace", false, 3, 0, 10, false},
};

class ExifThumbnailReplace : public testing::TestWithParam<replace_case> {};

TEST_P(ExifThumbnailReplace, WritesThePictureAndItsTwoEntriesOnly)
{
    const replace_case& c = GetParam();
    const bytes block = block_with_thumbnail(c.big_endian, c.type, c.after);
    const auto old_place = prop::exif::find_thumbnail(block);
    ASSERT_TRUE(old_place);
    ASSERT_EQ(old_place->size, old_size);
    const bytes picture(c.new_size, 0xCD);

    const auto written = prop::exif::with_thumbnail(block, picture, 65527);
    ASSERT_TRUE(written);
    const auto place = prop::exif::find_thumbnail(*written);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->size, c.new_size);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), written->begin() + static_cast<std::ptrdiff_t>(place->offset)));
    if (c.appended) {
        EXPECT_GE(place->offset, block.size());
        EXPECT_EQ(place->offset % 2, 0u);
    } else {
        EXPECT_EQ(place->offset, old_place->offset);
        EXPECT_EQ(written->size(), std::max<std::size_t>(block.size(), place->offset + c.new_size));
    }
    // Nothing of the old picture stays; every byte outside it and the two
    // entries' values is as it was.
    std::size_t changed = 0;
    const std::uint64_t old_end = old_place->offset + old_place->size;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const bool in_new = i >= place->offset && i < place->offset + place->size;
        if (i >= old_place->offset && i < old_end && !in_new)
            EXPECT_EQ((*written)[i], 0) << "at " << i;
        else if (!in_new && (*written)[i] != block[i])
            ++changed;
    }
    EXPECT_LE(changed, 8u) << "the offset and length values alone";
}

INSTANTIATE_TEST_SUITE_P(Blocks, ExifThumbnailReplace, testing::ValuesIn(replace_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExifThumbnailReplace, RefusesWhatTheBlockCannotTake)
{
    const bytes block = block_with_thumbnail(false, 4);
    const bytes larger(100, 0xCD);
    EXPECT_FALSE(prop::exif::with_thumbnail(block, larger, block.size() + 20)) << "past the largest size";
    EXPECT_FALSE(prop::exif::with_thumbnail(block, bytes{}, 65527)) << "no picture";
    const bytes shorts = block_with_thumbnail(false, 3);
    EXPECT_FALSE(prop::exif::with_thumbnail(shorts, bytes(70000, 1), 1 << 20)) << "a length a SHORT cannot hold";

    tiff_builder alone;
    alone.ascii(alone.add_directory(), 271, "Cameramaker");
    EXPECT_FALSE(prop::exif::find_thumbnail(alone.build())) << "no IFD1";
    bytes cut = block;
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(prop::exif::find_thumbnail(cut)) << "the picture runs past the block";
    EXPECT_FALSE(prop::exif::with_thumbnail(cut, larger, 65527));
}

}  // namespace exif_thumbnail_test
