// Tests of the IPTC-IIM reader: datasets, repeats, encodings and malformed
// records.
#include "metadata/iptc_reader.h"

#include "byte_builders.h"
#include "property_checks.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_properties::tags_of;

using test_bytes::append_iptc;
using test_bytes::bytes;

// Feeds hand-built IPTC datasets to prop::iptc::parse and checks the property set that results.
// The tests append datasets, given as record number, dataset number and value, to a byte vector,
// and parsed() reads that vector into a fresh set, so no state passes from one case to the next.
// The order of the appends matters, because repeats, the character-set declaration and the point
// where reading stops depend on what came before.
prop::set parsed(const bytes& block)
{
    prop::set set;
    prop::iptc::parse(block, set);
    return set;
}

TEST(Iptc, DatasetsBecomeProperties)
{
    // The view is given its length, 26, because the literal contains NUL bytes: 14 for the
    // signature and its NUL, 4 for 8BIM, 2 for the resource id, 6 more up to the 0x80. The reader
    // has to get past this wrapper to reach the first dataset.
    bytes block = test_bytes::from_text(std::string_view("Photoshop 3.0\0008BIM\x04\x04\0\0\0\0\0\x80", 26));
    append_iptc(block, 2, 0, std::string("\0\x04", 2));
    append_iptc(block, 2, 5, "first title");
    // A later title replaces the earlier one and loses its outer blanks, so the result is "Title"
    // and not "first title".
    append_iptc(block, 2, 5, "  Title  ");
    append_iptc(block, 2, 25, "a");
    append_iptc(block, 2, 25, "b");
    // Keywords add up instead of replacing each other, and the second "a" is a duplicate: three
    // datasets give the two tags a and b.
    append_iptc(block, 2, 25, "a");
    append_iptc(block, 2, 80, "Ana");
    append_iptc(block, 2, 90, "Lyon");
    append_iptc(block, 2, 95, "Rhone");
    append_iptc(block, 2, 101, "France");
    append_iptc(block, 2, 110, "credit");
    append_iptc(block, 2, 115, "source");
    append_iptc(block, 2, 116, "(c)");
    append_iptc(block, 2, 120, "caption\0\0");
    append_iptc(block, 2, 219, "12345");
    append_iptc(block, 2, 55, "20190102");  // not in the table
    const prop::set set = parsed(block);
    EXPECT_STREQ(set.get_text(prop::title, ""), "Title");
    EXPECT_EQ(tags_of(set), (std::vector<std::string>{"a", "b"}));
    EXPECT_STREQ(set.get_text(prop::artist, ""), "Ana");
    EXPECT_STREQ(set.get_text(prop::city, ""), "Lyon");
    EXPECT_STREQ(set.get_text(prop::state, ""), "Rhone");
    EXPECT_STREQ(set.get_text(prop::country, ""), "France");
    EXPECT_STREQ(set.get_text(prop::credit, ""), "credit");
    EXPECT_STREQ(set.get_text(prop::source, ""), "source");
    EXPECT_STREQ(set.get_text(prop::copyright, ""), "(c)");
    EXPECT_STREQ(set.get_text(prop::description, ""), "caption");
    EXPECT_STREQ(set.get_text(prop::flickr_id, ""), "12345");
    EXPECT_TRUE(set.is_null(prop::created));
}

// Two datasets that must leave the city null: one has the city's dataset number 90 but sits in
// record 1, the other is in record 2 but holds only blanks.
TEST(Iptc, OnlyRecordTwoApplies)
{
    bytes block;
    append_iptc(block, 2, 0, std::string("\0\x04", 2));
    append_iptc(block, 1, 90, "Paris");  // record 1 dataset 90 is the character set
    append_iptc(block, 2, 90, "   ");
    const prop::set set = parsed(block);
    EXPECT_TRUE(set.is_null(prop::city));  // only blanks: the empty text
}

TEST(Iptc, TextsBecomeUtf8)
{
    // Bytes that are not valid UTF-8 are converted one by one even where UTF-8 was declared: 0xFC
    // becomes C3 BC in both Zürich rows. Windows-1252 turns 0x80 into the euro sign, E2 82 AC. A
    // byte without a meaning there moves to a private-use character, 0x81 to U+F781, so that it
    // stays distinguishable.
    const struct {
        const char* name;
        std::string value;
        bool utf8_declared;
        std::string city;
    } cases[] = {
        {"Utf8", "K\xC3\xB6ln", false, "K\xC3\xB6ln"},
        {"Utf8Declared", "K\xC3\xB6ln", true, "K\xC3\xB6ln"},
        {"Latin1", "Z\xFCrich", false, "Z\xC3\xBCrich"},
        {"InvalidUtf8Declared", "Z\xFCrich", true, "Z\xC3\xBCrich"},
        // Undeclared text is Windows-1252 to other readers: no C1 controls.
        {"Windows1252", "Tr\x9F" "biger \x80", false, "Tr\xC5\xB8" "biger \xE2\x82\xAC"},
        {"Windows1252Undefined", "a\x81" "b\x9D", false, "a\xEF\x9E\x81" "b\xEF\x9E\x9D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bytes block;
        // ESC % G is the ISO 2022 sequence that announces UTF-8; it goes in ahead of the text it
        // describes.
        if (c.utf8_declared)
            append_iptc(block, 1, 90, "\x1B%G");
        append_iptc(block, 2, 90, c.value);
        EXPECT_EQ(std::string(parsed(block).get_text(prop::city, "")), c.city);
    }
}

TEST(Iptc, MalformedRecordsEndTheReading)
{
    bytes block;
    append_iptc(block, 2, 5, "kept");
    block.insert(block.end(), {0x1C, 0x02, 120, 0x01, 0x00, 'x'});  // 256 bytes said, 1 there
    EXPECT_STREQ(parsed(block).get_text(prop::title, ""), "kept");
    EXPECT_TRUE(parsed(block).is_null(prop::description));

    bytes stray;
    append_iptc(stray, 2, 5, "kept");
    stray.push_back(0x00);  // not a record marker
    // This dataset is well formed, so a reader that searched on for the next marker would find it.
    // The null description shows that reading stops at the stray byte.
    append_iptc(stray, 2, 120, "never read");
    EXPECT_TRUE(parsed(stray).is_null(prop::description));

    // An extended dataset: 0x8004 says four length bytes follow.
    bytes extended;
    // The top bit of the length field marks the extended form and the other 15 bits count the
    // length bytes. Here 0, 0, 0, 4 gives a value of four bytes, "long". The title appended next
    // is found only if the reader steps over exactly 9 + 4 bytes.
    extended.insert(extended.end(), {0x1C, 0x02, 120, 0x80, 0x04, 0, 0, 0, 4});
    test_bytes::append(extended, "long");
    append_iptc(extended, 2, 5, "after");
    const prop::set set = parsed(extended);
    EXPECT_STREQ(set.get_text(prop::description, ""), "long");
    EXPECT_STREQ(set.get_text(prop::title, ""), "after");

    // Every prefix parses without reading out of range.
    for (std::size_t n = 0; n <= extended.size(); ++n)
        parsed(bytes(extended.begin(), extended.begin() + static_cast<long>(n)));
}

}  // namespace
