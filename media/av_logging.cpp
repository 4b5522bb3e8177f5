// media/av_logging.cpp: a log callback that drops every line.
#include "media/av_logging.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>

namespace {

void drop_line(void*, int, const char*, va_list) {}

}  // namespace

void silence_ffmpeg_log()
{
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(drop_line);
}
