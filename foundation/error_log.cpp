// foundation/error_log.cpp: the exception log ring.
#include "foundation/error_log.h"

namespace te {

std::atomic<std::int32_t> exception_count{0};

void log_ring::write_line(std::string_view text) noexcept
{
    try {
        const std::lock_guard lock(m_mutex);
        m_text.append(text);
        m_text.push_back('\n');
        if (m_text.size() <= m_capacity)
            return;
        const std::size_t excess = m_text.size() - m_capacity;
        // Drop up to the end of the line that holds the last excess byte; a
        // line longer than the whole capacity keeps only its end.
        const std::size_t line_end = m_text.find('\n', excess - 1);
        const std::size_t cut = line_end + 1 < m_text.size() ? line_end + 1 : excess;
        m_text.erase(0, cut);
    } catch (...) {
        // Out of memory: the line is lost, the log stays as it was or shorter.
    }
}

std::string log_ring::text() const
{
    const std::lock_guard lock(m_mutex);
    return m_text;
}

log_ring& log_stream()
{
    static log_ring log;
    return log;
}

void log_exception(const char* place, const std::exception& error) noexcept
{
    ++exception_count;
    try {
        std::string line(place ? place : "");
        line += " - ";
        line += error.what();
        log_stream().write_line(line);
    } catch (...) {
        // Out of memory while building the line: the count still tells.
    }
}

void log_line(std::string_view text) noexcept
{
    log_stream().write_line(text);
}

}  // namespace te
