// Tests of rendering and saving photo edits: the lossless turn and where it
// stops, the EXIF and ICC carried into a re-encoded JPEG, crops, turns,
// straightening and resizing drawn from a picture of four coloured
// quarters, alpha by destination type, refused destinations, and saves that
// fail or are killed part way leaving the original as it was.
#include "media/codecs.h"

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "media/image_edits.h"
#include "media/jpeg_metadata.h"
#include "media/jpeg_transform.h"
#include "media/png_encoder.h"
#include "media/surface_transform.h"
#include "metadata/exif_visitor.h"
#include "metadata/metadata_edits.h"
#include "metadata/photo_scanner.h"
#include "metadata/property_key.h"
#include "metadata/xmp_writer.h"
#include "picture_fixtures.h"
#include "support/forwarding_write_fs.h"
#include "support/temp_folder.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace {

using test_support::temp_folder;

// Little- or big-endian TIFF numbers appended to a byte vector.
struct tiff_bytes {
    // Has to stay the first member: the struct is initialised by position, as in tiff_bytes
    // t{big_endian, {}}.
    bool big_endian;
    std::vector<std::uint8_t> b;

    // Only the low 16 bits are written. 274 is 0x0112 and gives 01 12 in big-endian order, 12 01
    // in little-endian order.
    void u16(std::uint32_t v)
    {
        const std::uint8_t lo = static_cast<std::uint8_t>(v), hi = static_cast<std::uint8_t>(v >> 8);
        b.insert(b.end(), big_endian ? std::initializer_list<std::uint8_t>{hi, lo}
                                     : std::initializer_list<std::uint8_t>{lo, hi});
    }
    void u32(std::uint32_t v)
    {
        // u16 orders the bytes within each half, so here only the order of the halves has to be
        // chosen.
        if (big_endian) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    }
    // A 12-byte directory entry of count 1.
    void entry(std::uint16_t tag, std::uint16_t type, std::uint32_t value)
    {
        u16(tag);
        u16(type);
        u32(1);
        // A value shorter than four bytes stands at the start of the value field and is padded
        // behind. Written with u32 in big-endian order, a SHORT of 6 would become 00 00 00 06 and
        // be read back as 0.
        if (type == 3) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    }
};

// The type codes of TIFF: a SHORT has two bytes, a LONG four.
constexpr std::uint16_t type_short = 3;
constexpr std::uint16_t type_long = 4;

// A JPEG segment: marker, length, payload.
std::vector<std::uint8_t> segment(std::uint8_t marker, std::string_view name, std::span<const std::uint8_t> body)
{
    // The length counts its own two bytes and the payload, but not the two marker bytes. The ICC
    // segment below gives 2 + 12 + 15 = 29. The sum must stay within 65535, which is why the
    // thumbnail in the EXIF block is small.
    const std::size_t length = 2 + name.size() + body.size();
    // JPEG lengths have the high byte first, whatever the byte order of the TIFF data inside the
    // segment.
    std::vector<std::uint8_t> s{0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    s.insert(s.end(), name.begin(), name.end());
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

// A textured opaque surface (gradients and a pattern, so that re-encoding
// changes pixels).
pix::surface textured(int width, int height)
{
    pix::surface s;
    EXPECT_TRUE(s.allocate(width, height, false));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = s.row(y) + x * 4;
            // Blue rises from left to right and green from top to bottom, so a picture turned the
            // wrong way differs strongly from the right one. At a width of 64 the last column has
            // 63 * 255 / 64 = 251.
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            // A checkerboard of 4 x 4 cells of 0 and 200. Its hard edges do not survive lossy
            // coding exactly.
            p[2] = static_cast<std::uint8_t>(((x / 4 + y / 4) % 2) * 200);
            p[3] = 255;
        }
    return s;
}

// The two leading ones are the chunk number and the chunk count that follow the name in an ICC
// segment. The rest is plain text and no real profile, so the test asks only that the bytes are
// carried over.
const std::vector<std::uint8_t> icc_payload{1, 1, 'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'f', 'i', 'l', 'e'};

// A 64 x 48 JPEG with an EXIF block (Orientation 6, PixelX/YDimension of
// `pixel_type` in the given byte order, a thumbnail in IFD1) and an ICC
// segment.
pix::image camera_jpeg(bool big_endian, std::uint16_t pixel_type)
{
    // Puts the EXIF block together by hand, with fixed offsets counted from the TIFF header. A
    // directory of two entries takes 2 + 2 * 12 + 4 = 30 bytes, so IFD0 spans 8 to 38, the Exif
    // IFD 38 to 68 and IFD1 68 to 98, where the thumbnail starts. Adding an entry moves everything
    // behind it, and the offsets 38, 68 and 98 must follow.
    pix::codecs set;
    const pix::image plain = set.surface_to_image(textured(64, 48));
    const pix::image thumb = set.surface_to_image(textured(16, 12));
    tiff_bytes t{big_endian, {}};
    // The byte order mark and the number 42, which is itself written in that order.
    t.b = big_endian ? std::vector<std::uint8_t>{'M', 'M', 0, 42} : std::vector<std::uint8_t>{'I', 'I', 42, 0};
    // The offset of IFD0, which follows directly on the 8-byte header.
    t.u32(8);
    t.u16(2);  // IFD0 at 8
    t.entry(274, type_short, 6);
    // 34665 is the pointer to the Exif IFD.
    t.entry(34665, type_long, 38);
    // The link that ends IFD0 leads to IFD1. The zeros after the other two directories end their
    // chains.
    t.u32(68);
    t.u16(2);  // Exif IFD at 38
    // PixelXDimension and PixelYDimension, in the type that the case asks for.
    t.entry(40962, pixel_type, 64);
    t.entry(40963, pixel_type, 48);
    t.u32(0);
    t.u16(2);  // IFD1 at 68
    // In IFD1, 513 holds the offset of the thumbnail and 514 its length in bytes.
    t.entry(513, type_long, 98);
    t.entry(514, type_long, thumb.bytes().size());
    t.u32(0);
    t.b.insert(t.b.end(), thumb.bytes().data(), thumb.bytes().data() + thumb.bytes().size());
    // The name is given with its length because a string_view made from the literal alone would
    // stop at the first zero byte.
    const auto exif = segment(0xE1, std::string_view("Exif\0\0", 6), t.b);
    const auto icc = segment(0xE2, std::string_view("ICC_PROFILE\0", 12), icc_payload);
    // The first two bytes are the start marker of the JPEG. The metadata segments have to come
    // right behind it, before the rest of the encoded picture.
    std::vector<std::uint8_t> bytes(plain.bytes().data(), plain.bytes().data() + 2);
    bytes.insert(bytes.end(), exif.begin(), exif.end());
    bytes.insert(bytes.end(), icc.begin(), icc.end());
    bytes.insert(bytes.end(), plain.bytes().data() + 2, plain.bytes().data() + plain.bytes().size());
    te::blob blob;
    blob.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return pix::image(blob);
}

// The values keep their zeros when the entry is absent, so a test can tell a missing entry from
// one that is set.
struct exif_facts {
    int orientation = 0;            // IFD0's, the photo's
    int thumbnail_orientation = 0;  // IFD1's own, 0 without one
    std::uint32_t pixel_x = 0, pixel_y = 0;
    std::uint16_t pixel_x_type = 0, pixel_y_type = 0;
    bool thumbnail = false;
};

exif_facts facts_of(const te::blob& jpeg)
{
    const std::span<const std::uint8_t> bytes(jpeg.data(), jpeg.size());
    const prop::photo_scanner scan(bytes);
    exif_facts f;
    f.thumbnail = !scan.thumbnail.empty();
    // Tag 274 can occur in IFD0 and again in IFD1 for the thumbnail. The kind of the entry tells
    // the two apart, so it has to be looked at before the tag alone.
    prop::exif::visit(te::bytes_of(bytes, scan.exif), [&](prop::exif::exif_dir_entry& e) {
        // A SHORT fills only the first half of the value field, so it is read as 16 bits; read as
        // 32, it would be wrong in a big-endian block.
        const std::uint32_t value = e.type == type_short ? e.first_u16() : e.value_u32();
        if (e.tag == 274 && e.kind == prop::exif::exif_dir_entry::thumbnail_kind)
            f.thumbnail_orientation = static_cast<int>(value);
        else if (e.tag == 274)
            f.orientation = static_cast<int>(value);
        else if (e.tag == 40962)
            std::tie(f.pixel_x, f.pixel_x_type) = std::pair(value, e.type);
        else if (e.tag == 40963)
            std::tie(f.pixel_y, f.pixel_y_type) = std::pair(value, e.type);
    });
    return f;
}

pix::image_edits turned_clockwise(pix::sizei size)
{
    pix::image_edits e;
    // The quad covers the whole picture and only its corners are turned: a quarter turn with no
    // crop, resize or colour change, which is what the lossless path can take.
    e.quad = pix::quadd::of_size(size.cx, size.cy).transform(pix::orientation::rotate_90_clockwise);
    return e;
}

// Alpha, the fourth byte of each pixel, is left out. The loops use the size of `a` alone, so `b`
// must be at least as large; the tests assert the size of `a` before they call this.
int largest_difference(const pix::surface& a, const pix::surface& b)
{
    int most = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width * 4; ++x)
            if (x % 4 != 3)
                most = std::max(most, std::abs(a.row(y)[x] - b.row(y)[x]));
    return most;
}

struct layout_case {
    const char* name;
    bool big_endian;
    std::uint16_t pixel_type;
};

// Both byte orders with both types, because a SHORT and a LONG lie differently in the value field
// in each order.
const layout_case layout_cases[] = {
    {"LittleEndianShort", false, type_short},
    {"LittleEndianLong", false, type_long},
    {"BigEndianShort", true, type_short},
    {"BigEndianLong", true, type_long},
};

class TurnedJpeg : public testing::TestWithParam<layout_case> {};

TEST_P(TurnedJpeg, AtAnyQualityTurnsLosslesslyAndFixesTheExif)
{
    const pix::image source = camera_jpeg(GetParam().big_endian, GetParam().pixel_type);
    // A source cut short or laid out wrongly would make the later checks fail for a reason that
    // has nothing to do with the turn.
    ASSERT_TRUE(source.is_complete());
    pix::codecs set;
    // At quality 20 a second encoding would alter the pixels plainly. The upper-case extension has
    // to count as JPEG too.
    const auto out_made = set.render_edits(source, "turned.JPG", turned_clockwise({64, 48}), 20);
    ASSERT_TRUE(out_made) << out_made.text();
    const te::blob& out = *out_made;
    const pix::image lossless = pix::transform_jpeg(source, pix::jpeg_transform_code::rotate_90);
    // The whole files are compared, so the metadata must match as well: rendering adds nothing to
    // what the transform gives.
    ASSERT_EQ(std::vector(out.data(), out.data() + out.size()),
              std::vector(lossless.bytes().data(), lossless.bytes().data() + lossless.bytes().size()))
        << "the coefficients are turned, nothing is encoded again";
    const exif_facts f = facts_of(out);
    // Orientation 6 must become 1. The caller turned the stored pixels, and a viewer that still
    // followed the 6 would turn them once more.
    EXPECT_EQ(f.orientation, 1);
    EXPECT_TRUE(f.thumbnail) << "the thumbnail is kept";
    EXPECT_EQ(f.thumbnail_orientation, 0) << "its pixels are turned along: no Orientation claims a turn";
    // The quarter turn swaps the sides: 64 x 48 is now 48 x 64, and the EXIF dimensions have to
    // say the same.
    EXPECT_EQ(f.pixel_x, 48u);
    EXPECT_EQ(f.pixel_y, 64u);
    // libjpeg-turbo's transform itself rewrites the two as LONG entries.
    EXPECT_EQ(f.pixel_x_type, type_long);
    EXPECT_EQ(f.pixel_y_type, type_long);
}

TEST_P(TurnedJpeg, WithColoursIsEncodedAgainKeepingExifAndIcc)
{
    const pix::image source = camera_jpeg(GetParam().big_endian, GetParam().pixel_type);
    pix::codecs set;
    pix::image_edits edits = turned_clockwise({64, 48});
    // Any colour change rules out the lossless path. This one is small, so that the result can
    // still be compared with the turned original.
    edits.brightness = 0.02;
    const auto made = set.render_edits(source, "turned.jpg", edits, 74);
    ASSERT_TRUE(made) << made.text();
    const te::blob& out = *made;
    // The lossless turn serves as the reference for what the re-encoded picture should show.
    const pix::image lossless = pix::transform_jpeg(source, pix::jpeg_transform_code::rotate_90);
    const pix::surface again = set.decode_to_surface(pix::const_buffer(out));
    const pix::surface exact = set.image_to_surface(lossless);
    ASSERT_EQ(again.width, 48);
    ASSERT_EQ(again.height, 64);
    // The two bounds work together. Above 0 shows that the pixels were encoded again; below 80
    // shows the right turn, since a wrong one would set the bright end of a gradient, about 250,
    // against its dark end.
    EXPECT_GT(largest_difference(again, exact), 0) << "a colour change re-encodes";
    EXPECT_LT(largest_difference(again, exact), 80) << "but shows the same picture, turned";

    const exif_facts f = facts_of(out);
    EXPECT_EQ(f.orientation, 1);
    EXPECT_EQ(f.pixel_x, 48u);
    EXPECT_EQ(f.pixel_y, 64u);
    // On this path the dimensions are changed in place and keep the type of the source, whereas
    // the lossless turn makes them LONG.
    EXPECT_EQ(f.pixel_x_type, GetParam().pixel_type);
    EXPECT_FALSE(f.thumbnail) << "the old content's thumbnail is dropped";
    const auto segments = pix::find_metadata_segments(std::span(out.data(), out.size()));
    ASSERT_EQ(segments.icc.size(), 1u);
    // Compares the last 15 bytes of the segment, so the check does not depend on whether the
    // segment found includes its marker and name.
    EXPECT_TRUE(std::equal(icc_payload.begin(), icc_payload.end(), segments.icc[0].end() - icc_payload.size()));
}

INSTANTIATE_TEST_SUITE_P(ExifLayouts, TurnedJpeg, testing::ValuesIn(layout_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An edit that does not turn a photo stored on its side (orientation 6)
// writes its pixels turned as the photo is seen, whatever the type.
struct shown_edit_case {
    const char* name;
    const char* destination;
    double brightness;
    int resize;  // side of the resize box, 0: none
    // The source is stored as 64 x 48 with orientation 6 and seen as 48 x 64, so the expected
    // sizes are upright ones. Fitted into a box of 32, that gives 24 x 32.
    pix::sizei size;
};

const shown_edit_case shown_edit_cases[] = {
    {"ColoursIntoJpeg", "x.jpg", 0.2, 0, {48, 64}},
    {"ResizeIntoJpeg", "x.jpg", 0, 32, {24, 32}},
    {"ConvertIntoPng", "x.png", 0, 0, {48, 64}},
};

class ShownEdit : public testing::TestWithParam<shown_edit_case> {};

TEST_P(ShownEdit, LooksAsTheSourceDid)
{
    const shown_edit_case& c = GetParam();
    const pix::image source = camera_jpeg(false, type_short);
    pix::image_edits e;
    e.brightness = c.brightness;
    // One number for both sides makes a square box; the picture keeps its shape inside it.
    e.resize_width = e.resize_height = c.resize;
    pix::codecs set;
    const auto out_made = set.render_edits(source, c.destination, e, 90);
    ASSERT_TRUE(out_made) << out_made.text();
    const te::blob& out = *out_made;
    const pix::surface saved = set.decode_to_surface(pix::const_buffer(out));
    ASSERT_EQ(saved.width, c.size.cx);
    ASSERT_EQ(saved.height, c.size.cy);
    // The orientation is checked in JPEG output alone. For PNG the size and the pixels show that
    // the turn was applied.
    if (pix::image(out).format() == pix::format_jpeg) {
        EXPECT_EQ(facts_of(out).orientation, 1);
    }
    // Only the plain conversion can be compared pixel by pixel: brightness moves the values, and a
    // resize gives another size.
    if (c.brightness == 0 && c.resize == 0) {
        // Turns the stored pixels by orientation 6, which gives the picture as a viewer of the
        // source sees it.
        const pix::surface shown = pix::upright(set.image_to_surface(source), 6);
        EXPECT_LT(largest_difference(saved, shown), 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, ShownEdit, testing::ValuesIn(shown_edit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditedJpeg, ThumbnailBytesAreZeroedNotJustUnlinked)
{
    const pix::image source = camera_jpeg(false, type_short);
    pix::image_edits e;
    // A colour change takes the path that encodes again, where the old thumbnail no longer fits
    // the picture.
    e.brightness = 0.2;
    pix::codecs set;
    const auto out_made = set.render_edits(source, "x.jpg", e, 90);
    ASSERT_TRUE(out_made) << out_made.text();
    const te::blob& out = *out_made;
    const auto segments = pix::find_metadata_segments(std::span(out.data(), out.size()));
    // Without an EXIF block the loop below would find nothing and pass.
    ASSERT_FALSE(segments.exif.empty());
    // The old thumbnail is a JPEG: its start marker must be gone from the block.
    const auto& exif = segments.exif;
    // The bound is written as i + 2 < size because size() - 2 would wrap round to a huge number
    // for a block of fewer than two bytes.
    for (std::size_t i = 10; i + 2 < exif.size(); ++i)
        ASSERT_FALSE(exif[i] == 0xFF && exif[i + 1] == 0xD8 && exif[i + 2] == 0xFF) << "at " << i;
}

// Four quarters of a 400 x 300 picture: red top-left, green top-right, blue
// bottom-right, white bottom-left (bytes blue, green, red, alpha).
constexpr std::array<std::uint8_t, 4> red{0, 0, 255, 255}, green{0, 255, 0, 255}, blue{255, 0, 0, 255},
    white{255, 255, 255, 255};

// Fully opaque by default. With a lower alpha the picture tests how transparency is handled by
// each destination type.
pix::image quarters_png(bool with_alpha = false, std::uint8_t alpha = 255)
{
    pix::surface s;
    EXPECT_TRUE(s.allocate(400, 300, with_alpha));
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const auto& c = y < 150 ? (x < 200 ? red : green) : (x < 200 ? white : blue);
            // The surface holds colours already multiplied by alpha: with an alpha of 128 a full
            // channel is stored as 255 * 128 / 255 = 128.
            for (int i = 0; i < 3; ++i)
                s.row(y)[x * 4 + i] = static_cast<std::uint8_t>(c[i] * alpha / 255);
            s.row(y)[x * 4 + 3] = alpha;
        }
    return pix::image(pix::encode_png(s), 400, 300, pix::format_png);
}

// Each colour channel may be off by up to 24, which leaves room for resampling and encoding while
// keeping the four colours, which differ by 255 in some channel, well apart. Alpha is ignored.
bool looks_like(std::array<int, 4> got, std::array<std::uint8_t, 4> want)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 24)
            return false;
    return true;
}

// An empty quad stands for the whole picture, and a size of 0 x 0 for a result that is checked
// against a range instead of an exact size.
struct geometry_case {
    const char* name;
    pix::quadd quad;
    int resize_width, resize_height;
    pix::sizei size;
    // The colours near the output's four corners: top-left, top-right,
    // bottom-right, bottom-left.
    std::array<std::array<std::uint8_t, 4>, 4> corners;
};

// Covers x from 150 to 350 and y from 100 to 250. The quarters meet at (200, 150), which is (50,
// 50) in the crop, so its top-left 50 x 50 pixels are red. It has to be defined before the table
// below, which reads it during initialisation.
const pix::quadd crop = pix::quadd::of_size(200, 150).translate(150, 100);  // across the four quarters

// Turning clockwise brings the bottom-left corner to the top left, so the list of colours moves on
// by one and starts with white; half a turn moves it by two. The box of 100 x 100 is met by a
// quarter of 400 x 300, which is 100 x 75.
const geometry_case geometry_cases[] = {
    {"Crop", crop, 0, 0, {200, 150}, {red, green, blue, white}},
    {"CropTurnedClockwise", crop.transform(pix::orientation::rotate_90_clockwise), 0, 0, {150, 200},
     {white, red, green, blue}},
    {"CropTurnedHalf", crop.transform(pix::orientation::rotate_180), 0, 0, {200, 150}, {blue, white, red, green}},
    {"ResizeIntoABox", {}, 100, 100, {100, 75}, {red, green, blue, white}},
    {"Straighten2Degrees", pix::quadd::of_size(400, 300).rotate_about({200, 150}, 2), 0, 0, {0, 0},
     {red, green, blue, white}},
};

class EditGeometry : public testing::TestWithParam<geometry_case> {};

TEST_P(EditGeometry, DrawsTheRightPartTheRightWayUp)
{
    const geometry_case& c = GetParam();
    pix::image_edits e;
    e.quad = c.quad;
    e.resize_width = c.resize_width;
    e.resize_height = c.resize_height;
    pix::codecs set;
    const auto out_made = set.render_edits(quarters_png(), "out.png", e, 90);
    ASSERT_TRUE(out_made) << out_made.text();
    const te::blob& out = *out_made;
    const pix::surface s = set.decode_to_surface(pix::const_buffer(out));
    // A surface that failed to decode has no pixels for the reads below.
    ASSERT_TRUE(s.is_valid());
    if (c.size.cx != 0) {
        EXPECT_EQ(s.width, c.size.cx);
        EXPECT_EQ(s.height, c.size.cy);
    } else {
        // Straightened: the largest upright rectangle inside the turned
        // picture, a little smaller than it, with nothing uncovered.
        EXPECT_GT(s.width, 370);
        // At 2 degrees a rectangle of the picture's own shape fits at a scale of 300 / (400 sin 2
        // + 300 cos 2), about 0.956. That is roughly 382 x 287, inside these bounds.
        EXPECT_LT(s.width, 400);
        EXPECT_GT(s.height, 270);
        EXPECT_LT(s.height, 300);
    }
    // The colours are read three pixels in from each side, clear of blending at the very edge. The
    // order of the four reads must match that of `corners`.
    const int in = 3;
    const std::array<std::array<int, 4>, 4> got{
        test_pictures::pixel(s, in, in), test_pictures::pixel(s, s.width - 1 - in, in),
        test_pictures::pixel(s, s.width - 1 - in, s.height - 1 - in), test_pictures::pixel(s, in, s.height - 1 - in)};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(looks_like(got[i], c.corners[i]))
            << "corner " << i << " is " << got[i][2] << "," << got[i][1] << "," << got[i][0];
    // Straight at the corner pixels themselves: never a black, uncovered one.
    for (const auto& p : {test_pictures::pixel(s, 0, 0), test_pictures::pixel(s, s.width - 1, s.height - 1)})
        EXPECT_GT(p[0] + p[1] + p[2], 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditGeometry, testing::ValuesIn(geometry_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditAlpha, KeptForPngDroppedForJpeg)
{
    pix::image_edits e;
    e.brightness = 0.1;
    pix::codecs set;
    // Red is stored here as 128 with an alpha of 128.
    const pix::image source = quarters_png(/*with_alpha=*/true, /*alpha=*/128);
    const auto png_made = set.render_edits(source, "a.png", e, 90);
    ASSERT_TRUE(png_made) << png_made.text();
    const te::blob& png = *png_made;
    const pix::surface back = set.decode_to_surface(pix::const_buffer(png));
    ASSERT_TRUE(back.has_alpha);
    // A colour edit must leave alpha exactly as it was, so no tolerance is given.
    EXPECT_EQ(test_pictures::pixel(back, 10, 10)[3], 128);
    // If the colour were multiplied by alpha a second time, 128 would fall to about 128 * 128 /
    // 255 = 64.
    EXPECT_GT(test_pictures::pixel(back, 10, 10)[2], 64) << "the red survives the round through straight alpha";

    // JPEG has no alpha channel, so the same source has to come out as an ordinary picture of full
    // size and not be refused.
    const auto jpeg_made = set.render_edits(source, "a.JPEG", e, 90);
    ASSERT_TRUE(jpeg_made) << jpeg_made.text();
    const te::blob& jpeg = *jpeg_made;
    const pix::image encoded(jpeg);
    EXPECT_EQ(encoded.format(), pix::format_jpeg);
    EXPECT_EQ(encoded.width(), 400u);
}

struct format_case {
    const char* name;
    const char* file;
    pix::format_code format;
};

// Includes less common spellings, .jpe and .tiff, and an upper-case one, since the type is chosen
// from the name.
const format_case format_cases[] = {
    {"Jpeg", "x.jpe", pix::format_jpeg}, {"Png", "x.png", pix::format_png},  {"Tiff", "x.tiff", pix::format_tiff},
    {"Tif", "x.TIF", pix::format_tiff},  {"Gif", "x.gif", pix::format_gif},  {"Bmp", "x.bmp", pix::format_bmp},
};

class EditFormats : public testing::TestWithParam<format_case> {};

TEST_P(EditFormats, WriteTheTypeOfTheExtensionAndReadBack)
{
    pix::image_edits e;
    e.quad = crop;
    pix::codecs set;
    const auto out_made = set.render_edits(quarters_png(), GetParam().file, e, 90);
    ASSERT_TRUE(out_made) << out_made.text();
    const te::blob& out = *out_made;
    // Only the bytes are handed over, not the name, so the format reported is the one that was
    // really written.
    const pix::image encoded(out);
    EXPECT_EQ(encoded.format(), GetParam().format);
    const pix::surface s = set.decode_to_surface(pix::const_buffer(out));
    ASSERT_EQ(s.width, 200);
    ASSERT_EQ(s.height, 150);
    // In the crop, (5, 5) lies in the red part, which ends at 50, and (190, 140) in the blue part,
    // which starts at 50 both ways.
    EXPECT_TRUE(looks_like(test_pictures::pixel(s, 5, 5), red));
    EXPECT_TRUE(looks_like(test_pictures::pixel(s, 190, 140), blue));
}

INSTANTIATE_TEST_SUITE_P(Types, EditFormats, testing::ValuesIn(format_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditDestinations, UnknownExtensionsAreRefusedAndNothingIsWritten)
{
    temp_folder dir;
    // The pointer and the size come from two separate but equal pictures. Both temporaries live
    // until the end of the whole statement, by which time the string has copied the bytes.
    const std::string source = dir.write("photo.png", std::string(reinterpret_cast<const char*>(quarters_png().bytes().data()),
                                                                  quarters_png().bytes().size()));
    const auto before = test_support::folder_snapshot::of(dir.path());
    pix::codecs set;
    pix::image_edits e;
    e.saturation = 0.5;
    // An unknown extension, none at all, a known one that is not the last, and a picture type that
    // is not among those written.
    for (const char* name : {"out.xyz", "out", "out.jpg.txt", "out.webp"}) {
        SCOPED_TRACE(name);
        const auto bytes = set.render_edits(quarters_png(), name, e, 90);
        ASSERT_FALSE(bytes);
        // The text begins with the name as it was given, so a user can tell which destination was
        // refused.
        EXPECT_EQ(bytes.text(), std::string(name) + ": no picture type is written by that name");
        // Saving has to refuse as well, before it creates a file: the snapshot below would show
        // even an empty one.
        EXPECT_FALSE(set.save_edited(te::file_path(source), te::file_path(dir / name), e, 90));
    }
    EXPECT_EQ(test_support::folder_snapshot::of(dir.path()), before);
}

TEST(CodecsRotate, TurnsJpegLosslesslyAndOthersIntoPng)
{
    pix::codecs set;
    // A clockwise quarter turn brings the bottom-left corner to the top left and the top-left
    // corner to the top right, hence white and red in the checks below.
    const pix::image turned = set.rotate(quarters_png(), /*clockwise=*/true);
    ASSERT_EQ(turned.format(), pix::format_png);
    const pix::surface s = set.image_to_surface(turned);
    ASSERT_EQ(s.width, 300);
    ASSERT_EQ(s.height, 400);
    EXPECT_TRUE(looks_like(test_pictures::pixel(s, 0, 0), white));
    EXPECT_TRUE(looks_like(test_pictures::pixel(s, 299, 0), red));

    const pix::image jpeg = camera_jpeg(false, type_short);
    // A quarter turn counter-clockwise is the same as 270 degrees clockwise, the code used for the
    // comparison.
    const pix::image back = set.rotate(jpeg, /*clockwise=*/false);
    EXPECT_EQ(back.width(), 48u);
    EXPECT_EQ(back.bytes().size(), pix::transform_jpeg(jpeg, pix::jpeg_transform_code::rotate_270).bytes().size());
}

// A photo file with EXIF, ICC and an XMP title, in `dir`.
std::string camera_file(const temp_folder& dir, const std::string& name)
{
    // Big-endian order with LONG dimensions, so that saving is also tried on the layout that
    // differs from the machine's usual order.
    const pix::image jpeg = camera_jpeg(true, type_long);
    const std::string path = dir.write(name, std::string(reinterpret_cast<const char*>(jpeg.bytes().data()),
                                                         jpeg.bytes().size()));
    prop::metadata_edits title;
    title.values.set_string(prop::title, "Harbour at dawn");
    // The title is written into the file that already exists, so this has to come after dir.write.
    EXPECT_TRUE(prop::xmp_io::update(te::file_path(path), title, {}).ok());
    return path;
}

TEST(SaveEdited, CarriesTheXmpWithoutUndoingTheOrientation)
{
    for (const int quality : {90, 50}) {  // the lossless turn and a re-encode
        SCOPED_TRACE(quality);
        // A new folder for each round, so that the second cannot read the output of the first.
        temp_folder dir;
        const std::string source = camera_file(dir, "photo.jpg");
        pix::codecs set;
        ASSERT_TRUE(set.save_edited(te::file_path(source), te::file_path(dir / "turned.jpg"),
                                    turned_clockwise({64, 48}), quality));
        // Read back from disk, because the XMP is checked in the saved file and not in the bytes
        // that rendering returns.
        const te::blob saved = te::load_file(te::file_path(dir / "turned.jpg"));
        const prop::photo_scanner scan(std::span(saved.data(), saved.size()));
        const auto xmp = te::bytes_of(std::span(saved.data(), saved.size()), scan.xmp);
        // The title exists only in the XMP of the source, so finding it shows that the packet was
        // carried over.
        EXPECT_NE(std::string(xmp.begin(), xmp.end()).find("Harbour at dawn"), std::string::npos);
        // The EXIF is read after the XMP has been carried, which is where an old orientation could
        // have come back in.
        const exif_facts f = facts_of(saved);
        EXPECT_EQ(f.orientation, 1) << "the source's XMP orientation must not be written back";
        EXPECT_EQ(f.pixel_x, 48u);
        EXPECT_EQ(f.pixel_y, 64u);
        EXPECT_EQ(pix::image(saved).width(), 48u);
    }
}

TEST(SaveEdited, DevelopsCameraRawFilesInFull)
{
    // The file's preview is 1616 x 1080; its sensor picture 64 x 48.
    temp_folder dir;
    // The fixture is used where it lies; only the result goes into the temporary folder.
    const std::string source = std::string(TSV_FIXTURES_DIR) + "/raw/camera-large.dng";
    pix::image_edits e;
    e.brightness = 0.1;
    pix::codecs set;
    ASSERT_TRUE(set.save_edited(te::file_path(source), te::file_path(dir / "developed.jpg"), e, 90));
    const pix::image saved(te::load_file(te::file_path(dir / "developed.jpg")));
    EXPECT_EQ(saved.format(), pix::format_jpeg);
    // 64 is the width of the sensor picture. A save that took the embedded preview would give
    // 1616.
    EXPECT_EQ(saved.width(), 64u);
    EXPECT_EQ(saved.height(), 48u);
}

TEST(SaveEdited, UnreadableSourcesFailWithoutWriting)
{
    temp_folder dir;
    const std::string junk = dir.write("junk.jpg", "not a picture at all, not even close");
    // The header of a PSD file takes 26 bytes, so with 40 the file is still recognisable but has
    // no picture data.
    const std::string cut = dir.write("cut.psd", test_support::read_file(std::string(TSV_FIXTURES_DIR)
                                                                         + "/psd/rgb-packbits.psd").substr(0, 40));
    // Taken after both bad sources are written, so that only an output file could make a
    // difference.
    const auto before = test_support::folder_snapshot::of(dir.path());
    pix::codecs set;
    pix::image_edits e;
    e.contrast = 0.2;
    // Content that is no picture, a picture cut off early, and a file that does not exist.
    for (const std::string& source : {junk, cut, dir / "missing.jpg"}) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(set.save_edited(te::file_path(source), te::file_path(dir / "out.jpg"), e, 90));
    }
    EXPECT_EQ(test_support::folder_snapshot::of(dir.path()), before);
}

class SaveEditedFaults : public testing::TestWithParam<test_support::write_fault_case> {};

TEST_P(SaveEditedFaults, LeaveTheOriginalAsItWas)
{
    temp_folder dir;
    const std::string source = camera_file(dir, "photo.jpg");
    pix::image_edits e;
    e.contrast = 0.4;
    // The source is its own destination, so a write that goes wrong could destroy the only copy.
    // The callback makes one whole save through the given file system and reports whether it
    // succeeded.
    test_support::expect_fault_leaves_folder(dir.path(), GetParam(), /*budget=*/300, [&](platform::write_fs_i& fs) {
        // New codecs for each call, so no state passes from one save to the next.
        pix::codecs set;
        return set.save_edited(te::file_path(source), te::file_path(source), e, 90, fs).ok();
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveEditedFaults, testing::ValuesIn(test_support::write_fault_cases()),
                         test_support::fault_case_name);

// The real file system, except that the process kills itself (SIGKILL, as
// a power cut or the OOM killer would) in the middle of its first write.
class dying_write_fs final : public test_support::forwarding_write_fs {
public:
    // Only the creation of files is replaced; everything else goes to the real file system through
    // the base class.
    platform::io_result create_new(const std::string& path, unsigned mode,
                                   std::unique_ptr<platform::write_file_i>& file) override
    {
        // The real file is received in a local first, so that the caller gets the wrapper and
        // never the file itself.
        std::unique_ptr<platform::write_file_i> real;
        const auto r = forwarding_write_fs::create_new(path, mode, real);
        // When the creation fails, `file` is left as the caller passed it and the error goes back
        // unchanged.
        if (r.ok())
            file = std::make_unique<dying_file>(std::move(real));
        return r;
    }

private:
    class dying_file final : public platform::write_file_i {
    public:
        explicit dying_file(std::unique_ptr<platform::write_file_i> real) : m_real(std::move(real)) {}
        // Half of the bytes really reach the file before the kill, so an incomplete file lies on
        // disk: 1001 bytes leave 500.
        platform::io_result write(const void* bytes, std::size_t n) override
        {
            (void)m_real->write(bytes, n / 2);
            ::raise(SIGKILL);
            // Not reached, since the signal ends the process; the function still needs a return
            // value.
            return {};
        }
        // Dies in the same way as write, so it does not matter which of the two the save calls
        // first.
        platform::io_result write_at(const void* bytes, std::size_t n, std::uint64_t offset) override
        {
            (void)m_real->write_at(bytes, n / 2, offset);
            ::raise(SIGKILL);
            return {};
        }
        platform::io_result read_at(void* into, std::size_t n, std::uint64_t offset, std::size_t& got) override
        {
            // Operations that write no content pass straight through, so the save behaves as usual
            // up to its first write.
            return m_real->read_at(into, n, offset, got);
        }
        platform::io_result size(std::uint64_t& size) override { return m_real->size(size); }
        platform::io_result truncate(std::uint64_t size) override { return m_real->truncate(size); }
        platform::io_result sync() override { return m_real->sync(); }
        platform::io_result take_attributes_of(const std::string& path, bool with_times) override
        {
            return m_real->take_attributes_of(path, with_times);
        }
        platform::io_result close() override { return m_real->close(); }

    private:
        // The wrapper owns the real file, and closing goes through it as well.
        std::unique_ptr<platform::write_file_i> m_real;
    };
};

TEST(SaveEdited, KilledHalfwayLeavesTheOriginalByteForByte)
{
    temp_folder dir;
    const std::string source = camera_file(dir, "photo.jpg");
    // Read before the first save, and used as the reference for both rounds.
    const std::string original = test_support::read_file(source);
    for (const int quality : {90, 60}) {  // the lossless path and a re-encode
        SCOPED_TRACE(quality);
        const pid_t child = ::fork();
        // Has to come before waitpid: a failed fork gives -1, and waitpid(-1) would wait for any
        // child at all.
        ASSERT_GE(child, 0);
        // The save runs in the child because the kill takes the whole process with it; the parent
        // lives on to look at the file.
        if (child == 0) {
            dying_write_fs fs;
            pix::codecs set;
            (void)set.save_edited(te::file_path(source), te::file_path(source), turned_clockwise({64, 48}), quality,
                                  fs);
            ::_exit(0);  // not reached when the save writes at all
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save must have been killed while writing";
        // Tells the intended kill from a crash, which would also end the child by a signal.
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        // Only the photo is compared, not the folder, because a killed process cannot remove its
        // half-written file. The second round starts from the same photo, so it relies on this
        // check having held in the first.
        EXPECT_EQ(test_support::read_file(source), original);
    }
}

}  // namespace
