// catalogue/coalescing_vfs.cpp: the gathering SQLite file system (see coalescing_vfs.h).
#include "catalogue/coalescing_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace te {

namespace {

// A file of the gathering system: ours first, the file of the system below
// right behind it. `bytes` (allocated at the first gathered write) holds
// `used` bytes that belong at `start` in the file.
struct gather_file {
    sqlite3_file base;
    sqlite3_file* real;
    bool gathers;  // the write-ahead log
    unsigned char* bytes;
    std::size_t used;
    sqlite3_int64 start;
};

gather_file* ours_of(sqlite3_file* file)
{
    return reinterpret_cast<gather_file*>(file);
}

sqlite3_file* real_of(sqlite3_file* file)
{
    return ours_of(file)->real;
}

sqlite3_vfs* below_of(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// The most one write below takes: SQLite's unix file system writes at most
// 128 KB less one byte per call and reports a longer write as a full disk.
constexpr std::size_t largest_write = 124 * 1024;

// Writes the gathered bytes in calls of at most largest_write; they are
// dropped whatever the result, which is that of the first failed call.
int flush(sqlite3_file* file)
{
    gather_file* ours = ours_of(file);
    const std::size_t used = std::exchange(ours->used, 0);
    for (std::size_t done = 0; done < used;) {
        const std::size_t amount = std::min(largest_write, used - done);
        const int rc = ours->real->pMethods->xWrite(ours->real, ours->bytes + done, static_cast<int>(amount),
                                                    ours->start + static_cast<sqlite3_int64>(done));
        if (rc != SQLITE_OK)
            return rc;
        done += amount;
    }
    return SQLITE_OK;
}

int on_write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    gather_file* ours = ours_of(file);
    sqlite3_file* real = ours->real;
    if (!ours->gathers)
        return real->pMethods->xWrite(real, data, amount, offset);
    const auto size = static_cast<std::size_t>(amount);
    const bool continues = ours->used > 0 && offset == ours->start + static_cast<sqlite3_int64>(ours->used);
    if (ours->used > 0 && (!continues || ours->used + size > coalescing_buffer_bytes)) {
        const int rc = flush(file);
        if (rc != SQLITE_OK)
            return rc;
    }
    if (!ours->bytes)
        ours->bytes = static_cast<unsigned char*>(std::malloc(coalescing_buffer_bytes));
    if (!ours->bytes || size > largest_write) {
        return real->pMethods->xWrite(real, data, amount, offset);
    }
    if (ours->used == 0)
        ours->start = offset;
    std::memcpy(ours->bytes + ours->used, data, size);
    ours->used += size;
    return SQLITE_OK;
}

// Every call that could observe the file writes the gathered bytes first;
// a failed flush fails the call.
template <auto Member, class... Args>
int flushed(sqlite3_file* file, Args... args)
{
    const int rc = flush(file);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_file* real = real_of(file);
    return (real->pMethods->*Member)(real, args...);
}

int on_close(sqlite3_file* file)
{
    gather_file* ours = ours_of(file);
    const int flushed_rc = flush(file);
    std::free(ours->bytes);
    ours->bytes = nullptr;
    const int rc = ours->real->pMethods ? ours->real->pMethods->xClose(ours->real) : SQLITE_OK;
    return flushed_rc != SQLITE_OK ? flushed_rc : rc;
}

int on_fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    if (real_of(file)->pMethods->iVersion < 3) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return flushed<&sqlite3_io_methods::xFetch>(file, offset, amount, out);
}

int on_unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    if (real_of(file)->pMethods->iVersion < 3)
        return SQLITE_OK;
    return flushed<&sqlite3_io_methods::xUnfetch>(file, offset, page);
}

sqlite3_io_methods make_methods()
{
    sqlite3_io_methods m{};
    m.iVersion = 3;
    m.xClose = on_close;
    m.xRead = flushed<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>;
    m.xWrite = on_write;
    m.xTruncate = flushed<&sqlite3_io_methods::xTruncate, sqlite3_int64>;
    m.xSync = flushed<&sqlite3_io_methods::xSync, int>;
    m.xFileSize = flushed<&sqlite3_io_methods::xFileSize, sqlite3_int64*>;
    m.xLock = flushed<&sqlite3_io_methods::xLock, int>;
    m.xUnlock = flushed<&sqlite3_io_methods::xUnlock, int>;
    m.xCheckReservedLock = flushed<&sqlite3_io_methods::xCheckReservedLock, int*>;
    m.xFileControl = flushed<&sqlite3_io_methods::xFileControl, int, void*>;
    // Neither looks at the file's bytes.
    m.xSectorSize = [](sqlite3_file* file) {
        sqlite3_file* real = real_of(file);
        return real->pMethods->xSectorSize(real);
    };
    m.xDeviceCharacteristics = [](sqlite3_file* file) {
        sqlite3_file* real = real_of(file);
        return real->pMethods->xDeviceCharacteristics(real);
    };
    // Shared memory belongs to the main file, which gathers nothing, so a
    // barrier (which cannot report an error) has nothing to write first.
    m.xShmMap = flushed<&sqlite3_io_methods::xShmMap, int, int, int, void volatile**>;
    m.xShmLock = flushed<&sqlite3_io_methods::xShmLock, int, int, int>;
    m.xShmBarrier = [](sqlite3_file* file) {
        sqlite3_file* real = real_of(file);
        real->pMethods->xShmBarrier(real);
    };
    m.xShmUnmap = flushed<&sqlite3_io_methods::xShmUnmap, int>;
    m.xFetch = on_fetch;
    m.xUnfetch = on_unfetch;
    return m;
}

const sqlite3_io_methods gather_methods = make_methods();

int on_open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags)
{
    gather_file* ours = ours_of(file);
    ours->base.pMethods = nullptr;
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->gathers = (flags & SQLITE_OPEN_WAL) != 0;
    ours->bytes = nullptr;
    ours->used = 0;
    ours->start = 0;
    sqlite3_vfs* below = below_of(vfs);
    const int rc = below->xOpen(below, name, ours->real, flags, out_flags);
    if (ours->real->pMethods)
        ours->base.pMethods = &gather_methods;
    return rc;
}

// One gathering system over each system below; the deque keeps them where
// SQLite holds them for the life of the process.
struct registered {
    std::string name;
    sqlite3_vfs vfs;
};

std::mutex registry_mutex;
std::deque<registered> registry;

void make_vfs(registered& entry, sqlite3_vfs* below)
{
    sqlite3_vfs& v = entry.vfs;
    v = *below;
    v.iVersion = 2;  // no system-call overrides
    v.zName = entry.name.c_str();
    v.pNext = nullptr;
    v.pAppData = below;
    v.szOsFile = static_cast<int>(sizeof(gather_file)) + below->szOsFile;
    v.xOpen = on_open;
    v.xDelete = [](sqlite3_vfs* s, const char* name, int sync) { return below_of(s)->xDelete(below_of(s), name, sync); };
    v.xAccess = [](sqlite3_vfs* s, const char* name, int flags, int* out) {
        return below_of(s)->xAccess(below_of(s), name, flags, out);
    };
    v.xFullPathname = [](sqlite3_vfs* s, const char* name, int n, char* out) {
        return below_of(s)->xFullPathname(below_of(s), name, n, out);
    };
    v.xDlOpen = [](sqlite3_vfs* s, const char* name) { return below_of(s)->xDlOpen(below_of(s), name); };
    v.xDlError = [](sqlite3_vfs* s, int n, char* out) { below_of(s)->xDlError(below_of(s), n, out); };
    v.xDlSym = [](sqlite3_vfs* s, void* handle, const char* symbol) {
        return below_of(s)->xDlSym(below_of(s), handle, symbol);
    };
    v.xDlClose = [](sqlite3_vfs* s, void* handle) { below_of(s)->xDlClose(below_of(s), handle); };
    v.xRandomness = [](sqlite3_vfs* s, int n, char* out) { return below_of(s)->xRandomness(below_of(s), n, out); };
    v.xSleep = [](sqlite3_vfs* s, int micro) { return below_of(s)->xSleep(below_of(s), micro); };
    v.xCurrentTime = [](sqlite3_vfs* s, double* out) { return below_of(s)->xCurrentTime(below_of(s), out); };
    v.xGetLastError = [](sqlite3_vfs* s, int n, char* out) { return below_of(s)->xGetLastError(below_of(s), n, out); };
    v.xCurrentTimeInt64 = [](sqlite3_vfs* s, sqlite3_int64* out) {
        return below_of(s)->xCurrentTimeInt64(below_of(s), out);
    };
}

}  // namespace

const char* coalescing_vfs_name(const char* below_name)
{
    sqlite3_vfs* below = sqlite3_vfs_find(below_name);
    if (!below || below->iVersion < 2)
        return nullptr;
    const std::string name = std::string("tsv-coalescing/") + below->zName;
    const std::lock_guard hold(registry_mutex);
    for (const registered& entry : registry)
        if (entry.name == name)
            return entry.name.c_str();
    registered& entry = registry.emplace_back();
    entry.name = name;
    make_vfs(entry, below);
    if (sqlite3_vfs_register(&entry.vfs, /*makeDflt=*/0) != SQLITE_OK) {
        registry.pop_back();
        return nullptr;
    }
    return entry.name.c_str();
}

}  // namespace te
