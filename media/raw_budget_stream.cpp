// media/raw_budget_stream.cpp: counting LibRaw's stream calls.
#include "media/raw_budget_stream.h"

#include <libraw/libraw_const.h>

namespace pix::raw {

budget_stream::budget_stream(LibRaw_abstract_datastream& inner, std::uint64_t calls) : m_inner(inner), m_left(calls) {}

void budget_stream::spend()
{
    if (m_left == 0)
        throw LIBRAW_EXCEPTION_IO_CORRUPT;  // what LibRaw's own stream errors throw; it catches them
    --m_left;
}

int budget_stream::valid()
{
    return m_inner.valid();
}

int budget_stream::read(void* into, size_t size, size_t count)
{
    spend();
    return m_inner.read(into, size, count);
}

int budget_stream::seek(INT64 offset, int whence)
{
    spend();
    return m_inner.seek(offset, whence);
}

INT64 budget_stream::tell()
{
    spend();
    return m_inner.tell();
}

INT64 budget_stream::size()
{
    return m_inner.size();
}

int budget_stream::get_char()
{
    spend();
    return m_inner.get_char();
}

char* budget_stream::gets(char* into, int size)
{
    spend();
    // Read here as fgets reads, whatever the inner stream: LibRaw's buffer
    // stream fills all `size` bytes of a longer line and leaves them
    // unterminated, which its text-header parsers then read past.
    if (into == nullptr || size <= 0)
        return nullptr;
    int used = 0;
    while (used < size - 1) {
        const int c = m_inner.get_char();
        if (c < 0) {
            if (used == 0)
                return nullptr;
            break;
        }
        into[used++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    into[used] = 0;
    return into;
}

int budget_stream::scanf_one(const char* format, void* into)
{
    spend();
    return m_inner.scanf_one(format, into);
}

int budget_stream::eof()
{
    spend();
    return m_inner.eof();
}

void* budget_stream::make_jas_stream()
{
    return m_inner.make_jas_stream();
}

int budget_stream::jpeg_src(void* decompress)
{
    spend();
    return m_inner.jpeg_src(decompress);
}

}  // namespace pix::raw
