// media/raw_source_stream.h: a LibRaw data stream over a byte source (a file
// read with positioned reads, or bytes in memory), so that LibRaw reads only
// the parts of a raw file it seeks to: its directories and, for a preview,
// the preview's bytes, never the whole sensor data. Behaves as LibRaw's own
// buffer stream does (positions clamped to 0..size, short reads at the end,
// gets and scanf_one over the bytes from the position). A read the source
// refuses (a file cut short meanwhile) reads nothing. Lossless JPEG and
// JPEG 2000 sources are not offered (jpeg_src and make_jas_stream fail):
// developing the sensor data takes the file's bytes in memory. One thread
// at a time, like LibRaw.
#pragma once

#include "metadata/byte_source.h"

#include <libraw/libraw_datastream.h>

#include <cstdint>

namespace pix::raw {

class source_stream final : public LibRaw_abstract_datastream {
public:
    // Reads `source`, which must outlive the stream.
    explicit source_stream(const te::byte_source_i& source) : m_source(source) {}

    int valid() override { return 1; }
    int read(void* into, size_t size, size_t count) override;
    int seek(INT64 offset, int whence) override;
    INT64 tell() override { return static_cast<INT64>(m_position); }
    INT64 size() override { return static_cast<INT64>(m_source.size()); }
    int get_char() override;
    char* gets(char* into, int size) override;
    int scanf_one(const char* format, void* into) override;
    int eof() override { return m_position >= m_source.size(); }
    void* make_jas_stream() override { return nullptr; }

private:
    const te::byte_source_i& m_source;
    std::uint64_t m_position = 0;  // 0..size
};

}  // namespace pix::raw
