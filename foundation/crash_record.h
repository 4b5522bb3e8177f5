// foundation/crash_record.h: the text a crash leaves behind, and its reading.
//
// The crash handler writes one record file per crash from inside a signal
// handler: a header line, "Label: value" lines, then a "Backtrace:" line
// followed by one frame a line, then a "Log Text:" line followed by the
// error log of the run. The next start reads the record back with
// parse_crash_record to build the report. A record comes from disk, so it
// is read as outside bytes: unknown labels are skipped, numbers are checked,
// and the lists are bounded. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace te {

// The labels, shared by the writer and the reader.
namespace crash_label {
inline constexpr char header[] = "Tessavorin crash record";
inline constexpr char version[] = "Version: ";
inline constexpr char signal[] = "Signal: ";
inline constexpr char started[] = "Started: ";
inline constexpr char time[] = "Time: ";
inline constexpr char current_memory[] = "Current Memory: ";
inline constexpr char peak_memory[] = "Peak Memory: ";
inline constexpr char static_memory[] = "Static Memory: ";
inline constexpr char is_closing[] = "IsClosing: ";
inline constexpr char jobs[] = "Jobs: ";
inline constexpr char indexing[] = "Indexing: ";
inline constexpr char scanning_items[] = "ScanningItems: ";
inline constexpr char items_indexed[] = "Items indexed: ";
inline constexpr char cache_size[] = "Cache size: ";
inline constexpr char items_saved[] = "Items saved: ";
inline constexpr char file[] = "File: ";
inline constexpr char backtrace[] = "Backtrace:";
inline constexpr char log_text[] = "Log Text:";
}  // namespace crash_label

struct crash_record {
    static constexpr std::size_t max_files = 64;
    static constexpr std::size_t max_frames = 128;

    std::string version;
    int signal = 0;
    std::int64_t started = 0;  // seconds since 1970 (UTC)
    std::int64_t time = 0;     // of the crash
    std::optional<std::int64_t> current_memory;  // bytes resident; absent when unread
    std::optional<std::int64_t> peak_memory;     // bytes, the run's peak
    std::int64_t static_memory = 0;              // string pool arenas, bytes
    bool is_closing = false;
    std::int64_t jobs = 0;
    std::int64_t indexing = 0;
    std::int64_t scanning_items = 0;
    std::int64_t items_indexed = 0;
    std::int64_t cache_size = 0;  // bytes
    std::int64_t items_saved = 0;
    std::vector<std::string> files;      // being read at the crash, at most max_files
    std::vector<std::string> backtrace;  // one frame a line, at most max_frames
    std::string log;                     // the run's error log
};

// The record in `text`; none when the first line is not the header. A
// number that does not read keeps its field at 0 (or absent); lines past a
// list's bound are dropped.
[[nodiscard]] std::optional<crash_record> parse_crash_record(std::string_view text);

// The signal number of a record written on request, without a crash.
inline constexpr int test_crash_signal = 0;

// The name of the signal `number` ("SIGSEGV", ..., "none (a test report)"
// for test_crash_signal), or "signal N".
std::string signal_name(int number);

}  // namespace te
