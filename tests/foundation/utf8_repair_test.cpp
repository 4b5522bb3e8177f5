// Tests of the UTF-8 repair: valid text unchanged, each ill-formed part
// one U+FFFD, and a valid result for every input.
#include "foundation/utf8_repair.h"

#include "foundation/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs byte strings through str::repaired_utf8, compares the exact result and then has
// str::is_valid_utf8 confirm it. The number of replacements shows where one ill-formed part ends
// and the next begins: E2 82 is the start of a possible character and gives one, while in ED A0 80
// no byte can join the one before and there are three.
TEST(RepairedUtf8, EachBrokenSequenceBecomesOneReplacement)
{
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    // A literal is split after an escape such as \x80 when a hex digit follows, because the escape
    // would otherwise swallow that letter.
    const struct {
        const char* name;
        std::string bytes;
        std::string repaired;
    } cases[] = {
        {"ValidUnchanged", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"Empty", "", ""},
        {"Latin1Byte", "Caf\xE9 au lait", "Caf" + r + " au lait"},
        {"StrayContinuation", "a\x80" "b", "a" + r + "b"},
        {"CutBeforeAnotherCharacter", "\xE2\x82" "a", r + "a"},
        {"CutAtTheEnd", "a\xF0\x9F\x98", "a" + r},
        {"OverlongIsTwo", "\xC0\xAF", r + r},
        {"SurrogateIsThree", "\xED\xA0\x80", r + r + r},
        {"AboveMaximumIsFour", "\xF4\x90\x80\x80", r + r + r + r},
        {"LeadThenLead", "\xC3\xC3\xA9", r + "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string got = str::repaired_utf8(c.bytes);
        EXPECT_EQ(got, c.repaired);
        EXPECT_TRUE(str::is_valid_utf8(got.data(), got.size()));
    }
}

}  // namespace
