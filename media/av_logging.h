// media/av_logging.h: FFmpeg's process-wide logging.
#pragma once

namespace te {

// Sets FFmpeg's log level to warnings (24) and replaces its log callback
// with one that writes each line at that level or above to the program's
// log (te::log_line, prefixed "FFmpeg: "), so the libraries never write to
// the terminal. The first call does it, later calls nothing; te::ff::load
// calls it when it loads libavutil, before any other FFmpeg library can
// log. Any thread.
void route_ffmpeg_log();

}  // namespace te
