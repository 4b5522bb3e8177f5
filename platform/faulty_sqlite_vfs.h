// platform/faulty_sqlite_vfs.h: an SQLite file system that fails on purpose,
// for tests of the metadata database's failure paths. It passes every call
// to the system's default SQLite file system (the files really land on the
// disk) while no fault is armed; once one is, SQLite's own writes and
// flushes of every file opened through it fail as the fault says:
//   disk_full     every write fails with SQLITE_FULL, nothing is written;
//   short_write   every write puts half of its bytes on the disk and fails
//                 with SQLITE_IOERR_WRITE;
//   sync_fails    every flush fails with SQLITE_IOERR_FSYNC;
//   read_only_fs  every open for writing acts as SQLite's own file system
//                 does on a read-only mount: an existing file opens
//                 read-only, a new one is not made (SQLITE_CANTOPEN, errno
//                 ENOENT: what its read-only retry met);
//   access_denied every open fails with SQLITE_CANTOPEN, errno EACCES.
// Other faults of platform::write_fault fail nothing here. The armed fault
// is process-wide (SQLite's file systems are); tests arm it around the one
// operation they break. Any thread.
#pragma once

#include "platform/faulty_write_fs.h"

namespace platform {

// The name to open a database with (sqlite3_open_v2's last argument); the
// file system is registered on the first call.
const char* faulty_sqlite_vfs_name();

// Arms `fault` (write_fault::none disarms).
void arm_sqlite_fault(write_fault fault);

// How many calls failed on purpose since the start.
int sqlite_faults_given();

}  // namespace platform
