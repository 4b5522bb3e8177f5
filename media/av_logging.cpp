// media/av_logging.cpp: FFmpeg's log lines into the program's log.
#include "media/av_logging.h"

#include "foundation/error_log.h"
#include "media/ffmpeg_library.h"

#include <cstdarg>
#include <mutex>
#include <string>
#include <string_view>

namespace te {

namespace {

// Passes FFmpeg's messages to the program's log through one process-wide callback, which is
// installed once.
void log_ffmpeg_line(void* context, int level, const char* format, va_list args)
{
    // FFmpeg calls a custom callback for every level, so the filter has to be here.
    if (level > ff::av_log_get_level())
        return;
    char line[1024];
    int print_prefix = 1;
    va_list copy;
    // Formatting uses up an argument list; the copy leaves the caller's intact.
    va_copy(copy, args);
    ff::av_log_format_line2(context, level, format, copy, line, sizeof line, &print_prefix);
    va_end(copy);
    std::string_view text(line);
    // The log takes whole lines; a message of line breaks alone is dropped.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (!text.empty())
        te::log_line(std::string("FFmpeg: ").append(text));
}

}  // namespace

void route_ffmpeg_log()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ff::av_log_set_level(AV_LOG_WARNING);
        ff::av_log_set_callback(log_ffmpeg_line);
    });
}

}  // namespace te
