// foundation/mem_map_file.h: a file of the program's own mapped into memory.
// Only for files the program itself keeps (its data files): a file truncated
// by someone else while it is mapped kills the process on access (SIGBUS),
// so readers of outside files use te::file's bounded reads instead.
// A scope owner; one thread at a time.
#pragma once

#include "foundation/file_path.h"
#include "foundation/no_copy.h"
#include "platform/file_handle.h"

#include <cstdint>

namespace te {

class mem_map_file final : public no_copy {
public:
    // `read_only` decides how the file is opened and mapped: every reader
    // passes true; false gives a writable view whose writes reach the file.
    explicit mem_map_file(bool read_only = true) : m_read_only(read_only) {}
    ~mem_map_file() override;

    // Opens an existing file and maps all of it. False when it cannot be
    // opened or mapped, when it is empty, or when it is 4 GiB or larger;
    // readers may map a file at the same time.
    [[nodiscard]] bool open(const file_path& path);

    // The size taken at opening, and the mapped bytes (null while none).
    std::uint32_t size() const { return m_size; }
    std::uint8_t* view() const { return m_view; }
    bool read_only() const { return m_read_only; }

private:
    platform::file_handle m_file;
    std::uint32_t m_size = 0;
    std::uint8_t* m_view = nullptr;
    bool m_read_only;
};

}  // namespace te
