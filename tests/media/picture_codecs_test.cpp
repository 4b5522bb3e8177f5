// Tests of the codecs' picture paths: every format decodes, alpha comes out
// premultiplied, fitting decodes reduced and shares what already fits, the
// stored form is PNG with alpha and JPEG without, and the signature reads
// the centred square.
#include "media/codecs.h"

#include "media/encoders.h"
#include "media/jpeg_encoder.h"
#include "media/png_encoder.h"
#include "media/surface_scaler.h"
#include "picture_fixtures.h"
#include "platform/picture_reader.h"
#include "support/png_bytes.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

using test_pictures::load;
using test_pictures::pixel;

TEST(PictureCodecs, DecodesEveryFormat)
{
    const struct {
        const char* file;
        int width;
        int height;
        bool has_alpha;
    } cases[] = {
        {"opaque.png", 30, 20, false}, {"opaque.bmp", 30, 20, false}, {"opaque.tif", 30, 20, false},
        {"opaque.gif", 30, 20, false}, {"textured.webp", 64, 48, false}, {"square.jpg", 64, 48, false},
        {"progressive.jpg", 256, 192, false}, {"alpha.png", 4, 2, true},
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        const te::blob bytes = load(k.file);
        const pix::surface s = c.decode_to_surface(pix::const_buffer(bytes));
        ASSERT_TRUE(s.is_valid());
        EXPECT_EQ(s.width, k.width);
        EXPECT_EQ(s.height, k.height);
        EXPECT_EQ(s.has_alpha, k.has_alpha);
        if (std::string(k.file).rfind("opaque", 0) == 0) {
            const auto p = pixel(s, 15, 10);
            EXPECT_EQ(p[0], 30);  // rgb(10, 200, 30) in blue, green, red order
            EXPECT_EQ(p[1], 200);
            EXPECT_EQ(p[2], 10);
        }
    }
}

TEST(PictureCodecs, AlphaIsPremultiplied)
{
    pix::codecs c;
    const pix::surface s = c.decode_to_surface(pix::const_buffer(load("alpha.png")));
    ASSERT_TRUE(s.has_alpha);
    EXPECT_EQ(pixel(s, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));  // opaque blue
    EXPECT_EQ(pixel(s, 3, 1), (std::array<int, 4>{0, 0, 128, 128}));   // red at half alpha
}

TEST(PictureCodecs, NothingDecodesFromJunk)
{
    pix::codecs c;
    const te::blob junk = test_pictures::blob_of("this is not a picture at all, not even close");
    EXPECT_FALSE(c.decode_to_surface(pix::const_buffer(junk)).is_valid());
    EXPECT_FALSE(c.decode_to_surface(pix::const_buffer()).is_valid());
    EXPECT_FALSE(c.decode_to_surface(pix::const_buffer(load("opaque.png", 40))).is_valid());
    EXPECT_FALSE(c.decode_to_fit(pix::const_buffer(junk), {10, 10}));
}

// `bytes` (a PNG) with its IHDR claiming width x height, CRC made good.
std::string png_claiming(std::string bytes, std::uint32_t width, std::uint32_t height)
{
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
    };
    put(16, width);  // IHDR data starts at 16: 8 signature bytes, length, "IHDR"
    put(20, height);
    put(29, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)));
    return bytes;
}

TEST(PictureCodecs, FewBytesClaimingAHugePictureAllocateNothing)
{
    pix::codecs c;
    const std::string png = test_support::read_file(test_pictures::path("opaque.png"));
    const te::blob fine = test_pictures::blob_of(png_claiming(png, 30, 20));
    EXPECT_TRUE(c.decode_to_surface(pix::const_buffer(fine)).is_valid());  // the patching keeps a good file good
    const te::blob huge = test_pictures::blob_of(png_claiming(png, 16000, 16000));
    EXPECT_FALSE(c.decode_to_surface(pix::const_buffer(huge)).is_valid());
    EXPECT_FALSE(c.decode_to_surface_scaled(pix::const_buffer(huge), {64, 64}).is_valid());

    std::string jpeg = test_support::read_file(test_pictures::path("square.jpg"));
    jpeg.replace(jpeg.find("\xFF\xC0") + 5, 4, "\xEA\x60\xEA\x60");  // 60000 x 60000
    const auto full = c.decode_jpeg_to_surface(pix::const_buffer(test_pictures::blob_of(jpeg)), {0, 0});
    ASSERT_FALSE(full);
    EXPECT_EQ(full.text(), "JPEG: the picture is too large for its bytes or for memory");
    EXPECT_FALSE(c.decode_jpeg_to_surface(pix::const_buffer(test_pictures::blob_of(jpeg)), {256, 256}));
}

// A PNG chunk claiming more bytes than the file holds once made libpng
// allocate the claimed size (2 GiB from a 300-byte file) before failing.
// Such files are refused at the header; chunks that fit, and bytes after
// IEND, still decode.
TEST(PictureCodecs, PngChunkLongerThanTheFileIsRefusedAtTheHeader)
{
    const std::string good = test_support::png_bytes(4, 3);
    const std::string body = good.substr(0, good.size() - 12);  // without IEND
    std::string iend;
    test_support::append_png_chunk(iend, "IEND", "");
    std::string fitting_text = body;
    test_support::append_png_chunk(fitting_text, "tEXt", test_support::png_text("Title", "fits"));
    fitting_text += iend;
    std::string overrun = body;
    test_support::append_u32be(overrun, 0x77000025);
    overrun += "tEXtTitle";
    overrun += iend;
    std::string after_end = good;
    test_support::append_u32be(after_end, 0x77000025);
    after_end += "tEXt";

    pix::codecs c;
    for (const std::string& bytes : {good, fitting_text, after_end}) {
        const pix::surface s = c.decode_to_surface(pix::const_buffer(test_pictures::blob_of(bytes)));
        EXPECT_TRUE(s.is_valid() && s.width == 4 && s.height == 3);
    }
    const std::span<const std::uint8_t> refused(reinterpret_cast<const std::uint8_t*>(overrun.data()), overrun.size());
    EXPECT_FALSE(platform::picture_reader(refused).header());
    EXPECT_FALSE(c.decode_to_surface(pix::const_buffer(test_pictures::blob_of(overrun))).is_valid());
}

TEST(PictureCodecs, ScaledDecodingFitsTheLimit)
{
    const struct {
        const char* file;
        pix::sizei limit;
        pix::sizei expected;
    } cases[] = {
        {"large.jpg", {300, 300}, {300, 225}},
        {"large.jpg", {256, 256}, {256, 192}},
        {"opaque.png", {12, 12}, {12, 8}},
        {"opaque.png", {300, 300}, {30, 20}},
        {"square.jpg", {300, 300}, {64, 48}},
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.file) + " into " + std::to_string(k.limit.cx));
        const te::blob bytes = load(k.file);
        const pix::surface s = c.decode_to_surface_scaled(pix::const_buffer(bytes), k.limit);
        EXPECT_EQ(s.width, k.expected.cx);
        EXPECT_EQ(s.height, k.expected.cy);
        const auto fitted = c.decode_to_fit(pix::const_buffer(bytes), k.limit);
        ASSERT_TRUE(fitted) << fitted.text();
        EXPECT_EQ(fitted->width, k.expected.cx);
    }
    // The grey gradient survives the reduction: top darker than bottom.
    const pix::surface s = c.decode_to_surface_scaled(pix::const_buffer(load("large.jpg")), {300, 300});
    EXPECT_LT(pixel(s, 150, 5)[1] + 40, pixel(s, 150, 220)[1]);
}

// One row of grey pixels `levels` wide (every channel the level).
pix::surface grey_row(const std::vector<int>& levels)
{
    pix::surface s;
    EXPECT_TRUE(s.allocate(static_cast<int>(levels.size()), 1, false));
    for (std::size_t x = 0; x < levels.size(); ++x)
        std::memset(s.row(0) + x * 4, levels[x], 4);
    return s;
}

TEST(AreaReduce, EachPixelIsTheAverageOfTheAreaItCovers)
{
    const struct {
        std::vector<int> levels;
        std::vector<int> expected;
    } cases[] = {
        {{0, 100, 200, 40}, {50, 120}},   // whole pairs
        {{0, 90, 180}, {30, 150}},        // the middle pixel shared half and half
        {{10, 20, 30, 40, 50}, {30}},     // all into one
        {{7, 9}, {7, 9}},                 // the same size: a copy
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.levels));
        const auto reduced = pix::area_reduce(grey_row(k.levels), {static_cast<int>(k.expected.size()), 1});
        ASSERT_TRUE(reduced) << reduced.text();
        const pix::surface& out = *reduced;
        ASSERT_EQ(out.width, static_cast<int>(k.expected.size()));
        for (std::size_t x = 0; x < k.expected.size(); ++x)
            EXPECT_EQ(pixel(out, static_cast<int>(x), 0), (std::array<int, 4>{k.expected[x], k.expected[x], k.expected[x], k.expected[x]}));
    }
    // A flat colour stays flat at an uneven ratio, down to its last pixel.
    const pix::surface flat = test_pictures::filled(517, 389, {30, 140, 220, 255}, false);
    const auto reduced = pix::area_reduce(flat, {176, 132});
    ASSERT_TRUE(reduced) << reduced.text();
    const pix::surface& out = *reduced;
    EXPECT_EQ(pixel(out, 0, 0), (std::array<int, 4>{30, 140, 220, 255}));
    EXPECT_EQ(pixel(out, 175, 131), (std::array<int, 4>{30, 140, 220, 255}));
    // Enlarging, an empty target and an invalid source are refused.
    EXPECT_FALSE(pix::area_reduce(grey_row({1, 2}), {3, 1}));
    EXPECT_FALSE(pix::area_reduce(grey_row({1, 2}), {0, 1}));
    EXPECT_FALSE(pix::area_reduce(pix::surface(), {1, 1}));
}

// Whether a library whose file name holds `name` is mapped into this process.
bool library_mapped(const char* name)
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return false;
    char line[1024];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps))
        found = std::strstr(line, name) != nullptr;
    std::fclose(maps);
    return found;
}

// A JPEG shown on screen is fitted without FFmpeg (drawing the first
// thumbnails loaded libswscale and its dozen dependencies), and looks as the
// bicubic fit does. The library check runs in a fresh process of its own,
// where no other test has loaded anything.
TEST(PictureCodecs, AShownJpegIsFittedWithoutLoadingFFmpeg)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const te::blob bytes = load("large.jpg");
    EXPECT_EXIT(
        {
            pix::codecs c;
            const pix::surface shown = c.decode_surface_from_image(pix::image(te::blob(bytes)), {256, 256});
            std::_Exit(shown.width != 256 || shown.height != 192 ? 2 : library_mapped("libswscale") ? 1 : 0);
        },
        testing::ExitedWithCode(0), "")
        << "exit 1: libswscale was loaded; exit 2: wrong size";

    pix::codecs c;
    const pix::surface shown = c.decode_surface_from_image(pix::image(te::blob(bytes)), {256, 256});
    const pix::surface bicubic = c.decode_to_surface_scaled(pix::const_buffer(bytes), {256, 256});
    ASSERT_EQ(shown.width, 256);
    ASSERT_EQ(shown.height, 192);
    ASSERT_EQ(bicubic.width, 256);
    ASSERT_EQ(bicubic.height, 192);
    double difference = 0;
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            for (int ch = 0; ch < 3; ++ch)
                difference += std::abs(pixel(shown, x, y)[ch] - pixel(bicubic, x, y)[ch]);
    EXPECT_LT(difference / (256.0 * 192 * 3), 2.0) << "mean difference in levels";
}

// A camera preview's size (1024 x 683) with detail at several scales:
// soft gradients, a fine ripple and hard-edged blocks, as a JPEG of a
// camera's quality.
te::blob textured_preview()
{
    pix::surface picture;
    EXPECT_TRUE(picture.allocate(1024, 683, false));
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width; ++x, p += 4) {
            const double ripple = 50 * std::sin(x / 3.1) * std::cos(y / 4.3);
            const bool block = (x / 40 + y / 40) % 3 == 0;
            p[0] = static_cast<std::uint8_t>(std::clamp(60 + x / 8 + ripple, 0.0, 255.0));
            p[1] = static_cast<std::uint8_t>(block ? 230 : 40 + y / 4);
            p[2] = static_cast<std::uint8_t>(std::clamp(200 - y / 5 - ripple / 2, 0.0, 255.0));
            p[3] = 255;
        }
    }
    pix::jpeg_encoder encoder;
    return encoder.encode(picture.width, picture.height, picture.stride, picture.pixels.data(), 90);
}

// ImageMagick's root-mean-square distance (0..1) between `thumbnail` and
// its own resize of the whole `jpeg` decoded; negative when a tool fails.
double rmse_to_imagemagick_resize(const te::blob& jpeg, const pix::surface& thumbnail)
{
    const test_support::temp_folder folder;
    const std::string source = folder.write("preview.jpg", {reinterpret_cast<const char*>(jpeg.data()), jpeg.size()});
    const te::blob png = pix::encode_png(thumbnail);
    const std::string ours = folder.write("ours.png", {reinterpret_cast<const char*>(png.data()), png.size()});
    const std::string reference = folder / "reference.png";
    const std::string size = std::to_string(thumbnail.width) + "x" + std::to_string(thumbnail.height) + "!";
    if (test_support::run_program({"convert", source, "-resize", size, reference}).status != 0)
        return -1;
    // compare prints "absolute (normalised)" and exits 1 when they differ.
    const auto compared = test_support::run_program({"compare", "-metric", "RMSE", ours, reference, "null:"});
    const auto open = compared.text.find('(');
    if (compared.status < 0 || compared.status > 1 || open == std::string::npos)
        return -1;
    return std::atof(compared.text.c_str() + open + 1);
}

TEST(PictureCodecs, AReducedThumbnailLooksLikeAResizeOfTheWholePicture)
{
    // A drop in quality that shows (each pixel the nearest of the whole
    // picture, not the mean of its area) lies well above the bound.
    constexpr double bound = 0.03;
    const te::blob jpeg = textured_preview();
    pix::codecs c;
    const auto fitted = c.decode_to_fit(pix::const_buffer(jpeg), {300, 300});
    ASSERT_TRUE(fitted) << fitted.text();
    const pix::surface& thumbnail = *fitted;
    ASSERT_EQ(thumbnail.width, 300);
    ASSERT_EQ(thumbnail.height, 200);
    const double ours = rmse_to_imagemagick_resize(jpeg, thumbnail);
    ASSERT_GE(ours, 0) << "convert and compare (package imagemagick)";
    EXPECT_LT(ours, bound);

    const pix::surface whole = c.decode_to_surface(pix::const_buffer(jpeg));
    pix::surface nearest;
    ASSERT_TRUE(nearest.allocate(300, 200, false));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            std::memcpy(nearest.row(y) + x * 4, whole.row(y * whole.height / 200) + x * whole.width / 300 * 4, 4);
    const double crude = rmse_to_imagemagick_resize(jpeg, nearest);
    EXPECT_GT(crude, bound) << "the bound lets a visible drop pass";
}

TEST(PictureCodecs, ReducedJpegGetsTheFitOfItsWholeSize)
{
    // Decoded at 1/2 (501 x 335 and 400 x 590, sides rounded up), these
    // would fit into 300 x 201 and 203 x 300; the fit of the whole picture
    // is 300 x 200 and 204 x 300, as a full decode gives.
    const struct {
        pix::sizei picture;
        pix::sizei limit;
        pix::sizei expected;
    } cases[] = {
        {{1001, 669}, {300, 300}, {300, 200}},
        {{800, 1179}, {300, 300}, {204, 300}},
        {{1024, 683}, {256, 256}, {256, 171}},
    };
    pix::codecs c;
    pix::jpeg_encoder encoder;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.picture.cx) + " x " + std::to_string(k.picture.cy));
        const pix::surface flat = test_pictures::filled(k.picture.cx, k.picture.cy, {60, 140, 200, 0}, false);
        const te::blob bytes = encoder.encode(flat.width, flat.height, flat.stride, flat.pixels.data(), 80);
        const pix::surface reduced = c.decode_to_surface_scaled(pix::const_buffer(bytes), k.limit);
        EXPECT_EQ(reduced.width, k.expected.cx);
        EXPECT_EQ(reduced.height, k.expected.cy);
        const auto full = c.resample(c.decode_to_surface(pix::const_buffer(bytes)), k.limit);
        ASSERT_TRUE(full) << full.text();
        EXPECT_EQ(full->width, reduced.width);
        EXPECT_EQ(full->height, reduced.height);
    }
}

TEST(PictureCodecs, JpegCutShortKeepsItsRowsAndTheRestIsBlack)
{
    // A narrow, noisy picture: its pixels fit the first pages of a fresh
    // block, where stale bytes would show.
    pix::surface noise = test_pictures::filled(16, 128, {0, 0, 0, 0}, false);
    std::uint32_t seed = 1;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 16 * 4; ++x)
            noise.row(y)[x] = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
    pix::jpeg_encoder encoder;
    const te::blob whole = encoder.encode(16, 128, noise.stride, noise.pixels.data(), 95);
    te::blob cut;
    cut.assign(whole.data(), whole.size() / 2);

    pix::codecs c;
    const auto full_made = c.decode_jpeg_to_surface(pix::const_buffer(whole), {0, 0});
    const auto partial_made = c.decode_jpeg_to_surface(pix::const_buffer(cut), {0, 0});
    ASSERT_TRUE(full_made) << full_made.text();
    ASSERT_TRUE(partial_made) << partial_made.text();
    const pix::surface& full = *full_made;
    const pix::surface& partial = *partial_made;
    ASSERT_EQ(partial.height, 128);
    EXPECT_EQ(pixel(partial, 5, 1), pixel(full, 5, 1));
    int first_black = 0;
    while (first_black < 128 && pixel(partial, 0, first_black) == pixel(full, 0, first_black))
        ++first_black;
    EXPECT_GT(first_black, 0);
    EXPECT_LT(first_black, 128);
    for (int y = first_black; y < 128; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(pixel(partial, x, y), (std::array<int, 4>{0, 0, 0, 0})) << x << ", " << y;
}

TEST(PictureCodecs, ResampleSharesAFittingSurface)
{
    pix::codecs c;
    const pix::surface small = test_pictures::filled(20, 10, {1, 2, 3, 255}, true);
    const auto same = c.resample(small, {20, 10});
    ASSERT_TRUE(same) << same.text();
    EXPECT_EQ(same->pixels.data(), small.pixels.data());
    const auto reduced = c.resample(small, {10, 10});
    ASSERT_TRUE(reduced) << reduced.text();
    const pix::surface& out = *reduced;
    EXPECT_NE(out.pixels.data(), small.pixels.data());
    EXPECT_EQ(out.width, 10);
    EXPECT_EQ(out.height, 5);
    EXPECT_TRUE(out.has_alpha);
    EXPECT_EQ(pixel(out, 5, 2), (std::array<int, 4>{1, 2, 3, 255}));
    EXPECT_FALSE(c.resample(pix::surface(), {10, 10}));
}

// A reduction far beyond what the bicubic filter handles well (a 3 x
// 300,000 strip once took seconds to fit) averages blocks first; the result
// keeps the strip's halves, its opacity and the fitted size.
TEST(PictureCodecs, ExtremeReductionsAverageBlocksFirst)
{
    pix::surface strip;
    ASSERT_TRUE(strip.allocate(3, 300'001, false));
    for (int y = 0; y < strip.height; ++y) {
        const std::uint8_t v = y < 150'000 ? 200 : 40;
        for (int x = 0; x < 3; ++x) {
            std::uint8_t* p = strip.row(y) + x * 4;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
    pix::codecs c;
    const auto fitted_strip = c.resample(strip, {64, 64});
    ASSERT_TRUE(fitted_strip) << fitted_strip.text();
    const pix::surface& out = *fitted_strip;
    const pix::sizei fitted = pix::sizei::scale_to_fit({3, 300'001}, {64, 64}, false);
    ASSERT_EQ(out.width, fitted.cx);
    ASSERT_EQ(out.height, fitted.cy);
    const int last = out.height - 1;
    EXPECT_NEAR(pixel(out, 0, 5)[1], 200, 2);
    EXPECT_NEAR(pixel(out, 0, last - 5)[1], 40, 2);
    EXPECT_EQ(pixel(out, 0, last - 5)[3], 255);
    EXPECT_NEAR(pixel(out, 0, last)[1], 40, 2);
}

// Scaling reads only the pictures' own bytes, whatever lies in the padding
// after each row (an odd width leaves a pixel's room there), and keeps an
// even colour even, also where a reduction is mostly done by averaging.
TEST(PictureCodecs, ScalingKeepsAnEvenColourWhateverFollowsTheRows)
{
    struct scale_case {
        int width;
        int height;
        pix::sizei limit;
    };
    const scale_case cases[] = {
        {3, 64, {2, 16}},      // odd rows, all by the filter
        {5, 40, {3, 20}},
        {3, 300'001, {64, 64}},  // odd rows, averaged first
        {1, 260'000, {64, 64}},
    };
    const std::array<std::uint8_t, 4> colour = {40, 200, 90, 255};
    for (const scale_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        pix::surface even = test_pictures::filled(c.width, c.height, colour, false);
        for (int y = 0; y < even.height; ++y)
            std::fill(even.row(y) + even.width * 4, even.row(y) + even.stride, y % 2 == 0 ? 0xff : 0x00);
        pix::codecs codecs;
        const auto fitted = codecs.resample(even, c.limit);
        ASSERT_TRUE(fitted) << fitted.text();
        const pix::surface& out = *fitted;
        ASSERT_LT(out.height, even.height);
        int worst = 0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                for (int i = 0; i < 3; ++i)
                    worst = std::max(worst, std::abs(pixel(out, x, y)[i] - colour[i]));
        EXPECT_LE(worst, 1);
    }
}

TEST(PictureCodecs, StoredFormIsPngWithAlphaAndJpegWithout)
{
    pix::codecs c;
    const pix::surface with_alpha = c.decode_to_surface(pix::const_buffer(load("alpha.png")));
    const pix::image png = c.surface_to_image(with_alpha);
    ASSERT_GT(png.bytes().size(), 4u);
    EXPECT_EQ(0, std::memcmp(png.bytes().data(), "\x89PNG", 4));
    EXPECT_EQ(png.format(), pix::format_png);
    EXPECT_EQ(png.width(), 4u);
    // Stored straight and read back premultiplied: the same pixels.
    const pix::surface back = c.image_to_surface(png);
    EXPECT_EQ(pixel(back, 3, 1), pixel(with_alpha, 3, 1));

    const pix::surface opaque = test_pictures::filled(33, 17, {10, 20, 30, 0}, false);
    const pix::image jpeg = c.surface_to_image(opaque);
    EXPECT_EQ(jpeg.bytes().data()[0], 0xFF);
    EXPECT_EQ(jpeg.bytes().data()[1], 0xD8);
    EXPECT_EQ(jpeg.format(), pix::format_jpeg);
    EXPECT_EQ(jpeg.width(), 33u);
    EXPECT_EQ(jpeg.height(), 17u);
    EXPECT_EQ(pix::image(jpeg.bytes()).width(), 33u);

    const pix::image none = c.surface_to_image(pix::surface());
    EXPECT_EQ(none.bytes().size(), 0u);
    EXPECT_FALSE(none.is_complete());
}

TEST(PictureCodecs, SignatureReadsTheCentredSquare)
{
    // 400 x 300: dark left and right bands of 50, a pattern in the middle.
    pix::surface s = test_pictures::filled(400, 300, {0, 0, 0, 0}, false);
    for (int y = 0; y < 300; ++y)
        for (int x = 50; x < 350; ++x)
            std::memset(s.row(y) + x * 4, (x / 30 + y / 40) % 2 ? 230 : 40, 3);
    pix::codecs c;
    const pix::image picture = c.surface_to_image(s);
    const pix::surface decoded = c.image_to_surface(picture);
    const te::image_signature expected = pix::calc_signature(decoded.row(0) + 50 * 4, 300, decoded.stride);
    EXPECT_FALSE(expected.is_empty());
    EXPECT_EQ(c.image_signature(picture), expected);
    EXPECT_TRUE(c.image_signature(pix::image()).is_empty());
}

TEST(PictureCodecs, SignatureOfALargeJpegStaysCloseToTheFullDecode)
{
    // Phone-sized thumbnails and larger are decoded reduced for their
    // signature; the bytes must stay those of the picture: far closer to the
    // full decode's than the similarity threshold, and apart from another
    // picture's.
    const auto scene = [](int width, int height, double phase) {
        pix::surface s = test_pictures::filled(width, height, {0, 0, 0, 255}, false);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double u = double(x) / width;
                const double v = double(y) / height;
                const double grey = 120 + 60 * std::sin(u * 11 + phase) * std::cos(v * 5 - phase) + (x * 7 + y * 13) % 9;
                std::uint8_t* p = s.row(y) + x * 4;
                p[0] = static_cast<std::uint8_t>(grey);
                p[1] = static_cast<std::uint8_t>(grey * 0.8 + 20 * u);
                p[2] = static_cast<std::uint8_t>(255 - grey * v);
            }
        }
        return s;
    };
    pix::codecs c;
    for (const pix::sizei size : {pix::sizei{512, 384}, pix::sizei{1024, 768}, pix::sizei{384, 512}}) {
        SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
        const pix::image picture = c.surface_to_image(scene(size.cx, size.cy, 0.3));
        const pix::image other = c.surface_to_image(scene(size.cx, size.cy, 2.1));
        const te::image_signature full = c.surface_signature(c.image_to_surface(picture));
        const te::image_signature reduced = c.image_signature(picture);
        int gap = 0;
        for (std::size_t i = 0; i < full.bytes.size(); ++i)
            gap += (full.bytes[i] - reduced.bytes[i]) * (full.bytes[i] - reduced.bytes[i]);
        EXPECT_FALSE(reduced.is_empty());
        EXPECT_LT(gap, te::signature_similarity_threshold / 8);
        EXPECT_FALSE(te::signature_is_similar(reduced, c.image_signature(other)));
    }
}

TEST(PictureCodecs, CopyPixelsFallsBackWhenTheJpegEndsEarly)
{
    pix::codecs c;
    const pix::image whole(load("square.jpg"));
    const pix::surface reference = c.image_to_surface(whole);
    pix::surface rows = test_pictures::filled(64, 48, {7, 7, 7, 7}, false);
    ASSERT_TRUE(c.copy_pixels(whole, rows.pixels.data(), 64, 48, rows.stride));
    EXPECT_EQ(0, std::memcmp(rows.row(47), reference.row(47), 64 * 4));

    const te::blob bytes = load("square.jpg");
    const pix::image cut(load("square.jpg", bytes.size() * 7 / 10));
    ASSERT_EQ(cut.width(), 64u);  // the header is whole
    EXPECT_TRUE(c.copy_pixels(cut, rows.pixels.data(), 64, 48, rows.stride));
    for (int i = 0; i < 3; ++i)  // another decoder: close, not equal
        EXPECT_NEAR(pixel(rows, 1, 1)[i], pixel(reference, 1, 1)[i], 12);

    const pix::image png(load("opaque.png"));
    ASSERT_TRUE(c.copy_pixels(png, rows.pixels.data(), 30, 20, rows.stride));
    EXPECT_EQ(pixel(rows, 0, 0)[1], 200);
    EXPECT_FALSE(c.copy_pixels(png, rows.pixels.data(), 31, 20, rows.stride));  // not its size
}

TEST(Encoders, FindsByExtensionNameOrMimeType)
{
    const struct {
        const char* name;
        bool found;
        pix::encoder_kind kind;
    } cases[] = {
        {"IMG_0001.JPG", true, pix::encoder_kind::jpeg}, {".jpe", true, pix::encoder_kind::jpeg},
        {"image/png", true, pix::encoder_kind::png},     {"scan.Tif", true, pix::encoder_kind::tiff},
        {"anim.gif", true, pix::encoder_kind::gif},      {"old.bmp", true, pix::encoder_kind::bmp},
        {"image/PNG", false, {}},                        {"notes.txt", false, {}},
        {"folder.png/file", false, {}},                  {"", false, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto found = pix::find_encoder(k.name);
        ASSERT_EQ(found.has_value(), k.found);
        if (found) {
            EXPECT_EQ(found->kind, k.kind);
        }
    }
    EXPECT_EQ(pix::encoder_extensions().size(), 7u);
    EXPECT_TRUE(pix::is_encoder_extension(".JPEG"));
    EXPECT_FALSE(pix::is_encoder_extension(".bmp"));
}

}  // namespace
