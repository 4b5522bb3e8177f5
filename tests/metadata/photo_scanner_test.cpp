// Tests of the photo header scanner: formats, sizes, metadata blocks and
// thumbnails, and what malformed structures leave behind.
#include "metadata/photo_scanner.h"

#include "byte_builders.h"

#include <gtest/gtest.h>

namespace {

using test_bytes::bytes;

// Copies the bytes a block covers out of the scanned data, so a block, which is only an offset and
// a size, can be compared with expected text. Building from a range keeps embedded zero bytes,
// which the Exif and XMP signatures contain.
std::string text_of(const bytes& data, te::byte_block block)
{
    const auto span = te::bytes_of(data, block);
    return std::string(span.begin(), span.end());
}

// Low byte first whatever the host's order: 400 is 0x190 and becomes 90 01 00 00.
bytes little_endian_u32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Builds only the 54 bytes of headers, with no pixels behind them. Every field but the signature,
// the sides and the bit depth stays zero. Only the low byte of bits is stored, so a depth must
// stay below 256.
bytes bmp_header(std::int32_t width, std::int32_t height, std::uint16_t bits)
{
    bytes out(54, 0);
    out[0] = 'B';
    out[1] = 'M';
    // Overwrites in place and does not grow the buffer, so at plus the length of v must stay
    // within the 54 bytes.
    const auto put = [&](std::size_t at, const bytes& v) { std::copy(v.begin(), v.end(), out.begin() + static_cast<long>(at)); };
    // The cast keeps the two's complement pattern, so a negative side reaches the header as a real
    // file would hold it: -300 is stored as D4 FE FF FF.
    put(18, little_endian_u32(static_cast<std::uint32_t>(width)));
    put(22, little_endian_u32(static_cast<std::uint32_t>(height)));
    out[28] = static_cast<std::uint8_t>(bits);
    return out;
}

// The length field counts the data alone, without the type or the CRC; a walk over the chunks
// therefore steps 12 bytes more than the length.
bytes png_chunk(std::string_view type, const bytes& data)
{
    bytes out;
    test_bytes::append_u32be(out, static_cast<std::uint32_t>(data.size()));
    test_bytes::append(out, type);
    out.insert(out.end(), data.begin(), data.end());
    test_bytes::append_u32be(out, 0);  // CRC, not checked
    return out;
}

// Joins the chunks in the given order behind the signature and adds none itself. A caller that
// wants an IEND passes one, and can leave it out to build a broken file.
bytes png(const std::vector<bytes>& chunks)
{
    bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const auto& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// Gives the 13 bytes of IHDR data: two big-endian sides, then 8 bits per sample, colour type 2
// (RGB) and zeros for compression, filter and interlace.
bytes ihdr(std::uint32_t width, std::uint32_t height)
{
    bytes data;
    test_bytes::append_u32be(data, width);
    test_bytes::append_u32be(data, height);
    data.insert(data.end(), {8, 2, 0, 0, 0});
    return data;
}

// Pins the shortest length that is looked at: 16 bytes give no type, while 17 bytes with a JPEG
// start give the type and, having no frame, a size of zero.
TEST(PhotoScanner, ShortInputGivesNothing)
{
    const bytes sixteen(16, 0xFF);
    // The temporary vector is gone after this line, so the checks below read only the type, a
    // value the scanner holds itself.
    const prop::photo_scanner empty(bytes{});
    const prop::photo_scanner short_one(sixteen);
    EXPECT_EQ(empty.type, pix::format_none);
    EXPECT_EQ(short_one.type, pix::format_none);

    bytes seventeen{0xFF, 0xD8, 0xFF};
    seventeen.resize(17, 0);
    const prop::photo_scanner jpeg(seventeen);
    EXPECT_EQ(jpeg.type, pix::format_jpeg);
    EXPECT_EQ(jpeg.width, 0u);
    EXPECT_EQ(jpeg.height, 0u);
}

// The byte order mark alone gives the TIFF type; the number after it decides whether the structure
// is read. An empty exif block is how a refused number shows, so both results are checked in every
// case.
TEST(PhotoScanner, TiffLikeRawFilesAreRead)
{
    const struct {
        const char* name;
        bool big_endian;
        std::uint8_t magic[2];
        bool read;
    } cases[] = {
        {"Tiff", false, {42, 0}, true},
        {"PanasonicRw2", false, {0x55, 0}, true},
        {"OlympusOrf", false, {'R', 'O'}, true},
        {"OlympusOrfRs", false, {'R', 'S'}, true},
        {"OlympusOrfBigEndian", true, {'O', 'R'}, true},
        {"OtherNumber", false, {43, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_bytes::tiff_builder tiff(c.big_endian);
        const int ifd0 = tiff.add_directory();
        tiff.ascii(ifd0, 271, "Maker");
        bytes data = tiff.build();
        // Replaces only the two bytes after the byte order mark, in file order. The directory and
        // its offset stay as built, so the number is the one thing that can make a case fail to be
        // read.
        data[2] = c.magic[0];
        data[3] = c.magic[1];
        const prop::photo_scanner scan(data);
        EXPECT_EQ(scan.type, pix::format_tiff);
        EXPECT_EQ(scan.exif.empty(), !c.read);
    }
}

TEST(PhotoScanner, JpegFrameSizeLaterFrameWins)
{
    const auto one = test_bytes::jpeg_builder().frame(640, 480, 8, 3).build();
    const prop::photo_scanner first(one);
    EXPECT_EQ(first.type, pix::format_jpeg);
    EXPECT_EQ(first.width, 640u);
    EXPECT_EQ(first.height, 480u);
    EXPECT_EQ(first.bits, 8);
    EXPECT_EQ(first.components, 3);

    // The second frame differs in size, depth and component count, so a scanner that kept any one
    // of the first frame's values would fail here.
    const auto two = test_bytes::jpeg_builder().frame(640, 480).frame(320, 200, 12, 1).build();
    const prop::photo_scanner second(two);
    EXPECT_EQ(second.width, 320u);
    EXPECT_EQ(second.height, 200u);
    EXPECT_EQ(second.bits, 12);
    EXPECT_EQ(second.components, 1);
}

// Checks where each kind of block begins. The Exif and XMP blocks still include their signatures,
// so code that uses them has to skip 6 and 29 bytes; the IPTC block is the whole APP13 payload, as
// this one has no Photoshop header.
TEST(PhotoScanner, JpegBlocksAreRecordedInsideTheData)
{
    bytes iptc;
    test_bytes::append_iptc(iptc, 2, 5, "Title");
    const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    test_bytes::tiff_builder tiff;
    const int ifd0 = tiff.add_directory();
    tiff.ascii(ifd0, 271, "Canon");
    const auto data = test_bytes::jpeg_builder()
                          .exif(tiff.build())
                          .xmp(packet)
                          .segment(0xED, iptc)
                          .frame(10, 20)
                          .build();
    const prop::photo_scanner scan(data);
    EXPECT_EQ(text_of(data, scan.exif).substr(0, 6), std::string("Exif\0\0", 6));
    EXPECT_EQ(scan.exif.size, tiff.build().size() + 6);
    // The explicit length of 29 keeps the signature's closing zero byte, which a plain literal
    // would lose on conversion to a string.
    EXPECT_EQ(text_of(data, scan.xmp), std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
    ASSERT_EQ(scan.iptc.size(), 1u);
    EXPECT_EQ(text_of(data, scan.iptc[0]), std::string(iptc.begin(), iptc.end()));
    EXPECT_EQ(scan.width, 10u);
    // The TIFF structure has one directory and no thumbnail tags, so nothing may be reported.
    EXPECT_TRUE(scan.thumbnail.empty());
}

TEST(PhotoScanner, JpegXmpNeedsMoreThanItsSignature)
{
    // A segment of length 29 holds only 27 bytes of the signature.
    const std::string_view signature("http://ns.adobe.com/xap/1.0/\0", 29);
    // The segment's length field counts its own two bytes, which is how 27 bytes of payload make a
    // length of 29. The frame behind it shows that the walk goes on after a signature that is cut
    // short.
    const auto data = test_bytes::jpeg_builder().segment(0xE1, signature.substr(0, 27)).frame(1, 1).build();
    const prop::photo_scanner scan(data);
    EXPECT_TRUE(scan.xmp.empty());
    EXPECT_EQ(scan.width, 1u);
}

// Tags 513 and 514 hold the thumbnail's offset and length. The offset must be known before the
// structure is final, so it is built twice: once to learn its size, then again with that size as
// the offset. The offset counts from the start of the TIFF structure, while the block the scanner
// reports counts from the start of the JPEG.
TEST(PhotoScanner, ExifThumbnailIsFoundInIfd1)
{
    test_bytes::tiff_builder tiff;
    const int ifd0 = tiff.add_directory();
    const int ifd1 = tiff.add_directory();
    tiff.ascii(ifd0, 271, "Make").link(ifd0, ifd1);
    const auto thumb = test_bytes::thumbnail_bytes();
    // The thumbnail is placed right after the TIFF structure built so far.
    tiff.longs(ifd1, 513, {0}).longs(ifd1, 514, {static_cast<std::uint32_t>(thumb.size())});
    auto block = tiff.build();
    const auto thumb_at = static_cast<std::uint32_t>(block.size());
    // Starts afresh with the same directories and entries in the same order. Only then does the
    // second build have the size measured in the first.
    tiff = test_bytes::tiff_builder();
    tiff.add_directory();
    tiff.add_directory();
    tiff.ascii(0, 271, "Make").link(0, 1);
    tiff.longs(1, 513, {thumb_at}).longs(1, 514, {static_cast<std::uint32_t>(thumb.size())});
    block = tiff.build();
    // Stops the test if the two builds differ in size, since thumb_at would then no longer point
    // at the bytes appended next.
    ASSERT_EQ(block.size(), thumb_at);
    block.insert(block.end(), thumb.begin(), thumb.end());
    const auto data = test_bytes::jpeg_builder().exif(block).frame(4, 4).build();
    const prop::photo_scanner scan(data);
    const auto found = te::bytes_of(data, scan.thumbnail);
    EXPECT_EQ(bytes(found.begin(), found.end()), thumb);

    // The same thumbnail said to be one byte longer runs past the block.
    tiff = test_bytes::tiff_builder();
    tiff.add_directory();
    tiff.add_directory();
    tiff.ascii(0, 271, "Make").link(0, 1);
    tiff.longs(1, 513, {thumb_at}).longs(1, 514, {static_cast<std::uint32_t>(thumb.size() + 1)});
    block = tiff.build();
    block.insert(block.end(), thumb.begin(), thumb.end());
    // The frame segment follows the Exif block, so the one extra byte still lies inside the file.
    // An empty result shows that the limit is the block and not the whole data.
    const auto too_long = test_bytes::jpeg_builder().exif(block).frame(4, 4).build();
    EXPECT_TRUE(prop::photo_scanner(too_long).thumbnail.empty());
}

// The payload is the five bytes of "JFXX" with its zero, one extension code, then the thumbnail.
// Code 0x10 says that the thumbnail is an encoded JPEG.
TEST(PhotoScanner, JfxxThumbnailIsTheJpegAfterTheExtensionCode)
{
    const auto thumb = test_bytes::thumbnail_bytes();
    bytes jfxx = test_bytes::from_text(std::string_view("JFXX\0\x10", 6));
    jfxx.insert(jfxx.end(), thumb.begin(), thumb.end());
    const auto data = test_bytes::jpeg_builder().segment(0xE0, jfxx).frame(2, 2).build();
    const auto found = te::bytes_of(data, prop::photo_scanner(data).thumbnail);
    EXPECT_EQ(bytes(found.begin(), found.end()), thumb);

    // Only the code changes and the JPEG bytes stay behind it, so the scanner has to turn the
    // thumbnail down by its code, not by what the bytes look like.
    jfxx[5] = 0x13;  // three bytes per pixel: raw pixels, no encoded picture
    const auto raw = test_bytes::jpeg_builder().segment(0xE0, jfxx).frame(2, 2).build();
    EXPECT_TRUE(prop::photo_scanner(raw).thumbnail.empty());
}

TEST(PhotoScanner, JpegSegmentWithoutItsFfIsStillRead)
{
    // After a whole APP0, an APP0 whose 0xFF is missing, then the frame.
    const bytes body{0xE0, 0x00, 0x04, 0x00, 0x00};
    // The raw bytes are a marker code without its 0xFF, a length of 4 that counts itself, and two
    // bytes of payload. A walk that takes them as a segment lands exactly on the frame's marker.
    const auto data = test_bytes::jpeg_builder().segment(0xE0, "JFIF").raw(body).frame(33, 44).build();
    const prop::photo_scanner scan(data);
    EXPECT_EQ(scan.width, 33u);
    EXPECT_EQ(scan.height, 44u);
}

TEST(PhotoScanner, TruncatedJpegKeepsWhatWasFound)
{
    // The XMP segment comes last, so cutting the end leaves the frame whole. Its packet is 48
    // characters long, so taking 30 bytes off the file ends inside it.
    auto data = test_bytes::jpeg_builder().frame(800, 600).xmp("<x:xmpmeta xmlns:x='adobe:ns:meta/'></x:xmpmeta>").build();
    // Cut inside the XMP segment: its length now runs past the end.
    data.resize(data.size() - 30);
    const prop::photo_scanner scan(data);
    EXPECT_EQ(scan.width, 800u);
    EXPECT_TRUE(scan.xmp.empty());

    // Every prefix of a JPEG with all block kinds scans without reading out of range.
    bytes iptc;
    test_bytes::append_iptc(iptc, 2, 25, "tag");
    test_bytes::tiff_builder tiff;
    tiff.add_directory();
    tiff.ascii(0, 271, "Canon");
    const auto full = test_bytes::jpeg_builder().exif(tiff.build()).segment(0xED, iptc).frame(5, 6).xmp("<a/>").build();
    // Runs from no bytes at all up to the whole file, so every field is cut at each of its bytes
    // once.
    for (std::size_t n = 0; n <= full.size(); ++n) {
        // Each prefix is a vector of its own. A read past n would leave that vector instead of
        // quietly finding the rest of the JPEG.
        const bytes prefix(full.begin(), full.begin() + static_cast<long>(n));
        const prop::photo_scanner partial(prefix);
        std::vector<te::byte_block> blocks = partial.iptc;
        // Blocks that were not found are checked as well, so an empty block must also fit, even
        // when n is 0.
        blocks.insert(blocks.end(), {partial.exif, partial.xmp, partial.thumbnail});
        for (const te::byte_block b : blocks)
            EXPECT_TRUE(te::range_fits(b.offset, b.size, n)) << n;
    }
}

// BMP marks rows stored from the top down with a negative height, so the scanner reports the
// magnitude.
TEST(PhotoScanner, BmpSizeIgnoresSign)
{
    const prop::photo_scanner scan(bmp_header(400, -300, 24));
    EXPECT_EQ(scan.type, pix::format_bmp);
    EXPECT_EQ(scan.width, 400u);
    EXPECT_EQ(scan.height, 300u);
    EXPECT_EQ(scan.bits, 24);
    // The magnitude of INT32_MIN is 2147483648, one more than a signed 32-bit integer holds. It
    // comes out right only if the sign is dropped in unsigned or wider arithmetic.
    const prop::photo_scanner extreme(bmp_header(INT32_MIN, 1, 1));
    EXPECT_EQ(extreme.width, 2147483648u);
}

// One way of storing the sides: long_type selects 32-bit values over 16-bit ones. A width above
// 65535 needs long_type, because the other branch of the test narrows it to 16 bits.
struct tiff_size_case {
    const char* name;
    bool big_endian;
    bool long_type;
    std::uint32_t width;
};

// BigShort catches a value read with the wrong type: 1920 fills the first two bytes of the
// four-byte field as 07 80 00 00, which read as a long is 125829120. BigLongWide catches the
// reverse: 100000 is 00 01 86 A0, and its first two bytes alone give 1.
const tiff_size_case tiff_size_cases[] = {
    {"LittleShort", false, false, 1920},
    {"LittleLong", false, true, 1920},
    {"BigShort", true, false, 1920},
    {"BigLong", true, true, 1920},
    {"BigLongWide", true, true, 100000},
};

class TiffSize : public testing::TestWithParam<tiff_size_case> {};

TEST_P(TiffSize, ReadsShortOrLongByItsType)
{
    const auto& c = GetParam();
    test_bytes::tiff_builder tiff(c.big_endian);
    tiff.add_directory();
    if (c.long_type)
        tiff.longs(0, 256, {c.width}).longs(0, 257, {1080});
    else
        tiff.shorts(0, 256, {static_cast<std::uint16_t>(c.width)}).shorts(0, 257, {1080});
    const auto data = tiff.build();
    const prop::photo_scanner scan(data);
    EXPECT_EQ(scan.type, pix::format_tiff);
    EXPECT_EQ(scan.width, c.width);
    EXPECT_EQ(scan.height, 1080u);
    // A TIFF file is itself the Exif structure, so the block starts at 0 without the six-byte
    // prefix a JPEG has. The inner parentheses keep the macro from splitting its argument at the
    // comma.
    EXPECT_EQ(scan.exif, (te::byte_block{0, data.size()}));
}

// The case's name becomes part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TiffSize, testing::ValuesIn(tiff_size_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhotoScanner, TiffXmpAndThumbnail)
{
    const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    const auto thumb = test_bytes::thumbnail_bytes();
    // A dry run with the same directories and entries but zero offsets and counts. The raw entries
    // carry their value as given, so the real numbers can be filled in later without changing the
    // size.
    test_bytes::tiff_builder layout;
    layout.add_directory();
    layout.add_directory();
    layout.shorts(0, 256, {64}).raw(0, 700, 1, 0, 0).link(0, 1);
    layout.raw(1, 513, 4, 1, 0).raw(1, 514, 4, 1, 0).shorts(1, 256, {160});
    // The size of the bare structure is the offset of the first byte appended to it: the packet
    // starts at base and the thumbnail at base plus the packet's length.
    const auto base = static_cast<std::uint32_t>(layout.build().size());

    test_bytes::tiff_builder tiff;
    tiff.add_directory();
    tiff.add_directory();
    tiff.shorts(0, 256, {64}).raw(0, 700, 1, static_cast<std::uint32_t>(packet.size()), base).link(0, 1);
    tiff.raw(1, 513, 4, 1, base + static_cast<std::uint32_t>(packet.size()))
        .raw(1, 514, 4, 1, static_cast<std::uint32_t>(thumb.size()))
        .shorts(1, 256, {160});
    auto data = tiff.build();
    // The order must match the offsets written above: packet first, then thumbnail.
    test_bytes::append(data, packet);
    data.insert(data.end(), thumb.begin(), thumb.end());
    const prop::photo_scanner scan(data);
    EXPECT_EQ(text_of(data, scan.xmp), packet);
    const auto found = te::bytes_of(data, scan.thumbnail);
    EXPECT_EQ(bytes(found.begin(), found.end()), thumb);
    EXPECT_EQ(scan.width, 160u);  // IFD1 replaces IFD0's value
}

// The length of 40 rules out shortness as the cause: the type comes from the first two bytes, and
// the zero after them is no accepted number, so no block is recorded.
TEST(PhotoScanner, TiffWithoutMagicHasTypeOnly)
{
    bytes data = test_bytes::from_text("II");
    data.resize(40, 0);
    const prop::photo_scanner scan(data);
    EXPECT_EQ(scan.type, pix::format_tiff);
    EXPECT_TRUE(scan.exif.empty());
}

TEST(PhotoScanner, PngSizeAndXmp)
{
    const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    // The 22 bytes are the 17-character keyword with its zero, the compression flag and method,
    // and the zeros that end an empty language tag and an empty translated keyword. Unlike in a
    // JPEG, the reported block starts after this prefix.
    bytes itxt = test_bytes::from_text(std::string_view("XML:com.adobe.xmp\0\0\0\0\0", 22));
    test_bytes::append(itxt, packet);
    const auto data = png({png_chunk("IHDR", ihdr(1024, 768)), png_chunk("iTXt", itxt), png_chunk("IEND", {})});
    const prop::photo_scanner scan(data);
    EXPECT_EQ(scan.type, pix::format_png);
    EXPECT_EQ(scan.width, 1024u);
    EXPECT_EQ(scan.height, 768u);
    EXPECT_EQ(text_of(data, scan.xmp), packet);

    // A chunk whose length runs past the end ends the walk.
    auto cut = png({png_chunk("IHDR", ihdr(7, 8)), png_chunk("iTXt", itxt)});
    // Ten bytes are the four of the CRC and the last six of the packet, so the chunk's data itself
    // is incomplete, not just its checksum.
    cut.resize(cut.size() - 10);
    const prop::photo_scanner partial(cut);
    EXPECT_EQ(partial.width, 7u);
    EXPECT_TRUE(partial.xmp.empty());
}

// Builds a GIF whose XMP extension lies behind optional parts, each of which a reader must skip by
// its exact length. In 0x81 the top bit announces a global table and the low bits, 1, give 4
// colours of 3 bytes, hence the 12 bytes of filling; the local table's 2 colours take 6.
bytes gif(bool global_table, bool image_first, std::string_view packet)
{
    bytes out = test_bytes::from_text("GIF89a");
    out.insert(out.end(), {0x20, 0x00, 0x10, 0x00});  // 32 x 16
    out.push_back(global_table ? 0x81 : 0x00);       // 2^(1+1) colours
    out.insert(out.end(), {0, 0});
    if (global_table)
        out.insert(out.end(), 12, 0x7F);
    if (image_first) {
        out.push_back(',');
        out.insert(out.end(), {0, 0, 0, 0, 1, 0, 1, 0, 0x80});  // local table of 2 colours
        out.insert(out.end(), 6, 0x11);
        out.push_back(2);                                   // LZW code size
        out.insert(out.end(), {3, 1, 2, 3, 0});             // one sub-block
        out.insert(out.end(), {'!', 0xF9, 4, 0, 0, 0, 0, 0});  // graphic control
    }
    // 11 is the length of the identifier that follows. The packet after it is written raw, without
    // the length bytes that GIF data blocks normally have.
    out.insert(out.end(), {'!', 0xFF, 11});
    test_bytes::append(out, "XMP DataXMP");
    test_bytes::append(out, packet);
    // A reader that takes packet bytes for block lengths ends up somewhere in this run, and every
    // value leads to the same place: 5 stands at index 250, and 250 + 1 + 5 is 256, the zero
    // written next. The counter is an int because an unsigned byte would never fall below 0 and
    // end the loop.
    for (int v = 0xFF; v >= 0; --v)
        out.push_back(static_cast<std::uint8_t>(v));  // the "magic trailer"
    out.insert(out.end(), {0, ';'});
    return out;
}

// The four combinations move the extension to different offsets, so the packet is found only by
// skipping the colour tables and the image correctly.
TEST(PhotoScanner, GifXmpApplicationExtension)
{
    const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    for (const bool global_table : {false, true}) {
        for (const bool image_first : {false, true}) {
            SCOPED_TRACE(testing::Message() << global_table << image_first);
            const auto data = gif(global_table, image_first, packet);
            const prop::photo_scanner scan(data);
            EXPECT_EQ(scan.type, pix::format_gif);
            EXPECT_EQ(scan.width, 32u);
            EXPECT_EQ(scan.height, 16u);
            EXPECT_EQ(text_of(data, scan.xmp), packet);
        }
    }
}

// A RIFF file whose first chunk is `chunk` with `payload`; `form` names the
// RIFF form ("WEBP" for a WebP picture).
bytes riff_file(std::string_view form, std::string_view chunk, const bytes& payload)
{
    bytes data = test_bytes::from_text("RIFF");
    const auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The RIFF size counts what follows it: 4 bytes of form, 8 of chunk header and the payload.
    le32(static_cast<std::uint32_t>(12 + payload.size()));
    test_bytes::append(data, form);
    test_bytes::append(data, chunk);
    le32(static_cast<std::uint32_t>(payload.size()));
    data.insert(data.end(), payload.begin(), payload.end());
    // Fills short files with zeros up to 40 bytes; a lossless payload of 5 bytes gives only 25.
    // Neither size field counts the filling.
    data.resize(std::max<std::size_t>(data.size(), 40), 0);
    return data;
}

// A width and height of 0 stand for a file in which no size may be found.
struct webp_case {
    const char* name;
    bytes data;
    std::uint32_t width;
    std::uint32_t height;
};

std::vector<webp_case> webp_cases()
{
    const auto vp8l_bits = [](std::uint32_t w, std::uint32_t h) {
        // The shift binds tighter than the bitwise or, so the height less one sits above the 14
        // bits of the width less one. For 1000 x 750 that is 999 and 749, together 0xBB43E7. A
        // side of 16384 sets all 14 of its bits.
        const std::uint32_t bits = (w - 1) | (h - 1) << 14;
        return bytes{0x2F, std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16), std::uint8_t(bits >> 24)};
    };
    // The extended header also stores each side less one, in 24 bits: 4000 becomes 3999, or 9F 0F
    // 00.
    const auto le24 = [](std::uint32_t v) { return bytes{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)}; };
    bytes canvas{0x10, 0, 0, 0};  // flags, reserved
    for (const auto& part : {le24(4000 - 1), le24(3000 - 1)})
        canvas.insert(canvas.end(), part.begin(), part.end());
    // In the lossy case 80 C2 reads as 0xC280; without its two scale bits it is 0x0280, or 640, so
    // a reader that forgets the mask gets a far larger width. E0 01 has no scale bits and is 480.
    return {
        // Lossy: frame tag, start code, 14-bit sizes (the top two bits scale).
        {"Lossy", riff_file("WEBP", "VP8 ", {0x10, 0x02, 0x00, 0x9D, 0x01, 0x2A, 0x80, 0xC2, 0xE0, 0x01}), 640, 480},
        {"Lossless", riff_file("WEBP", "VP8L", vp8l_bits(1000, 750)), 1000, 750},
        {"LosslessLargest", riff_file("WEBP", "VP8L", vp8l_bits(16384, 16384)), 16384, 16384},
        {"Extended", riff_file("WEBP", "VP8X", canvas), 4000, 3000},
        {"LossyWithoutStartCode", riff_file("WEBP", "VP8 ", bytes(10, 0)), 0, 0},
        {"NotWebP", riff_file("AVI ", "LIST", bytes(20, 0x55)), 0, 0},
    };
}

class WebPSize : public testing::TestWithParam<webp_case> {};

TEST_P(WebPSize, ComesFromTheFirstChunk)
{
    const prop::photo_scanner scan(GetParam().data);
    // The type is the same for all cases, the AVI form included, so the type alone does not say
    // that a file is a WebP picture.
    EXPECT_EQ(scan.type, pix::format_riff);
    EXPECT_EQ(scan.width, GetParam().width);
    EXPECT_EQ(scan.height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Chunks, WebPSize, testing::ValuesIn(webp_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Both bytes count: "IM" mixes the two TIFF byte orders and gives none, as does a single 0xFF. Two
// bytes are enough here, though the scanner gives no type for 16.
TEST(DetectFormat, FirstTwoBytesDecide)
{
    const std::pair<bytes, pix::format_code> cases[] = {
        {{0xFF, 0xD8}, pix::format_jpeg}, {{'B', 'M'}, pix::format_bmp}, {{0x89, 'P'}, pix::format_png},
        {{'I', 'I'}, pix::format_tiff},   {{'M', 'M'}, pix::format_tiff}, {{'G', 'I'}, pix::format_gif},
        {{'R', 'I'}, pix::format_riff},   {{'I', 'M'}, pix::format_none}, {{0xFF}, pix::format_none},
    };
    for (const auto& [head, code] : cases)
        EXPECT_EQ(pix::detect_format(head), code) << int(head[0]);
}

// RIFF has a format code but no name of its own, since the container may hold something other than
// a picture; it shares "Unknown" with no format at all.
TEST(DetectFormat, NamesOfFormats)
{
    EXPECT_STREQ(pix::format_name(pix::format_jpeg), "JPEG");
    EXPECT_STREQ(pix::format_name(pix::format_tiff), "TIFF");
    EXPECT_STREQ(pix::format_name(pix::format_gif), "GIF");
    EXPECT_STREQ(pix::format_name(pix::format_riff), "Unknown");
    EXPECT_STREQ(pix::format_name(pix::format_none), "Unknown");
}

}  // namespace
