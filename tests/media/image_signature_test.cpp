// Signatures of generated pictures: copies (turned, smaller, re-encoded) stay
// similar, other pictures do not; and the comparison's threshold arithmetic.
#include "media/image_signature.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// A BGRA picture with rows padded to 16 bytes, as decoded pictures are.
struct picture {
    int width = 0;
    int height = 0;
    // Bytes from one row to the next, which can be more than width * 4.
    std::ptrdiff_t stride = 0;
    std::vector<std::uint8_t> bytes;

    // The members are initialised in the order of their declaration, so stride has to stay above
    // bytes, whose size depends on it. A width of 3 needs 12 bytes and gets a stride of 16; a
    // width of 300 needs 1200, already a multiple of 16.
    picture(int w, int h) : width(w), height(h), stride((w * 4 + 15) / 16 * 16), bytes(stride * h) {}

    // Points at the blue byte of a pixel. The coordinates are not checked, so callers keep them
    // within the picture.
    std::uint8_t* at(int x, int y) { return bytes.data() + y * stride + x * 4; }
    const std::uint8_t* at(int x, int y) const { return bytes.data() + y * stride + x * 4; }

    void set(int x, int y, int b, int g, int r)
    {
        // Values are cut to a byte without clamping, so callers pass 0 to 255.
        std::uint8_t* p = at(x, y);
        p[0] = std::uint8_t(b);
        p[1] = std::uint8_t(g);
        p[2] = std::uint8_t(r);
        p[3] = 255;
    }

    te::image_signature signature() const
    {
        // The signature covers the largest centred square, reached by moving the start pointer
        // while the stride stays that of the full picture. For 300 x 200 the square starts at
        // column 50.
        const int side = std::min(width, height);
        return pix::calc_signature(at((width - side) / 2, (height - side) / 2), side, stride);
    }
};

std::uint8_t clamp_byte(double v)
{
    return std::uint8_t(std::clamp(v, 0.0, 255.0));
}

// A scene with waves, a bright disc near one corner and a dark bar, so that
// its gradients and its brightest corner are well defined.
picture make_scene(int side, double phase)
{
    picture p(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Positions are fractions of the side, so the scene looks the same at any size.
            const double u = double(x) / side;
            const double v = double(y) / side;
            // The phase moves only the waves. The disc and the bar stay put, so scenes with
            // different phases still have these in common.
            double grey = 110 + 50 * std::sin(u * 9 + phase) * std::cos(v * 7 - phase);
            // The disc lies at the top right with a radius of about 0.14 of the side. It replaces
            // the waves instead of adding to them, so its brightness does not depend on the phase.
            if ((u - 0.8) * (u - 0.8) + (v - 0.2) * (v - 0.2) < 0.02)
                grey = 240;
            if (u > 0.3 && u < 0.45 && v > 0.5 && v < 0.9)
                grey = 20;
            // The three channels differ, so the scene is not pure grey: the disc becomes 230, 240,
            // 255.
            p.set(x, y, clamp_byte(grey - 10), clamp_byte(grey), clamp_byte(grey + 15));
        }
    }
    return p;
}

picture turn_quarter_clockwise(const picture& src)
{
    // Width and height swap places. The pixel at (x, y) comes from column y and row height - 1 - x
    // of the source, so the new top left is the old bottom left.
    picture out(src.height, src.width);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            std::copy_n(src.at(y, src.height - 1 - x), 4, out.at(x, y));
    return out;
}

picture halve(const picture& src)
{
    // An odd last row or column is dropped, which keeps the 2 x 2 blocks below inside the source.
    picture out(src.width / 2, src.height / 2);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                const int sum = src.at(2 * x, 2 * y)[c] + src.at(2 * x + 1, 2 * y)[c]
                    + src.at(2 * x, 2 * y + 1)[c] + src.at(2 * x + 1, 2 * y + 1)[c];
                // Adding 2 rounds to nearest: a sum of 10 gives 3, where plain division would give
                // 2. Four bytes of 255 still give 255.
                out.at(x, y)[c] = std::uint8_t((sum + 2) / 4);
            }
        }
    }
    return out;
}

// Encodes to JPEG at `quality` and decodes again with libjpeg-turbo.
picture reencode(const picture& src, int quality)
{
    tjhandle encoder = tjInitCompress();
    // With a null buffer, the compressor allocates one itself and stores its address and size
    // here. It belongs to the library, so it is released with tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(encoder, src.bytes.data(), src.width, int(src.stride), src.height,
                                   TJPF_BGRA, &jpeg, &size, TJSAMP_420, quality, 0);
    // The result is kept and tested only after the handle is destroyed, so a throw does not leak
    // the encoder. Decoding below follows the same order.
    tjDestroy(encoder);
    if (failed)
        throw std::runtime_error("JPEG encoding failed");
    picture out(src.width, src.height);
    tjhandle decoder = tjInitDecompress();
    const int bad = tjDecompress2(decoder, jpeg, size, out.bytes.data(), out.width, int(out.stride),
                                  out.height, TJPF_BGRA, 0);
    tjDestroy(decoder);
    tjFree(jpeg);
    if (bad)
        throw std::runtime_error("JPEG decoding failed");
    return out;
}

// Gives the number behind a failed comparison for the messages. The bytes widen to int before
// subtracting, so negative gaps square correctly, and 64 gaps of 255 are far below the limit of an
// int.
int squared_gap(const te::image_signature& a, const te::image_signature& b)
{
    int sum = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i)
        sum += (a.bytes[i] - b.bytes[i]) * (a.bytes[i] - b.bytes[i]);
    return sum;
}

TEST(ImageSignature, CopiesOfAPictureAreSimilar)
{
    const picture original = make_scene(256, 0.0);
    const te::image_signature base = original.signature();
    // An empty signature would make the comparisons below say nothing about the picture, so the
    // test stops here.
    ASSERT_FALSE(base.is_empty());

    const picture quarter = turn_quarter_clockwise(original);
    const picture half = turn_quarter_clockwise(quarter);
    const picture three_quarters = turn_quarter_clockwise(half);
    const struct {
        const char* name;
        picture copy;
    } copies[] = {
        {"identical", original},
        {"quarter turn", quarter},
        {"half turn", half},
        {"three quarter turns", three_quarters},
        {"half size", halve(original)},
        {"re-encoded", reencode(original, 70)},
        {"half size and re-encoded", reencode(halve(original), 60)},
    };
    // Turned copies have to match without the comparison being told of the turn, so the signature
    // itself has to even out quarter turns.
    for (const auto& c : copies) {
        SCOPED_TRACE(c.name);
        const te::image_signature s = c.copy.signature();
        EXPECT_TRUE(te::signature_is_similar(base, s)) << "squared gap " << squared_gap(base, s);
        // Similar signatures can differ in their byte sums only up to this gap, which allows a
        // search to rule out candidates by the sum alone.
        EXPECT_LE(std::abs(base.byte_sum() - s.byte_sum()), te::max_similar_sum_gap);
    }
    // Computing it again from the same pixels gives the same bytes.
    EXPECT_EQ(original.signature(), base);
}

TEST(ImageSignature, DifferentPicturesAreNotSimilar)
{
    const te::image_signature a = make_scene(256, 0.0).signature();
    // The scene differs only in its waves, a harder case than two unrelated pictures.
    const te::image_signature b = make_scene(256, 2.0).signature();
    ASSERT_FALSE(b.is_empty());
    EXPECT_FALSE(te::signature_is_similar(a, b)) << "squared gap " << squared_gap(a, b);
}

TEST(ImageSignature, CentredSquareOfAWidePictureIsTheSquare)
{
    const picture square = make_scene(200, 0.5);
    picture wide(300, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x)
            wide.set(x, y, 0, 255, 0);
        // Copies the 800 bytes of pixels in a row, not a stride, because the two pictures have
        // different strides. The green left on both sides would change the signature if it were
        // read, and the comparison is exact.
        std::copy_n(square.at(0, y), 200 * 4, wide.at(50, y));
    }
    EXPECT_EQ(wide.signature(), square.signature());
}

TEST(ImageSignature, BlankTinyAndMissingPicturesHaveNoSignature)
{
    // A tinted but uniform picture has no gradients to describe, so its signature is empty.
    picture grey(160, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
            grey.set(x, y, 90, 91, 92);
    EXPECT_TRUE(grey.signature().is_empty());

    const picture tiny = make_scene(1, 0.0);
    EXPECT_TRUE(pix::calc_signature(tiny.at(0, 0), 1, tiny.stride).is_empty());
    // A null pointer with a valid side and a valid pointer with a side of 0 are both answered with
    // an empty signature.
    EXPECT_TRUE(pix::calc_signature(nullptr, 64, 256).is_empty());
    EXPECT_TRUE(pix::calc_signature(tiny.at(0, 0), 0, tiny.stride).is_empty());
}

TEST(ImageSignature, SmallSquaresStayInsideTheirPixels)
{
    // Sides 2 and 3 leave corners without pixels and a one-entry clamp range.
    // The same square alone and inside a bright frame must give the same
    // signature: a read past its pixels would see the frame.
    constexpr int border = 3;
    // At the largest side, 5, the values reach 4 * 60 = 240, so they still fit in a byte. The two
    // pictures have different strides as well, so the row step is tested along with the edges.
    for (int side = 2; side <= 5; ++side) {
        SCOPED_TRACE(side);
        picture alone(side, side);
        picture framed(side + 2 * border, side + 2 * border);
        for (int y = 0; y < framed.height; ++y)
            for (int x = 0; x < framed.width; ++x)
                framed.set(x, y, 250, 10, 250);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                alone.set(x, y, x * 60, y * 60, 200);
                framed.set(x + border, y + border, x * 60, y * 60, 200);
            }
        }
        EXPECT_EQ(pix::calc_signature(alone.at(0, 0), side, alone.stride),
                  pix::calc_signature(framed.at(border, border), side, framed.stride));
    }
}

TEST(ImageSignature, IntegralImageTurnsTheBrightCornerTopLeft)
{
    // 2 x 2 grey picture: 10 20 / 30 40 (top left, top right, bottom left,
    // bottom right); the entries are sums of the three colour bytes.
    picture p(2, 2);
    p.set(0, 0, 10, 10, 10);
    p.set(1, 0, 20, 20, 20);
    p.set(0, 1, 30, 30, 30);
    p.set(1, 1, 40, 40, 40);
    // Each entry sums the rectangle from the top left to that pixel, itself included, with no
    // extra row or column of zeros. Unturned, the second entry is 30 + 60 = 90 and the last is
    // always 300. The orientation counts quarter turns anticlockwise.
    const struct {
        int orientation;
        std::vector<std::uint64_t> integral;
    } cases[] = {
        {0, {30, 90, 120, 300}},
        {1, {60, 180, 90, 300}},  // top right first: 20 40 / 10 30
        {2, {120, 210, 180, 300}},  // 40 30 / 20 10
        {3, {90, 120, 210, 300}},  // bottom left first: 30 10 / 40 20
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(pix::signature_integral_image(p.at(0, 0), 2, 2, p.stride, c.orientation), c.integral);
    }
    // 3 x 2: 1 2 3 / 4 5 6; a quarter turn gives 3 rows of 2.
    picture wide(3, 2);
    for (int i = 0; i < 6; ++i)
        wide.set(i % 3, i / 3, i + 1, i + 1, i + 1);
    // The list is flat and does not carry its row length: for orientations 1 and 3 a row has as
    // many entries as the source has rows, here 2. In orientation 1 the fourth entry covers 3, 6,
    // 2 and 5, so it is 3 * 16 = 48.
    const struct {
        int orientation;
        std::vector<std::uint64_t> integral;
    } wide_cases[] = {
        {0, {3, 9, 18, 15, 36, 63}},
        {1, {9, 27, 15, 48, 18, 63}},  // 3 6 / 2 5 / 1 4
        {2, {18, 33, 45, 27, 48, 63}},  // 6 5 4 / 3 2 1
        {3, {12, 15, 27, 36, 45, 63}},  // 4 1 / 5 2 / 6 3
    };
    for (const auto& c : wide_cases) {
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(pix::signature_integral_image(wide.at(0, 0), 3, 2, wide.stride, c.orientation), c.integral);
    }
}

TEST(ImageSignature, SimilarityThreshold)
{
    te::image_signature base;
    // Starting from 100 leaves room in a byte for gaps both up and down.
    base.bytes.fill(100);
    const auto with_gaps = [&](auto gap_of) {
        te::image_signature s = base;
        for (int i = 0; i < 64; ++i)
            s.bytes[i] = std::uint8_t(100 + gap_of(i));
        return s;
    };
    // The gaps are squared and added, and the sum must stay below 2222. One gap of 47 gives 2209;
    // thirteen gaps of 1 bring it to 2222, which is too much, and twelve bring it to 2221, which
    // still passes.
    const struct {
        const char* name;
        te::image_signature other;
        bool similar;
    } cases[] = {
        {"same", base, true},
        {"one apart everywhere (64)", with_gaps([](int) { return 1; }), true},
        {"one pair 48 apart (2304)", with_gaps([](int i) { return i == 7 ? 48 : 0; }), false},
        {"sum exactly 2222", with_gaps([](int i) { return i == 0 ? 47 : (i < 14 ? 1 : 0); }), false},
        {"sum 2221", with_gaps([](int i) { return i == 0 ? 47 : (i < 13 ? 1 : 0); }), true},
        {"negative gaps count alike", with_gaps([](int i) { return i == 3 ? -48 : 0; }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(te::signature_is_similar(base, c.other), c.similar);
        // The comparison must not depend on which signature comes first.
        EXPECT_EQ(te::signature_is_similar(c.other, base), c.similar);
    }
}

TEST(ImageSignature, ByteSumBoundIsExact)
{
    // The evenly spread gaps are the most similar pair with a given sum gap.
    const auto spread = [](int total) {
        // Every byte gets the same share and the first few take one more each. For a given sum
        // this keeps the squares lowest. Under the limit of 2222, a total of 376 gives 56 sixes
        // and 8 fives, or 2216; a total of 377 gives 2227.
        te::image_signature s;
        for (int i = 0; i < 64; ++i)
            s.bytes[i] = std::uint8_t(total / 64 + (i < total % 64 ? 1 : 0));
        return s;
    };
    // All its bytes are zero, so the gap in sums is simply the total that was spread.
    const te::image_signature zero_based;
    const te::image_signature at_bound = spread(te::max_similar_sum_gap);
    const te::image_signature past_bound = spread(te::max_similar_sum_gap + 1);
    // Checks that spreading lost nothing to the division before the result is relied on.
    EXPECT_EQ(at_bound.byte_sum(), te::max_similar_sum_gap);
    EXPECT_TRUE(te::signature_is_similar(zero_based, at_bound));
    EXPECT_FALSE(te::signature_is_similar(zero_based, past_bound));
}

TEST(ImageSignature, HexTextIsUpperCaseInMemoryOrder)
{
    // Bytes at both ends are set, so a reversed order would show. 0x01 has to keep its leading
    // zero, and the last four digits cover bytes 62 and 63.
    te::image_signature s;
    s.bytes[0] = 0xAB;
    s.bytes[1] = 0x01;
    s.bytes[63] = 0xF0;
    const std::string hex = s.to_hex();
    ASSERT_EQ(hex.size(), 128u);
    EXPECT_EQ(hex.substr(0, 4), "AB01");
    EXPECT_EQ(hex.substr(124), "00F0");
    // An empty signature still gives the full 128 digits, not an empty text.
    EXPECT_EQ(te::image_signature{}.to_hex(), std::string(128, '0'));
}

}  // namespace
