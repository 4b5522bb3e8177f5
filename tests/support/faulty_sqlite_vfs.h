// tests/support/faulty_sqlite_vfs.h: an SQLite file system that fails on
// purpose, for tests of the metadata database's failure paths, and that
// counts what reaches it of the write-ahead logs, for tests of how the
// database writes them. It passes every call to the system's default SQLite
// file system (the files really land on the disk) while no fault is armed;
// once one is, SQLite's writes and flushes of every file opened through it
// fail as the fault says:
//   disk_full     every write fails with SQLITE_FULL, nothing is written;
//   short_write   every write puts half of its bytes on the disk and fails
//                 with SQLITE_IOERR_WRITE;
//   sync_fails    every flush fails with SQLITE_IOERR_FSYNC;
//   read_only_fs  every open for writing acts as SQLite's own file system
//                 does on a read-only mount: an existing file opens
//                 read-only, a new one is not made (SQLITE_CANTOPEN, errno
//                 ENOENT: what its read-only retry met);
//   access_denied every open fails with SQLITE_CANTOPEN, errno EACCES.
// Other faults of platform::write_fault fail nothing here. Each object
// registers a file system of its own name (never the default one) and
// unregisters it when it goes: it must outlive every connection opened
// through it. Its fault and counts are its own; any thread may arm it.
#pragma once

#include "platform/faulty_write_fs.h"

#include <memory>

namespace test_support {

class faulty_sqlite_vfs {
public:
    faulty_sqlite_vfs();
    ~faulty_sqlite_vfs();
    faulty_sqlite_vfs(const faulty_sqlite_vfs&) = delete;
    faulty_sqlite_vfs& operator=(const faulty_sqlite_vfs&) = delete;

    // The name to open a database with (sqlite3_open_v2's last argument).
    const char* name() const;

    // Arms `fault` (write_fault::none disarms).
    void arm(platform::write_fault fault);

    // How many calls failed on purpose since this object was made.
    int faults_given() const;

    // The write calls that reached this file system for write-ahead logs
    // since this object was made, and the bytes they carried.
    struct log_writes {
        long long calls = 0;
        long long bytes = 0;
    };
    log_writes log_writes_seen() const;

    struct state;

private:
    std::unique_ptr<state> m_state;
};

}  // namespace test_support
