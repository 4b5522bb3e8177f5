// Tests of the EXIF directory walk, entry accessors and in-place patches.
#include "metadata/exif_visitor.h"

#include "byte_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_bytes::bytes;

// The walk reports IFD0 and the Exif IFD alike as kind 0, GPS as 1, the maker note as 2 and IFD1
// as 3, as the expected lists below show. The defaulted equality lets whole vectors of entries be
// compared.
struct seen_entry {
    int kind;
    std::uint16_t tag;
    bool operator==(const seen_entry&) const = default;
};

// Entries are kept in callback order, so a comparison with an expected list checks the order of
// the walk as well as its content.
std::vector<seen_entry> walk(const bytes& block)
{
    std::vector<seen_entry> seen;
    prop::exif::visit(block, [&](prop::exif::exif_dir_entry& e) { seen.push_back({e.kind, e.tag}); });
    return seen;
}

// IFD0 -> Exif IFD (with a GPS IFD and a maker note) and IFD1.
test_bytes::tiff_builder camera_block(bool big_endian, const char* make)
{
    test_bytes::tiff_builder t(big_endian);
    const int ifd0 = t.add_directory();
    const int exif = t.add_directory();
    const int gps = t.add_directory();
    const int note = t.add_directory();
    const int ifd1 = t.add_directory();
    // The Exif pointer stands between Make and Orientation, so a walk that put off sub-directories
    // would report 274 too early. Make comes first and is therefore already read when the walk
    // gets down to the maker note, whose reading depends on it.
    t.ascii(ifd0, 271, make).pointer(ifd0, 34665, exif).shorts(ifd0, 274, {6}).pointer(ifd0, 34853, gps);
    t.maker_note(exif, note).rationals(exif, 33434, {{1, 250}});
    t.shorts(note, 1, {0, 0, 0});
    t.ascii(gps, 1, "N");
    t.longs(ifd1, 513, {0}).longs(ifd1, 514, {0}).shorts(ifd1, 259, {6});
    t.link(ifd0, ifd1);
    return t;
}

TEST(ExifVisit, ReportsEntriesDepthFirstInFileOrder)
{
    // Traced from camera_block: Make, then down through 34665 into the Exif IFD, whose first entry
    // leads to the note (2, 1) before 33434; back in IFD0 comes 274, then GPS, and IFD1 last. The
    // pointer entries, the maker note entry itself and IFD1's 513 and 514 are not reported.
    const std::vector<seen_entry> expected = {
        {0, 271}, {2, 1}, {0, 33434}, {0, 274}, {1, 1}, {3, 259},
    };
    for (const bool big_endian : {false, true}) {
        for (const bool prefix : {false, true}) {
            SCOPED_TRACE(testing::Message() << "big endian " << big_endian << " prefix " << prefix);
            EXPECT_EQ(walk(camera_block(big_endian, "Canon").build(prefix)), expected);
        }
    }
}

TEST(ExifVisit, MakerNoteOnlyForCanon)
{
    const std::vector<seen_entry> without_note = {{0, 271}, {0, 33434}, {0, 274}, {1, 1}, {3, 259}};
    EXPECT_EQ(walk(camera_block(false, "NIKON CORPORATION").build()), without_note);
    // Make is matched whatever its case. The note's entry is second because the note is the first
    // entry of the Exif IFD, straight after Make.
    EXPECT_EQ(walk(camera_block(false, "CANON").build()).at(1), (seen_entry{2, 1}));

    // A note that carries another maker's signature is skipped even for Canon.
    test_bytes::tiff_builder t;
    t.add_directory();
    // The signature holds NULs, so its length of 10 is given; without it the view would end after
    // "Nikon".
    t.ascii(0, 271, "Canon").undefined(0, 37500, std::string_view("Nikon\0\x02\x10\0\0", 10));
    EXPECT_EQ(walk(t.build()), (std::vector<seen_entry>{{0, 271}}));
}

TEST(ExifVisit, LoopingDirectoriesAreReadOnce)
{
    test_bytes::tiff_builder t;
    const int ifd0 = t.add_directory();
    const int exif = t.add_directory();
    // Three loops in one block: IFD0 is its own next directory, the Exif IFD points to itself, and
    // 40965 leads back to IFD0. Each directory still gives its one plain entry once.
    t.shorts(ifd0, 274, {1}).pointer(ifd0, 34665, exif).link(ifd0, ifd0);
    t.shorts(exif, 34855, {100}).pointer(exif, 34665, exif).pointer(exif, 40965, ifd0);
    EXPECT_EQ(walk(t.build()), (std::vector<seen_entry>{{0, 274}, {0, 34855}}));

    // A chain of directories each pointing to the next stops after 32.
    test_bytes::tiff_builder chain;
    for (int i = 0; i < 40; ++i)
        chain.add_directory();
    // Each directory holds one reportable entry, so the number of entries seen equals the number
    // of directories read: 32 of the 40.
    for (int i = 0; i < 40; ++i) {
        chain.shorts(i, 274, {1});
        if (i + 1 < 40)
            chain.pointer(i, 34665, i + 1);
    }
    EXPECT_EQ(walk(chain.build()).size(), 32u);
}

TEST(ExifVisit, EntriesOutsideTheBlockAreSkipped)
{
    test_bytes::tiff_builder t;
    t.add_directory();
    // Each bad entry must be passed over without ending the walk, which the good 34855 at the end
    // proves. For 274 the size is 0x80000000 * 2 = 0x100000000, which in 32 bits wraps to 0 and
    // would seem to fit.
    t.raw(0, 270, 2, 100, 0xFFFFFFF0)   // value offset past the end
        .raw(0, 272, 2, 0, 0)            // count 0
        .raw(0, 273, 13, 1, 0)           // type 13
        .raw(0, 274, 3, 0x80000000, 8)   // count * size overflows 32 bits
        .raw(0, 34665, 4, 1, 0x7FFFFFFF) // sub-directory past the end
        .shorts(0, 34855, {200});
    EXPECT_EQ(walk(t.build()), (std::vector<seen_entry>{{0, 34855}}));
}

TEST(ExifVisit, EveryTruncationIsSafe)
{
    const auto block = camera_block(true, "Canon").build(/*exif_prefix=*/true);
    // Lengths run from 0 to the full size, so both the empty and the whole block are walked. Each
    // cut is a vector of its own, so a read past the cut is also a read past the vector's
    // elements.
    for (std::size_t n = 0; n <= block.size(); ++n) {
        const bytes prefix(block.begin(), block.begin() + static_cast<long>(n));
        prop::exif::visit(prefix, [&](prop::exif::exif_dir_entry& e) {
            // Whatever the cut, a reported entry must have its whole value inside the block. The
            // accessors are called only to exercise their reads, with indices beyond the elements
            // the block's values have, so their results are dropped.
            EXPECT_TRUE(e.value_fits());
            (void)e.get_text();
            (void)e.get_rational(3);
            (void)e.get_short(40);
        });
    }
}

// The raw value is a std::string because many rows hold NULs, and big_endian is the byte order of
// the block, which need not be that of the text in it.
struct text_case {
    const char* name;
    std::uint16_t tag;
    std::uint16_t type;
    std::string raw;
    bool big_endian;
    std::string text;
};

// Each unit is written as two bytes, so U+00E9 becomes E9 00 in little endian and 00 E9 in big
// endian. A character beyond U+FFFF arrives as two units and is written as its surrogate pair.
std::string utf16(std::u16string_view units, bool big_endian)
{
    std::string out;
    for (const char16_t u : units) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
    return out;
}

// The explicit length keeps the NULs that pad the code to 8 bytes. These strings must stay above
// text_cases, which uses them during its own initialisation in the same order.
const std::string unicode_header("UNICODE\0", 8);
const std::string ascii_header("ASCII\0\0\0", 8);

// Bytes that are valid UTF-8 are kept, while a lone E9 is taken as Latin-1 and becomes C3 A9.
// XpCommentByteType puts little endian text in a big endian block, as those tags do not follow the
// block's order. A "?" stands for a value not readable as text, and the same padded "Hello" gives
// "?" under 270 but its text under 37510.
const text_case text_cases[] = {
    {"Ascii", 270, 2, std::string("  Sunset \0", 10), false, "Sunset"},
    {"AsciiUtf8", 270, 2, "Caf\xC3\xA9", false, "Caf\xC3\xA9"},
    {"AsciiLatin1", 270, 2, "Caf\xE9", false, "Caf\xC3\xA9"},
    {"UnicodeLittle", 37510, 7, unicode_header + utf16(u"h\u00e9llo", false), false, "h\xC3\xA9llo"},
    {"UnicodeBig", 37510, 7, unicode_header + utf16(u"h\u00e9llo", true), true, "h\xC3\xA9llo"},
    {"UnicodeHeaderOnly", 37510, 7, unicode_header + "a", false, ""},
    {"AsciiComment", 37510, 7, ascii_header + "hello", false, "hello"},
    {"AsciiCommentHeaderOnly", 37510, 7, ascii_header, false, ""},
    {"UndefinedNuls", 37510, 7, std::string(16, '\0'), false, ""},
    // A comment buffer written over an older, longer one: the text ends at
    // its NUL; the NUL padding must not make it read as UTF-16.
    {"AsciiCommentCutAtNul", 37510, 7, ascii_header + "Hello" + std::string(40, '\0') + "old!", false, "Hello"},
    {"UndefinedCodeCutAtNul", 37510, 7, std::string(8, '\0') + "Hello" + std::string(41, '\0') + "old!", false,
     "Hello"},
    {"UndefinedCodeLatin1", 37510, 7, std::string(8, '\0') + "Caf\xE9" + std::string(8, '\0'), false, "Caf\xC3\xA9"},
    {"UnicodeCutAtNul", 37510, 7, unicode_header + utf16(u"hi", true) + std::string(6, '\0') + "xy", true, "hi"},
    {"UndefinedTextWithPadding", 270, 7, "Hello" + std::string(40, '\0') + "old!", false, "?"},
    {"XpCommentByteType", 0x9C9C, 1, utf16(u"Grand \u00e9t\u00e9", false) + std::string(2, '\0'), true,
     "Grand \xC3\xA9t\xC3\xA9"},
    {"XpSurrogatePair", 0x9C9F, 1, utf16(u"tag \U0001F600", false), false, "tag \xF0\x9F\x98\x80"},
    {"UndefinedUtf16", 37510, 7, utf16(u"wide text", false), false, "wide text"},
    {"UndefinedBinary", 37510, 7, "\x01\xFE\xFF\x80\x81", false, "?"},
    {"NotText", 274, 3, std::string("\x01\x00", 2), false, "?"},
};

class ExifText : public testing::TestWithParam<text_case> {};

TEST_P(ExifText, DecodesToUtf8)
{
    const auto& c = GetParam();
    test_bytes::tiff_builder t(c.big_endian);
    t.add_directory();
    t.undefined(0, c.tag, c.raw, c.type);
    // Some rows expect an empty text, so the start value must differ from it; otherwise an entry
    // that was never visited would pass as an empty one.
    std::string got = "(not reported)";
    prop::exif::visit(t.build(), [&](prop::exif::exif_dir_entry& e) { got = e.get_text(); });
    EXPECT_EQ(got, c.text);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each one
// unique, which binds the name column of the table.
INSTANTIATE_TEST_SUITE_P(Cases, ExifText, testing::ValuesIn(text_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExifEntry, ElementsPastTheValueReadAsZero)
{
    test_bytes::tiff_builder t(true);
    t.add_directory();
    t.rationals(0, 2, {{48, 1}, {51, 1}, {24, 1}}).shorts(0, 1, {7, 0xFFFF});
    prop::exif::visit(t.build(), [&](prop::exif::exif_dir_entry& e) {
        if (e.tag == 2) {
            EXPECT_EQ(e.get_rational(2), (std::pair<std::uint32_t, std::uint32_t>{24, 1}));
            EXPECT_EQ(e.get_rational(3), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
        } else {
            EXPECT_EQ(e.get_short(0), 7);
            // get_short is signed, so a stored 0xFFFF reads as -1; index 2 lies past the two
            // stored values and gives 0.
            EXPECT_EQ(e.get_short(1), -1);
            EXPECT_EQ(e.get_short(2), 0);
        }
    });
}

// IFD0 with Rating and RatingPercent of the given types, plus an untouched neighbour.
bytes rating_block(bool big_endian, bool long_types)
{
    test_bytes::tiff_builder t(big_endian);
    t.add_directory();
    if (long_types)
        t.longs(0, 0x4746, {1}).longs(0, 0x4749, {1});
    else
        t.shorts(0, 0x4746, {1}).shorts(0, 0x4749, {1});
    t.shorts(0, 0x4748, {0xABCD});
    return t.build(/*exif_prefix=*/true);
}

TEST(ExifPatch, RatingWritesEachEntryByItsTypeAndOrder)
{
    for (const bool big_endian : {false, true}) {
        for (const bool long_types : {false, true}) {
            SCOPED_TRACE(testing::Message() << "big endian " << big_endian << " long " << long_types);
            auto block = rating_block(big_endian, long_types);
            const auto before = block;
            EXPECT_EQ(prop::exif::patch_rating(block, 4), 2);
            std::vector<std::pair<std::uint16_t, std::uint32_t>> values;
            prop::exif::visit(block, [&](prop::exif::exif_dir_entry& e) {
                // The value is read by the width of its type, LONG (4) or SHORT, because in a big
                // endian block a SHORT fills the first two of the four value bytes and a 32-bit
                // read would give another number.
                const std::uint32_t v = e.type == 4 ? e.value_u32() : e.first_u16();
                values.emplace_back(e.tag, v);
            });
            EXPECT_EQ(values, (std::vector<std::pair<std::uint16_t, std::uint32_t>>{
                                  {0x4746, 4}, {0x4749, 80}, {0x4748, 0xABCD}}));
            // The count catches a write in the wrong byte order: a big endian SHORT 1 is 00 01,
            // and 00 04 changes one byte where 04 00 would change two.
            std::size_t changed = 0;
            for (std::size_t i = 0; i < block.size(); ++i)
                changed += block[i] != before[i];
            EXPECT_EQ(changed, 2u);  // one byte of each value: 1 -> 4 and 1 -> 80
        }
    }
}

TEST(ExifPatch, BlockWithoutTagsIsUnchanged)
{
    test_bytes::tiff_builder t;
    t.add_directory();
    t.shorts(0, 274, {3});
    auto block = t.build();
    const auto before = block;
    // A missing tag is not added: the return value counts the entries written, here none, and the
    // comparison covers the block's size too.
    EXPECT_EQ(prop::exif::patch_rating(block, 5), 0);
    EXPECT_EQ(block, before);
}

TEST(ExifPatch, OrientationAndSize)
{
    test_bytes::tiff_builder t(true);
    const int ifd0 = t.add_directory();
    const int exif = t.add_directory();
    t.shorts(ifd0, 274, {6}).pointer(ifd0, 34665, exif);
    t.shorts(exif, 40962, {4000}).longs(exif, 40963, {3000});
    auto block = t.build();
    // The three entries lie in two directories, Orientation in IFD0 and the sizes in the Exif IFD.
    // Orientation goes from 6 to 1, and the height of 70000, above 65535, is whole only because
    // its entry is a LONG.
    EXPECT_EQ(prop::exif::patch_orientation_and_size(block, 1200, 70000), 3);
    std::vector<std::uint32_t> values;
    prop::exif::visit(block, [&](prop::exif::exif_dir_entry& e) {
        if (e.tag != 34665)
            values.push_back(e.type == 4 ? e.value_u32() : e.first_u16());
    });
    // A SHORT keeps the low 16 bits of a width it cannot hold.
    EXPECT_EQ(values, (std::vector<std::uint32_t>{1, 1200, 70000}));
}

// IFD1 describes the thumbnail alone: a patch of the photo's orientation
// leaves its Orientation as it was; rating and dates reach it as before.
TEST(ExifPatch, ThePhotosOrientationLeavesTheThumbnailsDirectory)
{
    test_bytes::tiff_builder t;
    const int ifd0 = t.add_directory();
    const int ifd1 = t.add_directory();
    t.shorts(ifd0, 274, {6}).shorts(ifd0, 0x4746, {1});
    t.shorts(ifd1, 274, {8}).shorts(ifd1, 0x4746, {1}).link(ifd0, ifd1);
    auto block = t.build();
    // IFD0's Orientation goes 6, 3, 1 over the first two patches, and each of them counts one
    // entry although IFD1 has the tag too. The rating patch counts both directories and so returns
    // 2.
    EXPECT_EQ(prop::exif::patch_orientation(block, 3), 1);
    EXPECT_EQ(prop::exif::patch_orientation_and_size(block, 10, 10), 1);
    EXPECT_EQ(prop::exif::patch_rating(block, 2), 2);
    std::vector<std::pair<int, std::uint32_t>> orientations;
    prop::exif::visit(block, [&](prop::exif::exif_dir_entry& e) {
        if (e.tag == 274)
            orientations.emplace_back(e.kind, e.first_u16());
    });
    EXPECT_EQ(orientations, (std::vector<std::pair<int, std::uint32_t>>{{0, 1}, {3, 8}}));
}

}  // namespace
