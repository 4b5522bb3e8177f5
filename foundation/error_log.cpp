// foundation/error_log.cpp: the exception log ring.
#include "foundation/error_log.h"

namespace te {

std::atomic<std::int32_t> exception_count{0};

log_ring::log_ring(std::size_t capacity) : m_capacity(capacity)
{
    m_text.reserve(capacity);
}

void log_ring::write_line(std::string_view text) noexcept
{
    const std::lock_guard lock(m_mutex);
    if (m_capacity == 0)
        return;
    // A line longer than the whole capacity keeps only its end (and its
    // line end); the buffer then holds nothing else.
    if (text.size() + 1 > m_capacity) {
        text.remove_prefix(text.size() + 1 - m_capacity);
        m_text.clear();
    }
    const std::size_t needed = text.size() + 1;
    if (m_text.size() + needed > m_capacity) {
        // Drop whole lines from the front, up to the end of the line that
        // holds the last byte to go, so the new line fits without the
        // buffer growing.
        const std::size_t excess = m_text.size() + needed - m_capacity;
        const std::size_t line_end = m_text.find('\n', excess - 1);
        m_text.erase(0, line_end == std::string::npos ? m_text.size() : line_end + 1);
    }
    m_text.append(text);
    m_text.push_back('\n');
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

std::string file_for_log(std::string_view name)
{
    std::string marked = "<file \"";
    for (const char c : name) {
        if (c == '"' || c == '\\')
            marked += '\\';
        marked += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    return marked += "\">";
}

}  // namespace te
