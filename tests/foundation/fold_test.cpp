// Tests of character folding and the folded word search.
#include "foundation/fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

TEST(FoldTable, HoldsAsciiAndLatinKeysOnly)
{
    const auto table = str::fold_table();
    EXPECT_EQ(table.size(), 52u + 831u);
    const auto ascii = std::count_if(table.begin(), table.end(), [](const auto& e) { return e.key < 128; });
    EXPECT_EQ(ascii, 52);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const auto& a, const auto& b) { return a.key < b.key; }));
    // Latin keys only: nothing from Greek (U+0370) to the phonetic
    // extensions (U+1D00), where the Greek, Cyrillic, Armenian, Hebrew and
    // Arabic letters lie.
    EXPECT_TRUE(std::none_of(table.begin(), table.end(),
                             [](const auto& e) { return e.key >= 0x0370 && e.key < 0x1D00; }));
}

TEST(FoldChar, FoldsToTheBaseLetter)
{
    const struct {
        const char* name;
        int unit;
        int folded;
    } cases[] = {
        {"AsciiCapital", 'K', 'k'},
        {"AsciiOther", '7', '7'},
        {"SignExtendedByteUnchanged", -61, -61},
        {"CapitalEAcute", 0x00C9, 'e'},
        {"FeminineOrdinal", 0x00AA, 'a'},
        {"SharpS", 0x00DF, 's'},
        {"Eth", 0x00D0, 'd'},
        {"AeNotAKey", 0x00E6, 0x00E6},
        {"OeNotAKey", 0x0153, 0x0153},
        {"MultiplicationSignNotAKey", 0x00D7, 0x00D7},
        {"DzCaronDigraph", 0x01C6, 'd'},
        {"TurnedA", 0x0250, 'a'},
        {"ToneSix", 0x0184, '6'},
        {"SmallCapitalOe", 0x0276, 'o' * 256 + 'e'},
        {"ModifierOpenO", 0x1D53, 'o'},
        {"TurnedSansSerifG", 0x2141, 'g'},
        {"KelvinSign", 0x212A, 'k'},
        {"FullwidthCapitalK", 0xFF2B, 'k'},
        {"FullwidthSmallZ", 0xFF5A, 'z'},
        {"GreekAlphaFoldsToItself", 0x03B1, 0x03B1},
        {"GreekCapitalAlphaFoldsToItself", 0x0391, 0x0391},
        {"CyrillicFoldsToItself", 0x0430, 0x0430},
        {"HebrewFoldsToItself", 0x05D0, 0x05D0},
        {"ArabicFoldsToItself", 0x0692, 0x0692},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(str::fold_char(c.unit), c.folded);
    }
}

TEST(FindFolded, FindsAccentAndCaseInsensitively)
{
    const struct {
        const char* name;
        const char* text;
        const char* word;
        const char* found;  // null: no match
    } cases[] = {
        {"AccentsInText", "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e", "brulee", "Br\xC3\xBBl\xC3\xA9" "e"},
        {"CapitalAccent", "CAF\xC3\x89", "cafe", "CAF\xC3\x89"},
        {"AccentInWord", "cafe au lait", "caf\xC3\xA9", "cafe"},
        {"SharpSIsOneUnit", "Stra\xC3\x9F" "e", "strase", "Stra\xC3\x9F" "e"},
        {"SharpSNotTwoLetters", "Stra\xC3\x9F" "e", "strasse", nullptr},
        {"FirstOccurrence", "abcabc", "BC", "bc"},
        {"LastUnitDiffers", "ab", "ac", nullptr},
        {"WordLongerThanText", "ab", "abc", nullptr},
        {"MatchAtEnd", "xxab", "ab", "ab"},
        {"EmptyWord", "abc", "", nullptr},
        {"EmptyWordInAccentedText", "Z\xC3\xBCrich", "", nullptr},
        {"EmptyText", "", "a", nullptr},
        {"GreekNotLatin", "\xCE\xB1", "a", nullptr},
        // Longer texts, passed over eight bytes at a time.
        {"LongAsciiUpperCase", "the quick brown fox JUMPS over", "jumps", "JUMPS"},
        {"AccentAfterEightBytes", "Hauptbahnhof Z\xC3\xBCrich", "zurich", "Z\xC3\xBCrich"},
        {"FirstLetterOftenNoMatch", "abababababababababac", "abac", "abac"},
        {"LongWithoutFirstLetter", "xxxxxxxxxxxxxxxxxxxxxxxx", "y", nullptr},
        {"CaseBitIsNoLetter", "@@@@@@@@@@@@@@@@`", "`", "`"},
        {"DigitWord", "IMG_20190714_123456.JPG", "0714", "0714"},
        // Starts whose second byte cannot continue the word are passed over.
        {"SecondLetterDiffers", "sa sb SUN Sunny", "sunny", "Sunny"},
        {"SecondUnitAccented", "Misty s\xC3\xBCnny", "sunny", "s\xC3\xBCnny"},
        {"AccentedSecondUnitMatchesPlain", "xae", "a\xC3\xA9", "ae"},
        {"FirstByteAtTheEnd", "xxs", "sun", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text;
        const str::text_range got = str::find_folded(text, str::text_range(c.word));
        // The prepared word finds the same bytes in the NUL-terminated text.
        const str::text_range prepared = str::folded_word(str::text_range(c.word)).find_in(text.c_str());
        EXPECT_EQ(prepared.begin, got.begin);
        EXPECT_EQ(prepared.end, got.end);
        if (c.found == nullptr) {
            EXPECT_TRUE(got.is_null());
            continue;
        }
        ASSERT_FALSE(got.is_null());
        EXPECT_EQ(got.str(), c.found);
        EXPECT_EQ(got.end, text.data() + text.find(c.found) + std::string(c.found).size());
    }
    EXPECT_TRUE(str::folded_word(str::text_range("a")).find_in(nullptr).is_null());
}

TEST(FoldedWord, FindsWhatFindFoldedFindsAtEveryAlignment)
{
    // Texts of letters that start or go on the words, in both cases, with
    // accented letters among them, placed at each of the 16 offsets of an
    // aligned buffer so that starts, second units, accents and terminators
    // fall on and across the edges of 16-byte blocks.
    const char* pieces[] = {"s", "S", "u", "U", "n", "y", "x", " ", "\xC3\xBC", "\xC3\x9C", "\xC3\x9F", "1"};
    const char* words[] = {"sunny", "su", "s", "u\xCC\x88", "\xC3\xBC", "ss", "1s", "x", "\xC3\x9F", ""};
    std::mt19937 random(7);
    alignas(16) char buffer[96];
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int pieces_in_text = static_cast<int>(random() % 40);
        for (int i = 0; i < pieces_in_text; ++i)
            text += pieces[random() % std::size(pieces)];
        text.resize(std::min<std::size_t>(text.size(), 60));
        const std::size_t offset = random() % 16;
        std::memset(buffer, 's', sizeof buffer);  // bytes after the terminator must not count
        std::memcpy(buffer + offset, text.c_str(), text.size() + 1);
        const char* placed = buffer + offset;
        for (const char* word : words) {
            const str::text_range expected = str::find_folded(str::text_range(placed), str::text_range(word));
            const str::text_range got = str::folded_word(str::text_range(word)).find_in(placed);
            ASSERT_EQ(got.begin, expected.begin) << "text '" << text << "' at " << offset << ", word " << word;
            ASSERT_EQ(got.end, expected.end);
        }
    }
}

TEST(FoldedWord, ReadsNothingBeyondThePageOfTheTerminator)
{
    // Texts that end on the last bytes of a page followed by a page that
    // cannot be read: a block of 16 bytes read across the edge would fault.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    char* const edge = static_cast<char*>(pages) + page;
    ASSERT_EQ(mprotect(edge, page, PROT_NONE), 0);
    const char* words[] = {"sunny", "s", "ss", "\xC3\xBC", ""};
    for (std::size_t length = 0; length < 40; ++length) {
        // "xx...xs": the scan for most words runs to the terminator.
        char* text = edge - length - 1;
        std::memset(text, 'x', length);
        if (length > 0)
            text[length - 1] = 's';
        text[length] = 0;
        for (const char* word : words) {
            const str::text_range expected = str::find_folded(str::text_range(text), str::text_range(word));
            const str::text_range got = str::folded_word(str::text_range(word)).find_in(text);
            EXPECT_EQ(got.begin, expected.begin) << "length " << length << ", word " << word;
            EXPECT_EQ(got.end, expected.end);
        }
    }
    munmap(pages, 2 * page);
}

TEST(FindFolded, StaysInsideCutShortRanges)
{
    // Ranges end in the middle of a sequence; AddressSanitizer reports any
    // read past them.
    const std::vector<char> text = {'a', '\xC3'};
    const std::vector<char> word = {'\xE2', '\x82'};
    const str::text_range t(text.data(), text.data() + text.size());
    EXPECT_TRUE(str::find_folded(t, str::text_range(word.data(), word.data() + word.size())).is_null());
    EXPECT_EQ(str::find_folded(t, "a?").size(), 2u);
}

}  // namespace
