// foundation/error_log.h: the process-wide log of caught exceptions and
// notes, kept for crash reports and diagnostics. The log is a ring: it keeps
// the most recent 256 KiB of whole lines, so a long session cannot run out
// of memory through it. Lines are written under one mutex and never
// interleave. The text lives in one buffer reserved at construction that
// never moves, so a crash handler may read it without the lock
// (unguarded_view). Any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>

namespace te {

// A text log that keeps its most recent lines up to a byte capacity.
class log_ring {
public:
    static constexpr std::size_t default_capacity = 256 * 1024;

    // An empty log that keeps at most `capacity` bytes; reserves them.
    explicit log_ring(std::size_t capacity = default_capacity);

    // Appends `text` and a line end. The oldest whole lines are dropped while
    // the log exceeds its capacity; of a single line longer than the
    // capacity only its end is kept. Never throws (a line that cannot be
    // stored is lost).
    void write_line(std::string_view text) noexcept;

    // A copy of the kept text, oldest line first.
    std::string text() const;

    // The kept text without taking the lock, for a signal handler: the
    // buffer never moves, but a line written meanwhile may show torn.
    std::string_view unguarded_view() const noexcept { return {m_text.data(), m_text.size()}; }

private:
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::string m_text;
};

// The process-wide log; made on first use and kept until exit.
log_ring& log_stream();

// The number of exceptions logged through log_exception since start.
extern std::atomic<std::int32_t> exception_count;

// Records one caught exception: raises exception_count and writes the line
// `place` + " - " + `error.what()` to log_stream. `place` is the catching
// function's signature text (a null place counts as empty). Never throws.
void log_exception(const char* place, const std::exception& error) noexcept;

// Writes `text` as one line to log_stream. Never throws.
void log_line(std::string_view text) noexcept;

// How a log line names a file or folder: `<file "name">`, the name (or
// path) whole inside the quotes, a '"' or '\' in it escaped with '\' and a
// control character shown as '?'. A crash report finds the whole name by
// this mark and hides it (a name may hold blanks, dots or none of either),
// while the local log still tells which file it was.
std::string file_for_log(std::string_view name);

}  // namespace te
