// media/ffmpeg_library.cpp: FFmpeg's libraries opened with dlopen on first
// use, their functions resolved into one table.
#include "media/ffmpeg_library.h"

#include "foundation/error_log.h"
#include "media/av_logging.h"
#include "platform/shared_library.h"

extern "C" {
#include <libavutil/macros.h>
}

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace te::ff {
namespace {

constexpr std::array<const char*, library_count> sonames = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

constexpr char error_prefix[] = "FFmpeg's libraries could not be loaded: ";

// Each library's members of the table are written once, inside its
// call_once, before its flag is set; readers check the flag first.
detail::functions table;
std::array<std::once_flag, library_count> once;
std::array<std::atomic<bool>, library_count> loaded{};

std::mutex error_mutex;
std::string first_error;  // guarded by error_mutex

std::size_t index_of(library lib) { return static_cast<std::size_t>(lib); }

void note_error(const std::string& reason)
{
    const std::lock_guard lock(error_mutex);
    if (first_error.empty())
        first_error = error_prefix + reason;
}

// Resolves `name` from `handle` into `slot`; false (noting why) when absent.
template <typename Pointer>
bool resolve(void* handle, const char* name, Pointer& slot)
{
    const platform::result<void> resolved = platform::resolve_symbol(handle, name, slot);
    if (resolved)
        return true;
    note_error(resolved.text());
    return false;
}

// Opens `lib` and resolves its functions into the table. The handle is kept
// for the life of the process.
bool open_and_resolve(library lib)
{
    const platform::result<void*> opened = platform::open_library(sonames[index_of(lib)]);
    if (!opened) {
        note_error(opened.text());
        return false;
    }
    void* handle = *opened;
    bool all = true;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#define TSV_FFMPEG_RESOLVE(owner, name)                  \
    if (lib == library::owner && all)                    \
        all = resolve(handle, #name, table.name);
    TSV_FFMPEG_FUNCTIONS(TSV_FFMPEG_RESOLVE)
#undef TSV_FFMPEG_RESOLVE
#pragma GCC diagnostic pop
    return all;
}

}  // namespace

const char* soname(library lib) { return sonames[index_of(lib)]; }

bool load(library lib)
{
    // Every library needs libavutil, whose log is routed before any other
    // library can write to it.
    if (lib != library::avutil && !load(library::avutil))
        return false;
    const std::size_t i = index_of(lib);
    std::call_once(once[i], [lib, i] {
        if (!open_and_resolve(lib)) {
            te::log_line(load_error());
            return;
        }
        loaded[i].store(true, std::memory_order_release);
        if (lib == library::avutil)
            route_ffmpeg_log();
    });
    return loaded[i].load(std::memory_order_acquire);
}

bool load_all()
{
    for (int i = 0; i < library_count; ++i)
        if (!load(static_cast<library>(i)))
            return false;
    return true;
}

std::string load_error()
{
    const std::lock_guard lock(error_mutex);
    return first_error;
}

namespace detail {

const functions& with(library lib)
{
    if (loaded[index_of(lib)].load(std::memory_order_acquire) || load(lib))
        return table;
    te::log_line(load_error() + " (an FFmpeg function was called without it)");
    std::abort();
}

}  // namespace detail
}  // namespace te::ff
