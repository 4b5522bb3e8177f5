// Tests of decoded pictures: stride rule, size checks before allocation.
#include "media/surface.h"
#include "media/surface_transform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Width 5 needs 20 bytes a row and gets 32, width 301 needs 1204 and gets 1216; widths 4 and 8
// already fill a multiple of 16 and must gain nothing.
TEST(Surface, StrideIsFourBytesAPixelRoundedUpToSixteen)
{
    const struct {
        int width;
        int stride;
    } cases[] = {{1, 16}, {4, 16}, {5, 32}, {8, 32}, {300, 1200}, {301, 1216}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        pix::surface s;
        ASSERT_TRUE(s.allocate(c.width, 3, false));
        EXPECT_EQ(s.stride, c.stride);
        // The block holds 16 bytes beyond its last row: width 5 with 3 rows gives 32 x 3 + 16 =
        // 112.
        EXPECT_EQ(s.pixels.size(), static_cast<std::uint32_t>(c.stride * 3 + 16));
        // The stride was just found to be a multiple of 16, so an aligned row 1 means that the
        // block itself starts aligned.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.row(1)) % 16, 0u);
        EXPECT_TRUE(s.is_valid());
    }
}

TEST(Surface, RefusesSizesBeforeAllocating)
{
    // The sides are 64-bit so that their product can be judged without wrapping: 20000 x 20000 x 4
    // is 1.6 billion bytes, while 65536 x 65536 is 2^32, which 32 bits would hold as 0.
    const struct {
        const char* name;
        std::int64_t width;
        std::int64_t height;
    } cases[] = {
        {"zero width", 0, 10},
        {"negative height", 10, -1},
        {"over a gigabyte", 20000, 20000},
        {"product wraps 32 bits", 65536, 65536},
        {"one huge side", std::int64_t{1} << 31, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(pix::surface::is_allocatable(c.width, c.height));
    }
    pix::surface s;
    ASSERT_TRUE(s.allocate(2, 2, true));
    // This second holder keeps the old block alive, so a new block could not land at the same
    // address and pass the pointer check below.
    const te::blob before = s.pixels;
    EXPECT_FALSE(s.allocate(70000, 70000, false));
    EXPECT_EQ(s.width, 2);  // unchanged after a refusal
    EXPECT_EQ(s.pixels.data(), before.data());
    // At 4 bytes a pixel this is exactly 2^30 bytes, which is still accepted.
    EXPECT_TRUE(pix::surface::is_allocatable(16384, 16384));
}

// The limit is 16384 pixels for each encoded byte, inclusive. The blank scan's 31744 bytes allow
// about 520 million pixels against its 256 million; 59 bytes allow only 966656.
TEST(Surface, PlausibleSizesForTheirEncodedBytes)
{
    const struct {
        const char* name;
        std::int64_t width;
        std::int64_t height;
        std::uint64_t bytes;
        bool plausible;
    } cases[] = {
        {"camera JPEG", 6000, 4000, 9000000, true},
        {"blank 1-bit scan, 31 KiB", 16000, 16000, 31 * 1024, true},
        {"59 header bytes claiming 16000 x 16000", 16000, 16000, 59, false},
        {"exactly the limit", 16384, 1, 1, true},
        {"one pixel over", 16385, 1, 1, false},
        {"no bytes", 1, 1, 0, false},
        {"no pixels", 0, 10, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pix::surface::is_plausible(c.width, c.height, c.bytes), c.plausible);
    }
}

TEST(Surface, CopiesShareTheirPixels)
{
    pix::surface a;
    ASSERT_TRUE(a.allocate(4, 4, true));
    const pix::surface b = a;
    EXPECT_EQ(a.pixels.data(), b.pixels.data());
    ASSERT_TRUE(a.allocate(4, 4, true));  // a fresh block; the copy keeps the old
    EXPECT_NE(a.pixels.data(), b.pixels.data());
    EXPECT_FALSE(pix::surface().is_valid());
}

// The EXIF orientations by where each shown pixel (x, y) comes from in a
// stored picture of w x h: the standard's eight cases written out.
struct orientation_case {
    const char* name;
    int orientation;
    // Both functions take a shown position but the stored picture's w and h, so for orientations 5
    // to 8 x stays below h and y below w.
    int (*from_x)(int x, int y, int w, int h);
    int (*from_y)(int x, int y, int w, int h);
};

const orientation_case orientation_cases[] = {
    {"Normal", 1, [](int x, int, int, int) { return x; }, [](int, int y, int, int) { return y; }},
    {"MirrorLeftRight", 2, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int) { return y; }},
    {"Half", 3, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int h) { return h - 1 - y; }},
    {"MirrorTopBottom", 4, [](int x, int, int, int) { return x; }, [](int, int y, int, int h) { return h - 1 - y; }},
    {"Transpose", 5, [](int, int y, int, int) { return y; }, [](int x, int, int, int) { return x; }},
    {"QuarterClockwise", 6, [](int, int y, int, int) { return y; }, [](int x, int, int, int h) { return h - 1 - x; }},
    {"Transverse", 7, [](int, int y, int w, int) { return w - 1 - y; },
     [](int x, int, int, int h) { return h - 1 - x; }},
    {"QuarterAnticlockwise", 8, [](int, int y, int w, int) { return w - 1 - y; },
     [](int x, int, int, int) { return x; }},
};

class Upright : public testing::TestWithParam<orientation_case> {};

TEST_P(Upright, ShowsEachStoredPixelWhereTheOrientationPutsIt)
{
    const orientation_case& c = GetParam();
    // The sides differ so that a missing swap shows: orientations 5 to 8 turn 3 x 2 into 2 x 3.
    constexpr int w = 3;
    constexpr int h = 2;
    pix::surface stored;
    ASSERT_TRUE(stored.allocate(w, h, false));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The value names the stored position and is unique while x stays below 10: here 0, 1,
            // 2, 10, 11 and 12.
            const std::uint32_t v = static_cast<std::uint32_t>(10 * y + x);
            std::memcpy(stored.row(y) + x * 4, &v, 4);
        }
    const pix::surface shown = pix::upright(stored, c.orientation);
    const bool sideways = c.orientation >= 5;
    EXPECT_EQ(pix::is_sideways_orientation(c.orientation), sideways);
    ASSERT_EQ(shown.width, sideways ? h : w);
    ASSERT_EQ(shown.height, sideways ? w : h);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            std::uint32_t v = 0;
            std::memcpy(&v, shown.row(y) + x * 4, 4);
            // For orientation 6, shown (0, 0) comes from stored (0, 1), so v is 10; for
            // orientation 8 it comes from (2, 0), so v is 2.
            EXPECT_EQ(v, static_cast<std::uint32_t>(10 * c.from_y(x, y, w, h) + c.from_x(x, y, w, h)))
                << "at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Exif, Upright, testing::ValuesIn(orientation_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
