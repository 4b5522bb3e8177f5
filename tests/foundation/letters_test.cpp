// tests/foundation/letters_test.cpp: UTF-8 read by code point and the letter
// test that finds words in any script.
#include "foundation/letters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the decoder that reads UTF-8 one code point at a time, then the test that tells letters
// from other characters. Malformed input gives U+FFFD and uses up one byte, so a caller's loop
// always moves on and picks up again at the next byte.
struct decode_case {
    const char* name;
    std::string bytes;
    char32_t first;      // the code point read first
    std::size_t length;  // the bytes it took
};

// For "\xE6" "ab" the length is 1, not 3: the 'a' after the broken lead byte is still there to be
// read.
const decode_case decode_cases[] = {
    {"Ascii", "a", U'a', 1},
    {"TwoBytes", "\xC3\xA9", 0xE9, 2},
    {"ThreeBytes", "\xE6\x97\xA5", 0x65E5, 3},
    {"FourBytes", "\xF0\x9F\x93\xB7", 0x1F4F7, 4},
    {"StrayContinuation", "\x80" "a", 0xFFFD, 1},
    {"OverlongSlash", "\xC0\xAF", 0xFFFD, 1},
    {"Surrogate", "\xED\xA0\x80", 0xFFFD, 1},
    {"BeyondUnicode", "\xF4\x90\x80\x80", 0xFFFD, 1},
    {"CutShort", "\xE6\x97", 0xFFFD, 1},
    {"BrokenSequence", "\xE6" "ab", 0xFFFD, 1},
    {"InvalidLead", "\xFF", 0xFFFD, 1},
};

class ReadCodePoint : public testing::TestWithParam<decode_case> {};

TEST_P(ReadCodePoint, DecodesOrReplacesOneByte)
{
    const decode_case& c = GetParam();
    const char* p = c.bytes.data();
    EXPECT_EQ(str::read_code_point(p, c.bytes.data() + c.bytes.size()), c.first);
    // The call moves p forward, so this distance is the number of bytes taken and has to be
    // measured after it.
    EXPECT_EQ(static_cast<std::size_t>(p - c.bytes.data()), c.length);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ReadCodePoint, testing::ValuesIn(decode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IsLetter, LettersOfEveryScriptAndMarks)
{
    // Combining marks such as U+0301 count as letters, so a decomposed accent does not split a
    // word. U+00D7 does not, though it lies among accented Latin letters.
    const struct {
        char32_t c;
        bool letter;
    } cases[] = {
        {U'a', true},     {U'Z', true},     {U'0', false},    {U' ', false},    {U'-', false},
        {U'_', false},    {0xE9, true},     {0xD7, false},    {0x3A9, true},    {0x416, true},
        {0x5D0, true},    {0x628, true},    {0x65E5, true},   {0xAC00, true},   {0x301, true},
        {0x1F4F7, false}, {0x2013, false},  {0xFFFD, false},  {0x20000, true},  {0xA0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str::is_letter(c.c), c.letter) << std::hex << static_cast<std::uint32_t>(c.c);
}

}  // namespace
