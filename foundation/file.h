// foundation/file.h: te::file, an open file with chunked reading and
// in-place editing, and the whole-file helpers load_file and save_file.
// A te::file is a scope owner built on the stack of the function using it;
// it belongs to one thread at a time. Files opened for reading admit other
// readers; a file opened for reading and writing keeps every other opener of
// this program out until it closes (advisory locks). A failure comes as an
// io_result or result (platform/result.h) holding its errno value; the
// reads of bytes give what they could read. Only std::bad_alloc is thrown
// (by read).
#pragma once

#include "foundation/blob.h"
#include "foundation/file_path.h"
#include "foundation/no_copy.h"
#include "platform/file_handle.h"
#include "platform/result.h"
#include "platform/write_fs.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace te {

class file : public no_copy {
public:
    // Size of the read buffer of read_chunk and of the work buffer of
    // insert_bytes.
    static constexpr std::size_t chunk_size = 65536;
    // read_range reads only fewer bytes than this.
    static constexpr std::uint64_t max_range = 1 << 20;

    file() = default;
    ~file() override = default;

    // Opens an existing file for reading (`sequential`: it will be read from
    // start to end). Fails when it is missing (ENOENT), unreadable, not a
    // regular file or being edited (EWOULDBLOCK).
    platform::io_result open_read(const file_path& path, bool sequential);

    // Opens an existing file for reading and writing, alone. Fails when it
    // is missing, not writable or open elsewhere in this program
    // (EWOULDBLOCK).
    platform::io_result open_read_write(const file_path& path);

    bool is_open() const { return m_handle.is_open(); }

    // The file's size in bytes; EBADF when no file is open.
    platform::result<std::uint64_t> size() const;

    // A new blob of `n` zeroed bytes with up to `n` bytes read at the current
    // position; a short or failed read leaves the rest zero. An `n` of 0 or
    // less gives the empty blob. Throws std::bad_alloc.
    blob read(std::int32_t n);

    // The next up to chunk_size bytes at the current position, in a buffer
    // owned by this file and valid until the next call; empty at the end of
    // the file or on a failed read.
    std::span<const std::uint8_t> read_chunk();

    // Up to `n` bytes at the current position (fewer at the end of the file);
    // empty, without reading, when `n` is max_range or more.
    std::vector<std::uint8_t> read_range(std::uint64_t n);

    // Writes `n` bytes at the current position. EFBIG when `n` is 2^31 or
    // more; the write's failure when not every byte was written.
    platform::io_result write(const void* bytes, std::uint64_t n);

    // Replaces the `old_length` bytes at `position` by the `new_length` bytes
    // of `bytes`, moving the rest of the file up or down through one
    // chunk_size buffer, and leaves the position after the new bytes. Fails
    // with EINVAL, the file untouched, when the range lies beyond the end of
    // the file; with EFBIG when the change or `new_length` does not fit 31
    // bits; with the failure of a read, write or the final size change (the
    // file is then left as far as it got; EIO for a read that ended early).
    platform::io_result insert_bytes(const void* bytes, std::uint64_t new_length, std::uint64_t position,
                                     std::uint64_t old_length);

private:
    platform::io_result move_tail_up(std::uint64_t from, std::uint64_t length, std::uint64_t distance);
    platform::io_result move_tail_down(std::uint64_t from, std::uint64_t length, std::uint64_t distance);
    // Copies `n` bytes from `from` to `to` through `buffer`.
    platform::io_result move_bytes(std::uint8_t* buffer, std::size_t n, std::uint64_t from, std::uint64_t to);

    platform::file_handle m_handle;
    std::unique_ptr<std::uint8_t[]> m_buffer;  // chunk_size bytes, made on first use
};

// The whole file as a blob, read with the size taken at opening (a file that
// shrinks meanwhile leaves zeros at the end). Empty when the file cannot be
// opened or is 2 GiB or larger. Throws std::bad_alloc.
blob load_file(const file_path& path);

// Writes `bytes` as the whole file through `fs`: to a temporary name in the
// same folder, flushed, then renamed over `path` (an old file stays whole
// until then and keeps its permissions, owner and extended attributes).
// The failure of the step that could not be done, whatever the size; the
// old file is then unchanged and no temporary file is left.
platform::io_result save_file(const file_path& path, const blob& bytes,
                              platform::write_fs_i& fs = platform::system_write_fs());

}  // namespace te
