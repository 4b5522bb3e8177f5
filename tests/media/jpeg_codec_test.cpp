// Tests of the JPEG decoder and encoder: reduced decoding, CMYK, data that
// ends early, bytes that are no JPEG, and the encoder's limits.
#include "media/jpeg_decoder.h"
#include "media/jpeg_encoder.h"
#include "media/jpeg_exception.h"

#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test_pictures::load;
using test_pictures::pixel;

// Decodes every row of the started picture; the rows decoded.
int read_rows(pix::jpeg_decoder& decoder, pix::surface& out)
{
    // The size comes from the started decoder, so start must have succeeded first. A result of -1
    // means a failed allocation, while 0 means that no row was decoded.
    if (!out.allocate(decoder.output_width(), decoder.output_height(), false))
        return -1;
    int done = 0;
    while (done < out.height) {
        std::uint8_t* rows[16];
        // Row pointers go out in bands of at most 16, the size of the array. For 375 rows that is
        // 23 full bands and a last one of 7.
        const int band = std::min(16, out.height - done);
        for (int i = 0; i < band; ++i)
            rows[i] = out.row(done + i);
        // The decoder may deliver fewer rows than asked, so done advances by n and the next
        // pointers start right after the rows already written. Zero or less ends the loop, and the
        // caller sees a count below out.height.
        const int n = decoder.read_rows(rows, band);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

te::blob flat_jpeg(int width, int height)
{
    pix::jpeg_encoder encoder;
    const pix::surface s = test_pictures::filled(width, height, {90, 120, 150, 0}, false);
    return encoder.encode(width, height, s.stride, s.pixels.data(), 50);
}

TEST(JpegDecoder, ChoosesTheLargestReductionThatCoversTheFit)
{
    const te::blob large = load("large.jpg");    // 4000 x 3000
    const te::blob exact = flat_jpeg(2400, 1600);
    const te::blob small = load("square.jpg");   // 64 x 48
    // 1024 x 683 fits 300 x 300 at about 300 x 200. Three eighths would give 384 x 257, which
    // covers that, yet the table expects a half: 512 x 342, because 683 / 2 = 341.5 is rounded up.
    const te::blob preview = flat_jpeg(1024, 683);
    const struct {
        const char* name;
        const te::blob& bytes;
        pix::sizei target;
        int denominator;
        pix::sizei expected;
    } cases[] = {
        {"an eighth covers 300 x 225", large, {300, 300}, 0, {500, 375}},
        {"an eighth is exactly the fit", exact, {300, 300}, 0, {300, 200}},
        {"a quarter for 1000 wide", large, {1000, 1000}, 0, {1000, 750}},
        // Eighths between the powers of two, but a half where three eighths
        // would do (3/8 decodes slower than 1/2).
        {"a half, not three eighths, for 300 x 200", preview, {300, 300}, 0, {512, 342}},
        {"a half, not three eighths, for a 1440 x 1080 view", large, {1440, 1080}, 0, {2000, 1500}},
        {"five eighths cover 2400 x 1800", large, {2400, 2400}, 0, {2500, 1875}},
        {"seven eighths, not the full size", large, {3400, 3400}, 0, {3500, 2625}},
        {"a side one pixel short of an eighth takes the next", exact, {301, 301}, 0, {600, 400}},
        {"smaller than the target keeps its size", small, {300, 300}, 0, {64, 48}},
        {"denominator without target", large, {0, 0}, 4, {1000, 750}},
        {"denominator 0 is full size", large, {0, 0}, 0, {4000, 3000}},
    };
    pix::jpeg_decoder decoder;
    // The reduced sides must reach the fitted ones. Into 301 x 301, the 2400 x 1600 picture fits
    // at about 301 x 201; an eighth is 300 wide, one short, so two eighths, 600 x 400, is taken.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(decoder.start(pix::const_buffer(c.bytes), c.target, c.denominator));
        EXPECT_EQ(decoder.output_width(), c.expected.cx);
        EXPECT_EQ(decoder.output_height(), c.expected.cy);
        decoder.close();  // aborts: no rows read
    }
}

TEST(JpegDecoder, ConvertsAdobeCmykToBgr)
{
    pix::jpeg_decoder decoder;
    const te::blob bytes = load("cmyk.jpg");  // left white, right cyan
    ASSERT_TRUE(decoder.start_full(bytes));
    pix::surface s;
    ASSERT_EQ(read_rows(decoder, s), 8);
    decoder.close();
    EXPECT_EQ(pixel(s, 1, 1), (std::array<int, 4>{254, 254, 254, 0}));
    const auto cyan = pixel(s, 13, 4);
    // In blue, green, red order cyan has its first two channels high. Swapping red and blue would
    // give yellow, with a low first channel, so these bounds also pin the channel order.
    EXPECT_GT(cyan[0], 230);  // blue
    EXPECT_GT(cyan[1], 230);  // green
    EXPECT_LT(cyan[2], 30);   // red
    EXPECT_EQ(cyan[3], 0);
}

TEST(JpegDecoder, DataCutInTheEntropyCodedPartGivesTheRowsBeforeTheCut)
{
    const te::blob whole = load("large.jpg");
    // The product is formed before the division; 6 / 10 on its own would be 0 in integer
    // arithmetic.
    const te::blob cut = load("large.jpg", whole.size() * 6 / 10);
    pix::jpeg_decoder decoder;
    ASSERT_TRUE(decoder.start(pix::const_buffer(cut), {0, 0}, 8));
    pix::surface partial;
    const int rows = read_rows(decoder, partial);
    EXPECT_GT(rows, 0);
    // At an eighth, 3000 rows become 375. Fewer must come back, so the decoder reports the loss
    // through the row count and does not fill up the missing rows itself.
    EXPECT_LT(rows, 375);
    decoder.close();
    // The same decoder decodes the next picture whole.
    ASSERT_TRUE(decoder.start(pix::const_buffer(whole), {0, 0}, 8));
    pix::surface full;
    EXPECT_EQ(read_rows(decoder, full), 375);
    decoder.close();
    EXPECT_EQ(pixel(full, 250, 0)[0], pixel(partial, 250, 0)[0]);
}

TEST(JpegDecoder, HeaderCutShortOrNoBytesAtAllFailsCleanly)
{
    pix::jpeg_decoder decoder;
    const te::blob head = load("large.jpg", 100);
    // Data that runs out makes start return false; bytes of another format make it throw, as the
    // PNG test below shows. Callers have to handle both.
    EXPECT_FALSE(decoder.start(pix::const_buffer(head), {0, 0}, 0));
    // close follows the failed start as well, before the same decoder is started again.
    decoder.close();
    EXPECT_FALSE(decoder.start(pix::const_buffer(), {0, 0}, 0));
    decoder.close();
    // A progressive picture whose later scans are missing does not start.
    const te::blob progressive = load("progressive.jpg");
    const te::blob cut = load("progressive.jpg", progressive.size() / 2);
    EXPECT_FALSE(decoder.start(pix::const_buffer(cut), {0, 0}, 0));
    decoder.close();
    ASSERT_TRUE(decoder.start_full(progressive));
    pix::surface s;
    EXPECT_EQ(read_rows(decoder, s), 192);
    decoder.close();
}

TEST(JpegDecoder, BytesThatAreNoJpegThrowAndLeaveTheDecoderUsable)
{
    pix::jpeg_decoder decoder;
    const te::blob png = load("opaque.png");
    EXPECT_THROW((void)decoder.start(pix::const_buffer(png), {0, 0}, 0), pix::jpeg_exception);
    decoder.close();
    const te::blob good = load("square.jpg");
    ASSERT_TRUE(decoder.start_full(good));
    EXPECT_EQ(decoder.output_width(), 64);
    decoder.close();
}

TEST(JpegDecoder, HugeProgressiveHeaderIsRefusedBeforeItsMemory)
{
    // The progressive fixture claiming 65000 x 65000 pixels: its coefficient
    // buffers would need about 12 GiB, more than the decoder may use.
    std::string bytes = test_support::read_file(test_pictures::path("progressive.jpg"));
    // FF C2 marks the frame header of a progressive JPEG. After the two marker bytes come two of
    // length and one of precision, so height starts at offset 5 and width at 7, high byte first:
    // FD E8 is 65000.
    const std::size_t sof = bytes.find("\xFF\xC2");
    ASSERT_NE(sof, std::string::npos);
    bytes.replace(sof + 5, 4, "\xFD\xE8\xFD\xE8");  // height, width
    const te::blob huge = test_pictures::blob_of(bytes);
    pix::jpeg_decoder decoder;
    EXPECT_THROW((void)decoder.start(pix::const_buffer(huge), {0, 0}, 0), pix::jpeg_exception);
    decoder.close();
}

TEST(JpegEncoder, RoundTripsAndClampsTheQuality)
{
    pix::jpeg_encoder encoder;
    const pix::surface s = test_pictures::filled(40, 20, {200, 100, 50, 0}, false);
    const auto encode = [&](int quality) { return encoder.encode(40, 20, s.stride, s.pixels.data(), quality); };
    const te::blob first = encode(90);
    const te::blob second = encode(10);
    ASSERT_GT(first.size(), 2u);
    EXPECT_EQ(first.data()[0], 0xFF);
    EXPECT_EQ(first.data()[1], 0xD8);
    EXPECT_NE(first.data(), second.data());  // each picture is its own blob
    // Sizes are compared first, since std::equal would otherwise read past the end of a shorter b.
    const auto same = [](const te::blob& a, const te::blob& b) {
        return a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data());
    };
    EXPECT_TRUE(same(encode(0), encode(1)));
    EXPECT_TRUE(same(encode(150), encode(100)));
    // Encodes at other qualities ran in between; equal bytes show that they leave no setting
    // behind in the encoder.
    EXPECT_TRUE(same(first, encode(90)));

    pix::jpeg_decoder decoder;
    ASSERT_TRUE(decoder.start_full(first));
    pix::surface back;
    ASSERT_EQ(read_rows(decoder, back), 20);
    decoder.close();
    const auto p = pixel(back, 20, 10);
    EXPECT_NEAR(p[0], 200, 3);
    EXPECT_NEAR(p[1], 100, 3);
    EXPECT_NEAR(p[2], 50, 3);
}

TEST(JpegEncoder, EmptyOrUnfinishedPicturesGiveNoBytes)
{
    pix::jpeg_encoder encoder;
    const pix::surface s = test_pictures::filled(8, 8, {1, 2, 3, 0}, false);
    EXPECT_THROW((void)encoder.encode(8, 0, s.stride, s.pixels.data(), 90), pix::jpeg_exception);
    encoder.start(8, 8, 90);
    const std::uint8_t* rows[2] = {s.row(0), s.row(1)};
    EXPECT_EQ(encoder.write_rows(rows, 2), 2);
    // With 2 of 8 rows written, finish(true) drops the picture and returns an empty blob, while
    // finish(false) below throws in the same state.
    EXPECT_EQ(encoder.finish(true).size(), 0u);
    encoder.start(8, 8, 90);
    EXPECT_EQ(encoder.write_rows(rows, 2), 2);
    EXPECT_THROW((void)encoder.finish(false), pix::jpeg_exception);
    // The encoder still works afterwards.
    EXPECT_GT(encoder.encode(8, 8, s.stride, s.pixels.data(), 90).size(), 100u);
}

}  // namespace
