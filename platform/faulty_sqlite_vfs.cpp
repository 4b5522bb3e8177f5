/*
 * Registers an SQLite file system that hands its work to the default one and, on demand, makes
 * opens, writes or syncs fail. SQLite opens a file through on_open, which sets up the real file
 * behind a wrapper and gives the wrapper a method table; later calls on that file go through the
 * table to the real file. The armed fault is one process-wide value read at each open, write and
 * sync, so arming it also affects files that are already open. The name has to be asked for before
 * a database is opened with it, because that first ask does the registering.
 */
#include "platform/faulty_sqlite_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>

namespace platform {

namespace {

std::atomic<write_fault> armed{write_fault::none};
std::atomic<int> faults_given{0};
// SQLite keeps pointers to this object and to the method table below, so both are static and last
// for the whole run.
sqlite3_vfs faulty_vfs;
sqlite3_io_methods faulty_methods;

// A file of the faulty system: ours first, the real file right behind it.
struct faulty_sqlite_file {
    // Has to stay the first member: SQLite holds a sqlite3_file pointer, and real_of casts it back
    // to the whole struct.
    sqlite3_file base;
    // Points into the same block of memory, which SQLite allocates, so it is never freed here.
    sqlite3_file* real;
};

sqlite3_file* real_of(sqlite3_file* file)
{
    return reinterpret_cast<faulty_sqlite_file*>(file)->real;
}

sqlite3_vfs* real_vfs()
{
    // Set by register_vfs; null before that.
    return static_cast<sqlite3_vfs*>(faulty_vfs.pAppData);
}

int fail(int code)
{
    ++faults_given;
    return code;
}

int on_write(sqlite3_file* file, const void* bytes, int amount, sqlite3_int64 offset)
{
    // A full disk writes nothing. A short write puts the first half in the real file and still
    // reports an error: of 4096 bytes, 2048 arrive, leaving a torn page for SQLite to recover
    // from.
    sqlite3_file* real = real_of(file);
    switch (armed.load()) {
    case write_fault::disk_full:
        return fail(SQLITE_FULL);
    case write_fault::short_write:
        (void)real->pMethods->xWrite(real, bytes, amount / 2, offset);
        return fail(SQLITE_IOERR_WRITE);
    default:
        return real->pMethods->xWrite(real, bytes, amount, offset);
    }
}

int on_sync(sqlite3_file* file, int flags)
{
    // The real sync is skipped, but bytes written earlier stay in the real file.
    if (armed.load() == write_fault::sync_fails)
        return fail(SQLITE_IOERR_FSYNC);
    sqlite3_file* real = real_of(file);
    return real->pMethods->xSync(real, flags);
}

int on_close(sqlite3_file* file)
{
    sqlite3_file* real = real_of(file);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    return rc;
}

// Every other method passes straight through.
template <auto Member, class... Args>
int pass(sqlite3_file* file, Args... args)
{
    // Member is a template argument, so each instance is a plain function whose address fits
    // SQLite's C table; Args have to match the slot's parameters exactly.
    sqlite3_file* real = real_of(file);
    return (real->pMethods->*Member)(real, args...);
}

// The flags an open goes on with under the armed fault; nothing when it
// fails (errno then tells why, as SQLite's own file system leaves it).
std::optional<int> open_flags(const char* name, int flags)
{
    const write_fault fault = armed.load();
    // Comes before the name check, so unnamed temporary files are refused too.
    if (fault == write_fault::access_denied) {
        ++faults_given;
        errno = EACCES;
        return std::nullopt;
    }
    if (fault != write_fault::read_only_fs || name == nullptr || (flags & SQLITE_OPEN_READWRITE) == 0)
        return flags;
    // Counts as one fault whether the open is then refused or goes on read-only.
    ++faults_given;
    int exists = 0;
    if (real_vfs()->xAccess(real_vfs(), name, SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK || exists == 0) {
        errno = ENOENT;
        return std::nullopt;
    }
    // An existing file opens read-only: READWRITE|CREATE (6) becomes READONLY (1). A missing one
    // was refused above, since it could not be created.
    return (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
}

int on_open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags)
{
    auto* ours = reinterpret_cast<faulty_sqlite_file*>(file);
    // The real file starts right after the wrapper, in the room that szOsFile reserved.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    // SQLite calls xClose after a failed open only when pMethods is set, so a refused open has to
    // leave it null.
    ours->base.pMethods = nullptr;
    const std::optional<int> allowed = open_flags(name, flags);
    if (!allowed)
        return SQLITE_CANTOPEN;
    flags = *allowed;
    const int rc = real_vfs()->xOpen(real_vfs(), name, ours->real, flags, out_flags);
    // Follows the real file even when its open failed: if that one has methods it still needs
    // closing, and on_close passes the close on.
    if (ours->real->pMethods)
        ours->base.pMethods = &faulty_methods;
    return rc;
}

void make_methods()
{
    faulty_methods.iVersion = 3;
    faulty_methods.xClose = on_close;
    faulty_methods.xRead = pass<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>;
    faulty_methods.xWrite = on_write;
    faulty_methods.xTruncate = pass<&sqlite3_io_methods::xTruncate, sqlite3_int64>;
    faulty_methods.xSync = on_sync;
    faulty_methods.xFileSize = pass<&sqlite3_io_methods::xFileSize, sqlite3_int64*>;
    faulty_methods.xLock = pass<&sqlite3_io_methods::xLock, int>;
    faulty_methods.xUnlock = pass<&sqlite3_io_methods::xUnlock, int>;
    faulty_methods.xCheckReservedLock = pass<&sqlite3_io_methods::xCheckReservedLock, int*>;
    faulty_methods.xFileControl = pass<&sqlite3_io_methods::xFileControl, int, void*>;
    faulty_methods.xSectorSize = [](sqlite3_file* file) {
        sqlite3_file* real = real_of(file);
        return real->pMethods->xSectorSize(real);
    };
    faulty_methods.xDeviceCharacteristics = [](sqlite3_file* file) {
        sqlite3_file* real = real_of(file);
        return real->pMethods->xDeviceCharacteristics(real);
    };
    faulty_methods.xShmMap = pass<&sqlite3_io_methods::xShmMap, int, int, int, void volatile**>;
    faulty_methods.xShmLock = pass<&sqlite3_io_methods::xShmLock, int, int, int>;
    // Returns void, so pass, which returns int, does not fit this slot.
    faulty_methods.xShmBarrier = [](sqlite3_file* file) {
        sqlite3_file* real = real_of(file);
        real->pMethods->xShmBarrier(real);
    };
    faulty_methods.xShmUnmap = pass<&sqlite3_io_methods::xShmUnmap, int>;
    faulty_methods.xFetch = pass<&sqlite3_io_methods::xFetch, sqlite3_int64, int, void**>;
    faulty_methods.xUnfetch = pass<&sqlite3_io_methods::xUnfetch, sqlite3_int64, void*>;
}

void register_vfs()
{
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    // The copy brings over the remaining fields, such as the longest path length; the calls set
    // below replace the copied ones, so that the real system receives its own object and not this
    // one.
    faulty_vfs = *real;
    faulty_vfs.zName = "tsv-faulty";
    faulty_vfs.pNext = nullptr;
    faulty_vfs.pAppData = real;
    // SQLite allocates this many bytes for each file, enough for the wrapper and the real file
    // together.
    faulty_vfs.szOsFile = static_cast<int>(sizeof(faulty_sqlite_file)) + real->szOsFile;
    faulty_vfs.xOpen = on_open;
    faulty_vfs.xDelete = [](sqlite3_vfs*, const char* name, int sync) { return real_vfs()->xDelete(real_vfs(), name, sync); };
    faulty_vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
        return real_vfs()->xAccess(real_vfs(), name, flags, out);
    };
    faulty_vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
        return real_vfs()->xFullPathname(real_vfs(), name, n, out);
    };
    faulty_vfs.xDlOpen = [](sqlite3_vfs*, const char* name) { return real_vfs()->xDlOpen(real_vfs(), name); };
    faulty_vfs.xDlError = [](sqlite3_vfs*, int n, char* out) { real_vfs()->xDlError(real_vfs(), n, out); };
    faulty_vfs.xDlSym = [](sqlite3_vfs*, void* handle, const char* symbol) {
        return real_vfs()->xDlSym(real_vfs(), handle, symbol);
    };
    faulty_vfs.xDlClose = [](sqlite3_vfs*, void* handle) { real_vfs()->xDlClose(real_vfs(), handle); };
    faulty_vfs.xRandomness = [](sqlite3_vfs*, int n, char* out) { return real_vfs()->xRandomness(real_vfs(), n, out); };
    faulty_vfs.xSleep = [](sqlite3_vfs*, int micro) { return real_vfs()->xSleep(real_vfs(), micro); };
    faulty_vfs.xCurrentTime = [](sqlite3_vfs*, double* out) { return real_vfs()->xCurrentTime(real_vfs(), out); };
    faulty_vfs.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
        return real_vfs()->xGetLastError(real_vfs(), n, out);
    };
    faulty_vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
        return real_vfs()->xCurrentTimeInt64(real_vfs(), out);
    };
    faulty_vfs.iVersion = 2;  // no system-call overrides
    make_methods();
    // Not made the default, so only connections that ask for it by name get faults, and real_vfs
    // never leads back here.
    sqlite3_vfs_register(&faulty_vfs, /*makeDflt=*/0);
}

}  // namespace

const char* faulty_sqlite_vfs_name()
{
    static std::once_flag once;
    // Threads that ask at the same time wait until the one registration is done.
    std::call_once(once, register_vfs);
    return faulty_vfs.zName;
}

void arm_sqlite_fault(write_fault fault)
{
    armed.store(fault);
}

// A running total that arming does not reset; compare the values before and after a step.
int sqlite_faults_given()
{
    return faults_given.load();
}

}  // namespace platform
