// media/raw_budget_stream.h: a LibRaw data stream over another one that
// allows only so many calls. LibRaw's parsers trust counts and offsets from
// the file: a crafted header of a few bytes can make one loop billions of
// times over reads past the end (its Phase One parser does), each read cheap
// but together minutes of CPU. Every loop over the file's bytes reads
// through the stream, so counting the calls bounds that work: once the
// budget is spent, every later call throws LIBRAW_EXCEPTION_IO_CORRUPT,
// which LibRaw turns into an error result of the call that was running
// (open_datastream, unpack_thumb). gets reads as fgets does over the inner
// stream's characters (at most size - 1 of them, always terminated), which
// LibRaw's own buffer stream does not. One thread at a time, like LibRaw.
#pragma once

#include <libraw/libraw_datastream.h>

#include <cstdint>

namespace pix::raw {

class budget_stream final : public LibRaw_abstract_datastream {
public:
    // Passes every call to `inner`, which must outlive this stream; at
    // most `calls` of them before the budget is spent.
    budget_stream(LibRaw_abstract_datastream& inner, std::uint64_t calls);

    // Allows `calls` more calls from now on (also after the budget was
    // spent).
    void renew(std::uint64_t calls) { m_left = calls; }

    int valid() override;
    int read(void* into, size_t size, size_t count) override;
    int seek(INT64 offset, int whence) override;
    INT64 tell() override;
    INT64 size() override;
    int get_char() override;
    char* gets(char* into, int size) override;
    int scanf_one(const char* format, void* into) override;
    int eof() override;
    void* make_jas_stream() override;
    int jpeg_src(void* decompress) override;

private:
    // Counts one call; throws when none is left.
    void spend();

    LibRaw_abstract_datastream& m_inner;
    std::uint64_t m_left;
};

}  // namespace pix::raw
