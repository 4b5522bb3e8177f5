// Tests of the exception log and its ring.
#include "foundation/error_log.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The line ends are removed, and a final one adds no empty line. An unfinished last line would
// still be returned.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(LogException, AppendsOneLineAndCounts)
{
    // The counter and the log are shared by the whole process, so the test compares the increase
    // and the last two lines, not absolute values.
    const int before = te::exception_count;
    te::log_exception("void __cdecl place(void)", std::runtime_error("disk on fire"));
    // A null place must not crash; it leaves the part before the dash empty.
    te::log_exception(nullptr, std::logic_error("no place"));
    EXPECT_EQ(te::exception_count, before + 2);
    const auto lines = lines_of(te::log_stream().text());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "void __cdecl place(void) - disk on fire");
    EXPECT_EQ(lines.back(), " - no place");
}

TEST(LogRing, KeepsTheNewestWholeLinesWithinItsCapacity)
{
    te::log_ring log(100);
    for (int i = 0; i < 50; ++i)
        log.write_line("line " + std::to_string(i));
    const std::string text = log.text();
    EXPECT_LE(text.size(), 100u);
    const auto lines = lines_of(text);
    ASSERT_FALSE(lines.empty());
    // Whole lines only, in order, ending with the newest.
    EXPECT_EQ(lines.back(), "line 49");
    // With n lines kept, the first must be number 50 - n; a gap or a wrong order breaks the
    // sequence.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "line " + std::to_string(50 - lines.size() + i));
    EXPECT_GT(text.size(), 100u - 9) << "the ring dropped more than one line too many";
}

TEST(LogRing, KeepsTheEndOfALineLongerThanTheCapacity)
{
    te::log_ring log(10);
    log.write_line("first");
    log.write_line("abcdefghijklmnopqrstuvwxyz");
    // Nine letters and the line end fill the 10 bytes. The beginning of the long line is lost, and
    // "first" with it.
    EXPECT_EQ(log.text(), "rstuvwxyz\n");
}

// A crash handler reads the text without the lock: the buffer must never
// move, however much is written.
TEST(LogRing, TheBufferNeverMoves)
{
    te::log_ring log(1000);
    const char* const first = log.unguarded_view().data();
    // Lengths run from 0 to 39, so empty lines are included and the ring overflows many times. The
    // line of 5000 after the loop exceeds the whole capacity.
    for (int i = 0; i < 500; ++i)
        log.write_line(std::string(static_cast<std::size_t>(i % 40), 'x'));
    log.write_line(std::string(5000, 'y'));
    EXPECT_EQ(log.unguarded_view().data(), first);
    EXPECT_EQ(log.unguarded_view(), log.text());
}

TEST(LogRing, LinesFromManyThreadsNeverInterleave)
{
    // Large enough that nothing is dropped: 1600 lines of at most 18 bytes are under 29 KB.
    // Otherwise the counts below would not hold.
    te::log_ring log(1 << 20);
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value, since t changes while the threads run. The log
        // is captured by reference and outlives them because they are joined below.
        writers.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log.write_line("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& w : writers)
        w.join();
    const auto lines = lines_of(log.text());
    EXPECT_EQ(lines.size(), 1600u);
    // Mixed or repeated lines would lower the number of distinct ones.
    std::set<std::string> distinct(lines.begin(), lines.end());
    EXPECT_EQ(distinct.size(), 1600u);
    for (const auto& line : lines)
        ASSERT_EQ(line.rfind("thread ", 0), 0u) << line;
}

}  // namespace
