// Tests of UTF-8 views, conversion and the case-insensitive comparisons.
#include "foundation/text.h"
#include "foundation/windows1252.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Keeps just the direction of a comparison, since the size of the result is not part of what the
// cases expect.
int sign_of(int v) { return (v > 0) - (v < 0); }

// A copy of `bytes` in a heap block of exactly their size (no terminator),
// so that AddressSanitizer reports any read past the end of a range.
struct exact_bytes {
    explicit exact_bytes(std::string_view bytes) : data(bytes.begin(), bytes.end()) {}
    // Points into data, so the object has to outlive the range.
    str::text_range range() const { return {data.data(), data.data() + data.size()}; }
    std::vector<char> data;
};

struct to_utf16_case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// A two-byte sequence takes 5 bits from the lead and 6 from the next byte: C3 A9 gives 3 * 64 +
// 0x29 = 0xE9. The second byte is not checked for being a continuation, so C3 followed by A (0x41)
// gives 0xC0 + 1 = 0xC1. Bytes that cannot be decoded, including those of a four-byte character or
// a cut-short sequence, give one question mark each.
const to_utf16_case to_utf16_cases[] = {
    {"Ascii", "abc", u"abc"},
    {"TwoBytes", "\xC3\xA9", u"\u00E9"},
    {"ThreeBytes", "\xE2\x82\xAC", u"\u20AC"},
    {"FourByteCharacterIsFourQuestionMarks", "\xF0\x9F\x98\x80", u"????"},
    {"StrayContinuationByte", "a\x80" "b", u"a?b"},
    {"CutShortThreeByteAtEnd", "a\xE2\x82", u"a??"},
    {"CutShortTwoByteAtEnd", "x\xC3", u"x?"},
    {"InvalidLeadBytes", "\xF8\xFF", u"??"},
    {"ContinuationBitsNotChecked", "\xC3" "A", u"\u00C1"},
    {"Empty", "", u""},
};

class ToUtf16 : public testing::TestWithParam<to_utf16_case> {};

TEST_P(ToUtf16, DecodesByTheUnitRule)
{
    const auto& c = GetParam();
    EXPECT_EQ(str::utf8_to_utf16(c.utf8.c_str()), c.utf16);
    // The same bytes as a range without terminator must not be read past.
    const exact_bytes bytes(c.utf8);
    EXPECT_EQ(str::utf8_to_utf16(bytes.range()), c.utf16);
    // No byte gives more than one unit, so the input size plus one for the terminator is enough.
    // The x filling makes a missing terminator visible.
    std::vector<char16_t> buffer(c.utf8.size() + 1, u'x');
    // The returned count leaves out the terminator, which is why buffer[written] can be checked
    // below.
    const auto written = str::utf8_to_utf16_buf(bytes.data.data(), buffer.data(),
                                                static_cast<std::ptrdiff_t>(bytes.data.size()));
    EXPECT_EQ(std::u16string(buffer.data(), written), c.utf16);
    EXPECT_EQ(buffer[written], u'\0');
}

INSTANTIATE_TEST_SUITE_P(Cases, ToUtf16, testing::ValuesIn(to_utf16_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct to_utf8_case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
};

// U+07FF and U+0800 lie on either side of the step from two to three bytes. Surrogates are not
// joined: D83D DE00 becomes two sequences of three bytes, not one of four, and such output is not
// valid UTF-8. utf16_data_to_utf8, tested further down, does join them.
const to_utf8_case to_utf8_cases[] = {
    {"Ascii", u"Photos", "Photos"},
    {"TwoBytes", u"\u00E9", "\xC3\xA9"},
    {"LargestTwoByte", u"\u07FF", "\xDF\xBF"},
    {"SmallestThreeByte", u"\u0800", "\xE0\xA0\x80"},
    {"SurrogatePairIsTwoThreeByteSequences", u"\xD83D\xDE00", "\xED\xA0\xBD\xED\xB8\x80"},
    {"LoneSurrogate", u"a\xDC00", "a\xED\xB0\x80"},
    {"Empty", u"", ""},
};

class ToUtf8 : public testing::TestWithParam<to_utf8_case> {};

TEST_P(ToUtf8, EncodesEachUnitByItself)
{
    const auto& c = GetParam();
    EXPECT_EQ(str::utf16_to_utf8(c.utf16.c_str()), c.utf8);
    EXPECT_EQ(str::utf16_to_utf8(std::u16string_view(c.utf16)), c.utf8);
    // A unit gives at most three bytes, and one more byte is needed for the terminator.
    std::vector<char> buffer(3 * c.utf16.size() + 1, 'x');
    const auto written = str::utf16_to_utf8_buf(c.utf16.data(), buffer.data(),
                                                static_cast<std::ptrdiff_t>(c.utf16.size()));
    EXPECT_EQ(std::string(buffer.data(), written), c.utf8);
    EXPECT_EQ(buffer[written], '\0');
}

INSTANTIATE_TEST_SUITE_P(Cases, ToUtf8, testing::ValuesIn(to_utf8_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte but 0, in order.
std::string text_test_bytes_but_nul()
{
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    return all;
}

TEST(Conversion, Latin1BecomesValidUtf8)
{
    EXPECT_EQ(str::latin1_to_utf8(""), "");
    EXPECT_EQ(str::latin1_to_utf8("Caf\xE9 \xA9 \xFF"), "Caf\xC3\xA9 \xC2\xA9 \xC3\xBF");
    const std::string all = text_test_bytes_but_nul();
    const std::string utf8 = str::latin1_to_utf8(all);
    EXPECT_TRUE(str::is_valid_utf8(utf8.data(), utf8.size()));
    // Bytes 1 to 127 stay single and the 128 high ones take two bytes each, 383 in all.
    EXPECT_EQ(utf8.size(), 127u + 2 * 128u);
}

TEST(Conversion, Utf8IsKeptAndAnythingElseReadAsLatin1)
{
    EXPECT_EQ(str::utf8_or_latin1("Caf\xC3\xA9"), "Caf\xC3\xA9");
    // E9 would open a three-byte sequence, but the text ends there, so it is not UTF-8 and the
    // whole text is read as Latin-1.
    EXPECT_EQ(str::utf8_or_latin1("Caf\xE9"), "Caf\xC3\xA9");
    EXPECT_EQ(str::utf8_or_latin1("\xC3"), "\xC3\x83");  // a cut-short sequence is not UTF-8
    EXPECT_EQ(str::utf8_or_latin1(""), "");
}

// IPTC without a declared character set is Windows-1252 to other readers:
// 0x80 to 0x9F are its letters and signs, never C1 control characters, and
// its five undefined bytes stay recoverable as U+F700 plus the byte.
TEST(Conversion, Windows1252BecomesValidUtf8WithoutControlCharacters)
{
    // 9F stands for U+0178, which is C5 B8 in UTF-8; read as Latin-1 it would be a control
    // character.
    EXPECT_EQ(str::windows1252_to_utf8("Jens Tr\x9F" "biger"), "Jens Tr\xC5\xB8" "biger");
    EXPECT_EQ(str::windows1252_to_utf8("\x80 \x93q\x94 \x96 \xE9"), "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93 \xC3\xA9");
    // Byte 81 becomes U+F781, written EF 9E 81, so the low byte of the code point gives the
    // original back.
    EXPECT_EQ(str::windows1252_to_utf8("\x81\x8D\x8F\x90\x9D"), "\xEF\x9E\x81\xEF\x9E\x8D\xEF\x9E\x8F\xEF\x9E\x90\xEF\x9E\x9D");
    const std::string all = text_test_bytes_but_nul();
    const std::string utf8 = str::windows1252_to_utf8(all);
    EXPECT_TRUE(str::is_valid_utf8(utf8.data(), utf8.size()));
    // The C1 controls U+0080 to U+009F are written as C2 80 to C2 9F. The loop stops before A0,
    // since C2 A0 is the no-break space and belongs in the output. Testing with != works whether
    // char is signed or not.
    for (char c1 = '\x80'; c1 != '\xA0'; ++c1)
        EXPECT_EQ(utf8.find(std::string("\xC2") + c1), std::string::npos) << "C1 control " << int(static_cast<unsigned char>(c1));
    EXPECT_EQ(str::utf8_or_windows1252("Caf\xC3\xA9"), "Caf\xC3\xA9");
    EXPECT_EQ(str::utf8_or_windows1252("Tr\x9F" "biger"), "Tr\xC5\xB8" "biger");
}

TEST(Conversion, Utf16DataBecomesValidUtf8)
{
    // Here the output must be valid UTF-8, so a surrogate pair is joined into four bytes, and a
    // surrogate without its partner becomes U+FFFD, written EF BF BD.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"", ""},
        {u"A\u00e9\u20ac", "A\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},                      // a surrogate pair
        {std::u16string{0xD83D, u'x'}, "\xEF\xBF\xBDx"},            // lone high surrogate
        {std::u16string{0xDE00}, "\xEF\xBF\xBD"},                   // lone low surrogate
        {std::u16string{u'a', 0xD83D}, "a\xEF\xBF\xBD"},            // cut pair at the end
    };
    for (const auto& [units, utf8] : cases) {
        const std::string got = str::utf16_data_to_utf8(units);
        EXPECT_EQ(got, utf8);
        EXPECT_TRUE(str::is_valid_utf8(got.data(), got.size()));
    }
}

TEST(Conversion, NullAndLengthLimits)
{
    EXPECT_EQ(str::utf8_to_utf16(nullptr), u"");
    EXPECT_EQ(str::utf16_to_utf8(static_cast<const char16_t*>(nullptr)), "");
    // A length that cuts a sequence stops at the length, not at the NUL.
    EXPECT_EQ(str::utf8_to_utf16("\xC3\xA9z", 1), u"?");
    // The length counts UTF-16 units, not bytes.
    EXPECT_EQ(str::utf16_to_utf8(u"abc", 2), "ab");
    // Room for the terminator alone: null input has to write that one unit and nothing more, even
    // with a length of -1.
    char16_t out[1] = {u'x'};
    EXPECT_EQ(str::utf8_to_utf16_buf(nullptr, out, -1), 0u);
    EXPECT_EQ(out[0], u'\0');
}

struct compare_case {
    const char* name;
    const char* a;
    const char* b;
    // Sign for a against b; 0 also means that ieq has to call the two equal.
    int sign;
};

// Texts are compared by decoded units after folding ASCII case: B becomes b and so follows a,
// although 0x42 < 0x61. Accented letters keep their values, so U+00C9 comes before U+00E9. An
// invalid byte decodes to a question mark and equals a real one. Null comes after the empty text,
// whereas natural_compare treats the two as equal.
const compare_case icmp_cases[] = {
    {"CaseIgnored", "photos", "PHOTOS", 0},
    {"PrefixFirst", "a", "ab", -1},
    {"FoldedBeforeCompare", "B", "a", 1},
    {"NullAfterEmpty", nullptr, "", 1},
    {"EmptyBeforeNull", "", nullptr, -1},
    {"AccentsNotFolded", "\xC3\x89", "\xC3\xA9", -1},
    {"NonAsciiByValue", "\xC3\xA9", "\xE2\x82\xAC", -1},
    {"InvalidByteIsQuestionMark", "\xFF", "?", 0},
    {"FourByteCharacterIsFourUnits", "\xF0\x9F\x98\x80", "????", 0},
    {"AsciiRunThenAccent", "Caf\xC3\xA9s", "CAF\xC3\xA9S", 0},
    {"AsciiBeforeAccent", "cab", "ca\xC3\xA9", -1},
    {"InvalidAfterAscii", "x\xFF", "X?", 0},
};

class Icmp : public testing::TestWithParam<compare_case> {};

TEST_P(Icmp, OrdersFoldedUnits)
{
    const auto& c = GetParam();
    EXPECT_EQ(sign_of(str::icmp(c.a, c.b)), c.sign);
    // The swapped call must give the opposite sign; sorting with icmp relies on that.
    EXPECT_EQ(sign_of(str::icmp(c.b, c.a)), -c.sign);
    EXPECT_EQ(str::ieq()(c.a, c.b), c.sign == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Icmp, testing::ValuesIn(icmp_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Icmp, SamePointerIsEqual)
{
    const char* text = "x";
    EXPECT_EQ(str::icmp(text, text), 0);
    // Null differs from the empty text but equals itself.
    EXPECT_EQ(str::icmp(nullptr, nullptr), 0);
}

TEST(IcmpRange, StopsWhenEitherRangeIsUsedUp)
{
    // Once either range is used up the result is 0, so "ab" equals both "ABC" and "abd", which
    // differ from each other. The result therefore cannot serve as a sort order or as a key
    // comparison. An empty range is the exception: it comes before text, and a null range after
    // it.
    const struct {
        const char* name;
        str::text_range a;
        str::text_range b;
        int sign;
    } cases[] = {
        {"PrefixEqual", "ab", "ABC", 0},
        {"LongerEqual", "abc", "AB", 0},
        {"EmptyBeforeText", "", "a", -1},
        {"NullAfterText", str::text_range(), "a", 1},
        {"TextBeforeNull", "a", str::text_range(), -1},
        {"Unequal", "ab", "aC", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sign_of(str::icmp_range(c.a, c.b)), c.sign);
    }
    const exact_bytes cut("a\xE2\x82");
    EXPECT_EQ(str::icmp_range(cut.range(), "A??"), 0);
    EXPECT_EQ(str::icmp_range(str::text_range(), str::text_range()), 0);
}

TEST(PrefixAndSuffix, FoldedTests)
{
    // One variable for both arguments, because two equal literals need not share an address.
    const char* same = "x";
    // The two functions treat null differently. For istarts_with a null is not an empty text: a
    // null affix fails on "abc", and a null text fails even with an empty affix. For iends_with a
    // null counts as empty, so both of these succeed. Two nulls match in either function.
    const struct {
        const char* name;
        const char* text;
        const char* affix;
        bool starts;
        bool ends;
    } cases[] = {
        {"PrefixMatches", "Holiday 2019", "holiday", true, false},
        {"PrefixLongerThanText", "Hol", "holiday", false, false},
        {"EqualTexts", "IMG.JPG", "img.jpg", true, true},
        {"SuffixMatches", "IMG.JPG", ".jpg", false, true},
        {"SuffixLongerThanText", "JPG", ".jpg", false, false},
        {"EmptyAffix", "abc", "", true, true},
        {"NullAffix", "abc", nullptr, false, true},
        {"NullTextEmptyAffix", nullptr, "", false, true},
        {"NullTextAffix", nullptr, "a", false, false},
        {"BothNull", nullptr, nullptr, true, true},
        {"SamePointer", same, same, true, true},
        {"SuffixAccentExact", "CAF\xC3\x89", "\xC3\xA9", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(str::istarts_with(c.text, c.affix), c.starts);
        EXPECT_EQ(str::iends_with(c.text, c.affix), c.ends);
    }
}

TEST(TextRange, ContainsFoldedAsciiOnly)
{
    EXPECT_TRUE(str::text_range("*.JPG").contains_i('*'));
    EXPECT_TRUE(str::text_range("ABC").contains_i('b'));
    EXPECT_TRUE(str::text_range("abc").contains_i('B'));
    EXPECT_FALSE(str::text_range("abc").contains_i('?'));
    // A high byte is not found even though it is present, because it is just a piece of a
    // character.
    EXPECT_FALSE(str::text_range("\xC3\xA9").contains_i('\xC3'));
    EXPECT_FALSE(str::text_range().contains_i('a'));
    EXPECT_EQ(str::text_range(nullptr).str(), "");
    // The range still knows that it came from null, although its text reads as empty; icmp_range
    // depends on that difference.
    EXPECT_TRUE(str::text_range(nullptr).is_null());
}

TEST(Trim, NarrowsPastBlanksUntilHighByte)
{
    // Zero bytes count as blanks, so the text "\0a\0" of length 3 narrows to "a". Bytes from 0x80
    // up stop the trimming: C2 A0 is a no-break space in UTF-8, and it stays at both ends.
    const struct {
        const char* name;
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"Blanks", " \t tag \r\n", "tag"},
        {"NulBytes", std::string("\0a\0", 3), "a"},
        {"HighByteStops", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
        {"OnlyBlanks", "   ", ""},
        {"Empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const exact_bytes bytes(c.text);
        // str() copies out of the narrowed range while the bytes it points to still exist.
        EXPECT_EQ(str::trim(bytes.range()).str(), c.trimmed);
    }
}

TEST(IsValidUtf8, FollowsTheWellFormedTable)
{
    // Overlong forms spell a code point with more bytes than it needs: E0 9F BF would be U+07FF,
    // which fits in two. ED 9F BF is U+D7FF, the last before the surrogates, and ED A0 80 is
    // U+D800, the first of them. F4 8F BF BF is U+10FFFF, the highest code point, and F4 90 80 80
    // would be one above it.
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"Empty", "", true},
        {"Ascii", "abc", true},
        {"ZeroByte", std::string("a\0b", 3), true},
        {"FourBytes", "\xF0\x9F\x98\x80", true},
        {"LargestCodePoint", "\xF4\x8F\xBF\xBF", true},
        {"AllLengths", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"OverlongTwoBytes", "\xC0\x80", false},
        {"OverlongThreeBytes", "\xE0\x9F\xBF", false},
        {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", false},
        {"Surrogate", "\xED\xA0\x80", false},
        {"LastBeforeSurrogates", "\xED\x9F\xBF", true},
        {"AboveMaximum", "\xF4\x90\x80\x80", false},
        {"F5Lead", "\xF5\x80\x80\x80", false},
        {"TruncatedThreeBytes", "\xE2\x82", false},
        {"StrayContinuation", "\x80", false},
        {"MissingContinuation", "\xC3" "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const exact_bytes bytes(c.bytes);
        EXPECT_EQ(str::is_valid_utf8(bytes.data.data(), bytes.data.size()), c.valid);
    }
}

TEST(Ihash, FnvOverFoldedUnits)
{
    // The constants of 32-bit FNV-1a: for each unit the state is xored with the unit and then
    // multiplied by the prime, modulo 2^32.
    constexpr std::uint32_t prime = 0x01000193;
    constexpr std::uint32_t basis = 0x811C9DC5;
    EXPECT_EQ(str::ihash().value(), basis);
    EXPECT_EQ(str::ihash()(""), basis);
    // Null and empty text share a hash although icmp tells them apart; unequal keys may collide.
    EXPECT_EQ(str::ihash()(nullptr), basis);
    EXPECT_EQ(str::ihash()("a"), 0xE40C292Cu);  // FNV-1a of "a"
    // Texts that ieq calls equal must have the same hash, or an unordered map would look in the
    // wrong bucket and miss them.
    EXPECT_EQ(str::ihash()("Photos"), str::ihash()("PHOTOS"));
    // One unit per character, not one per byte.
    EXPECT_EQ(str::ihash()("\xC3\xA9"), (basis ^ 0xE9u) * prime);
    EXPECT_EQ(str::ihash()(str::text_range("Photos")), str::ihash()("photos"));
    // A compound key appends each part and numbers to one state.
    const std::uint32_t both = str::ihash().append("ab").append_number(7).value();
    // append puts nothing between the parts, so "A" and then "B" gives the same state as "ab" at
    // once.
    EXPECT_EQ(both, str::ihash().append("A").append(str::text_range("B")).append_number(7).value());
    EXPECT_NE(both, str::ihash().append("ab").append_number(8).value());
}

TEST(Ieq, RangesMustMatchWhole)
{
    EXPECT_TRUE(str::ieq()(str::text_range("ab"), str::text_range("AB")));
    // A prefix is not enough here, unlike in icmp_range, which gives 0 for the same pair.
    EXPECT_FALSE(str::ieq()(str::text_range("ab"), str::text_range("ABC")));
    EXPECT_FALSE(str::ieq()(str::text_range("abc"), str::text_range("AB")));
    // As ranges, null and empty are equal; as plain pointers ieq keeps them apart, because icmp
    // does.
    EXPECT_TRUE(str::ieq()(str::text_range(), str::text_range("")));
}

TEST(Ieq, KeysUnorderedMapsCaseInsensitively)
{
    std::unordered_map<std::string, int, str::ihash, str::ieq> folders;
    folders["/home/Ann/Photos"] = 1;
    // Finds the entry made above and overwrites its value with 2; the map keeps the key as first
    // spelled.
    folders["/home/ann/photos"] = 2;
    // A prefix of the other key, but an entry of its own, which makes the size 2.
    folders["/home/ann/Phot"] = 3;
    EXPECT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders.at("/HOME/ANN/PHOTOS"), 2);
}

}  // namespace
