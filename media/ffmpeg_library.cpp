// media/ffmpeg_library.cpp: FFmpeg's libraries opened with dlopen on first
// use, each resolving its functions into a table of its own.
#include "media/ffmpeg_library.h"

#include "foundation/error_log.h"
#include "media/av_logging.h"

extern "C" {
#include <libavutil/macros.h>
}

#include <array>
#include <mutex>

namespace te::ff {
namespace {

constexpr const char* error_prefix = "FFmpeg's libraries could not be loaded: ";
constexpr const char* called_without = "an FFmpeg function";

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

template <class Functions>
using part = platform::library_functions<Functions>;

part<detail::avutil_functions> avutil_part(sonames[0], error_prefix, called_without, log_failure);
part<detail::swscale_functions> swscale_part(sonames[1], error_prefix, called_without, log_failure);
part<detail::swresample_functions> swresample_part(sonames[2], error_prefix, called_without, log_failure);
part<detail::avcodec_functions> avcodec_part(sonames[3], error_prefix, called_without, log_failure);
part<detail::avformat_functions> avformat_part(sonames[4], error_prefix, called_without, log_failure);

// In the order of `library`.
constexpr std::array<platform::lazy_library*, library_count> libraries = {
    &avutil_part, &swscale_part, &swresample_part, &avcodec_part, &avformat_part,
};

std::once_flag log_routed;

platform::lazy_library& library_of(library lib)
{
    return *libraries[static_cast<std::size_t>(lib)];
}

// The table of `lib`, whose part is `loader`, loaded (libavutil first) on
// first use; whichever of libavutil and `lib` failed tells why, and aborts.
template <class Functions>
const Functions& functions_of(library lib, part<Functions>& loader)
{
    if (!loader.is_loaded() && !load(lib))
        library_of(library::avutil).require(called_without);
    return loader.functions();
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
    for (const platform::lazy_library* each : libraries)
        if (std::string failure = each->failure(); !failure.empty())
            return failure;
    return {};
}

namespace detail {

const avutil_functions& avutil()
{
    return functions_of(library::avutil, avutil_part);
}

const swscale_functions& swscale()
{
    return functions_of(library::swscale, swscale_part);
}

const swresample_functions& swresample()
{
    return functions_of(library::swresample, swresample_part);
}

const avcodec_functions& avcodec()
{
    return functions_of(library::avcodec, avcodec_part);
}

const avformat_functions& avformat()
{
    return functions_of(library::avformat, avformat_part);
}

}  // namespace detail
}  // namespace te::ff
