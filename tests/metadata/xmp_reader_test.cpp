// Tests of the XMP reader: packets in memory, names and their rules,
// sidecar files, and what Expat refuses.
#include "metadata/xmp_reader.h"

#include "foundation/date.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "support/temp_folder.h"

#include "property_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_properties::civil;
using test_properties::tags_of;

// The rdf:Description start tag is left open on purpose: packet() adds attributes and the closing
// ">". A test that uses this string directly has to write the ">" itself.
const std::string rdf_open =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
    "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' "
    "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:xmpDM='http://ns.adobe.com/xmp/1.0/DynamicMedia/' "
    "xmlns:MicrosoftPhoto='http://ns.microsoft.com/photo/1.0/'";
const std::string rdf_close = "</rdf:Description></rdf:RDF></x:xmpmeta>";

// A packet with `attributes` on the description and `body` inside it.
std::string packet(const std::string& body, const std::string& attributes = {})
{
    // The space keeps the first attribute apart from the last xmlns declaration, and does no harm
    // when there are no attributes.
    return rdf_open + " " + attributes + ">" + body + rdf_close;
}

// Each call fills a fresh set, so nothing carries over between packets. Malformed text also comes
// back as a set, holding whatever was stored before the error.
prop::set parsed(std::string_view text)
{
    prop::set set;
    // The length comes from the view, not from a terminator, so NUL bytes inside or after a packet
    // reach the reader.
    prop::xmp_io::parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), set);
    return set;
}

TEST(Xmp, ItemsAttributesAndSimpleElements)
{
    const prop::set set = parsed(packet(
        "<dc:subject><rdf:Bag><rdf:li>a</rdf:li>\n <rdf:li>b</rdf:li><rdf:li>a</rdf:li></rdf:Bag></dc:subject>"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>first</rdf:li><rdf:li xml:lang='fr'>\xC3\x89t\xC3\xA9</rdf:li></rdf:Alt></dc:title>"
        "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Plage \xC3\xA0 Nice</rdf:li></rdf:Alt></dc:description>"
        "<dc:creator><rdf:Seq><rdf:li>Ana</rdf:li></rdf:Seq></dc:creator>"
        "<photoshop:Country>France</photoshop:Country>",
        "xmp:Rating='4' photoshop:City=' Paris '"));
    // The second "a" is dropped, and the line break between two items makes no tag.
    EXPECT_EQ(tags_of(set), (std::vector<std::string>{"a", "b"}));
    // With several languages the last item wins: "first" is replaced by the French text, x-default
    // or not.
    EXPECT_STREQ(set.get_text(prop::title, ""), "\xC3\x89t\xC3\xA9");
    EXPECT_STREQ(set.get_text(prop::description, ""), "Plage \xC3\xA0 Nice");
    EXPECT_STREQ(set.get_text(prop::artist, ""), "Ana");
    EXPECT_STREQ(set.get_text(prop::country, ""), "France");
    // Blanks around a value are trimmed, here those of ' Paris '.
    EXPECT_STREQ(set.get_text(prop::city, ""), "Paris");
    EXPECT_EQ(set.get_int(prop::rating, 0), 4);
}

TEST(Xmp, ItemOnlyNamesNeedAnItem)
{
    // Here the text sits directly in the element, with no rdf:li around it, and these two names
    // take a value only from an item.
    const prop::set set = parsed(packet("<dc:title>direct</dc:title><dc:rights>free</dc:rights>"));
    EXPECT_TRUE(set.is_null(prop::title));
    EXPECT_TRUE(set.is_null(prop::copyright));
}

TEST(Xmp, NamesIgnoreCaseButNotPrefix)
{
    // The ps prefix is bound to the same URI as photoshop, yet its City is ignored: names are
    // matched by the prefix as written, not by namespace.
    const prop::set set = parsed(packet("<DC:SUBJECT><rdf:Bag><rdf:li>upper</rdf:li></rdf:Bag></DC:SUBJECT>"
                                        "<ps:City xmlns:ps='http://ns.adobe.com/photoshop/1.0/'>Rome</ps:City>"));
    EXPECT_EQ(tags_of(set), (std::vector<std::string>{"upper"}));
    EXPECT_TRUE(set.is_null(prop::city));
}

struct value_case {
    const char* name;
    std::string body;
    const prop::key* const* key;
    std::string shown;  // set.text of the key, "" for absent
};

TEST(Xmp, RuleOfEachName)
{
    // The fallback of -1 tells "nothing stored" from any stored rating.
    const auto rating = [](const std::string& v) {
        return parsed(packet("<MicrosoftPhoto:Rating>" + v + "</MicrosoftPhoto:Rating>")).get_int(prop::rating, -1);
    };
    // This name holds a percentage that is mapped to stars: 50 gives 3, 99 gives 5 and 1 still
    // gives 1, while 0 stores no rating at all.
    EXPECT_EQ(rating("50"), 3);
    EXPECT_EQ(rating("99"), 5);
    EXPECT_EQ(rating("1"), 1);
    EXPECT_EQ(rating("0"), -1);
    // A negative xmp:Rating is stored as 1; the fallback of 0 shows that the value was really set.
    EXPECT_EQ(parsed(packet("<xmp:Rating>-1</xmp:Rating>")).get_int(prop::rating, 0), 1);

    // One element feeds two keys: a bare year goes to year, a full date to created, and never
    // both.
    const prop::set year = parsed(packet("<xmp:CreateDate>2019</xmp:CreateDate>"));
    EXPECT_EQ(year.get_int(prop::year, 0), 2019);
    EXPECT_TRUE(year.is_null(prop::created));
    const prop::set date = parsed(packet("<xmp:CreateDate>2019-05-04T10:20:30+02:00</xmp:CreateDate>"));
    // The clock time is kept as written, 10:20:30; the +02:00 offset is not applied.
    EXPECT_EQ(date.get_date(prop::created, te::date_t()), civil(2019, 5, 4, 10, 20, 30));
    EXPECT_TRUE(date.is_null(prop::year));
    // The first day of 1970 counts as no date, so neither key is set.
    const prop::set epoch = parsed(packet("<xmp:CreateDate>1970-01-01</xmp:CreateDate>"));
    EXPECT_TRUE(epoch.is_null(prop::created));
    EXPECT_TRUE(epoch.is_null(prop::year));

    const prop::set track = parsed(packet("<xmpDM:trackNumber>3/12</xmpDM:trackNumber><xmpDM:discNumber>7</xmpDM:discNumber>"));
    EXPECT_EQ(track.get_pair(prop::track, {0, 0}), (std::pair<int, int>{3, 12}));
    // Without a slash the total stays 0, so "7" reads as {7, 0}.
    EXPECT_EQ(track.get_pair(prop::disk, {0, 0}), (std::pair<int, int>{7, 0}));
}

TEST(Xmp, GpsCoordinates)
{
    // Both forms are covered: 48 + 51/60 + 24/3600 = 48.856667, and 48 + 51.4/60 with S turning it
    // negative. A lower-case letter works too, and degrees alone or no number give 0.
    const struct {
        const char* text;
        double degrees;
    } cases[] = {
        {"48,51,24N", 48.856667}, {"48,51.4S", -48.856667}, {"33,52W", -33.866667},
        {"4N", 0.0},              {"abcN", 0.0},            {"2,21.13332e", 2.352222},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(prop::xmp_io::parse_gps_coordinate(c.text), c.degrees, 1e-5) << c.text;

    const prop::set set = parsed(packet("<exif:GPSLatitude>48,51,24N</exif:GPSLatitude>"
                                        "<exif:GPSLongitude>nowhere</exif:GPSLongitude>"));
    // The fallback of 180 is no possible latitude, so a missing value cannot pass.
    EXPECT_NEAR(set.get_real(prop::latitude, 180), 48.856667, 1e-5);
    EXPECT_TRUE(set.is_null(prop::longitude));  // a text in neither form stores nothing
}

TEST(Xmp, PacketFraming)
{
    const std::string body = packet("<photoshop:City>Oslo</photoshop:City>");
    // The explicit length of 29 keeps the final NUL, which a plain literal would lose.
    const std::string signature("http://ns.adobe.com/xap/1.0/\0", 29);
    EXPECT_STREQ(parsed(signature + body).get_text(prop::city, ""), "Oslo");
    EXPECT_TRUE(parsed(signature.substr(0, 28) + body).is_null(prop::city));  // no NUL: not XML
    EXPECT_STREQ(parsed(body + std::string(40, '\0')).get_text(prop::city, ""), "Oslo");

    const std::string packet29 = "<a photoshop:City='Rome'   />";
    ASSERT_EQ(packet29.size(), 29u);
    EXPECT_TRUE(parsed(packet29).is_null(prop::city));  // too short to be a packet
    // One more blank makes 30 bytes, the shortest packet accepted. The undeclared prefix and the
    // element name "a" do not matter.
    EXPECT_STREQ(parsed("<a photoshop:City='Rome'    />").get_text(prop::city, ""), "Rome");
}

TEST(Xmp, MalformedXmlKeepsWhatCameBefore)
{
    // City is closed before the unclosed element ends the text, so its value is already stored.
    const prop::set set = parsed(rdf_open + "><photoshop:City>Oslo</photoshop:City><broken>");
    EXPECT_STREQ(set.get_text(prop::city, ""), "Oslo");
    prop::set target;
    prop::xmp_parser parser(target);
    // The parser class throws on bad XML, where xmp_io::parse returns normally. The 10 bytes leave
    // out the literal's NUL.
    EXPECT_THROW(parser.parse(std::span(reinterpret_cast<const std::uint8_t*>("<a><b></a>"), 10)),
                 std::runtime_error);
}

TEST(Xmp, EntitiesAreRefused)
{
    // Each level repeats the one below ten times: 10, 100, 1000, then 10000 characters for d, so
    // the attribute would expand to 50000.
    const std::string laughs =
        "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
        "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>]>"
        "<x photoshop:City='&d;&d;&d;&d;&d;'/>";
    EXPECT_TRUE(parsed(laughs).is_null(prop::city));

    test_support::temp_folder folder;
    // The file really exists, so a reader that followed the reference would have text to store.
    const std::string secret = folder.write("secret.txt", "TOP SECRET");
    const std::string external = "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY s SYSTEM 'file://" + secret +
                                 "'>]><x><photoshop:City>&s;</photoshop:City></x>";
    EXPECT_TRUE(parsed(external).is_null(prop::city));
}

}  // namespace
