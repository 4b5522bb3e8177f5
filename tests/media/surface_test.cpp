// Tests of decoded pictures: stride rule, size checks before allocation.
#include "media/surface.h"

#include <gtest/gtest.h>

namespace {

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
        EXPECT_EQ(s.pixels.size(), static_cast<std::uint32_t>(c.stride * 3 + 16));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.row(1)) % 16, 0u);
        EXPECT_TRUE(s.is_valid());
    }
}

TEST(Surface, RefusesSizesBeforeAllocating)
{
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
    const te::blob before = s.pixels;
    EXPECT_FALSE(s.allocate(70000, 70000, false));
    EXPECT_EQ(s.width, 2);  // unchanged after a refusal
    EXPECT_EQ(s.pixels.data(), before.data());
    EXPECT_TRUE(pix::surface::is_allocatable(16384, 16384));
}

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

}  // namespace
