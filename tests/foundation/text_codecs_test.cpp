// Tests of hex, base64 and percent-encoding.
#include "foundation/text_codecs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Copies the decoded bytes into a string by iterators, so that zero bytes survive and the result
// can be compared with the plain text.
std::string decoded(const std::string& text)
{
    const auto bytes = str::base64_decode(text.data(), text.size());
    return std::string(bytes.begin(), bytes.end());
}

TEST(ToHex, WritesTwoUpperCaseDigitsPerByte)
{
    // 0x00 and 0x0A show that a leading zero digit is kept: 0x0A gives "0A", not "A".
    const unsigned char bytes[] = {0x00, 0x0A, 0xAB, 0xFF, 0x10};
    EXPECT_EQ(str::to_hex(bytes, sizeof bytes), "000AABFF10");
    EXPECT_EQ(str::to_hex(bytes, 0), "");
}

TEST(Base64, EncodesTheRfc4648Vectors)
{
    // The plain lengths cover all three remainders by 3. One byte left over gives two characters
    // and two padding signs: "f" is 01100110, split into 011001 = Z and 100000 = g.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"}, {"ab", "YWI="},
    };
    for (const auto& [plain, text] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(str::base64_encode(plain, std::char_traits<char>::length(plain)), text);
        EXPECT_EQ(decoded(text), plain);
    }
}

TEST(Base64, DecodingStopsAtTheFirstForeignCharacter)
{
    // What was read before the stop still counts if it fills whole bytes: "YW" holds 12 bits,
    // which give "a", and the 4 spare bits are dropped. A lone character has 6 bits and gives
    // nothing. The pairs hold std::string so that the text with a zero byte keeps its length of 5.
    const std::pair<std::string, std::string> cases[] = {
        {"YWI=", "ab"},
        {"YQ==YWJj", "a"},           // nothing after the padding is read
        {"YWJj\nZGVm", "abc"},       // a line break ends the text
        {"YW\r\nJj", "a"},
        {"YWJjZA", "abcd"},          // unpadded last group of two
        {"YWJjZGU", "abcde"},        // and of three
        {"YWJjZ", "abc"},            // a lone last character gives nothing
        {"Y", ""},
        {"-_-_", ""},                // the URL alphabet is foreign here
        {std::string("YW\0Jj", 5), "a"},
    };
    for (const auto& [text, plain] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decoded(text), plain);
    }
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // The lengths leave remainders 1, 2, 0 and 1 when divided by 3, so each form of padding is
    // met.
    for (std::size_t length : {253u, 254u, 255u, 256u}) {
        SCOPED_TRACE(length);
        const std::string text = str::base64_encode(bytes.data(), length);
        // The encoder must not wrap lines, because the decoder ends at the first line break.
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(decoded(text), bytes.substr(0, length));
    }
}

TEST(UrlEncode, KeepsUnreservedBytesAndEscapesTheRest)
{
    // A blank becomes %20, not a plus sign, and the hex digits are upper case. Bytes are escaped
    // singly, so a two-byte character gives two escapes.
    const std::pair<std::string, std::string> cases[] = {
        {"a~b c/d", "a~b%20c%2Fd"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"%&=+?#", "%25%26%3D%2B%3F%23"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("\0\x7f", 2), "%00%7F"},
        {"", ""},
    };
    for (const auto& [plain, text] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(str::url_encode(plain), text);
    }
}

TEST(UrlDecode, UndoesEscapesAndPlusAndRefusesBrokenOnes)
{
    // Hex digits of either case are accepted. An escape that is cut short or has a non-hex digit
    // refuses the whole text with nullopt, which differs from the valid empty result of an empty
    // text.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"4%2Fab", "4/ab"},
        {"a+b%20c", "a b c"},
        {"%c3%A9", "\xC3\xA9"},
        {"%00", std::string("\0", 1)},
        {"plain", "plain"},
        {"", ""},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"%G0", std::nullopt},
        {"ab%2", std::nullopt},
    };
    for (const auto& [text, plain] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(str::url_decode(text), plain);
    }
    std::string every;
    for (int i = 0; i < 256; ++i)
        every += static_cast<char>(i);
    // Holds because the encoder escapes both characters that the decoder treats specially: %
    // becomes %25 and + becomes %2B.
    EXPECT_EQ(str::url_decode(str::url_encode(every)), every);
}

}  // namespace
