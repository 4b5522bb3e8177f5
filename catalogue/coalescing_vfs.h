// catalogue/coalescing_vfs.h: an SQLite file system that gathers the many
// small writes SQLite makes to a write-ahead log into few large ones. With
// 2 KB pages a stored thumbnail of some 50 KB becomes 25 log frames, each
// written as a 24-byte header and a page: 50 system calls per thumbnail.
// Here the writes to the log file that follow each other contiguously are
// gathered in a buffer (at most coalescing_buffer_bytes) and written with
// one pwrite when
//   - a write does not continue the gathered bytes, or the buffer is full;
//   - before any other call on the file (read, sync, truncate, size, lock,
//     file control, shared memory, mapping, close),
// so the file on disk holds exactly what SQLite wrote by the time anything
// could read or sync it: with synchronous=FULL every commit syncs the log
// before the log index makes the new frames visible to any reader. A write
// that fails at the flush fails the call that flushed, with the code of the
// file system below; the gathered bytes are then dropped, as a failed write
// leaves its bytes undefined.
//
// Only the log is gathered. The main database file is written by
// checkpoints, and SQLite ignores the result of the file control that ends
// a checkpoint's writes; a write failing there could not fail the
// checkpoint, so the main file's writes pass straight through.
//
// Every file system made here passes all else to the one below it. Any
// thread; one file is used by one connection at a time, as SQLite does.
#pragma once

#include <cstddef>

namespace te {

inline constexpr std::size_t coalescing_buffer_bytes = 1 << 20;

// The name of the gathering file system over the one named `below` (null:
// SQLite's default), for sqlite3_open_v2's last argument; registered, not as
// the default, on the first call for `below`. Null when `below` is unknown.
const char* coalescing_vfs_name(const char* below = nullptr);

}  // namespace te
