// Tests of the IPTC and EXIF blocks a JPEG metadata edit brings in line
// with its XMP: a removed tag must not come back from IPTC keywords, a new
// text must not be read under an old EXIF or IPTC one, and the blocks'
// other bytes stay. Read back with the program's reader and with exiftool.
#include "metadata/xmp_writer.h"

#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_key.h"
#include "metadata/xmp_placement.h"
#include "property_checks.h"
#include "writer_checks.h"

#include "support/exiftool.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::temp_folder;
using writer_checks::copy_fixture;
using writer_checks::read_back;

str::cached legacy_intern(const char* text)
{
    return str::string_pool::instance().intern(str::text_range(text));
}

// One exiftool value (-s3, lists joined by ", ") of `path`.
std::string legacy_field(const std::string& path, const std::string& tag)
{
    const auto out = test_support::exiftool({"-s3", "-charset", "iptc=UTF8", "-" + tag, path});
    std::string text = out.text;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The fixture photo given IPTC keywords, a caption and a city (Latin-1,
// with no coded character set), an EXIF description and an IPTC digest.
std::string legacy_photo(const temp_folder& dir)
{
    const std::string path = copy_fixture(dir, "camera.jpg");
    EXPECT_EQ(test_support::exiftool({"-q", "-overwrite_original", "-IPTC:all=", "-XMP:all=",
                                         "-IPTC:Keywords=alpha", "-IPTC:Keywords=beta", "-IPTC:Keywords=gamma",
                                         "-IPTC:Caption-Abstract=Old caption", "-IPTC:City=Old town",
                                         "-IPTC:Credit=Agency", "-EXIF:ImageDescription=Old caption",
                                         "-XMP-dc:Subject=alpha", "-XMP-dc:Subject=beta", "-XMP-dc:Subject=gamma",
                                         "-IPTCDigest=new", path})
                  .status,
              0);
    EXPECT_NE(legacy_field(path, "IPTCDigest"), "");
    return path;
}

TEST(JpegLegacyBlocks, ARemovedTagDoesNotComeBackFromIptcKeywords)
{
    temp_folder dir;
    const std::string path = legacy_photo(dir);
    prop::metadata_edits edits;
    te::add_tag_props(edits, {}, {legacy_intern("beta")});
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), edits, {}).ok());
    EXPECT_EQ(test_properties::tags_of(read_back(path)), (std::vector<std::string>{"alpha", "gamma"}));
    EXPECT_EQ(legacy_field(path, "IPTC:Keywords"), "alpha, gamma");
    EXPECT_EQ(legacy_field(path, "IPTC:Credit"), "Agency") << "other datasets stay";
    EXPECT_EQ(legacy_field(path, "IPTCDigest"), "") << "a digest of the old block is dropped";
    EXPECT_EQ(legacy_field(path, "EXIF:ImageDescription"), "Old caption") << "not edited, not touched";
}

// Two APP13 segments, each with its own IPTC block (two-iptc.jpg: "One",
// alpha and Credit "First" in the first, beta, Credit "Second" and Source
// in the second): an edit changes the values where they are, a new value
// goes to the block that holds its dataset, and a block the edit does not
// touch keeps its bytes. No dataset is merged into the other block.
TEST(JpegLegacyBlocks, TwoIptcBlocksEachTakeOnlyTheirOwnChange)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "two-iptc.jpg");
    prop::metadata_edits edits;
    te::add_tag_props(edits, {legacy_intern("y")}, {legacy_intern("beta")});
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), edits, {}).ok());
    EXPECT_EQ(legacy_field(path, "IPTC:Keywords"), "alpha, y");
    EXPECT_EQ(legacy_field(path, "IPTC2:Keywords"), "");
    EXPECT_EQ(legacy_field(path, "IPTC:Credit"), "First");
    EXPECT_EQ(legacy_field(path, "IPTC2:Credit"), "Second");
    EXPECT_EQ(legacy_field(path, "IPTC2:Source"), "Agency");
    EXPECT_EQ(test_properties::tags_of(read_back(path)), (std::vector<std::string>{"alpha", "y"}));

    // The APP13 segment that holds the second block, whole.
    const auto second_segment = [&] {
        const std::string jpeg = test_support::read_file(path);
        const auto at = jpeg.rfind("\xFF\xED", jpeg.find("Second"));
        const std::size_t length = static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
        return jpeg.substr(at, 2 + length);
    };
    const std::string second = second_segment();
    prop::metadata_edits title;
    title.values.set_string(prop::title, "Two");
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), title, {}).ok());
    EXPECT_EQ(legacy_field(path, "IPTC:ObjectName"), "Two");
    EXPECT_EQ(second_segment(), second) << "the untouched block stays byte for byte";
    EXPECT_EQ(std::string(read_back(path).get_text(prop::credit, "")), "Second");
}

// Keywords in one block only: a tag edit writes the whole list the program
// shows into both, so that readers that take XMP first (as most do) see
// the older keywords too.
TEST(JpegLegacyBlocks, ATagAddedBesideKeywordsOfOneBlockGoesWithThemIntoBoth)
{
    struct one_block {
        const char* name;
        std::vector<std::string> tags;  // exiftool arguments that set the keywords
        const char* keywords;           // the IPTC keywords after the edit: old ones in their order
    };
    const one_block cases[] = {
        {"IptcOnly", {"-IPTC:Keywords=alpha", "-IPTC:Keywords=beta", "-IPTC:Keywords=gamma", "-IPTC:Keywords=delta"},
         "alpha, beta, gamma, delta, newtag"},
        {"XmpOnly", {"-XMP-dc:Subject=alpha", "-XMP-dc:Subject=beta", "-XMP-dc:Subject=gamma", "-XMP-dc:Subject=delta"},
         "alpha, beta, delta, gamma, newtag"},
    };
    for (const one_block& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, "camera.jpg");
        std::vector<std::string> args{"-q", "-overwrite_original", "-IPTC:all=", "-XMP:all="};
        args.insert(args.end(), c.tags.begin(), c.tags.end());
        args.push_back(path);
        ASSERT_EQ(test_support::exiftool(args).status, 0);
        prop::metadata_edits edits;
        te::add_tag_props(edits, {legacy_intern("newtag")}, {});
        ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), edits, {}).ok());
        const std::string all = "alpha, beta, delta, gamma, newtag";
        EXPECT_EQ(legacy_field(path, "XMP-dc:Subject"), all);
        EXPECT_EQ(legacy_field(path, "IPTC:Keywords"), c.keywords);
        EXPECT_EQ(legacy_field(path, "MWG:Keywords"), all) << "as other programs read them";
        EXPECT_EQ(test_properties::tags_of(read_back(path)),
                  (std::vector<std::string>{"alpha", "beta", "delta", "gamma", "newtag"}));
    }
}

TEST(JpegLegacyBlocks, NewTextsReplaceOldOnesInEveryBlockAsUtf8)
{
    temp_folder dir;
    const std::string path = legacy_photo(dir);
    prop::metadata_edits edits;
    edits.city = legacy_intern("Žižkov");
    edits.values.set_string(prop::description, "In vollen Zügen genießen");  // longer than the old one
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), edits, {}).ok());
    const prop::set back = read_back(path);
    EXPECT_EQ(back.text(prop::city, false), "Žižkov");
    EXPECT_EQ(back.text(prop::description, false), "In vollen Zügen genießen");
    EXPECT_EQ(legacy_field(path, "IPTC:City"), "Žižkov");
    EXPECT_EQ(legacy_field(path, "IPTC:CodedCharacterSet"), "UTF8");
    EXPECT_EQ(legacy_field(path, "IPTC:Caption-Abstract"), "In vollen Zügen genießen");
    EXPECT_EQ(legacy_field(path, "EXIF:ImageDescription"), "In vollen Zügen genießen");
    EXPECT_EQ(legacy_field(path, "IPTC:Keywords"), "alpha, beta, gamma");
    EXPECT_EQ(legacy_field(path, "EXIF:Model"), legacy_field(copy_fixture(temp_folder(), "camera.jpg"), "EXIF:Model"));
}

TEST(JpegLegacyBlocks, AClearedTextLeavesNoOldValueBehind)
{
    temp_folder dir;
    const std::string path = legacy_photo(dir);
    prop::metadata_edits edits;
    edits.removed.set_string(prop::description, "Old caption");
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), edits, {}).ok());
    EXPECT_EQ(read_back(path).text(prop::description, false), "");
    EXPECT_EQ(legacy_field(path, "IPTC:Caption-Abstract"), "");
    EXPECT_EQ(legacy_field(path, "EXIF:ImageDescription"), "");
    EXPECT_EQ(legacy_field(path, "IPTC:City"), "Old town");
}

TEST(JpegLegacyBlocks, APlaceOnAPhotoWithoutIptcOrPositionGoesIntoBoth)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "camera.jpg");
    ASSERT_EQ(test_support::exiftool({"-q", "-overwrite_original", "-IPTC:all=", "-GPS:all=", path}).status, 0);
    prop::metadata_edits edits;
    edits.city = legacy_intern("Big Apple");
    edits.latitude = 40.71427;
    edits.longitude = -74.00597;
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), edits, {}).ok());
    EXPECT_EQ(legacy_field(path, "IPTC:City"), "Big Apple");
    EXPECT_EQ(legacy_field(path, "EXIF:GPSLatitude#"), "40.7141666666667");
    EXPECT_EQ(legacy_field(path, "EXIF:GPSLongitudeRef#"), "W");
    EXPECT_EQ(legacy_field(path, "EXIF:Model"), legacy_field(copy_fixture(temp_folder(), "camera.jpg"), "EXIF:Model"));
}

TEST(JpegLegacyBlocks, BytesThatDoNotWalkAreRefused)
{
    const std::vector<std::uint8_t> cases[] = {
        {},
        {0xFF, 0xD8},
        // An APP13 whose resource claims more bytes than it has.
        {0xFF, 0xD8, 0xFF, 0xED, 0x00, 0x1C, 'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0,
         '8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0x10, 0, 0x1C, 2, 0xFF, 0xDA, 0, 2},
    };
    prop::xmp_io::legacy_edit edit;
    edit.iptc.push_back({90, [](const std::vector<std::string>&) { return std::vector<std::string>{"x"}; }});
    for (const auto& bytes : cases)
        EXPECT_FALSE(prop::xmp_io::jpeg_with_legacy(bytes, edit));
}

// IPTC written by older programs: Latin-1 text without a declared
// character set, keywords in the order the user gave them. A new keyword
// declares UTF-8 and converts the old text with it, and goes after the
// old keywords, which keep their order.
TEST(JpegLegacyBlocks, ANewKeywordKeepsTheOldOnesInOrderAndTheirTextReadable)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "latin1.jpg");
    prop::metadata_edits edits;
    te::add_tag_props(edits, {legacy_intern("beach")}, {});
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), edits, {}).ok());
    EXPECT_EQ(legacy_field(path, "IPTC:Keywords"), "zeta, alpha, beach");
    EXPECT_EQ(legacy_field(path, "IPTC:CodedCharacterSet"), "UTF8");
    const auto plain = test_support::exiftool({"-s3", "-IPTC:Caption-Abstract", "-IPTC:By-line", path});
    EXPECT_EQ(plain.text, "Caf\xC3\xA9 du Monde\nJos\xC3\xA9\n") << "as a program that follows the declaration reads it";
    EXPECT_EQ(read_back(path).get_text(prop::description, ""), std::string("Caf\xC3\xA9 du Monde"));
}

}  // namespace
