// Tests of the property key table, its indexes and the search keywords.
#include "metadata/property_key.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the property key table first by a sample of rows, compared field by field, and then by
// rules that the whole table must meet. Lookups by name, by code and by search keyword are tried
// with chosen inputs and also with every key in the table, which must come back as the same
// object. Keys are compared by address throughout, since the named pointers in prop refer to the
// entries of all_keys().
struct row_case {
    const prop::key* key;
    const char* name;
    char first;
    char second;
    prop::value_type type;
    std::uint32_t flags;
    int icon;
};

// A one-letter code has '\0' as its second character, and Null has it twice, which makes its code
// 0.
const row_case row_cases[] = {
    {prop::album, "Album", 'l', 'a', prop::value_type::text, prop::summarised, 67},
    {prop::created, "Created", 'c', '\0', prop::value_type::date, prop::summarised, 72},
    {prop::size, "Size", 's', '\0', prop::value_type::size, prop::summarised, 67},
    {prop::tag, "Tag", 'g', 't', prop::value_type::text, prop::summarised | prop::multi_valued, 70},
    {prop::media_position, "MediaPosition", 's', 'm', prop::value_type::integer, prop::preserved, 67},
    {prop::dimensions, "Dimensions", 'i', 'd', prop::value_type::pair, prop::summarised, 67},
    {prop::focal_length_35mm_equivalent, "Focal Length 35mm Equivalent", '3', 'f', prop::value_type::integer, 0, 67},
    {prop::null, "Null", '\0', '\0', prop::value_type::integer, 0, 67},
    {prop::latitude, "Latitude", 'x', 'l', prop::value_type::real, 0, 29},
    {prop::exposure, "Exposure", 't', 'e', prop::value_type::real, prop::summarised, 6},
    {prop::audio_codec, "AudioCodec", 'c', 'a', prop::value_type::text, prop::summarised, 1},
    {prop::album_artist, "AlbumArtist", 'a', 'a', prop::value_type::text, prop::summarised, 99},
    {prop::cloud_account_id, "cloud_account_id", 'l', 'c', prop::value_type::text, 0, 67},
    {prop::last_scan, "LastScan", 'n', 's', prop::value_type::date, prop::preserved, 67},
};

TEST(PropertyKeys, RowsHoldTheirCodesNamesTypesFlagsAndIcons)
{
    for (const row_case& c : row_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.key->name, c.name);
        // Stored little-endian, the code reads as its two characters in order.
        EXPECT_EQ(c.key->code & 0xFF, static_cast<unsigned char>(c.first));
        // The second character sits in the high byte; for a one-letter code this must be 0.
        EXPECT_EQ(c.key->code >> 8, static_cast<unsigned char>(c.second));
        EXPECT_EQ(c.key->type, c.type);
        // Compares the whole set of flags, so an extra flag fails as well as a missing one.
        EXPECT_EQ(c.key->flags, c.flags);
        EXPECT_EQ(c.key->icon, c.icon);
    }
    // A worked value: 'l' is 0x6C in the low byte and 'a' is 0x61 in the high byte.
    EXPECT_EQ(prop::album->code, 0x616C);
    EXPECT_EQ(prop::created->code, 0x0063);
}

TEST(PropertyKeys, TableHasUniqueCodesAndNames)
{
    const auto keys = prop::all_keys();
    // Adding or removing a key means changing this count, and the keyword total further down.
    ASSERT_EQ(keys.size(), 71u);
    std::set<std::uint16_t> codes;
    std::set<std::string> lower_names;
    for (const prop::key& k : keys) {
        // insert reports false in second when the code is already there, which exposes a
        // duplicate.
        EXPECT_TRUE(codes.insert(k.code).second) << k.name;
        // Names are compared in lower case because name lookup ignores case: two names differing
        // only in case would be ambiguous.
        std::string lower = k.name;
        for (char& ch : lower)
            ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
        EXPECT_TRUE(lower_names.insert(lower).second) << k.name;
        EXPECT_NE(k.type, prop::value_type::none) << k.name;
        EXPECT_NE(k.type, prop::value_type::unsigned_integer) << k.name;
        // Tag must have the flag and no other key may.
        EXPECT_EQ(k.is_multi_valued(), &k == prop::tag) << k.name;
    }
}

TEST(PropertyKeys, OnlyBookkeepingKeysArePreserved)
{
    std::set<const prop::key*> preserved;
    for (const prop::key& k : prop::all_keys()) {
        if (k.is_preserved())
            preserved.insert(&k);
    }
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    // Sets of addresses compare equal whatever the table order.
    EXPECT_EQ(preserved, (std::set<const prop::key*>{prop::media_position, prop::last_thumbnail_load, prop::last_scan}));
}

TEST(PropertyKeys, NameLookupIgnoresCase)
{
    EXPECT_EQ(prop::keys_by_name("ALBUM"), prop::album);
    EXPECT_EQ(prop::keys_by_name("album"), prop::album);
    EXPECT_EQ(prop::keys_by_name("Album"), prop::album);
    EXPECT_EQ(prop::keys_by_name("focal length 35MM equivalent"), prop::focal_length_35mm_equivalent);
    // Only whole names match. "Albums" is a search keyword, tested below, but not a name.
    EXPECT_EQ(prop::keys_by_name("Albums"), nullptr);
    EXPECT_EQ(prop::keys_by_name(""), nullptr);
    EXPECT_EQ(prop::keys_by_name(nullptr), nullptr);
    for (const prop::key& k : prop::all_keys())
        EXPECT_EQ(prop::keys_by_name(k.name), &k) << k.name;
}

TEST(PropertyKeys, CodeLookupGivesNullForUnknownCodes)
{
    // An unknown code gives the Null key, not a null pointer as an unknown name does. Code 0 is
    // Null's own.
    EXPECT_EQ(prop::keys_by_code(0x1234), prop::null);
    EXPECT_EQ(prop::keys_by_code(0), prop::null);
    EXPECT_EQ(prop::keys_by_code(0xFFFF), prop::null);
    EXPECT_EQ(prop::keys_by_code(prop::make_code('l', 'a')), prop::album);
    for (const prop::key& k : prop::all_keys())
        EXPECT_EQ(prop::keys_by_code(k.code), &k) << k.name;
}

TEST(PropertyKeys, SearchKeywordsHoldNamesAndSynonyms)
{
    const prop::keyword_map& words = prop::search_keywords();
    // The 71 key names, each leading to its own key, leave 36 entries for synonyms.
    EXPECT_EQ(words.size(), 107u);
    for (const prop::key& k : prop::all_keys()) {
        const auto found = words.find(k.name);
        // Must be an ASSERT, since the next line dereferences the iterator.
        ASSERT_NE(found, words.end()) << k.name;
        EXPECT_EQ(found->second, &k);
    }
    // Several words may lead to one key, as "MAKE" and "model" do, and a single letter can be a
    // keyword too.
    const struct {
        const char* word;
        const prop::key* key;
    } synonyms[] = {
        {"MAKE", prop::camera},     {"model", prop::camera},   {"CameraMake", prop::camera_manufacturer},
        {"x", prop::latitude},      {"Y", prop::longitude},    {"Albums", prop::album},
        {"lenses", prop::lens},     {"taken", prop::created},  {"depth", prop::format},
        {"stars", prop::rating},    {"tagged", prop::tag},     {"programme", prop::show},
        {"film", prop::focal_length_35mm_equivalent},          {"fspot", prop::f_number},
    };
    for (const auto& s : synonyms) {
        SCOPED_TRACE(s.word);
        const auto found = words.find(s.word);
        ASSERT_NE(found, words.end());
        EXPECT_EQ(found->second, s.key);
    }
    // A word that is neither a name nor a synonym must not be found.
    EXPECT_EQ(words.find("pixels"), words.end());
}

}  // namespace
