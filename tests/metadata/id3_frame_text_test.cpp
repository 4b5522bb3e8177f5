// tests/metadata/id3_frame_text_test.cpp: the text of one ID3v2 frame in
// each of its encodings, and the comment frames that are rejected.
#include "media_bytes.h"

#include "metadata/media_scanner.h"

#include <gtest/gtest.h>

#include <string>

using namespace media_bytes;

namespace {

// The body is the frame's content without its header; for text and comment frames its first byte
// names the encoding.
struct frame_case {
    const char* name;
    const char* id;
    bytes body;
    std::string text;
};

// The first character goes into the lowest byte, so "TIT2" gives 0x32544954. Each char passes
// through uint8_t to avoid sign extension and is widened before the shift, so that a shift by 24
// stays unsigned.
std::uint32_t id_of(const char* id)
{
    return std::uint32_t(std::uint8_t(id[0])) | std::uint32_t(std::uint8_t(id[1])) << 8 |
           std::uint32_t(std::uint8_t(id[2])) << 16 | std::uint32_t(std::uint8_t(id[3])) << 24;
}

// Encoding 0 is Latin-1, 1 UTF-16 with a byte order mark, 2 big endian UTF-16 and 3 UTF-8. D83D
// DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and a lone half becomes U+FFFD. A
// comment holds the encoding, three language bytes, a description ended by a NUL (two in UTF-16)
// and then the text. An iTunes description, a language other than eng or a bare "1" gives an empty
// result. Literals are split before "e" because a hex escape would swallow it.
const frame_case frame_cases[] = {
    {"Latin1ToUtf8", "TIT2", bytes{0} + of("Caf\xE9 \xBD"), "Caf\xC3\xA9 \xC2\xBD"},
    {"Latin1KeepsValidUtf8", "TIT2", bytes{0} + of("Caf\xC3\xA9"), "Caf\xC3\xA9"},
    {"Latin1Trimmed", "TIT2", bytes{0} + of("  Name \n") + bytes{0}, "Name"},
    {"Utf16LittleEndianMark", "TIT2", bytes{1, 0xFF, 0xFE, 'H', 0, 0xE9, 0, 0, 0}, "H\xC3\xA9"},
    {"Utf16BigEndianMark", "TIT2", bytes{1, 0xFE, 0xFF, 0, 'H', 0, 0xE9}, "H\xC3\xA9"},
    {"Utf16WithoutMarkIsLittleEndian", "TIT2", bytes{1, 'H', 0, 'i', 0}, "Hi"},
    {"Utf16BigEndian", "TIT2", bytes{2, 0, 'H', 0x20, 0xAC}, "H\xE2\x82\xAC"},
    {"Utf16SurrogatePair", "TIT2", bytes{2, 0xD8, 0x3D, 0xDE, 0x00}, "\xF0\x9F\x98\x80"},
    {"Utf16LoneSurrogate", "TIT2", bytes{2, 0xD8, 0x3D, 0, 'x'}, "\xEF\xBF\xBDx"},
    {"Utf16OddByteDropped", "TIT2", bytes{2, 0, 'A', 0}, "A"},
    {"Utf8MarkSkipped", "TIT2", bytes{3, 0xEF, 0xBB, 0xBF} + of("Gr\xC3\xBC\xC3\x9F" "e"), "Gr\xC3\xBC\xC3\x9F" "e"},
    {"Utf8Trimmed", "TIT2", bytes{3} + of(" x ") + bytes{0}, "x"},
    {"UnknownEncoding", "TIT2", bytes{4} + of("text"), ""},
    {"Empty", "TIT2", bytes{}, ""},
    {"EncodingOnly", "TIT2", bytes{0}, ""},
    {"PopmHasNoEncodingByte", "POPM", of("me@example.org") + bytes{0, 200}, "me@example.org"},
    {"Comment", "COMM", bytes{0} + of("eng") + bytes{0} + of("Hello"), "Hello"},
    {"CommentWithDescription", "COMM", bytes{0} + of("eng") + of("desc") + bytes{0} + of("Hello"), "Hello"},
    {"CommentExtraNulSkipped", "COMM", bytes{0} + of("eng") + bytes{0, 0} + of("Hello"), "Hello"},
    {"CommentUtf16Description", "COMM",
     bytes{1} + of("eng") + bytes{0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE, 'H', 0, 'i', 0}, "Hi"},
    {"CommentItunes", "COMM", bytes{0} + of("eng") + of("iTunNORM") + bytes{0} + of("0000"), ""},
    {"CommentItunesUtf16", "COMM",
     bytes{1} + of("eng") + bytes{0xFF, 0xFE, 'i', 0, 'T', 0, 'u', 0, 'n', 0, 'S', 0, 0, 0, 0xFF, 0xFE, '1', 0}, ""},
    {"CommentOtherLanguage", "COMM", bytes{0} + of("deu") + bytes{0} + of("Hallo"), ""},
    {"CommentBareOne", "COMM", bytes{0} + of("eng") + bytes{0} + of("1"), ""},
    {"CommentTooShort", "COMM", bytes{0} + of("en"), ""},
    {"LyricsLikeComment", "USLT", bytes{0} + of("eng") + bytes{0} + of("La la"), "La la"},
};

class Id3FrameText : public testing::TestWithParam<frame_case> {};

}  // namespace

TEST_P(Id3FrameText, DecodesToTrimmedUtf8)
{
    const auto& c = GetParam();
    // The size is passed along with the pointer because bodies hold NULs; for the Empty row it is
    // 0 and data() may be null, so frame_text must look at the size before it reads the encoding
    // byte.
    EXPECT_EQ(std::string(prop::media_scanner::frame_text(id_of(c.id), c.body.data(), c.body.size())), c.text);
}

INSTANTIATE_TEST_SUITE_P(Frames, Id3FrameText, testing::ValuesIn(frame_cases),
                         [](const auto& info) { return std::string(info.param.name); });
