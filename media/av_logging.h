// media/av_logging.h: FFmpeg's process-wide logging.
#pragma once

// Sets FFmpeg's log level to warnings (24) and replaces its log callback
// with one that prints nothing, so the libraries never write to the
// terminal. Call once at start, before any other thread uses FFmpeg.
void silence_ffmpeg_log();
