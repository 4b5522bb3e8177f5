// What a metadata write keeps of the whole file besides its packet: the
// pictures after a JPEG's first one (a preview, a gain map), which readers
// find through the offsets of its multi-picture index, and the size and
// old texts of a TIFF or DNG written again and again, whose packet keeps
// one place and leaves no removed text behind. Checked with exiftool and
// decoded pictures, beside the neighbour-field table of every file type.
#include "metadata/metadata_update.h"

#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_key.h"
#include "metadata/xmp_placement.h"
#include "byte_builders.h"
#include "writer_checks.h"

#include "support/exiftool.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A named namespace of its own: the suite is built as one unit with its
// neighbours, whose helpers have the same names.
namespace whole_file_writes {
namespace {

using test_support::read_file;
using test_support::temp_folder;
using writer_checks::copy_fixture;

void put_be(std::string& out, std::uint32_t v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

// The JPEG `jpeg` with `second` after its end, found through a
// multi-picture index (an "MPF" APP2 segment, big-endian) as a large
// preview: the index goes right after the EXIF segment, or after every
// application segment when `after_every_app`.
std::string with_second_picture(const std::string& jpeg, const std::string& second, bool after_every_app)
{
    std::size_t at = 2;
    std::size_t after = 0;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at + 1]) != 0xDA) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        const std::size_t end = at + 2 + (std::size_t{static_cast<unsigned char>(jpeg[at + 2])} << 8 | static_cast<unsigned char>(jpeg[at + 3]));
        const bool exif = jpeg.compare(at + 4, 6, std::string("Exif\0\0", 6)) == 0;
        if ((after_every_app && marker >= 0xE0 && marker <= 0xEF) || (!after_every_app && exif))
            after = end;
        at = end;
    }
    EXPECT_NE(after, 0u);
    const auto index = [](std::uint32_t first_size, std::uint32_t second_offset, std::uint32_t second_size) {
        std::string p("MPF\0MM\0\x2a", 8);
        put_be(p, 8, 4);
        put_be(p, 3, 2);
        p.append("\xB0\x00\x00\x07", 4);  // version
        put_be(p, 4, 4);
        p.append("0100");
        p.append("\xB0\x01\x00\x04", 4);  // number of pictures
        put_be(p, 1, 4);
        put_be(p, 2, 4);
        p.append("\xB0\x02\x00\x07", 4);  // the picture entries
        put_be(p, 32, 4);
        put_be(p, 50, 4);
        put_be(p, 0, 4);
        for (const std::uint32_t v : {0x20030000u, first_size, 0u})  // the first: primary, at 0
            put_be(p, v, 4);
        put_be(p, 0, 4);
        for (const std::uint32_t v : {0x00010002u, second_size, second_offset})  // a large preview
            put_be(p, v, 4);
        put_be(p, 0, 4);
        return p;
    };
    const std::size_t first_size = jpeg.size() + 4 + index(0, 0, 0).size();
    const std::size_t tiff_at = after + 8;
    const std::string payload = index(static_cast<std::uint32_t>(first_size),
                                      static_cast<std::uint32_t>(first_size - tiff_at),
                                      static_cast<std::uint32_t>(second.size()));
    std::string segment("\xFF\xE2", 2);
    put_be(segment, static_cast<std::uint32_t>(payload.size() + 2), 2);
    return jpeg.substr(0, after) + segment + payload + jpeg.substr(after) + second;
}

void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> sorted_fields(const std::string& path, const std::vector<std::string>& changed)
{
    std::vector<std::string> all = writer_checks::exiftool_fields(path, changed);
    std::sort(all.begin(), all.end());
    return all;
}

// The lines of `before` missing from `after` ("- ") and the new ones
// ("+ "); empty when both hold the same fields.
std::string changed_fields(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> gone;
    std::vector<std::string> came;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(came));
    std::string text;
    for (const std::string& line : gone)
        text += "- " + line + "\n";
    for (const std::string& line : came)
        text += "+ " + line + "\n";
    return text;
}

prop::metadata_edits rating_and_tag()
{
    prop::metadata_edits edits;
    edits.values.set_int(prop::rating, 3);
    te::add_tag_props(edits, {str::string_pool::instance().intern(str::text_range("x"))}, {});
    return edits;
}

// The packet's own fields and those of a rating and a tag, and the IPTC
// block's fields a new keyword changes.
const std::vector<std::string> rated_and_tagged{
    "[XMP-x] XMPToolkit",     "[XMP-xmp] Rating",          "[XMP-microsoft] RatingPercent",
    "[XMP-dc] Subject",       "[IPTC] Keywords",           "[IPTC] CodedCharacterSet",
    "[IPTC] ApplicationRecordVersion", "[File] CurrentIPTCDigest"};

struct second_picture_case {
    const char* name;
    bool index_after_every_app;
};

// exiftool shows the pictures' lengths and starts in the file, which
// follow the first picture's segments as they grow or shrink.
const std::vector<std::string> picture_places{"[MPImage1] MPImageLength", "[MPImage2] MPImageStart"};

const second_picture_case second_picture_cases[] = {
    // The packet after the index: its new length moves the second picture
    // away from the index.
    {"IndexBeforeThePacket", false},
    // The index after every application segment: the new IPTC segment
    // goes before it or after it.
    {"IndexAfterEveryApplicationSegment", true},
};

class SecondPicture : public testing::TestWithParam<second_picture_case> {};

TEST_P(SecondPicture, IsFoundByteForByteAfterARatingAndATag)
{
    const second_picture_case& c = GetParam();
    temp_folder dir;
    const std::string first = read_file(copy_fixture(dir, "camera.jpg"));
    const std::string second = read_file(copy_fixture(dir, "photo.jpg"));
    const std::string path = dir / "phone.jpg";
    write_bytes(path, with_second_picture(first, second, c.index_after_every_app));
    ASSERT_EQ(test_support::exiftool({"-b", "-PreviewImage", path}).text, second) << "the sample is sound";
    std::vector<std::string> changed = rated_and_tagged;
    changed.insert(changed.end(), picture_places.begin(), picture_places.end());
    const std::vector<std::string> before = sorted_fields(path, changed);
    const std::string frames = writer_checks::frame_digests(path);

    const auto result = prop::update_metadata(te::file_path(path), rating_and_tag(), {});
    ASSERT_TRUE(result.ok()) << result.text();

    EXPECT_EQ(changed_fields(before, sorted_fields(path, changed)), "");
    EXPECT_EQ(test_support::exiftool({"-b", "-PreviewImage", path}).text, second);
    EXPECT_EQ(writer_checks::frame_digests(path), frames);
    const std::string bytes = read_file(path);
    EXPECT_EQ(bytes.substr(bytes.size() - second.size()), second);
    const std::string first_picture = bytes.substr(0, bytes.size() - second.size());
    EXPECT_EQ(test_support::exiftool({"-a", "-s3", "-MPImageLength", path}).text,
              std::to_string(first_picture.size()) + "\n" + std::to_string(second.size()) + "\n");
    EXPECT_EQ(test_support::exiftool({"-a", "-s3", "-MPImageStart", path}).text,
              "0\n" + std::to_string(first_picture.size()) + "\n");
    EXPECT_EQ(writer_checks::exif_value(writer_checks::exiftool_xml(path), "XMP-xmp:Rating"), "3");

    ASSERT_TRUE(prop::update_metadata(te::file_path(path), rating_and_tag(), {}).ok());
    EXPECT_EQ(read_file(path), bytes) << "the same write again changes nothing";
}

INSTANTIATE_TEST_SUITE_P(MultiPictureJpegs, SecondPicture, testing::ValuesIn(second_picture_cases),
                         [](const auto& info) { return std::string(info.param.name); });

prop::metadata_edits with_title(const std::string& title)
{
    prop::metadata_edits edits;
    edits.values.set_string(prop::title, title);
    return edits;
}

prop::metadata_edits without_title(const std::string& title)
{
    prop::metadata_edits edits;
    edits.removed.set_string(prop::title, title);
    return edits;
}

prop::metadata_edits without_description(const std::string& text)
{
    prop::metadata_edits edits;
    edits.removed.set_string(prop::description, text);
    return edits;
}

prop::metadata_edits rating(int stars)
{
    prop::metadata_edits edits;
    edits.values.set_int(prop::rating, stars);
    return edits;
}

bool holds(const std::string& bytes, const std::string& text)
{
    return bytes.find(text) != std::string::npos;
}

std::size_t occurrences(const std::string& bytes, const std::string& text)
{
    std::size_t n = 0;
    for (auto at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1))
        ++n;
    return n;
}

class RepeatedTiffWrites : public testing::TestWithParam<const char*> {};

// A title set and removed, a rating written four times, a title too long
// for the packet's place and a short one again: the file is no larger
// after each later write than after the first while the packet fits its
// place, the same write twice leaves it byte for byte, no removed title
// is left in its bytes, and every other field and the pixels stay.
TEST_P(RepeatedTiffWrites, KeepOnePacketAndNoRemovedText)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, GetParam());
    const std::vector<std::string> changed{"[XMP-x] XMPToolkit", "[XMP-xmp] Rating", "[XMP-microsoft] RatingPercent",
                                           "[XMP-dc] Title"};
    const std::vector<std::string> before = sorted_fields(path, changed);
    const std::string frames = writer_checks::frame_digests(path);
    ASSERT_FALSE(frames.empty());
    const auto write = [&](const prop::metadata_edits& edits) {
        const auto result = prop::update_metadata(te::file_path(path), edits, {});
        EXPECT_TRUE(result.ok()) << result.text();
        return read_file(path);
    };

    const std::size_t first = write(with_title("Secret place")).size();
    std::string bytes = write(without_title("Secret place"));
    EXPECT_FALSE(holds(bytes, "Secret place"));
    EXPECT_LE(bytes.size(), first);
    for (int i = 0; i < 3; ++i) {
        const std::string again = write(rating(3));
        EXPECT_LE(again.size(), first);
        if (i > 0) {
            EXPECT_EQ(again, bytes) << "write " << i + 3 << " of the same rating";
        }
        bytes = again;
    }
    EXPECT_FALSE(holds(bytes, "Secret place"));

    const std::string long_title(5000, 't');
    const std::size_t grown = write(with_title(long_title)).size();
    EXPECT_LE(grown, first + long_title.size() + 4096) << "one packet and its padding, not two";
    bytes = write(with_title("Short"));
    EXPECT_FALSE(holds(bytes, long_title.substr(0, 100)));
    EXPECT_LE(bytes.size(), grown);
    EXPECT_EQ(occurrences(bytes, "<x:xmpmeta"), 1u) << "every older packet is gone";

    EXPECT_EQ(changed_fields(before, sorted_fields(path, changed)), "");
    EXPECT_EQ(writer_checks::frame_digests(path), frames);
    const std::string xml = writer_checks::exiftool_xml(path);
    EXPECT_EQ(writer_checks::exif_value(xml, "XMP-dc:Title"), "Short");
    EXPECT_EQ(writer_checks::exif_value(xml, "XMP-xmp:Rating"), "3");
}

INSTANTIATE_TEST_SUITE_P(TiffAndDng, RepeatedTiffWrites, testing::Values("camera.tif", "camera.dng", "photo.tif"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
                             return name;
                         });

prop::metadata_edits with_description(const std::string& text)
{
    prop::metadata_edits edits;
    edits.values.set_string(prop::description, text);
    return edits;
}

// A JPEG's description goes into its EXIF block too, whose first
// directory moves after the block: the same text twice leaves the file
// byte for byte, texts written in turn do not grow it, and neither the
// replaced texts nor a removed one stay anywhere in its bytes.
TEST(JpegExifDescription, KeepsOneTextAndNoReplacedOne)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "photo.jpg");
    ASSERT_TRUE(holds(read_file(path), "old description"));
    const auto write = [&](const prop::metadata_edits& edits) {
        const auto result = prop::update_metadata(te::file_path(path), edits, {});
        EXPECT_TRUE(result.ok()) << result.text();
        return read_file(path);
    };
    const std::string first = write(with_description("Secret place"));
    EXPECT_FALSE(holds(first, "old description"));
    EXPECT_EQ(write(with_description("Secret place")), first) << "the same text again";
    const std::string other = write(with_description("Other place"));
    EXPECT_LT(other.size(), first.size()) << "a shorter text in place of the old one, not beside it";
    EXPECT_FALSE(holds(other, "Secret place"));
    EXPECT_EQ(write(with_description("Secret place")).size(), first.size());
    const std::string removed = write(without_description("Secret place"));
    EXPECT_FALSE(holds(removed, "Secret place"));
    EXPECT_FALSE(holds(removed, "Other place"));
    const auto read = test_support::exiftool({"-a", "-s3", "-EXIF:ImageDescription", "-XMP-dc:Description",
                                                 "-EXIF:Make", "-EXIF:RatingPercent", path});
    EXPECT_EQ(read.text, "20\n") << "no description left, the other entries kept";
}

// A packet that shares its bytes with the first directory (no writer
// makes one; a crafted file may): the new packet is never written over
// them, though it would fit, and the directory stays whole.
TEST(TiffPacketPlace, APacketOverTheDirectoryIsNotWrittenInPlace)
{
    test_bytes::tiff_builder tiff;
    const int first = tiff.add_directory();
    tiff.shorts(first, 256, {4}).raw(first, 700, 1, 400, 8);
    test_bytes::bytes bytes = tiff.build();
    ASSERT_EQ(tiff.directory_offset(first), 8u);
    bytes.resize(8 + 400, ' ');
    const std::string packet = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'/>"
                               "<?xpacket end='w'?>";
    const auto out = prop::xmp_io::tiff_with_packet(bytes, packet);
    ASSERT_TRUE(out);
    // Header, entry count, the first entry, and the next-directory offset
    // after the packet's entry.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 22, out->begin()));
    EXPECT_TRUE(std::equal(bytes.begin() + 34, bytes.begin() + 38, out->begin() + 34));
    EXPECT_EQ(prop::xmp_io::tiff_packet(*out), packet);
}

}  // namespace
}  // namespace whole_file_writes
