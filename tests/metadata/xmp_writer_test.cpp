// Tests of the XMP writer: edits written into JPEG, TIFF and PNG files and
// into sidecars, read back with the program's readers and with exiftool;
// refusals and every write-path fault leave the files byte for byte.
#include "metadata/xmp_writer.h"

#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_key.h"
#include "metadata/xmp_reader.h"
#include "property_checks.h"
#include "writer_checks.h"

#include "support/exiftool.h"
#include "support/temp_folder.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

using test_properties::civil;
using test_properties::tags_of;
using test_support::folder_snapshot;
using test_support::read_file;
using test_support::temp_folder;
using writer_checks::copy_fixture;
using writer_checks::exif_value;
using writer_checks::exiftool_xml;
using writer_checks::read_back;

// With the default options an edit's coordinates do not replace a position the file already has.
// The tests that want them replaced pass a braced flag set to true instead, as in `{overwrite}`.
const prop::xmp_io::write_options keep_gps{};

// The edits take tags and place names as pool strings rather than plain text, so literals go
// through the pool first.
str::cached intern(const char* text)
{
    return str::string_pool::instance().intern(str::text_range(text));
}

// The rating the program's XMP reader finds in the sidecar at `path`.
int sidecar_rating(const std::string& path)
{
    // The sidecar is parsed straight from its bytes, with no photo beside it taking part, so the
    // rating found can have come from nowhere but this file. A result of 0 means the parse set no
    // rating.
    const std::string text = read_file(path);
    prop::set set;
    prop::xmp_io::parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), set);
    return set.get_int(prop::rating, 0);
}

// The values are chosen to differ from what photo.jpg holds, so a test that finds them knows they
// were written. Several tests share these edits; a changed value here also has to be changed in
// their expectations.
prop::metadata_edits photo_edits()
{
    prop::metadata_edits edits;
    edits.values.set_int(prop::rating, 3);
    edits.values.set_string(prop::title, "Neuer Titel");
    edits.values.set_string(prop::description, "A quiet beach");
    edits.values.set_string(prop::copyright, "(c) Tester");
    edits.values.set_date(prop::created, civil(2019, 5, 4, 9, 3, 0));
    // The first list is added and the second removed. On photo.jpg, which brings tag "a" with it,
    // the reader must then find "a" and "c".
    te::add_tag_props(edits, {intern("c"), intern("")}, {intern("b")});
    return edits;
}

TEST(XmpWriter, JpegGetsXmpAndExifRatingAndKeepsItsAttributes)
{
    temp_folder dir;
    // Mode and extended attribute are set before the update because they belong to the file and
    // not to its contents. A writer that puts a new file in the old one's place loses both unless
    // it carries them over.
    const std::string path = copy_fixture(dir, "photo.jpg");
    ::chmod(path.c_str(), 0640);
    ::setxattr(path.c_str(), "user.origin", "camera", 6, 0);

    const auto result = prop::xmp_io::update(te::file_path(path), photo_edits(), keep_gps);
    ASSERT_TRUE(result.ok()) << result.text();

    // First the program's own reader, then exiftool: a mistake shared by the program's writer and
    // reader would pass the first check and fail the second.
    const prop::set set = read_back(path);
    EXPECT_EQ(set.get_int(prop::rating, 0), 3);
    EXPECT_STREQ(set.get_text(prop::title, ""), "Neuer Titel");
    EXPECT_STREQ(set.get_text(prop::description, ""), "A quiet beach");
    EXPECT_STREQ(set.get_text(prop::copyright, ""), "(c) Tester");
    EXPECT_EQ(set.get_date(prop::created, te::date_t()), civil(2019, 5, 4, 9, 3, 0));
    EXPECT_EQ(tags_of(set), (std::vector<std::string>{"a", "c"}));

    const std::string xml = exiftool_xml(path);
    EXPECT_EQ(exif_value(xml, "IFD0:Rating"), "3");
    // Stars are stored a second time as a percentage, 20 for each star here: 3 stars give 60. Five
    // stars are the exception in XMP, see rating_cases.
    EXPECT_EQ(exif_value(xml, "IFD0:RatingPercent"), "60");
    EXPECT_EQ(exif_value(xml, "XMP-xmp:Rating"), "3");
    EXPECT_EQ(exif_value(xml, "XMP-microsoft:RatingPercent"), "60");
    EXPECT_EQ(exif_value(xml, "XMP-xmp:CreateDate"), "2019:05:04 09:03:00");
    // Tags are looked for as list items in the raw XML, since exif_value compares a single value.
    // The kept tag must be there and the removed one gone.
    EXPECT_NE(xml.find("<rdf:li>a</rdf:li>"), std::string::npos);
    EXPECT_EQ(xml.find("<rdf:li>b</rdf:li>"), std::string::npos);

    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits that stat puts into st_mode and leaves the permission bits
    // to compare.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    char value[16] = {};
    // getxattr returns the length of the value, so 6 stands for the six bytes of "camera"; -1
    // would mean the attribute was lost.
    EXPECT_EQ(::getxattr(path.c_str(), "user.origin", value, sizeof value), 6);
    // One entry means the photo alone: neither a temporary file nor a sidecar may lie beside a
    // JPEG after the write.
    EXPECT_EQ(folder_snapshot::of(dir.path()).entries.size(), 1u) << "no private copy left";
}

// The last four fields are the texts exiftool must report after the write; "(none)" stands for a
// tag that is absent, which differs from a tag that says "0".
struct rating_case {
    const char* name;
    int rating;  // -1: the rating is removed
    const char* xmp;
    const char* microsoft;
    const char* exif;
    const char* exif_percent;
};

class XmpRating : public testing::TestWithParam<rating_case> {};

TEST_P(XmpRating, KeepsXmpAndExifInStep)
{
    const rating_case& c = GetParam();
    temp_folder dir;
    const std::string path = copy_fixture(dir, "photo.jpg");
    prop::metadata_edits edits;
    // Removal has a property set of its own. The 1 stored there marks the rating as removed and is
    // no star count: the case expects no XMP rating and a zero in EXIF.
    if (c.rating < 0)
        edits.removed.set_int(prop::rating, 1);
    else
        edits.values.set_int(prop::rating, c.rating);
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), edits, keep_gps).ok());
    const std::string xml = exiftool_xml(path);
    EXPECT_EQ(exif_value(xml, "XMP-xmp:Rating"), c.xmp);
    EXPECT_EQ(exif_value(xml, "XMP-microsoft:RatingPercent"), c.microsoft);
    EXPECT_EQ(exif_value(xml, "IFD0:Rating"), c.exif);
    EXPECT_EQ(exif_value(xml, "IFD0:RatingPercent"), c.exif_percent);
}

// Five stars show where the two percentages part: XMP gets 99 and EXIF gets 100. A removed rating
// is treated differently too, as the XMP properties go while the EXIF entries stay with the value
// 0.
const rating_case rating_cases[] = {
    {"FiveStars", 5, "5", "99", "5", "100"},
    {"RemovedDeletesXmpAndZeroesExif", -1, "(none)", "(none)", "0", "0"},
};

INSTANTIATE_TEST_SUITE_P(Ratings, XmpRating, testing::ValuesIn(rating_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A rating write into what a camera and a photo program left changes the
// rating and nothing else: dates keep their seconds, GPS its precision and
// date stamp, the empty user comment stays, no IPTC appears, and the XMP
// copies of EXIF entries stay.
class UntouchedFields : public testing::TestWithParam<const char*> {};

TEST_P(UntouchedFields, StayAsTheyWereAfterARatingWrite)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, GetParam());
    // These fields are left out of the comparison because the write is meant to change them: four
    // forms of the rating, and the line in which the toolkit names itself. Whatever else exiftool
    // lists has to match.
    const std::vector<std::string> changed{"[XMP-xmp] Rating", "[XMP-microsoft] RatingPercent", "[IFD0] Rating",
                                           "[IFD0] RatingPercent", "[XMP-x] XMPToolkit"};
    // In any order: a packet written anew may list its properties otherwise.
    const auto fields = [&] {
        // The lambda reads the file again at each call, so the same code gives the state before
        // and after the update.
        std::vector<std::string> all = writer_checks::exiftool_fields(path, changed);
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> before = fields();
    // Two empty lists would compare equal, so a failed exiftool run or a poor fixture could pass
    // unnoticed. The lower bound rules that out.
    ASSERT_GT(before.size(), 20u);
    prop::metadata_edits edits;
    edits.values.set_int(prop::rating, 4);
    const auto result = prop::xmp_io::update(te::file_path(path), edits, keep_gps);
    ASSERT_TRUE(result.ok()) << result.text();
    EXPECT_EQ(fields(), before);
    EXPECT_EQ(exif_value(exiftool_xml(path), "XMP-xmp:Rating"), "4");
    EXPECT_EQ(read_back(path).get_int(prop::rating, 0), 4);
}

INSTANTIATE_TEST_SUITE_P(CameraFiles, UntouchedFields,
                         testing::Values("camera.jpg", "camera.tif", "camera.png", "camera.dng"),
                         [](const auto& info) {
                             // GoogleTest allows no dot in a test name, so the extension alone is
                             // used: "camera.jpg" becomes "jpg". The fixtures must therefore
                             // differ in extension.
                             const std::string name = info.param;
                             return name.substr(name.find('.') + 1);
                         });

// The toolkit's parse moves tiff:DateTime and exif:DateTimeDigitized to
// xmp:ModifyDate and xmp:CreateDate; a rating write leaves them where and
// as they were, beside an xmp: date of their own or alone.
TEST(XmpWriter, UntouchedDatesStayWhereTheyWere)
{
    // `set` holds exiftool arguments that put the dates into a copy of `file` before the writer
    // sees it.
    struct dated { const char* name; const char* file; std::vector<std::string> set; };
    const dated cases[] = {
        {"DngAlone", "camera.dng", {"-XMP-tiff:DateTime=2021:05:04 10:20:30", "-XMP-exif:DateTimeDigitized=2021:05:04 10:20:31"}},
        {"DngBesideXmpDates", "camera.dng",
         {"-XMP-tiff:DateTime=2021:05:04 10:20:30", "-XMP-exif:DateTimeDigitized=2021:05:04 10:20:31",
          "-XMP-xmp:ModifyDate=2022:01:01 00:00:00", "-XMP-xmp:CreateDate=2022:01:02 00:00:00"}},
        {"Jpeg", "camera.jpg", {"-XMP-tiff:DateTime=2021:05:04 10:20:30", "-XMP-exif:DateTimeDigitized=2021:05:04 10:20:31"}},
    };
    // Both the old places and the places the toolkit would move the dates to are watched. A moved
    // date shows up twice: as a value missing under tiff: or exif:, and as a new or changed one
    // under xmp:.
    const std::vector<std::string> dates{"XMP-tiff:DateTime", "XMP-exif:DateTimeDigitized", "XMP-xmp:ModifyDate",
                                         "XMP-xmp:CreateDate"};
    for (const dated& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, c.file);
        // Without -overwrite_original exiftool would leave a backup of the file in the folder.
        std::vector<std::string> args{"-q", "-overwrite_original"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        args.push_back(path);
        ASSERT_EQ(test_support::exiftool(args).status, 0);
        // The expected values are read from the prepared file and not taken from the case, so a
        // date that is absent before, reported as "(none)", must still be absent afterwards.
        std::vector<std::string> before;
        for (const std::string& tag : dates)
            before.push_back(exif_value(exiftool_xml(path), tag));
        prop::metadata_edits edits;
        edits.values.set_int(prop::rating, 2);
        const auto result = prop::xmp_io::update(te::file_path(path), edits, keep_gps);
        ASSERT_TRUE(result.ok()) << result.text();
        const std::string xml = exiftool_xml(path);
        for (std::size_t i = 0; i < dates.size(); ++i)
            EXPECT_EQ(exif_value(xml, dates[i]), before[i]) << dates[i];
        EXPECT_EQ(exif_value(xml, "XMP-xmp:Rating"), "2");
    }
}

TEST(XmpWriter, PlaceKeepsCoordinatesUnlessOverwriteIsOn)
{
    // The fixture's own position is 10.5, 20.25. Without overwrite it must survive although the
    // edits bring another one; with overwrite it becomes -33.5, 151.25. The city is written in
    // both runs, so the option governs the coordinates and not the place names.
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        temp_folder dir;
        const std::string path = copy_fixture(dir, "photo.jpg");
        prop::metadata_edits edits;
        edits.latitude = -33.5;
        edits.longitude = 151.25;
        edits.city = intern("Sydney");
        ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), edits, {overwrite}).ok());
        const prop::set set = read_back(path);
        EXPECT_NEAR(set.get_real(prop::latitude, 0), overwrite ? -33.5 : 10.5, 1e-4);
        EXPECT_NEAR(set.get_real(prop::longitude, 0), overwrite ? 151.25 : 20.25, 1e-4);
        EXPECT_STREQ(set.get_text(prop::city, ""), "Sydney");
        // The edits name a city but no state, and the file must end up with no state, so that a
        // new city is not paired with a state of some other place.
        EXPECT_EQ(exif_value(exiftool_xml(path), "XMP-photoshop:State"), "(none)");
    }
}

// A position needs both halves. With the latitude alone, GPS is left out even though overwriting
// is on, while the city from the same edits is still written and the update succeeds.
TEST(XmpWriter, OneCoordinateAloneWritesNoGps)
{
    temp_folder dir;
    const std::string path = dir.write("a.nef", "raw bytes");
    prop::metadata_edits edits;
    edits.latitude = 48.8584;
    edits.city = intern("Paris");
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), edits, {true}).ok());
    // The sidecar lies beside the photo under the same stem with the extension replaced: a.nef
    // gives a.xmp.
    const std::string sidecar = read_file(dir / "a.xmp");
    EXPECT_EQ(sidecar.find("GPSLatitude"), std::string::npos) << sidecar;
    EXPECT_NE(sidecar.find("Paris"), std::string::npos);
}

TEST(XmpWriter, TiffAndPngTakeEmbeddedXmp)
{
    for (const char* name : {"photo.tif", "photo.png"}) {
        SCOPED_TRACE(name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, name);
        ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), photo_edits(), keep_gps).ok());
        const std::string xml = exiftool_xml(path);
        EXPECT_EQ(exif_value(xml, "XMP-dc:Title"), "Neuer Titel");
        EXPECT_EQ(exif_value(xml, "XMP-xmp:Rating"), "3");
        // These formats hold the packet inside the file, so no sidecar may appear beside them.
        EXPECT_FALSE(std::filesystem::exists(dir / "photo.xmp"));
    }
}

TEST(XmpSidecar, RawFileGetsASidecarThatKeepsOtherProperties)
{
    temp_folder dir;
    // The content is no real raw image. The update must succeed without decoding it and must leave
    // these bytes alone.
    const std::string raw = dir.write("shot.nef", "raw bytes stay");
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(raw), photo_edits(), keep_gps).ok());
    const std::string first = read_file(dir / "shot.xmp");
    // The wrapper is for packets embedded in other files. A sidecar goes without it, while the
    // in-memory update in EditsAPacketInMemory returns its packet with one.
    EXPECT_EQ(first.find("<?xpacket"), std::string::npos) << "no packet wrapper";
    EXPECT_EQ(read_file(raw), "raw bytes stay");

    // The second update edits the title alone. It has to start from the sidecar already there;
    // building a new one from the edits would lose the rating and the rights.
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(raw), writer_checks::edits_with_title("Second"), keep_gps).ok());
    const std::string xml = exiftool_xml(dir / "shot.xmp");
    EXPECT_EQ(exif_value(xml, "XMP-dc:Title"), "Second");
    EXPECT_EQ(exif_value(xml, "XMP-xmp:Rating"), "3") << "kept from the first write";
    EXPECT_EQ(exif_value(xml, "XMP-dc:Rights"), "(c) Tester");
}

TEST(XmpSidecar, MicrosoftRatingTakesThePublishedNamespaceAndDropsTheOldForm)
{
    temp_folder dir;
    const std::string raw = dir.write("shot.cr2", "raw");
    // Written before with the namespace's old form (a trailing slash).
    dir.write("shot.xmp",
              "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
              "<rdf:Description rdf:about='' xmlns:MicrosoftPhoto='http://ns.microsoft.com/photo/1.0/'>"
              "<MicrosoftPhoto:Rating>20</MicrosoftPhoto:Rating></rdf:Description></rdf:RDF></x:xmpmeta>");
    // 20 percent is read as one star. This checks the starting point: the old property is
    // understood before the update replaces it.
    EXPECT_EQ(sidecar_rating(dir / "shot.xmp"), 1) << "the old form is read";

    prop::metadata_edits edits;
    edits.values.set_int(prop::rating, 4);
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(raw), edits, keep_gps).ok());
    const std::string sidecar = read_file(dir / "shot.xmp");
    // The closing quote is part of the searched text. Without it the old form, which merely has a
    // slash more, would match as well.
    EXPECT_NE(sidecar.find("\"http://ns.microsoft.com/photo/1.0\""), std::string::npos) << sidecar;
    EXPECT_EQ(sidecar.find("photo/1.0/"), std::string::npos) << sidecar;
    const std::string xml = exiftool_xml(dir / "shot.xmp");
    // exiftool puts this text into its output when a namespace URI is not the one it knows for the
    // prefix.
    EXPECT_EQ(xml.find("incorrect URI"), std::string::npos) << xml;
    EXPECT_EQ(exif_value(xml, "XMP-microsoft:RatingPercent"), "80");
    EXPECT_EQ(sidecar_rating(dir / "shot.xmp"), 4);
}

TEST(XmpSidecar, EmptySidecarStartsEmpty)
{
    temp_folder dir;
    const std::string raw = dir.write("shot.cr2", "raw");
    dir.write("shot.xmp", "");
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(raw), writer_checks::edits_with_title("T"), keep_gps).ok());
    EXPECT_EQ(exif_value(exiftool_xml(dir / "shot.xmp"), "XMP-dc:Title"), "T");
}

// The closing # belongs to the namespace. The misspelt case below passes the same URI without it,
// which makes it a different namespace to an XML parser.
constexpr const char* rdf_namespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// A sidecar whose rdf:RDF (prefix rdf, namespace `rdf_uri`) holds `nodes`.
std::string rdf_sidecar(const std::string& rdf_uri, const std::string& nodes)
{
    // Both arguments are pasted in unescaped, so callers must pass text that is already
    // well-formed XML.
    return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='" + rdf_uri + "'>" + nodes + "</rdf:RDF></x:xmpmeta>";
}

// Under the right RDF namespace this is ordinary XMP. The misspelt case is thus refused for its
// namespace and not for its content.
const std::string one_property =
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:format>image/x-test</dc:format>"
    "</rdf:Description>";

// UsageTerms has no value of its own but points to the second node by the name 'terms'. If the two
// nodes were flattened together, ex:a and ex:b would no longer belong to the terms.
const std::string shared_node =
    "<rdf:Description rdf:about='' xmlns:xmpRights='http://ns.adobe.com/xap/1.0/rights/'>"
    "<xmpRights:UsageTerms rdf:nodeID='terms'/></rdf:Description>"
    "<rdf:Description rdf:nodeID='terms' xmlns:ex='http://example.com/ns/'><ex:a>one</ex:a><ex:b>two</ex:b>"
    "</rdf:Description>";

TEST(XmpSidecar, UnreadableSidecarIsRefusedAndKept)
{
    // `make` puts the bad sidecar into the folder. It is a function and not a text because one
    // case needs a folder in the sidecar's place.
    struct bad_sidecar {
        const char* name;
        std::function<void(const temp_folder&)> make;
    };
    const bad_sidecar cases[] = {
        {"NotXml", [](const temp_folder& d) { d.write("shot.xmp", "\x89PNG this is no XMP <<<"); }},
        {"Folder", [](const temp_folder& d) { std::filesystem::create_directory(d / "shot.xmp"); }},
        // RDF that is not XMP, which the toolkit's parse flattens: a node
        // shared through rdf:nodeID (its properties were moved to the top,
        // mixed with the referring node's), the RDF namespace misspelt (the
        // only property was dropped), a typed node at the top.
        {"SharedNode", [](const temp_folder& d) { d.write("shot.xmp", rdf_sidecar(rdf_namespace, shared_node)); }},
        {"SharedNodeOtherPrefix", [](const temp_folder& d) {
             // The RDF namespace is bound to the prefix r here, and there are spaces around the
             // equals sign. A plain search for "rdf:nodeID=" would miss this reference, so the
             // check must go by namespace.
             d.write("shot.xmp", rdf_sidecar(rdf_namespace, "<r:Description r:about='' xmlns:r='" + std::string(rdf_namespace)
                                                                + "' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                                                                  "<dc:source r:nodeID = 'n'/></r:Description>"));
         }},
        {"RdfNamespaceMisspelt", [](const temp_folder& d) {
             d.write("shot.xmp", rdf_sidecar("http://www.w3.org/1999/02/22-rdf-syntax-ns", one_property));
         }},
        {"TypedNodeAtTheTop", [](const temp_folder& d) {
             // The top node is a dc:Thing instead of an rdf:Description. In RDF the element name
             // then states a type, which would be lost if just its properties were kept.
             d.write("shot.xmp", rdf_sidecar(rdf_namespace, "<dc:Thing rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                                                            "<dc:format>x</dc:format></dc:Thing>"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string raw = dir.write("shot.nef", "raw");
        c.make(dir);
        // The snapshot is taken after the sidecar is in place, so the comparison covers the raw
        // file, the sidecar and stray new files.
        const folder_snapshot before = folder_snapshot::of(dir.path());
        const auto result = prop::xmp_io::update(te::file_path(raw), photo_edits(), keep_gps);
        EXPECT_FALSE(result.ok());
        // The message has to name the sidecar, as the caller passed the raw file and could not
        // tell otherwise which file is at fault.
        EXPECT_NE(result.text().find("shot.xmp"), std::string::npos) << result.text();
        EXPECT_EQ(folder_snapshot::of(dir.path()), before);
    }
}

TEST(XmpWriter, RefusesWhatItMustNotWriteAndChangesNothing)
{
    // Ratings run from 0 to 5. A negative number among the values is an error and not another way
    // to remove the rating, which goes through `removed`.
    prop::metadata_edits too_many_stars;
    too_many_stars.values.set_int(prop::rating, 7);
    prop::metadata_edits below_zero;
    below_zero.values.set_int(prop::rating, -2);
    // Replacing a file by a rename needs rights on the folder and not on the file, so mode 0444
    // does not by itself stop such a write. The writer has to look at the mode.
    const auto read_only = [](const std::string& path) { ::chmod(path.c_str(), 0444); };
    const struct {
        const char* name;
        const char* file;       // written to
        // This may differ from `file`: for shot.nef the sidecar is what would be written, so its
        // mode decides and not that of the raw file.
        const char* protected_; // made read-only, or null
        prop::metadata_edits edits;
        const char* error;      // a part of the message
    } cases[] = {
        {"RatingAboveFive", "photo.jpg", nullptr, too_many_stars, "Rating 7"},
        {"RatingBelowZero", "photo.jpg", nullptr, below_zero, "Rating -2"},
        {"ReadOnlyJpeg", "photo.jpg", "photo.jpg", photo_edits(), "read-only"},
        {"ReadOnlyTiff", "photo.tif", "photo.tif", photo_edits(), "read-only"},
        {"ReadOnlySidecar", "shot.nef", "shot.xmp", photo_edits(), "read-only"},
    };
    // Each case gets the same four files, whichever it writes to, so the snapshot also shows that
    // a refusal leaves the neighbours alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        copy_fixture(dir, "photo.jpg");
        copy_fixture(dir, "photo.tif");
        dir.write("shot.nef", "raw");
        dir.write("shot.xmp", "");
        if (c.protected_)
            read_only(dir / c.protected_);
        const folder_snapshot before = folder_snapshot::of(dir.path());
        const auto result = prop::xmp_io::update(te::file_path(dir / c.file), c.edits, keep_gps);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.text().find(c.error), std::string::npos) << result.text();
        EXPECT_EQ(folder_snapshot::of(dir.path()), before);
    }
}

TEST(XmpWriter, TextThatIsNotUtf8IsWrittenRepairedAndSaidSo)
{
    for (const char* name : {"photo.jpg", "shot.nef"}) {
        SCOPED_TRACE(name);
        temp_folder dir;
        copy_fixture(dir, "photo.jpg");
        dir.write("shot.nef", "raw");
        // \xE9 is é in Latin-1. In UTF-8 it would open a sequence of three bytes, but a space
        // follows, so the byte is invalid.
        prop::metadata_edits edits = writer_checks::edits_with_title("Caf\xE9 au lait");
        // The byte \xFF occurs nowhere in UTF-8. One tag is good and one bad, so the notice has to
        // report the tags as well as the title.
        te::add_tag_props(edits, {intern("ok"), intern("bad\xFF")}, {});
        const auto result = prop::xmp_io::update(te::file_path(dir / name), edits, keep_gps);
        ASSERT_TRUE(result.ok()) << result.text();
        // Repaired text is no failure: the update succeeds and the notice names the fields that
        // were altered.
        EXPECT_NE(result->notice.find("Title"), std::string::npos) << result->notice;
        EXPECT_NE(result->notice.find("Tag"), std::string::npos) << result->notice;
        const std::string xml = exiftool_xml(std::string(name) == "shot.nef" ? dir / "shot.xmp" : dir / name);
        // The bad byte becomes U+FFFD, written in UTF-8 as EF BF BD; the text on both sides of it
        // stays.
        EXPECT_EQ(exif_value(xml, "XMP-dc:Title"), "Caf\xEF\xBF\xBD au lait");
    }
}

TEST(XmpPacket, EditsAPacketInMemory)
{
    prop::metadata_edits edits = writer_checks::edits_with_title("In memory");
    edits.values.set_date(prop::created, civil(2019, 5, 4, 9, 3, 0));
    // This overload takes a packet as text and returns the edited one, touching no file. Starting
    // from nothing it has to build a whole packet.
    const platform::result<std::string> packet = prop::xmp_io::update(std::string(), edits, keep_gps);
    ASSERT_TRUE(packet.ok()) << packet.text();
    // rfind with position 0 tests for a prefix: it can match at the very start or not at all.
    EXPECT_EQ(packet->rfind("<?xpacket begin", 0), 0u) << "with its wrapper";
    EXPECT_NE(packet->find("In memory"), std::string::npos);
    EXPECT_NE(packet->find("2019-05-04T09:03:00"), std::string::npos);

    const platform::result<std::string> broken = prop::xmp_io::update("<x:xmpmeta><unclosed", edits, keep_gps);
    EXPECT_FALSE(broken.ok());
    // There is no file to name here, so the message is the same whatever the input, and the whole
    // text can be compared.
    EXPECT_EQ(broken.text(), "the XMP packet cannot be parsed");
}

TEST(XmpPacket, DatesAreZeroPaddedAndCoordinatesRoundToSeconds)
{
    EXPECT_EQ(prop::xmp_io::date_text(civil(2019, 5, 4, 9, 3, 0)), "2019-05-04T09:03:00");
    // 0.8584 degrees are 51.504 minutes, and 0.504 minutes are 30.24 seconds, which round to 30.
    EXPECT_EQ(prop::xmp_io::to_dms(48.8584), (std::array<unsigned long, 3>{48, 51, 30}));
    // The sign is dropped, as the numbers are unsigned; the hemisphere has to be recorded apart
    // from them.
    EXPECT_EQ(prop::xmp_io::to_dms(-33.5), (std::array<unsigned long, 3>{33, 30, 0}));
    // Converting a NaN to an integer is undefined in C++, so it must be caught before the
    // conversion; the result is zeros.
    EXPECT_EQ(prop::xmp_io::to_dms(std::nan("")), (std::array<unsigned long, 3>{0, 0, 0}));
}

TEST(XmpCopy, TakesTheSidecarOverTheEmbeddedPacket)
{
    temp_folder dir;
    const std::string from = copy_fixture(dir, "photo.jpg");
    ASSERT_TRUE(prop::xmp_io::update(te::file_path(dir.write("photo.nef", "raw")),
                                     writer_checks::edits_with_title("From sidecar"), keep_gps).ok());
    // photo.xmp is now the sidecar of photo.jpg as well.
    const std::string to = dir / "copy.png";
    // The fixture is copied by hand because the target has another name than the fixture, copy.png
    // instead of photo.png.
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/photo.png", to);
    ASSERT_TRUE(prop::xmp_io::copy_over_xmp(te::file_path(from), te::file_path(to)).ok());
    // The packet embedded in photo.jpg has a title too, "Old title" in the next test, so this
    // value shows which source was used.
    EXPECT_EQ(exif_value(exiftool_xml(to), "XMP-dc:Title"), "From sidecar");
}

TEST(XmpCopy, AJpegCopyWithExifGetsNoRoundedCopyOfItsPosition)
{
    temp_folder dir;
    const std::string from = copy_fixture(dir, "photo.jpg");
    // Seconds in fiftieths, as cameras write them: the toolkit reads this
    // latitude as 50 degrees 5.28 minutes.
    ASSERT_EQ(test_support::exiftool({"-q", "-overwrite_original", "-XMP-exif:all=",
                                          "-EXIF:GPSLatitude=50.08805", "-EXIF:GPSLatitudeRef=N",
                                          "-EXIF:GPSLongitude=14.42076", "-EXIF:GPSLongitudeRef=E", from})
                  .status,
              0);
    // Both copies get the same packet from the same source and differ in whether their own EXIF
    // holds the position. Rounded to 5.28 minutes the latitude is 50.088, and the true value is
    // 50.08805.
    const struct {
        const char* copy;
        const char* fixture;
        const char* xmp_latitude;  // what the copy's XMP then says
    } cases[] = {
        {"turned.jpg", "photo.jpg", "(none)"},  // its own EXIF holds the exact position
        {"turned.png", "photo.png", "50.088"},  // the XMP is the only place left for it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy);
        const std::string to = dir / c.copy;
        // The JPEG is a copy of the prepared source and so carries its EXIF position. The PNG
        // comes from the fixture and knows nothing of that position until the packet arrives.
        if (std::string(c.fixture) == "photo.jpg")
            std::filesystem::copy_file(from, to);
        else
            std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/" + c.fixture, to);
        ASSERT_TRUE(prop::xmp_io::copy_over_xmp(te::file_path(from), te::file_path(to)).ok());
        const std::string xml = exiftool_xml(to);
        EXPECT_EQ(exif_value(xml, "XMP-exif:GPSLatitude"), c.xmp_latitude);
        // Leaving out the position must not cost the rest of the packet.
        EXPECT_EQ(exif_value(xml, "XMP-dc:Title"), "Old title");
    }
    // The rounded latitude is off by 0.00005 degrees, five times the tolerance, so reading it
    // instead of the exact one fails. The fallback of 180 is no possible latitude, so a missing
    // position fails too.
    EXPECT_NEAR(writer_checks::read_back(dir / "turned.jpg").get_real(prop::latitude, 180), 50.08805, 1e-5);
}

TEST(XmpWriter, APlaceOnAJpegWithAnExifPositionKeepsOrReplacesItThere)
{
    const struct {
        bool overwrite;
        const char* latitude;   // what readers then find (exiftool's composite, EXIF first)
        const char* longitude;
        // Without overwrite the packet gets no position at all. Writing the new one there would
        // leave the file with two that disagree, and the answer would depend on which a reader
        // looks at first.
        const char* xmp_latitude;  // the packet's own copy
    } cases[] = {
        {false, "51.5", "-0.12", "(none)"},
        {true, "-33.5", "151.25", "-33.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overwrite ? "overwrite" : "keep");
        temp_folder dir;
        // exiftool clears the packet's own coordinates and sets a position in EXIF, so the file
        // starts with just one. The longitude 0.12 with the reference W is the -0.12 expected in
        // the table.
        const std::string path = copy_fixture(dir, "photo.jpg");
        ASSERT_EQ(test_support::exiftool({"-q", "-overwrite_original", "-XMP-exif:all=",
                                              "-EXIF:GPSLatitude=51.5", "-EXIF:GPSLatitudeRef=N",
                                              "-EXIF:GPSLongitude=0.12", "-EXIF:GPSLongitudeRef=W", path})
                      .status,
                  0);
        prop::metadata_edits edits;
        edits.city = intern("Sydney");
        edits.latitude = -33.5;
        edits.longitude = 151.25;
        ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), edits, {c.overwrite}).ok());
        const std::string xml = exiftool_xml(path);
        EXPECT_EQ(exif_value(xml, "Composite:GPSLatitude"), c.latitude);
        EXPECT_EQ(exif_value(xml, "Composite:GPSLongitude"), c.longitude);
        EXPECT_EQ(exif_value(xml, "XMP-exif:GPSLatitude"), c.xmp_latitude) << "never a second, other position";
        EXPECT_EQ(exif_value(xml, "XMP-photoshop:City"), "Sydney") << "the names change either way";
        // The program's reader must agree with exiftool's composite value. Again 180 serves as a
        // fallback no real latitude can equal.
        EXPECT_NEAR(read_back(path).get_real(prop::latitude, 180), std::atof(c.latitude), 1e-4);
    }
}

class XmpWriterFaults : public testing::TestWithParam<test_support::write_fault_case> {};

TEST_P(XmpWriterFaults, LeaveThePhotoAndTheSidecarAsTheyWere)
{
    for (const char* name : {"photo.jpg", "shot.nef"}) {
        SCOPED_TRACE(name);
        temp_folder dir;
        const std::string path = std::string(name) == "photo.jpg" ? copy_fixture(dir, name) : dir.write(name, "raw");
        if (std::string(name) == "shot.nef") {
            // A first update without faults creates the sidecar, so the faults strike while an
            // existing one is being rewritten, where there is something to lose.
            ASSERT_TRUE(prop::xmp_io::update(te::file_path(path), photo_edits(), keep_gps).ok());
        }
        test_support::expect_fault_leaves_folder(dir.path(), GetParam(), /*budget=*/100, [&](platform::write_fs_i& fs) {
            // The update does its file work through the `fs` it is handed, which is how the faults
            // reach it. Its ok() tells the helper whether the write claims to have succeeded, and
            // the new title makes a write that went through visible in the bytes.
            return prop::xmp_io::update(te::file_path(path), writer_checks::edits_with_title("X"), keep_gps, fs).ok();
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, XmpWriterFaults, testing::ValuesIn(test_support::write_fault_cases()),
                         test_support::fault_case_name);

}  // namespace
