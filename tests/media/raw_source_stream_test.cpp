// Tests of the LibRaw stream over a byte source: it answers every call as
// LibRaw's own buffer stream does over the same bytes, whatever its block
// size, and a source that refuses a read makes that read read nothing,
// asked of the source once.
#include "media/raw_source_stream.h"

#include "support/failing_source.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <libraw/libraw.h>
#include <libraw/libraw_datastream.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

namespace raw_source_stream_test {

// Text lines and numbers for gets and scanf_one, then binary bytes.
std::vector<std::uint8_t> sample_bytes()
{
    const std::string text = "DNG 12 345\nsecond line of text\n  77\t88 x\n";
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    for (int i = 0; bytes.size() < 300; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    return bytes;
}

// One call made on both streams.
struct call {
    enum { seek, read, get_char, gets, scanf_int, eof } what;
    std::int64_t a = 0;  // seek: the offset; read: the item size; gets: the buffer size
    std::int64_t b = 0;  // seek: whence; read: the item count
};

// Makes `c` on `stream` and describes what it gave, so that two streams'
// answers compare as texts.
std::string answer(LibRaw_abstract_datastream& stream, const call& c)
{
    std::string out;
    switch (c.what) {
    case call::seek:
        out = "seek " + std::to_string(stream.seek(c.a, static_cast<int>(c.b)));
        break;
    case call::read: {
        std::vector<char> into(static_cast<std::size_t>(c.a * c.b) + 1, '#');
        const int n = stream.read(into.data(), static_cast<std::size_t>(c.a), static_cast<std::size_t>(c.b));
        out = "read " + std::to_string(n) + " " + std::string(into.data(), into.size());
        break;
    }
    case call::get_char:
        out = "char " + std::to_string(stream.get_char());
        break;
    case call::gets: {
        std::vector<char> into(static_cast<std::size_t>(c.a) + 8, 0);
        const char* line = stream.gets(into.data(), static_cast<int>(c.a));
        out = line == nullptr ? "gets null" : "gets " + std::string(line);
        break;
    }
    case call::scanf_int: {
        int value = -1;
        out = "scanf " + std::to_string(stream.scanf_one("%d", &value)) + " " + std::to_string(value);
        break;
    }
    case call::eof:
        out = "eof " + std::to_string(stream.eof());
        break;
    }
    return out + " at " + std::to_string(stream.tell());
}

TEST(RawSourceStream, AnswersAsLibRawsBufferStreamAtEveryBlockSize)
{
    std::vector<std::uint8_t> bytes = sample_bytes();
    const call calls[] = {
        {call::read, 1, 3},  // "DNG"
        {call::scanf_int, 0, 0},  // 12
        {call::scanf_int, 0, 0},  // 345
        {call::get_char, 0, 0},
        {call::gets, 64, 0},  // a whole line
        {call::gets, 64, 0},  // lines that fit (LibRaw's own stream writes past a buffer shorter than the line)
        {call::seek, 2, SEEK_CUR},
        {call::scanf_int, 0, 0},
        {call::seek, 40, SEEK_SET},
        {call::read, 4, 20},  // across blocks
        {call::read, 2, 7},
        {call::seek, -5, SEEK_CUR},
        {call::read, 1, 1},
        {call::seek, -7, SEEK_END},
        {call::read, 4, 3},  // short at the end: 7 bytes, two items
        {call::eof, 0, 0},
        {call::read, 1, 1},  // nothing left
        {call::get_char, 0, 0},
        {call::gets, 8, 0},
        {call::seek, -1000, SEEK_CUR},  // clamped to the start
        {call::eof, 0, 0},
        {call::read, 1, 299},  // nearly all at once
        {call::seek, 1000, SEEK_SET},  // clamped to the end
        {call::seek, -1000, SEEK_END},
        {call::read, 100, 4},  // more than there is
        {call::seek, 299, SEEK_SET},
        {call::get_char, 0, 0},
        {call::get_char, 0, 0},
    };
    const struct {
        std::uint64_t block_size;
        std::uint64_t head_blocks;
    } layouts[] = {
        {1, 1},
        {3, 1},
        {16, 4},
        {64, 1},
        {pix::raw::source_stream::default_block_size, pix::raw::source_stream::default_head_blocks},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE("blocks of " + std::to_string(layout.block_size) + ", head " + std::to_string(layout.head_blocks));
        const te::memory_source source(bytes);
        pix::raw::source_stream stream(source, layout.block_size, layout.head_blocks);
        ASSERT_TRUE(stream.read_head());
        LibRaw_buffer_datastream expected(bytes.data(), bytes.size());
        EXPECT_EQ(stream.size(), expected.size());
        for (std::size_t i = 0; i < std::size(calls); ++i)
            EXPECT_EQ(answer(stream, calls[i]), answer(expected, calls[i])) << "call " << i;
    }
}

// A source that refuses every read touching [refused_from, refused_to) and
// counts the reads asked of it.
class refusing_source final : public te::byte_source_i {
public:
    refusing_source(std::span<const std::uint8_t> bytes, std::uint64_t from, std::uint64_t to)
        : m_bytes(bytes), m_from(from), m_to(to)
    {
    }
    std::uint64_t size() const override { return m_bytes.size(); }
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        ++m_reads;
        if (offset < m_to && offset + out.size() > m_from)
            return false;
        return m_bytes.read(offset, out);
    }
    int reads() const { return m_reads; }

private:
    te::memory_source m_bytes;
    std::uint64_t m_from;
    std::uint64_t m_to;
    mutable int m_reads = 0;
};

TEST(RawSourceStream, RefusedReadsReadNothingAndAreAskedOnce)
{
    const std::vector<std::uint8_t> bytes = sample_bytes();
    // Blocks of 16 bytes, the head one of them; the source refuses bytes
    // 40..50, in block 2.
    const refusing_source source(bytes, 40, 50);
    pix::raw::source_stream stream(source, 16, 1);
    ASSERT_TRUE(stream.read_head());
    std::uint8_t into[8] = {};

    ASSERT_EQ(stream.seek(20, SEEK_SET), 0);
    EXPECT_EQ(stream.read(into, 1, 8), 8);  // block 1
    EXPECT_EQ(0, std::memcmp(into, bytes.data() + 20, 8));
    EXPECT_EQ(stream.tell(), 28);

    const int before = source.reads();
    EXPECT_EQ(stream.read(into, 1, 8), 0);  // 28..36 is readable, but 32..48 is refused
    EXPECT_EQ(stream.tell(), 28);
    ASSERT_EQ(stream.seek(33, SEEK_SET), 0);
    EXPECT_EQ(stream.get_char(), -1);
    int value = 0;
    EXPECT_EQ(stream.scanf_one("%d", &value), 0);
    EXPECT_EQ(stream.tell(), 33);
    EXPECT_EQ(source.reads(), before + 1);  // the refused block was asked for once

    // Reads of a block or more go to the source itself, refused or not.
    std::vector<std::uint8_t> large(32);
    ASSERT_EQ(stream.seek(50, SEEK_SET), 0);
    EXPECT_EQ(stream.read(large.data(), 1, large.size()), 32);
    EXPECT_EQ(0, std::memcmp(large.data(), bytes.data() + 50, large.size()));
    ASSERT_EQ(stream.seek(30, SEEK_SET), 0);
    EXPECT_EQ(stream.read(large.data(), 2, 16), 0);
    EXPECT_EQ(stream.tell(), 30);
}

TEST(RawSourceStream, HeadIsReadOnceWhateverTheReadsInIt)
{
    const std::vector<std::uint8_t> bytes = sample_bytes();
    const refusing_source source(bytes, bytes.size(), bytes.size() + 1);  // refuses nothing
    pix::raw::source_stream stream(source, 16, 4);  // a head of 64 bytes
    ASSERT_TRUE(stream.read_head());
    std::uint8_t into[40] = {};
    EXPECT_EQ(stream.read(into, 1, 40), 40);  // more than a block, within the head
    EXPECT_EQ(stream.read(into, 4, 6), 6);
    EXPECT_EQ(0, std::memcmp(into, bytes.data() + 40, 24));
    EXPECT_EQ(stream.get_char(), bytes[64]);  // the block after the head
    EXPECT_EQ(source.reads(), 2);
}

TEST(RawSourceStream, HeadThatCannotBeReadOpensNothing)
{
    const std::vector<std::uint8_t> bytes = sample_bytes();
    const std::vector<std::uint8_t> none;
    const struct {
        const char* name;
        std::span<const std::uint8_t> bytes;
        std::uint64_t refused_from;
        bool opens;
    } cases[] = {
        {"Empty", none, 0, false},
        {"FirstByteRefused", bytes, 0, false},
        {"LastByteOfTheHeadRefused", bytes, 63, false},
        {"RefusedAfterTheHead", bytes, 64, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const refusing_source source(c.bytes, c.refused_from, c.refused_from + 1);
        pix::raw::source_stream stream(source, 16, 4);  // a head of 64 bytes
        EXPECT_EQ(stream.read_head(), c.opens);
    }
}

TEST(RawSourceStream, LibRawOpensOrFailsWhicheverBlockIsRefused)
{
    // Blocks of 512 bytes after a head of 1 KB: a failing source fails
    // whole blocks, so one byte count per block shows every way LibRaw can
    // meet a refused block in the middle of its directories. It opens the
    // file or refuses it; the sanitizers watch what it reads meanwhile.
    for (const char* name : {"camera.dng", "camera-previews.dng", "camera.cr2", "camera.raf", "camera.mrw"}) {
        const std::string file = test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/raw/" + name);
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
        for (const auto how : {test_support::failing_source::mode::truncated,
                               test_support::failing_source::mode::read_budget}) {
            for (std::uint64_t n = 0; n <= bytes.size() + 512; n += 512) {
                SCOPED_TRACE(std::string(name) + " after " + std::to_string(n));
                const test_support::failing_source source(bytes, how, n);
                pix::raw::source_stream stream(source, 512, 2);
                if (!stream.read_head())
                    continue;
                LibRaw processor;
                processor.set_dataerror_handler(+[](void*, const char*, const int) {}, nullptr);
                const int opened = processor.open_datastream(&stream);
                if (n >= bytes.size()) {
                    EXPECT_EQ(opened, LIBRAW_SUCCESS);
                }
                processor.recycle();
            }
        }
    }
}

}  // namespace raw_source_stream_test

}  // namespace
