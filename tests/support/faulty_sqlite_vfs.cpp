// tests/support/faulty_sqlite_vfs.cpp: the failing SQLite file system (see
// faulty_sqlite_vfs.h).
#include "support/faulty_sqlite_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>

namespace test_support {

// Registers with SQLite a file system that forwards to the default one, but makes writes, syncs or
// opens fail while a fault is armed. SQLite enters through on_open, which sets up a
// faulty_sqlite_file and gives it the method table; later calls on that file then land in
// on_write, on_sync, on_close or a plain forward. They share this state, reached through pAppData
// from file system calls and through the owner pointer from file calls. SQLite keeps pointers into
// it, so it must stay at its address until the connections using it are closed.
struct faulty_sqlite_vfs::state {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    std::string name;
    std::atomic<platform::write_fault> armed{platform::write_fault::none};
    std::atomic<int> faults_given{0};
    std::atomic<long long> log_calls{0};
    std::atomic<long long> log_bytes{0};

    int fail(int code)
    {
        ++faults_given;
        return code;
    }
};

namespace {

using state = faulty_sqlite_vfs::state;

// A file of the faulty system: ours first, the real file right behind it.
struct faulty_sqlite_file {
    // Must stay the first member: SQLite knows the file only as a sqlite3_file*, and ours_of casts
    // that pointer back to the whole struct.
    sqlite3_file base;
    sqlite3_file* real;
    state* owner;
    bool log;  // a write-ahead log
};

faulty_sqlite_file* ours_of(sqlite3_file* file)
{
    return reinterpret_cast<faulty_sqlite_file*>(file);
}

sqlite3_file* real_of(sqlite3_file* file)
{
    return ours_of(file)->real;
}

state& owner_of(sqlite3_vfs* vfs)
{
    return *static_cast<state*>(vfs->pAppData);
}

sqlite3_vfs* real_vfs(sqlite3_vfs* vfs)
{
    return owner_of(vfs).real;
}

int on_write(sqlite3_file* file, const void* bytes, int amount, sqlite3_int64 offset)
{
    faulty_sqlite_file* ours = ours_of(file);
    sqlite3_file* real = ours->real;
    // Counted before the fault is looked at, so refused log writes count too, with the full amount
    // asked for.
    if (ours->log) {
        ++ours->owner->log_calls;
        ours->owner->log_bytes += amount;
    }
    switch (ours->owner->armed.load()) {
    case platform::write_fault::disk_full:
        return ours->owner->fail(SQLITE_FULL);
    // Leaves a torn write behind: of 4096 bytes the first 2048 reach the real file, then the error
    // is reported whatever the real write returned.
    case platform::write_fault::short_write:
        (void)real->pMethods->xWrite(real, bytes, amount / 2, offset);
        return ours->owner->fail(SQLITE_IOERR_WRITE);
    default:
        return real->pMethods->xWrite(real, bytes, amount, offset);
    }
}

int on_sync(sqlite3_file* file, int flags)
{
    faulty_sqlite_file* ours = ours_of(file);
    // The real sync is not called, so what was written stays in the file without a promise that it
    // is durable.
    if (ours->owner->armed.load() == platform::write_fault::sync_fails)
        return ours->owner->fail(SQLITE_IOERR_FSYNC);
    return ours->real->pMethods->xSync(ours->real, flags);
}

int on_close(sqlite3_file* file)
{
    sqlite3_file* real = real_of(file);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

// Every other method passes straight through.
template <auto Member, class... Args>
int pass(sqlite3_file* file, Args... args)
{
    sqlite3_file* real = real_of(file);
    return (real->pMethods->*Member)(real, args...);
}

// The flags an open goes on with under the armed fault; nothing when it
// fails (errno then tells why, as SQLite's own file system leaves it).
std::optional<int> open_flags(state& owner, const char* name, int flags)
{
    // Loaded once, so that both tests below judge the same fault even if arm() runs in between.
    const platform::write_fault fault = owner.armed.load();
    if (fault == platform::write_fault::access_denied) {
        ++owner.faults_given;
        errno = EACCES;
        return std::nullopt;
    }
    // Temporary files, which have no name, and opens that are read-only already go on as they are.
    if (fault != platform::write_fault::read_only_fs || name == nullptr || (flags & SQLITE_OPEN_READWRITE) == 0)
        return flags;
    // Counts as a fault even when the open then succeeds read-only.
    ++owner.faults_given;
    int exists = 0;
    // A read-only system cannot create a file, so a missing one fails here; a failed existence
    // check is treated the same.
    if (owner.real->xAccess(owner.real, name, SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK || exists == 0) {
        errno = ENOENT;
        return std::nullopt;
    }
    // Keeps the file type bits: read-write, create and main database (0x106) becomes read-only and
    // main database (0x101).
    return (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
}

const sqlite3_io_methods& faulty_methods();

int on_open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags)
{
    faulty_sqlite_file* ours = ours_of(file);
    // SQLite allocates szOsFile bytes per file, which the constructor sets to this struct plus the
    // real file, so the real one starts just past ours.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->owner = &owner_of(vfs);
    ours->log = (flags & SQLITE_OPEN_WAL) != 0;
    // SQLite calls xClose even after a failed open if the methods are set; null keeps it from
    // closing a file that a fault refused.
    ours->base.pMethods = nullptr;
    const std::optional<int> allowed = open_flags(*ours->owner, name, flags);
    if (!allowed)
        return SQLITE_CANTOPEN;
    const int rc = real_vfs(vfs)->xOpen(real_vfs(vfs), name, ours->real, *allowed, out_flags);
    // Goes by the real file's methods rather than rc: a failed open that set them still needs its
    // xClose.
    if (ours->real->pMethods)
        ours->base.pMethods = &faulty_methods();
    return rc;
}

sqlite3_io_methods make_methods()
{
    sqlite3_io_methods m{};
    // Version 3 announces the shared memory and xFetch entries, so the real file's table must have
    // them as well.
    m.iVersion = 3;
    m.xClose = on_close;
    // The argument types are spelled out so that the instance has exactly the signature of the
    // field.
    m.xRead = pass<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>;
    m.xWrite = on_write;
    m.xTruncate = pass<&sqlite3_io_methods::xTruncate, sqlite3_int64>;
    m.xSync = on_sync;
    m.xFileSize = pass<&sqlite3_io_methods::xFileSize, sqlite3_int64*>;
    m.xLock = pass<&sqlite3_io_methods::xLock, int>;
    m.xUnlock = pass<&sqlite3_io_methods::xUnlock, int>;
    m.xCheckReservedLock = pass<&sqlite3_io_methods::xCheckReservedLock, int*>;
    m.xFileControl = pass<&sqlite3_io_methods::xFileControl, int, void*>;
    m.xSectorSize = [](sqlite3_file* file) { return real_of(file)->pMethods->xSectorSize(real_of(file)); };
    m.xDeviceCharacteristics = [](sqlite3_file* file) {
        return real_of(file)->pMethods->xDeviceCharacteristics(real_of(file));
    };
    m.xShmMap = pass<&sqlite3_io_methods::xShmMap, int, int, int, void volatile**>;
    m.xShmLock = pass<&sqlite3_io_methods::xShmLock, int, int, int>;
    // Returns void, so pass, which returns int, does not fit here.
    m.xShmBarrier = [](sqlite3_file* file) { real_of(file)->pMethods->xShmBarrier(real_of(file)); };
    m.xShmUnmap = pass<&sqlite3_io_methods::xShmUnmap, int>;
    m.xFetch = pass<&sqlite3_io_methods::xFetch, sqlite3_int64, int, void**>;
    m.xUnfetch = pass<&sqlite3_io_methods::xUnfetch, sqlite3_int64, void*>;
    return m;
}

const sqlite3_io_methods& faulty_methods()
{
    // One table serves the files of every instance, since each file finds its state through its
    // owner.
    static const sqlite3_io_methods methods = make_methods();
    return methods;
}

// Every call of the file system but xOpen goes to the real one.
void pass_system_calls(sqlite3_vfs& v)
{
    // The real system is passed as its own first argument, because it must see its own sqlite3_vfs
    // and not ours.
    v.xDelete = [](sqlite3_vfs* s, const char* name, int sync) { return real_vfs(s)->xDelete(real_vfs(s), name, sync); };
    v.xAccess = [](sqlite3_vfs* s, const char* name, int flags, int* out) {
        return real_vfs(s)->xAccess(real_vfs(s), name, flags, out);
    };
    v.xFullPathname = [](sqlite3_vfs* s, const char* name, int n, char* out) {
        return real_vfs(s)->xFullPathname(real_vfs(s), name, n, out);
    };
    v.xDlOpen = [](sqlite3_vfs* s, const char* name) { return real_vfs(s)->xDlOpen(real_vfs(s), name); };
    v.xDlError = [](sqlite3_vfs* s, int n, char* out) { real_vfs(s)->xDlError(real_vfs(s), n, out); };
    v.xDlSym = [](sqlite3_vfs* s, void* handle, const char* symbol) {
        return real_vfs(s)->xDlSym(real_vfs(s), handle, symbol);
    };
    v.xDlClose = [](sqlite3_vfs* s, void* handle) { real_vfs(s)->xDlClose(real_vfs(s), handle); };
    v.xRandomness = [](sqlite3_vfs* s, int n, char* out) { return real_vfs(s)->xRandomness(real_vfs(s), n, out); };
    v.xSleep = [](sqlite3_vfs* s, int micro) { return real_vfs(s)->xSleep(real_vfs(s), micro); };
    v.xCurrentTime = [](sqlite3_vfs* s, double* out) { return real_vfs(s)->xCurrentTime(real_vfs(s), out); };
    v.xGetLastError = [](sqlite3_vfs* s, int n, char* out) { return real_vfs(s)->xGetLastError(real_vfs(s), n, out); };
    v.xCurrentTimeInt64 = [](sqlite3_vfs* s, sqlite3_int64* out) {
        return real_vfs(s)->xCurrentTimeInt64(real_vfs(s), out);
    };
}

}  // namespace

faulty_sqlite_vfs::faulty_sqlite_vfs() : m_state(std::make_unique<state>())
{
    // SQLite finds file systems by name, so each instance gets a fresh one: tsv-faulty-1, then
    // tsv-faulty-2.
    static std::atomic<int> made{0};
    state& s = *m_state;
    s.real = sqlite3_vfs_find(nullptr);
    if (s.real == nullptr)
        throw std::runtime_error("SQLite has no default file system");
    s.name = "tsv-faulty-" + std::to_string(++made);
    // Copies limits such as the longest path name; the fields that must differ are replaced below.
    s.vfs = *s.real;
    s.vfs.iVersion = 2;  // no system-call overrides
    // Points into the state's string, which must not change while registered.
    s.vfs.zName = s.name.c_str();
    s.vfs.pNext = nullptr;
    s.vfs.pAppData = &s;
    s.vfs.szOsFile = static_cast<int>(sizeof(faulty_sqlite_file)) + s.real->szOsFile;
    s.vfs.xOpen = on_open;
    pass_system_calls(s.vfs);
    // Not made the default, so only connections that ask for this name meet the faults.
    if (sqlite3_vfs_register(&s.vfs, /*makeDflt=*/0) != SQLITE_OK)
        throw std::runtime_error("cannot register " + s.name);
}

faulty_sqlite_vfs::~faulty_sqlite_vfs()
{
    // Runs before m_state is freed, so SQLite's list never holds a dangling entry.
    sqlite3_vfs_unregister(&m_state->vfs);
}

const char* faulty_sqlite_vfs::name() const
{
    return m_state->name.c_str();
}

void faulty_sqlite_vfs::arm(platform::write_fault fault)
{
    // Holds from the next call on until armed anew; files already open for writing are not
    // reopened, so the two open faults leave them alone.
    m_state->armed.store(fault);
}

int faulty_sqlite_vfs::faults_given() const
{
    return m_state->faults_given.load();
}

faulty_sqlite_vfs::log_writes faulty_sqlite_vfs::log_writes_seen() const
{
    // Two separate loads: a log write landing between them can show in the bytes but not in the
    // calls.
    return {m_state->log_calls.load(), m_state->log_bytes.load()};
}

}  // namespace test_support
