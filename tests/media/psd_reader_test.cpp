// Tests of the Photoshop reader: documents of ImageMagick (another writer)
// and documents built here byte by byte, one fault each: every colour mode,
// depths of 1, 8 and 16 bits, PackBits runs, odd widths, the image
// resources, and the documents that must be refused or that end early.
#include "media/psd_reader.h"

#include "metadata/byte_source.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using test_pictures::pixel;

// Bytes from numbers (string literals stop at a zero byte).
std::string bytes(std::initializer_list<int> values)
{
    // Values above 127, such as 0xFF, become negative where char is signed, but the stored bit
    // pattern is the one asked for. Zeros are appended like other values.
    std::string s;
    for (const int v : values)
        s += static_cast<char>(v);
    return s;
}

// Appends the low 16 bits of `v`, high byte first; higher bits are masked away, so 0x0404 becomes
// 04 04 and 20000 becomes 4E 20.
void put16(std::string& s, unsigned v)
{
    s += static_cast<char>(v >> 8 & 0xFF);
    s += static_cast<char>(v & 0xFF);
}

// Splits the value into two put16 calls, upper half first, which keeps the whole number
// big-endian: 20000 is written as 00 00 4E 20.
void put32(std::string& s, std::uint32_t v)
{
    put16(s, v >> 16);
    put16(s, v & 0xFFFF);
}

// A document as its sections. With `packed_rows` set the compression is
// PackBits and each channel's rows are given already packed; otherwise
// `planes` holds each channel's stored bytes.
struct document {
    // The defaults describe a 2 x 1 RGB document of 8 bits. Without planes it is still a
    // well-formed header with three empty sections, so a test sets just the fields it is about.
    unsigned version = 1;
    unsigned channels = 3;
    std::uint32_t width = 2;
    std::uint32_t height = 1;
    unsigned depth = 8;
    unsigned mode = 3;
    std::string colour_data;
    std::string resources;
    std::string layers;
    // One string per channel, in channel order. Nothing compares its length with width, height and
    // depth, which lets tests write planes that are too short.
    std::vector<std::string> planes;
    // Outer index is the channel, inner index the row. A non-empty value takes precedence over
    // `planes`, which are then not written.
    std::vector<std::vector<std::string>> packed_rows;

    // Serialises the fields in file order and computes section lengths and row counts from the
    // strings, so a fault in a length has to be patched into the result afterwards.
    std::string bytes() const
    {
        std::string s = "8BPS";
        put16(s, version);
        // Six reserved zero bytes bring the header to 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes,
        // the figure that later tests use for offsets and cuts.
        s.append(6, '\0');
        put16(s, channels);
        // Height goes before width; swapping them would go unnoticed in a square document but not
        // in the 2 x 1 default.
        put32(s, height);
        put32(s, width);
        put16(s, depth);
        put16(s, mode);
        // An empty section still writes its length, four zero bytes, because the reader finds the
        // next section by stepping over this one.
        for (const std::string* section : {&colour_data, &resources, &layers}) {
            put32(s, static_cast<std::uint32_t>(section->size()));
            s += *section;
        }
        if (packed_rows.empty()) {
            put16(s, 0);
            for (const std::string& p : planes)
                s += p;
            return s;
        }
        put16(s, 1);
        // The row counts of all channels form one table ahead of any row data, so this loop has to
        // finish before the next one starts. Each count is the packed length, not the row's width.
        for (const auto& rows : packed_rows)
            for (const std::string& r : rows)
                put16(s, static_cast<unsigned>(r.size()));
        for (const auto& rows : packed_rows)
            for (const std::string& r : rows)
                s += r;
        return s;
    }
};

// One image-resource block with a Pascal name.
std::string resource(unsigned id, const std::string& name, const std::string& data)
{
    std::string s = "8BIM";
    put16(s, id);
    // The name's length takes one byte, so names are limited to 255 characters.
    s += static_cast<char>(name.size());
    s += name;
    // The six bytes before the name are even in number, so testing the whole size is the same as
    // testing length byte plus name. An empty name therefore takes two bytes, and "IPTC" takes 1 +
    // 4 + 1 = 6.
    if (s.size() % 2 != 0)
        s += '\0';
    // The length leaves out the padding byte that follows odd data; a reader has to round it up to
    // reach the next block.
    put32(s, static_cast<std::uint32_t>(data.size()));
    s += data;
    if (data.size() % 2 != 0)
        s += '\0';
    return s;
}

// The outcome of one decode. `set` can hold properties even when `ok` is false, and `surface` then
// stays as default-constructed.
struct decoded {
    bool ok = false;
    pix::surface surface;
    prop::set set;
};

// Decodes a document held in a string. A refusal comes back as `ok` false, while an exception
// passes through to the test, so cut documents call pix::psd::decode directly instead.
decoded decode_psd(const std::string& bytes)
{
    decoded d;
    const te::blob b = test_pictures::blob_of(bytes);
    // The properties go straight into the result, so whatever was read before a refusal is kept
    // for the caller to check.
    if (auto picture = pix::psd::decode(pix::const_buffer(b), d.set)) {
        d.ok = true;
        d.surface = std::move(*picture);
    }
    return d;
}

// Surface pixels lie in the order blue, green, red, fourth byte; this turns them round so that
// expectations can be written as red, green, blue.
std::array<int, 3> rgb(const pix::surface& s, int x, int y)
{
    const auto p = pixel(s, x, y);
    return {p[2], p[1], p[0]};
}

void expect_near(std::array<int, 3> got, std::array<int, 3> want, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(got[i] - want[i]), tolerance) << "channel " << i << ": " << got[i] << " vs " << want[i];
}

TEST(PsdReader, DocumentsOfAnotherWriter)
{
    const struct {
        const char* name;
        const char* pixel_format;
        std::array<int, 3> left, right;
    } cases[] = {
        {"rgb-packbits.psd", "RGB", {200, 30, 10}, {10, 200, 30}},
        {"rgb16.psd", "RGB", {200, 30, 10}, {10, 200, 30}},
        {"cmyk.psd", "CMYK", {255, 255, 255}, {0, 255, 255}},
        {"gray.psd", "Gray Scale", {51, 51, 51}, {204, 204, 204}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const te::blob bytes = test_pictures::blob_of(
            test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/psd/" + c.name));
        prop::set set;
        const auto read = pix::psd::decode(pix::const_buffer(bytes), set);
        ASSERT_TRUE(read) << read.text();
        const pix::surface& s = *read;
        ASSERT_EQ(s.width, 7);  // an odd width: rows lie at the padded stride
        ASSERT_EQ(s.height, 4);
        EXPECT_FALSE(s.has_alpha);
        EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), (std::pair{7, 4}));
        EXPECT_STREQ(set.get_text(prop::format, ""), "PSD");
        EXPECT_STREQ(set.get_text(prop::pixel_format, ""), c.pixel_format);
        // Columns 0 to 3 have the left colour and 4 to 6 the right. Checking 3 and 4, on both
        // sides of the edge, shows a shift of a single column, and checking all four rows shows a
        // wrong stride.
        for (int y = 0; y < 4; ++y) {
            expect_near(rgb(s, 0, y), c.left, 1);
            expect_near(rgb(s, 3, y), c.left, 1);
            expect_near(rgb(s, 4, y), c.right, 1);
            expect_near(rgb(s, 6, y), c.right, 1);
        }
    }
}

TEST(PsdReader, EveryColourModeBecomesRgb)
{
    // Builds a document one row high, so a plane is three bytes at depth 8, six at depth 16, and a
    // single byte at depth 1.
    const auto three_pixels = [](unsigned mode, unsigned channels, unsigned depth, std::vector<std::string> planes) {
        document d;
        d.mode = mode;
        d.channels = channels;
        d.depth = depth;
        d.width = 3;
        d.planes = std::move(planes);
        return d;
    };
    // The palette is stored as all reds, then all greens, then all blues. These six bytes make two
    // entries, (10, 30, 50) and (20, 40, 60) in hex, so index 5 lies past the end and is expected
    // to be black.
    document indexed = three_pixels(2, 1, 8, {bytes({0x00, 0x01, 0x05})});
    indexed.colour_data = bytes({0x10, 0x20}) + bytes({0x30, 0x40}) + bytes({0x50, 0x60});
    // Some numbers behind the table: bitmap byte 0xA0 is 1010 0000, read from the top bit, so its
    // pixels are black, white, black. A 16-bit sample is divided by 257 and rounded: 0x8000 gives
    // 127.5, hence 128, and 0x1234 gives 18. In Lab, L is scaled to 0..255 and a and b are offset
    // by 128: 0x8A is 138 / 255, about 54 %, 0xD1 is 128 + 81 and 0xC6 is 128 + 70.
    const struct {
        const char* name;
        document doc;
        const char* pixel_format;
        std::array<std::array<int, 3>, 3> want;
    } cases[] = {
        {"Rgb", three_pixels(3, 3, 8, {bytes({0x01, 0x02, 0x03}), bytes({0x04, 0x05, 0x06}), bytes({0x07, 0x08, 0x09})}), "RGB",
         {{{1, 4, 7}, {2, 5, 8}, {3, 6, 9}}}},
        {"Grey", three_pixels(1, 1, 8, {bytes({0x00, 0x80, 0xFF})}), "Gray Scale", {{{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}}},
        {"Duotone", three_pixels(8, 1, 8, {bytes({0x00, 0x80, 0xFF})}), "Duotone", {{{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}}},
        {"MultichannelShowsItsFirst", three_pixels(7, 2, 8, {bytes({0x40, 0x40, 0x40}), bytes({0xFF, 0xFF, 0xFF})}), "Multichannel",
         {{{64, 64, 64}, {64, 64, 64}, {64, 64, 64}}}},
        {"ShortPaletteEndsInBlack", indexed, "Palette", {{{0x10, 0x30, 0x50}, {0x20, 0x40, 0x60}, {0, 0, 0}}}},
        {"BitmapOneBitIsBlack", three_pixels(0, 1, 1, {bytes({0xA0})}), "mono",
         {{{0, 0, 0}, {255, 255, 255}, {0, 0, 0}}}},
        {"SixteenBitsRound", three_pixels(3, 3, 16, {bytes({0xFF, 0xFF, 0x80, 0x00, 0x00, 0x80}),
                                                     bytes({0x00, 0x00, 0x01, 0x00, 0x7F, 0x7F}),
                                                     bytes({0x12, 0x34, 0xFE, 0xFF, 0x00, 0x00})}),
         "RGB", {{{255, 0, 18}, {128, 1, 254}, {0, 127, 0}}}},
        // Stored CMYK: 255 is no ink. White, full cyan, half black.
        {"Cmyk", three_pixels(4, 4, 8, {bytes({0xFF, 0x00, 0xFF}), bytes({0xFF, 0xFF, 0xFF}), bytes({0xFF, 0xFF, 0xFF}), bytes({0xFF, 0xFF, 0x80})}), "CMYK",
         {{{255, 255, 255}, {0, 255, 255}, {128, 128, 128}}}},
        // A fifth (alpha) channel of a CMYK document leaves black alone.
        {"CmykWithAlpha",
         three_pixels(4, 5, 8, {bytes({0xFF, 0x00, 0xFF}), bytes({0xFF, 0xFF, 0xFF}), bytes({0xFF, 0xFF, 0xFF}), bytes({0xFF, 0xFF, 0x80}), bytes({0x00, 0x00, 0x00})}),
         "CMYK", {{{255, 255, 255}, {0, 255, 255}, {128, 128, 128}}}},
        // Photoshop's Lab: white, black, and sRGB red (L 54.3, a 80.8, b 69.9
        // under D50).
        {"Lab", three_pixels(9, 3, 8, {bytes({0xFF, 0x00, 0x8A}), bytes({0x80, 0x80, 0xD1}), bytes({0x80, 0x80, 0xC6})}), "LAB",
         {{{255, 255, 255}, {0, 0, 0}, {255, 0, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const decoded d = decode_psd(c.doc.bytes());
        ASSERT_TRUE(d.ok);
        EXPECT_STREQ(d.set.get_text(prop::pixel_format, ""), c.pixel_format);
        for (int x = 0; x < 3; ++x)
            expect_near(rgb(d.surface, x, 0), c.want[static_cast<std::size_t>(x)], 3);
    }
}

TEST(PsdReader, FourthRgbChannelFillsTheFourthByte)
{
    document d;
    d.channels = 4;
    d.planes = {bytes({0x01, 0x02}), bytes({0x03, 0x04}), bytes({0x05, 0x06}), bytes({0x80, 0xFF})};
    const decoded got = decode_psd(d.bytes());
    ASSERT_TRUE(got.ok);
    EXPECT_STREQ(got.set.get_text(prop::pixel_format, ""), "RGBA");
    // The format is reported as RGBA and the fourth byte is filled, yet the surface is not marked
    // as having alpha; a change that sets the flag from the channel count fails here.
    EXPECT_FALSE(got.surface.has_alpha);
    // The first pixel takes the first byte of each plane: red 1, green 3, blue 5, fourth 0x80,
    // stored with blue in front.
    EXPECT_EQ(pixel(got.surface, 0, 0), (std::array{5, 3, 1, 0x80}));
    EXPECT_EQ(pixel(got.surface, 1, 0), (std::array{6, 4, 2, 0xFF}));
}

TEST(PsdReader, PackBitsRunsAcrossRows)
{
    // 3 x 2 grey: row 0 is a literal of two bytes, then a repeat of three
    // (header -2) that goes on into row 1, after a -128 that writes nothing;
    // row 1 ends with a literal of one. Each row's count is in the table.
    document d;
    d.mode = 1;
    d.channels = 1;
    d.width = 3;
    d.height = 2;
    // 0x01 announces two literals, 0x80 is skipped, and 0xFE is -2, giving 1 + 2 = 3 copies of
    // 0x30. One copy completes row 0 and two open row 1, where 0x00 adds the single literal 0x40.
    // The table says 6 and 2 bytes, although the first six unpack to five pixels, so a decoder
    // must carry the run across the row boundary.
    d.packed_rows = {{bytes({0x01, 0x10, 0x20, 0x80, 0xFE, 0x30}), bytes({0x00, 0x40})}};
    const decoded got = decode_psd(d.bytes());
    ASSERT_TRUE(got.ok);
    const int want[2][3] = {{0x10, 0x20, 0x30}, {0x30, 0x30, 0x40}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixel(got.surface, x, y)[0], want[y][x]) << x << "," << y;
}

// A thumbnail reads every nth row and column: each pixel it keeps is the
// full decode's pixel at n times its place, for raw and packed planes
// (literal rows, so a packed row must still be unpacked to reach the next).
TEST(PsdReader, ThumbnailDecodeKeepsEveryNthRowAndColumn)
{
    // Neither 13 nor 9 is a multiple of 2 or 4, so the rounding of the reduced size is tested as
    // well.
    constexpr std::uint32_t width = 13;
    constexpr std::uint32_t height = 9;
    document raw;
    raw.width = width;
    raw.height = height;
    // Copied before any planes are added, so both documents share the header fields and differ in
    // how the same pixels are stored.
    document packed = raw;
    for (int p = 0; p < 3; ++p) {
        std::string plane;
        std::vector<std::string> rows;
        for (std::uint32_t y = 0; y < height; ++y) {
            std::string row;
            // Within a plane no two pixels are equal: x stays below 16, and the values span 141
            // steps, so even the wrap past 255 in the last plane repeats nothing. A wrong row or
            // column therefore shows as a wrong value.
            for (std::uint32_t x = 0; x < width; ++x)
                row += static_cast<char>(x + 16 * y + 64 * p);
            plane += row;
            // A literal header of n stands for n + 1 bytes, so 12 announces the 13 that follow and
            // a packed row is 14 bytes long.
            rows.push_back(static_cast<char>(width - 1) + row);
        }
        raw.planes.push_back(plane);
        packed.packed_rows.push_back(rows);
    }
    // Where the picture is reduced, it stays at least twice the box each way: 2 x 2 gets 7 x 5,
    // and 1 x 1 gets 4 x 3. For 3 x 1, a step of 4 would leave 4 columns, fewer than 6, so 2 is
    // expected. A box as large as the picture or larger, and an empty box, keep full size.
    const struct {
        pix::sizei box;
        int step;
    } boxes[] = {{{2, 2}, 2}, {{1, 1}, 4}, {{3, 1}, 2}, {{13, 9}, 1}, {{100, 100}, 1}, {{0, 0}, 1}};
    for (const document* d : {&raw, &packed}) {
        const te::blob b = test_pictures::blob_of(d->bytes());
        prop::set full_set;
        const auto whole = pix::psd::decode(pix::const_buffer(b), full_set);
        ASSERT_TRUE(whole) << whole.text();
        const pix::surface& full = *whole;
        for (const auto& c : boxes) {
            SCOPED_TRACE(testing::Message() << (d == &raw ? "raw" : "packed") << " box " << c.box.cx << "x" << c.box.cy);
            prop::set set;
            const auto reduced = pix::psd::decode(pix::const_buffer(b), set, c.box);
            ASSERT_TRUE(reduced) << reduced.text();
            const pix::surface& small = *reduced;
            // Rounded up, because row and column 0 are kept: 13 columns at step 2 are 0, 2, ...
            // 12, which is 7. The last one kept, (7 - 1) * 2 = 12, is still inside the full
            // picture.
            ASSERT_EQ(small.width, static_cast<int>((width + c.step - 1) / c.step));
            ASSERT_EQ(small.height, static_cast<int>((height + c.step - 1) / c.step));
            // The properties report the document's own size, not that of the reduced surface.
            EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), (std::pair{13, 9}));
            for (int y = 0; y < small.height; ++y)
                for (int x = 0; x < small.width; ++x)
                    ASSERT_EQ(pixel(small, x, y), pixel(full, x * c.step, y * c.step)) << x << "," << y;
        }
    }
}

TEST(PsdReader, LoadingWithoutLayersKeepsWhatDecodeReads)
{
    // A document with a layer section of its own and a resource: loaded
    // without the layers, it decodes to the same picture and properties.
    document doc;
    // An IPTC record: marker 0x1C, record 2, dataset 120 (caption), a two-byte length of 5, then
    // the text. It gives the property comparison below something from the resources to compare.
    doc.resources = resource(0x0404, "", bytes({0x1C, 2, 120, 0, 5}) + "Notes");
    doc.layers = std::string(4000, '\x55');
    doc.planes = {bytes({200, 10}), bytes({30, 200}), bytes({10, 30})};
    const std::string whole = doc.bytes();
    const te::memory_source file(std::span(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()));
    const te::blob loaded = pix::psd::load_without_layers(file);
    // The difference is exactly the 4000 layer bytes, so the section's four-byte length field is
    // still there for decode to step over.
    EXPECT_EQ(loaded.size(), whole.size() - doc.layers.size());
    const decoded from_whole = decode_psd(whole);
    const decoded from_loaded = decode_psd(std::string(reinterpret_cast<const char*>(loaded.data()), loaded.size()));
    ASSERT_TRUE(from_whole.ok);
    ASSERT_TRUE(from_loaded.ok);
    EXPECT_EQ(from_loaded.set, from_whole.set);
    EXPECT_EQ(rgb(from_loaded.surface, 0, 0), rgb(from_whole.surface, 0, 0));
    EXPECT_EQ(rgb(from_loaded.surface, 1, 0), rgb(from_whole.surface, 1, 0));

    // What is no version 1 document, or whose layer section runs past the
    // end, is loaded whole, for decode to refuse as it does the file.
    document cut = doc;
    cut.layers.clear();
    std::string past_end = cut.bytes();
    // Header, the length of the empty colour data, the length of the resources, then the 22 bytes
    // of resources: 26 + 4 + 4 + 22 = 56. Giving `doc` colour data would move this offset.
    const std::size_t layer_length_at = 26 + 4 + 4 + doc.resources.size();
    // This is the high byte of a big-endian length, so the section now claims 0x7F000000 bytes,
    // far more than the document has.
    past_end[layer_length_at] = '\x7F';
    document version2 = doc;
    // This copy keeps its 4000 layer bytes, so the equality below also proves that they are not
    // dropped for another version. The bare signature covers a source shorter than the header.
    version2.version = 2;
    for (const std::string& other : {past_end, version2.bytes(), std::string("8BPS")}) {
        const te::memory_source source(std::span(reinterpret_cast<const std::uint8_t*>(other.data()), other.size()));
        const te::blob same = pix::psd::load_without_layers(source);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(same.data()), same.size()), other);
    }
}

TEST(PsdReader, ResourcesGoToTheMetadataReaders)
{
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                            "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                            "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title><rdf:Alt><rdf:li "
                            "xml:lang='x-default'>Harbour</rdf:li></rdf:Alt></dc:title></rdf:Description>"
                            "</rdf:RDF></x:xmpmeta>";
    // IPTC: record 2, dataset 25 (keyword) "boats".
    const std::string iptc = bytes({0x1C, 0x02, 0x19, 0x00, 0x05}) + "boats";
    document d;
    // The first block has to be stepped over, and the named one checks the name padding: a reader
    // that miscounts either does not reach the XMP block.
    d.resources = resource(0x03ED, "", std::string(16, '\0')) + resource(0x0404, "IPTC", iptc)
                  + resource(0x0424, "", xmp);  // the last block of the section
    d.planes = {"ab", "cd", "ef"};
    const te::blob bytes = test_pictures::blob_of(d.bytes());
    prop::set set;
    ASSERT_TRUE(pix::psd::read_properties(pix::const_buffer(bytes), set));
    EXPECT_STREQ(set.get_text(prop::title, ""), "Harbour");
    EXPECT_EQ(set.text(prop::tag, false), "boats");
    EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), (std::pair{2, 1}));
}

TEST(PsdReader, RefusesWhatItCannotDecode)
{
    document version2;
    version2.version = 2;
    document wrong_signature;
    document thirty_two_bits;
    thirty_two_bits.depth = 32;
    // Two pixels of four bytes fill each plane, so the document is complete and the depth alone is
    // the reason for refusal.
    thirty_two_bits.planes = {std::string(8, '\0'), std::string(8, '\0'), std::string(8, '\0')};
    document too_large;  // 20000 x 20000 is more than a surface may hold
    // No planes are given, so the size has to be refused before pixel data is looked for;
    // otherwise decode would throw `truncated`, as it does for the 16000 x 16000 document in the
    // next test.
    too_large.width = too_large.height = 20000;
    const struct {
        const char* name;
        std::string bytes;
        bool has_properties;
    } cases[] = {
        {"Version2", version2.bytes(), false},
        {"WrongSignature", "8BPX" + wrong_signature.bytes().substr(4), false},
        {"ThirtyTwoBits", thirty_two_bits.bytes(), true},
        {"TooLarge", too_large.bytes(), true},
        {"Empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const decoded got = decode_psd(c.bytes);
        EXPECT_FALSE(got.ok);
        EXPECT_FALSE(got.surface.is_valid());
        // Properties are expected once the header is that of a version 1 document, even if its
        // pixels are then refused; a wrong signature, version or an empty input leaves the set
        // empty.
        EXPECT_EQ(!got.set.empty(), c.has_properties);
    }
}

TEST(PsdReader, DocumentsCutShortThrowAfterTheProperties)
{
    document raw;
    raw.width = 5;
    raw.height = 2;
    // Ten bytes per plane for 5 x 2 pixels make 40 + 30 = 70 bytes in all. Cutting 25 leaves five
    // bytes of the first plane, exactly its first row.
    raw.planes = {"0123456789", "0123456789", "0123456789"};
    const std::string whole = raw.bytes();
    document packed;
    packed.mode = 1;
    packed.channels = 1;
    packed.width = 4;
    // Header 3 announces four literals, one row of the width. Cutting the last byte leaves the
    // table's count of 5 pointing past the end.
    packed.packed_rows = {{std::string("\x03wxyz", 5)}};
    const std::string packed_whole = packed.bytes();
    document huge;  // claims 16000 x 16000 raw pixels in a few bytes
    huge.width = huge.height = 16000;
    huge.planes = {"x"};
    document huge_packed;  // a row table whose rows cannot unpack to the width
    huge_packed.mode = 1;
    huge_packed.channels = 1;
    huge_packed.width = 16000;
    huge_packed.height = 2;
    // Each row is a lone literal header whose promised byte is absent. The table itself is
    // complete, so the fault lies in what the rows can unpack to.
    huge_packed.packed_rows = {{bytes({0x00}), bytes({0x00})}};
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"InTheLastPlane", whole.substr(0, whole.size() - 1)},
        {"InTheFirstPlane", whole.substr(0, whole.size() - 25)},
        {"InTheHeader", whole.substr(0, 20)},
        {"InThePackedRows", packed_whole.substr(0, packed_whole.size() - 1)},
        {"HugeWithoutItsPlanes", huge.bytes()},
        {"HugeWithoutItsPackedRows", huge_packed.bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const te::blob bytes = test_pictures::blob_of(c.bytes);
        prop::set set;
        EXPECT_THROW((void)pix::psd::decode(pix::const_buffer(bytes), set), pix::psd::truncated);
        // The case cut to 20 bytes lacks a full 26-byte header and is left out. In the others the
        // format must already be in the set when the exception leaves decode, so properties have
        // to be written before the pixels are read.
        if (c.bytes.size() > 26) {
            EXPECT_STREQ(set.get_text(prop::format, ""), "PSD");
        }
    }
}

}  // namespace
