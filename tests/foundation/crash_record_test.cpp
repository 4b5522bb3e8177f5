// Tests of reading a crash record back: labelled values, the file list, the
// backtrace and the log, and damaged records.
#include "foundation/crash_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CrashRecord, ReadsValuesFilesFramesAndTheLog)
{
    // The record mixes line ends, leaves out the peak memory, has an unknown label "Future" and
    // repeats a "File:" line inside the log, to show that none of this upsets the values around
    // it.
    const auto record = te::parse_crash_record(
        "Tessavorin crash record\r\nVersion: 121.17\nSignal: 7\nStarted: 100\nTime: 160\nCurrent Memory: 2048\n"
        "Static Memory: 1048576\nIsClosing: 1\nJobs: 2\nIndexing: 1\nScanningItems: 4\nItems indexed: 12\n"
        "Cache size: 65536\nItems saved: 3\nFuture: ignored\nFile: /a/x.jpg\nFile: /b/y.mp4\nBacktrace:\nframe one\n"
        "frame two\nLog Text:\nline 1\nFile: /not/a/file\n");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->version, "121.17");
    EXPECT_EQ(record->signal, 7);
    EXPECT_EQ(record->started, 100);
    EXPECT_EQ(record->time, 160);
    // "Current Memory" is read in units of 1024 bytes, so 2048 becomes 2097152, while "Static
    // Memory" is taken as it stands.
    EXPECT_EQ(record->current_memory, 2048 * 1024);
    // A label that is absent leaves the value empty, which differs from a zero.
    EXPECT_FALSE(record->peak_memory);
    EXPECT_EQ(record->static_memory, 1048576);
    EXPECT_TRUE(record->is_closing);
    EXPECT_EQ(record->jobs, 2);
    EXPECT_EQ(record->indexing, 1);
    EXPECT_EQ(record->scanning_items, 4);
    EXPECT_EQ(record->items_indexed, 12);
    EXPECT_EQ(record->cache_size, 65536);
    EXPECT_EQ(record->items_saved, 3);
    // Two files, not three: after "Log Text:" a "File:" line is only text.
    EXPECT_EQ(record->files, (std::vector<std::string>{"/a/x.jpg", "/b/y.mp4"}));
    EXPECT_EQ(record->backtrace, (std::vector<std::string>{"frame one", "frame two"}));
    EXPECT_EQ(record->log, "line 1\nFile: /not/a/file\n") << "the log is kept as it was, whatever it holds";
}

TEST(CrashRecord, DamagedRecordsReadSafely)
{
    struct damaged_case {
        const char* name;
        std::string text;
        bool reads;
    };
    // Only the header decides whether a record reads. In BadNumbers, "1x" is not wholly a number,
    // the twenty digits of Jobs overflow 64 bits and a negative memory is refused, so each value
    // stays as if its line were absent.
    const damaged_case cases[] = {
        {"Empty", "", false},
        {"OtherHeader", "Some other file\nSignal: 11\n", false},
        {"HeaderOnly", "Tessavorin crash record", true},
        {"BadNumbers", "Tessavorin crash record\nSignal: 1x\nJobs: 99999999999999999999\nCurrent Memory: -5\n", true},
        {"NoLineEnds", std::string("Tessavorin crash record\nFile: ") + std::string(5000, 'a'), true},
    };
    for (const damaged_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = te::parse_crash_record(c.text);
        ASSERT_EQ(record.has_value(), c.reads);
        if (!record)
            continue;
        // The same checks fit each case that reads, since those without these lines keep the same
        // defaults.
        EXPECT_EQ(record->signal, 0);
        EXPECT_EQ(record->jobs, 0);
        EXPECT_FALSE(record->current_memory);
    }

    // A thousand lines of each kind exceed both limits; the record still reads, with each list cut
    // at its maximum.
    std::string many = "Tessavorin crash record\n";
    for (int i = 0; i < 1000; ++i)
        many += "File: /f" + std::to_string(i) + "\n";
    many += "Backtrace:\n";
    for (int i = 0; i < 1000; ++i)
        many += "frame\n";
    const auto bounded = te::parse_crash_record(many);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->files.size(), te::crash_record::max_files);
    EXPECT_EQ(bounded->backtrace.size(), te::crash_record::max_frames);
}

}  // namespace
