// A scanner's frame bytes as a picture: grey and colour lines of 1, 8 and
// 16 bits a sample with padding, a part line dropped, and frames whose
// lines cannot hold their pixels refused.
#include "platform/scanner.h"

#include <gtest/gtest.h>

namespace scanner_test {

TEST(PictureFromScan, SamplesOfEveryDepthAndRefusedFrames)
{
    // 1 bit: 0b1010'0000 is black, white, black, white.
    const QImage bits = platform::picture_from_scan({0xA0, 0xFF, 0x50}, {false, 1, 1, 4});
    ASSERT_EQ(bits.size(), QSize(4, 3));
    EXPECT_EQ(bits.pixelColor(0, 0).value(), 0);
    EXPECT_EQ(bits.pixelColor(1, 0).value(), 255);
    EXPECT_EQ(bits.pixelColor(0, 2).value(), 255);

    // 16-bit colour, two pixels a line plus two padding bytes; the high byte
    // of each little-endian sample is kept; the half line at the end goes.
    std::vector<unsigned char> wide;
    for (int line = 0; line < 2; ++line) {
        for (int sample = 0; sample < 6; ++sample) {
            wide.push_back(0x11);
            wide.push_back(static_cast<unsigned char>(0x10 * (sample + 1) + line));
        }
        wide.push_back(0xEE);
        wide.push_back(0xEE);
    }
    wide.insert(wide.end(), 5, 0);
    const QImage colour = platform::picture_from_scan(wide, {true, 16, 14, 2});
    ASSERT_EQ(colour.size(), QSize(2, 2));
    EXPECT_EQ(colour.pixelColor(1, 1), QColor(0x41, 0x51, 0x61));

    const struct {
        const char* name;
        platform::scan_frame frame;
    } refused[] = {
        {"line too short", {true, 8, 5, 2}},
        {"one-bit colour", {true, 1, 8, 2}},
        {"four bits", {false, 4, 8, 2}},
        {"no pixels", {false, 8, 8, 0}},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(platform::picture_from_scan(std::vector<unsigned char>(64, 1), c.frame).isNull()) << c.name;
    EXPECT_TRUE(platform::picture_from_scan({1, 2, 3}, {false, 8, 4, 4}).isNull()) << "no whole line";
}

}  // namespace scanner_test
