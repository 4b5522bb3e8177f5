// Tests of the stream that bounds LibRaw's calls: it reads lines as fgets
// does over any stream (LibRaw's own buffer stream leaves a line longer
// than the buffer unterminated), and once its calls are spent every call
// throws what LibRaw's own stream errors throw.
#include "media/raw_budget_stream.h"

#include "media/raw_source_stream.h"

#include <gtest/gtest.h>

#include <libraw/libraw_datastream.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

namespace raw_budget_stream_test {

TEST(RawBudgetStream, ReadsLinesAsFgetsOverEveryStream)
{
    std::string text = "abcdefghij\nxy\n";
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const te::memory_source source(bytes);
    const struct {
        int size;
        const char* line;  // null: none
        std::int64_t after;
    } calls[] = {
        {5, "abcd", 4},  // longer than the buffer: size - 1 bytes and the end
        {1, "", 4},  // room for the end only
        {64, "efghij\n", 11},
        {3, "xy", 13},
        {3, "\n", 14},
        {8, nullptr, 14},  // at the end
    };
    std::unique_ptr<LibRaw_abstract_datastream> inners[] = {
        std::make_unique<LibRaw_buffer_datastream>(bytes.data(), bytes.size()),
        std::make_unique<pix::raw::source_stream>(source),
    };
    for (auto& inner : inners) {
        pix::raw::budget_stream stream(*inner, 100);
        for (const auto& c : calls) {
            SCOPED_TRACE(std::to_string(c.size) + " bytes at " + std::to_string(stream.tell()));
            std::vector<char> into(static_cast<std::size_t>(c.size) + 8, 'X');
            const char* line = stream.gets(into.data(), c.size);
            if (c.line == nullptr) {
                EXPECT_EQ(line, nullptr);
            } else {
                ASSERT_EQ(line, into.data());
                ASSERT_NE(std::memchr(into.data(), 0, static_cast<std::size_t>(c.size)), nullptr);  // ended within
                EXPECT_STREQ(line, c.line);
            }
            EXPECT_EQ(stream.tell(), c.after);
        }
    }
}

TEST(RawBudgetStream, EveryCallThrowsOnceTheBudgetIsSpent)
{
    std::vector<std::uint8_t> bytes(64, 'a');
    LibRaw_buffer_datastream inner(bytes.data(), bytes.size());
    pix::raw::budget_stream stream(inner, 2);
    char line[8] = {};
    EXPECT_EQ(stream.get_char(), 'a');
    EXPECT_EQ(stream.seek(10, SEEK_SET), 0);
    EXPECT_ANY_THROW(stream.get_char());
    EXPECT_ANY_THROW(stream.gets(line, sizeof line));
    EXPECT_ANY_THROW(stream.read(line, 1, 1));
    stream.renew(1);
    EXPECT_EQ(stream.read(line, 1, 2), 2);
    EXPECT_ANY_THROW(stream.eof());
}

}  // namespace raw_budget_stream_test

}  // namespace
