// media/ffmpeg_library.cpp: FFmpeg's libraries opened with dlopen on first
// use (one platform::lazy_library each), their functions resolved into one
// table.
#include "media/ffmpeg_library.h"

#include "foundation/error_log.h"
#include "media/av_logging.h"
#include "platform/shared_library.h"

extern "C" {
#include <libavutil/macros.h>
}

#include <array>
#include <mutex>

namespace te::ff {
namespace {

constexpr const char* error_prefix = "FFmpeg's libraries could not be loaded: ";

// Each library's members of the table are written once, inside its load,
// before it counts as loaded.
detail::functions table;

// Resolves the functions of `Lib` into the table.
template <library Lib>
platform::result<void> resolve_functions(void* handle)
{
    platform::result<void> all;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#define TSV_FFMPEG_RESOLVE(owner, name)  \
    if (Lib == library::owner && all)    \
        all = platform::resolve_symbol(handle, #name, table.name);
    TSV_FFMPEG_FUNCTIONS(TSV_FFMPEG_RESOLVE)
#undef TSV_FFMPEG_RESOLVE
#pragma GCC diagnostic pop
    return all;
}

void log_failure(const std::string& error)
{
    te::log_line(error);
}

// In the order of `library`, each by the major version of its headers.
constexpr std::array<const char*, library_count> sonames = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

std::array<platform::lazy_library, library_count> libraries = {{
    {sonames[0], error_prefix, resolve_functions<library::avutil>, log_failure},
    {sonames[1], error_prefix, resolve_functions<library::swscale>, log_failure},
    {sonames[2], error_prefix, resolve_functions<library::swresample>, log_failure},
    {sonames[3], error_prefix, resolve_functions<library::avcodec>, log_failure},
    {sonames[4], error_prefix, resolve_functions<library::avformat>, log_failure},
}};

std::once_flag log_routed;

platform::lazy_library& library_of(library lib)
{
    return libraries[static_cast<std::size_t>(lib)];
}

}  // namespace

const char* soname(library lib)
{
    return sonames[static_cast<std::size_t>(lib)];
}

bool load(library lib)
{
    // Every library needs libavutil, whose log is routed before any other
    // library can write to it.
    if (lib != library::avutil && !load(library::avutil))
        return false;
    if (!library_of(lib).load())
        return false;
    if (lib == library::avutil)
        std::call_once(log_routed, route_ffmpeg_log);
    return true;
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
    for (const platform::lazy_library& each : libraries)
        if (std::string failure = each.failure(); !failure.empty())
            return failure;
    return {};
}

namespace detail {

const functions& with(library lib)
{
    if (!library_of(lib).is_loaded() && !load(lib)) {
        // Whichever of libavutil and `lib` failed tells why, and aborts.
        library_of(library::avutil).require("an FFmpeg function");
        library_of(lib).require("an FFmpeg function");
    }
    return table;
}

}  // namespace detail
}  // namespace te::ff
