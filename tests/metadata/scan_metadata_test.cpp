// Tests of the codecs' metadata path on the sample photos: each fixture gives
// the property set its making script wrote, with EXIF < IPTC < XMP.
#include "media/codecs.h"

#include "byte_builders.h"
#include "property_checks.h"
#include "foundation/date.h"
#include "foundation/file_path.h"
#include "metadata/format_property.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

namespace {

using test_properties::civil;
using test_properties::tags_of;

// Runs files from disk through pix::codecs::scan_metadata and checks the property set and picture
// that come back. The helper scan bundles status, picture and set into one value, and shown turns
// a set into readable text so that a table can list what each fixture should hold. The tests go
// from one richly tagged JPEG to other photo formats, then to files that cannot be read or are cut
// short, then to video and audio. The last test calls the extension-based format helper directly.
std::string fixture(const char* name)
{
    // The macro must be a string literal; wrapping it in std::string first makes each + join text
    // instead of failing on two pointers.
    return std::string(TSV_FIXTURES_DIR) + "/photos/" + name;
}

// Every non-empty property as key name -> display text.
std::map<std::string, std::string> shown(const prop::set& set)
{
    std::map<std::string, std::string> out;
    for (const prop::key_val& e : set) {
        if (!set.is_null(e.key))
            out[e.key->name] = set.text(e.key, false);
    }
    return out;
}

struct scanned {
    bool read = false;
    pix::image picture;
    prop::set set;
};

// Makes a new codecs object for each file, so nothing carries over between scans. Picture and set
// keep whatever was filled in even when read is false.
scanned scan(const std::string& path)
{
    scanned s;
    pix::codecs c;
    s.read = c.scan_metadata(te::file_path(path), s.picture, s.set).ok();
    return s;
}

TEST(ScanMetadata, CameraJpegLayersExifIptcXmp)
{
    const scanned s = scan(fixture("camera.jpg"));
    ASSERT_TRUE(s.read);
    const prop::set& set = s.set;
    // Stays 64 x 48 although the orientation is 6, whereas the thumbnail checked at the end comes
    // back turned.
    EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), (std::pair<int, int>{64, 48}));
    EXPECT_STREQ(set.get_text(prop::format, ""), "JPEG");
    // A megapixel here is 1048576 pixels, not a million: 64 x 48 is 3072 pixels, or about 0.0029.
    EXPECT_NEAR(set.get_real(prop::megapixels, 0), 64.0 * 48 / 1048576, 1e-6);
    EXPECT_STREQ(set.get_text(prop::camera_manufacturer, ""), "Canon");
    EXPECT_STREQ(set.get_text(prop::camera, ""), "Canon EOS 5D");
    EXPECT_STREQ(set.get_text(prop::lens, ""), "EF50mm f/1.8 STM");
    EXPECT_EQ(set.get_int(prop::orientation, 0), 6);
    EXPECT_EQ(set.get_int(prop::iso, 0), 200);
    EXPECT_FLOAT_EQ(set.get_real(prop::exposure, 0), 0.004f);
    EXPECT_FLOAT_EQ(set.get_real(prop::f_number, 0), 2.8f);
    EXPECT_EQ(set.get_date(prop::created, te::date_t()), civil(2019, 1, 2, 3, 4, 5));
    // The fallback of 180 is the mark of an unset coordinate, so a missing value cannot pass for a
    // real place.
    EXPECT_FLOAT_EQ(set.get_real(prop::latitude, 180), 51.5f);
    EXPECT_FLOAT_EQ(set.get_real(prop::longitude, 180), -0.1275f);
    EXPECT_STREQ(set.get_text(prop::copyright, ""), "(c) Ana");
    EXPECT_STREQ(set.get_text(prop::artist, ""), "Ana Ruiz");                // IPTC
    EXPECT_STREQ(set.get_text(prop::country, ""), "Deutschland");            // IPTC
    EXPECT_STREQ(set.get_text(prop::city, ""), "Nice");                      // XMP over IPTC "Köln"
    EXPECT_STREQ(set.get_text(prop::description, ""), "Plage \xC3\xA0 Nice");  // XMP over both
    EXPECT_STREQ(set.get_text(prop::title, ""), "\xC3\x89t\xC3\xA9");
    EXPECT_EQ(set.get_int(prop::rating, 0), 4);                               // XMP over EXIF 2
    // The expected order ignores case; byte order would put "Sommer" first.
    EXPECT_EQ(tags_of(set), (std::vector<std::string>{"beach", "Sommer", "sunset"}));

    EXPECT_TRUE(s.picture.is_complete());
    EXPECT_EQ(s.picture.format(), pix::format_jpeg);
    EXPECT_EQ(s.picture.width(), 12u);  // the 16 x 12 thumbnail turned as orientation 6 shows it
    EXPECT_EQ(s.picture.height(), 16u);
}

TEST(ScanMetadata, EachFixture)
{
    const struct {
        const char* file;
        // Properties not listed here are not checked, so a fixture may hold more than its row. In
        // the xmp.gif row the literal is split before the final "a", because the hex escape would
        // otherwise take that letter as another digit.
        std::map<std::string, std::string> expected;  // a subset of the shown properties
    } cases[] = {
        {"latin1.jpg", {{"Format", "JPEG"}, {"City", "Z\xC3\xBCrich"}, {"Title", "Ch\xC3\xA2teau"}}},
        {"big-endian.tif", {{"Format", "TIFF"}, {"CameraManufacturer", "NIKON"}, {"Camera", "D750"}, {"Aperture", "f/5.0"}}},
        {"little-endian.tif", {{"Format", "TIFF"}, {"CameraManufacturer", "NIKON"}, {"Camera", "D750"}}},
        {"xmp.png", {{"Format", "PNG"}, {"Title", "PNG title"}}},
        {"xmp.gif", {{"Format", "GIF"}, {"Title", "GIF title"}, {"Country", "Espa\xC3\xB1" "a"}}},
        {"plain.bmp", {{"Format", "BMP"}}},
    };
    for (const auto& c : cases) {
        // Names the fixture in each failure, since the loop runs the same checks for all rows.
        SCOPED_TRACE(c.file);
        const scanned s = scan(fixture(c.file));
        EXPECT_TRUE(s.read);
        const auto got = shown(s.set);
        for (const auto& [name, text] : c.expected) {
            // Must come first, as at() throws on a missing name. A failed ASSERT leaves the whole
            // test, so the remaining fixtures are then not checked.
            ASSERT_TRUE(got.count(name)) << name;
            EXPECT_EQ(got.at(name), text) << name;
        }
    }
    // Scanned again to check typed values, which the table of display texts does not cover:
    // dimensions, the date and the separate tags.
    const scanned tiff = scan(fixture("big-endian.tif"));
    EXPECT_EQ(tiff.set.get_pair(prop::dimensions, {0, 0}), (std::pair<int, int>{40, 30}));
    EXPECT_EQ(tiff.set.get_date(prop::created, te::date_t()), civil(2018, 5, 6, 7, 8, 9));
    EXPECT_EQ(tags_of(tiff.set), (std::vector<std::string>{"test", "tiff"}));
    const scanned bmp = scan(fixture("plain.bmp"));
    EXPECT_EQ(bmp.set.get_pair(prop::dimensions, {0, 0}), (std::pair<int, int>{30, 20}));
}

TEST(ScanMetadata, UnreadableOrUnknownFilesGiveFalse)
{
    test_support::temp_folder folder;
    const std::string text = folder.write("notes.txt", "just some text, long enough to be scanned");
    EXPECT_FALSE(scan(text).read);
    // Nothing was written under this name, so the file cannot be opened.
    EXPECT_FALSE(scan(folder / "missing.jpg").read);

    // A JPEG cut inside its EXIF segment still gives its type; nothing past the end is read.
    const std::string whole = test_support::read_file(fixture("camera.jpg"));
    // Keeps the first 300 bytes under a .jpg name. The scan still reports success, so read being
    // true does not promise a full set of properties.
    const std::string cut = folder.write("cut.jpg", whole.substr(0, 300));
    const scanned partial = scan(cut);
    EXPECT_TRUE(partial.read);
    EXPECT_STREQ(partial.set.get_text(prop::format, ""), "JPEG");
}

TEST(ScanMetadata, VideoAndAudioGoToTheMediaScanner)
{
    const std::string media = std::string(TSV_FIXTURES_DIR) + "/media/";
    // A null genre means that the row makes no claim about one; only the MP3 row does.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"id3v23.mp3", "mp3", "Rock"}, {"clip.avi", "avi", nullptr}, {"clip.mp4", "mp4", nullptr},
        {"clip.mov", "mov", nullptr},
    };
    for (const auto& [file, format, genre] : cases) {
        SCOPED_TRACE(file);
        const scanned s = scan(media + file);
        EXPECT_TRUE(s.read);
        EXPECT_STREQ(s.set.get_text(prop::format, ""), format);  // the extension, not a photo format
        if (genre) {
            EXPECT_STREQ(s.set.get_text(prop::genre, ""), genre);
        }
    }
    // Shows that the media path fills the picture as well as the properties.
    EXPECT_EQ(scan(media + "id3v23.mp3").picture.format(), pix::format_jpeg);  // the cover
}

TEST(FormatFromExtension, TakesTheTextAfterTheDot)
{
    // The text after the last dot is taken with its case unchanged: "a.b.tiff" gives "tiff" and
    // "IMG_1.JPG" gives "JPG".
    const std::pair<const char*, const char*> cases[] = {
        {"/photos/IMG_1.JPG", "JPG"}, {"/photos/a.b.tiff", "tiff"}, {"/photos/README", ""},
    };
    for (const auto& [path, format] : cases) {
        prop::set set;
        // Filled in beforehand so that the README row proves something: a path without an
        // extension must clear the old format, not leave it.
        set.set_string(prop::format, "old");
        prop::set_format_from_extension(te::file_path(path), set);
        // Wrapped in std::string so that the texts are compared, not their addresses.
        EXPECT_EQ(std::string(set.get_text(prop::format, "")), format) << path;
    }
}

}  // namespace
