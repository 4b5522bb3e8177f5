// tests/metadata/photo_reader_test.cpp: the photo reader on built bytes: the
// IPTC of several APP13 segments, and sizes beyond what Dimensions holds.
#include "metadata/photo_reader.h"

#include "byte_builders.h"
#include "property_checks.h"
#include "foundation/file_path.h"
#include "metadata/image.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using test_bytes::bytes;
using test_properties::tags_of;

prop::set read_photo(const bytes& file)
{
    const te::memory_source source(file);
    const te::file_path no_path;
    prop::set set;
    pix::image picture;
    EXPECT_TRUE(prop::photo::read(te::reader_input{source, no_path}, picture, set));
    return set;
}

const std::string photoshop("Photoshop 3.0\0", 14);

// A Photoshop image resource header: "8BIM", id, empty name, data size.
std::string resource_header(std::uint16_t id, std::uint32_t size)
{
    bytes out = test_bytes::from_text("8BIM");
    test_bytes::append_u16be(out, id);
    out.push_back(0);
    out.push_back(0);
    test_bytes::append_u32be(out, size);
    return std::string(out.begin(), out.end());
}

std::string iptc_records()
{
    bytes records;
    test_bytes::append_iptc(records, 2, 25, "beach");
    test_bytes::append_iptc(records, 2, 25, "summer");
    test_bytes::append_iptc(records, 2, 80, "Ana Ruiz");
    return std::string(records.begin(), records.end());
}

TEST(PhotoReader, BytesOfNoPictureFormatFailAndStoreNothing)
{
    const bytes file = test_bytes::from_text("plain text, no picture");
    const te::memory_source source(file);
    const te::file_path no_path;
    prop::set set;
    pix::image picture;
    const platform::result<void> read = prop::photo::read(te::reader_input{source, no_path}, picture, set);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.text(), "photo: the first bytes name no picture format");
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(picture.is_complete());
}

TEST(PhotoReaderIptc, KeepsTheIptcResourceOfAnEarlierSegment)
{
    const std::string iptc = iptc_records();
    const std::string other(32, 'x');  // a later segment with another resource only
    const auto file = test_bytes::jpeg_builder()
                          .segment(0xED, photoshop + resource_header(0x0404, static_cast<std::uint32_t>(iptc.size())) + iptc)
                          .segment(0xED, photoshop + resource_header(0x040C, static_cast<std::uint32_t>(other.size())) + other)
                          .frame(8, 8)
                          .build();
    const prop::set set = read_photo(file);
    EXPECT_EQ(tags_of(set), (std::vector<std::string>{"beach", "summer"}));
    EXPECT_STREQ(set.get_text(prop::artist, ""), "Ana Ruiz");
}

TEST(PhotoReaderIptc, JoinsAResourceContinuedInTheNextSegment)
{
    const std::string iptc = iptc_records();
    const std::size_t cut = 9;  // inside the second keyword record
    const auto file = test_bytes::jpeg_builder()
                          .segment(0xED, photoshop + resource_header(0x0404, static_cast<std::uint32_t>(iptc.size()))
                                             + iptc.substr(0, cut))
                          .segment(0xED, photoshop + iptc.substr(cut))
                          .frame(8, 8)
                          .build();
    const prop::set set = read_photo(file);
    EXPECT_EQ(tags_of(set), (std::vector<std::string>{"beach", "summer"}));
    EXPECT_STREQ(set.get_text(prop::artist, ""), "Ana Ruiz");
}

// Each of two APP13 segments holds a whole IPTC resource of its own and the
// records run on from the first resource into the second, as some writers
// split a long IPTC block. Every cut position, with the first resource's pad
// byte written or left out, gives back every text whole.
TEST(PhotoReaderIptc, JoinsRecordsSplitAcrossTwoIptcResources)
{
    const std::string iptc = iptc_records();
    for (const bool padded : {true, false}) {
        for (std::size_t cut = 1; cut < iptc.size(); ++cut) {
            SCOPED_TRACE(std::string(padded ? "padded" : "unpadded") + " cut " + std::to_string(cut));
            const std::string first = iptc.substr(0, cut);
            const std::string second = iptc.substr(cut);
            const std::string pad = padded && first.size() % 2 ? std::string(1, '\0') : std::string();
            const auto file = test_bytes::jpeg_builder()
                                  .segment(0xED, photoshop + resource_header(0x0404, static_cast<std::uint32_t>(first.size()))
                                                     + first + pad)
                                  .segment(0xED, photoshop + resource_header(0x0404, static_cast<std::uint32_t>(second.size()))
                                                     + second)
                                  .frame(8, 8)
                                  .build();
            const prop::set set = read_photo(file);
            EXPECT_EQ(tags_of(set), (std::vector<std::string>{"beach", "summer"}));
            EXPECT_STREQ(set.get_text(prop::artist, ""), "Ana Ruiz");
        }
    }
}

TEST(PhotoReaderIptc, ReadsRecordsWithoutAResourceStructure)
{
    const auto file = test_bytes::jpeg_builder().segment(0xED, iptc_records()).frame(8, 8).build();
    EXPECT_EQ(tags_of(read_photo(file)), (std::vector<std::string>{"beach", "summer"}));
}

// A TIFF's IPTC was not read: a title or keywords that only its IPTC held
// showed nowhere in the program, while a JPEG's did. Read from its IPTC
// block (tag 33723), or from
// the Photoshop resources' IPTC (tag 34377) when it has no block; the
// block wins over the resources' copy; a value outside the file is no
// IPTC.
TEST(PhotoReaderIptc, ReadsATiffsIptcBlockOrElseItsPhotoshopCopy)
{
    const std::string records = iptc_records();
    std::string other;
    {
        bytes r;
        test_bytes::append_iptc(r, 2, 25, "other");
        other.assign(r.begin(), r.end());
    }
    const std::string resources = resource_header(0x0404, static_cast<std::uint32_t>(other.size())) + other
                                  + (other.size() % 2 == 1 ? std::string(1, '\0') : std::string());
    struct tiff_case {
        const char* name;
        bytes tiff;
        std::vector<std::string> tags;
    };
    const auto tiff_with = [](const std::function<void(test_bytes::tiff_builder&, int)>& add) {
        test_bytes::tiff_builder b;
        const int ifd0 = b.add_directory();
        b.shorts(ifd0, 256, {8}).shorts(ifd0, 257, {8});
        add(b, ifd0);
        return b.build();
    };
    const tiff_case cases[] = {
        {"Block", tiff_with([&](auto& b, int d) { b.undefined(d, 33723, records); }), {"beach", "summer"}},
        {"ResourcesOnly", tiff_with([&](auto& b, int d) { b.undefined(d, 34377, resources, 1); }), {"other"}},
        {"BlockBesideResources",
         tiff_with([&](auto& b, int d) { b.undefined(d, 33723, records).undefined(d, 34377, resources, 1); }),
         {"beach", "summer"}},
        {"BlockOutsideTheFile", tiff_with([&](auto& b, int d) { b.raw(d, 33723, 7, 4000, 64); }), {}},
    };
    for (const tiff_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tags_of(read_photo(c.tiff)), c.tags);
    }
}

// A PNG of only a signature and an IHDR chunk.
bytes png_of_size(std::uint32_t width, std::uint32_t height)
{
    bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    test_bytes::append_u32be(out, 13);
    test_bytes::append(out, "IHDR");
    test_bytes::append_u32be(out, width);
    test_bytes::append_u32be(out, height);
    out.insert(out.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth, colour, methods, CRC
    test_bytes::append(out, std::string(12, '\0'));  // room for the chunk walk
    return out;
}

TEST(PhotoReaderSize, KeepsTheTrueSizeBesideTheClampedPair)
{
    struct size_case {
        std::uint32_t width, height;
        std::pair<int, int> pair;  // what the 16-bit halves hold
    };
    const size_case cases[] = {
        {640, 480, {640, 480}},
        {32767, 32767, {32767, 32767}},
        {32767, 32768, {32767, 32767}},
        {40000, 8000, {32767, 8000}},
        {100000, 100000, {32767, 32767}},
        {100000, 50, {32767, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const prop::set set = read_photo(png_of_size(c.width, c.height));
        EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), c.pair);
        const prop::picture_dims size = prop::picture_size(set);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_FLOAT_EQ(set.get_real(prop::megapixels, 0), static_cast<float>(double(c.width) * c.height / 1048576.0));
        const bool wide = c.width > 32767 || c.height > 32767;
        EXPECT_EQ(!set.is_null(prop::pixel_width), wide) << "the true sides are stored only when the pair cannot hold them";
        EXPECT_EQ(set.text(prop::dimensions, /*approximate=*/false),
                  std::to_string(c.width) + "x" + std::to_string(c.height)) << "the Dimensions property shows the true size";
    }
}

}  // namespace
