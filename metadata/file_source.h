// metadata/file_source.h: a byte source over a file on disk, read with
// bounded positioned reads (never a memory map: a file truncated while
// mapped would kill the process). Small reads are served from one cached
// window of the file, so walks that read a few bytes at a time (segment and
// directory headers) cost few system calls. Belongs to one thread at a time.
#pragma once

#include "metadata/byte_source.h"
#include "platform/file_handle.h"

#include <string>
#include <vector>

namespace te {

class file_source final : public byte_source_i {
public:
    // Opens `path` for reading; is_open() tells whether it could.
    explicit file_source(const std::string& path);

    bool is_open() const { return m_file.is_open(); }

    // The size when the file was opened; 0 when it is not open.
    std::uint64_t size() const override { return m_size; }

    // False when the range lies past the size, or the file no longer holds
    // it (truncated meanwhile) or cannot be read.
    [[nodiscard]] bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

private:
    [[nodiscard]] bool read_direct(std::uint64_t offset, std::span<std::uint8_t> out) const;

    mutable platform::file_handle m_file;
    std::uint64_t m_size = 0;
    mutable std::vector<std::uint8_t> m_window;  // bytes from m_window_offset
    mutable std::uint64_t m_window_offset = 0;
};

}  // namespace te
