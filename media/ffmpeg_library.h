// media/ffmpeg_library.h: FFmpeg's libraries, loaded when media is first
// needed rather than at every start (libavformat alone maps over a hundred
// shared libraries). The program calls FFmpeg only through the functions of
// namespace te::ff, named and typed as FFmpeg's own (`ff::av_read_frame` for
// `av_read_frame`); the program links none of FFmpeg's libraries.
//
// load(lib) opens the library built against these headers (its soname from
// the header's major version, "libavformat.so.59"), and the libraries it
// needs, once per process, resolves every function the program uses from
// it, and on the first load routes FFmpeg's log into the program's
// (route_ffmpeg_log). Libraries are never unloaded. When a library or one of
// its functions is missing, load() is false for good and load_error() tells
// why; the media paths check load() first and fail with that text, and the
// rest of the program works without FFmpeg.
//
// Calling an ff:: function loads its library when needed; should that fail,
// the call logs load_error() and aborts: a path that may run without FFmpeg
// checks load() first. Any thread.
#pragma once

#include "platform/shared_library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>
#include <utility>

namespace te::ff {

// FFmpeg's libraries, each loaded on its own: the image scaler needs only
// libswscale (and libavutil), not the demuxers' dozens of libraries.
enum class library : unsigned char { avutil, swscale, swresample, avcodec, avformat };
inline constexpr int library_count = 5;

// Every FFmpeg function the program calls, one list per library that has
// it. A call of one not listed fails to link: the program links no FFmpeg.
#define TSV_AVUTIL_FUNCTIONS(X)                 \
    X(av_audio_fifo_alloc)                      \
    X(av_audio_fifo_free)                       \
    X(av_audio_fifo_read)                       \
    X(av_audio_fifo_size)                       \
    X(av_audio_fifo_write)                      \
    X(av_buffer_ref)                            \
    X(av_buffer_unref)                          \
    X(av_channel_layout_compare)                \
    X(av_channel_layout_copy)                   \
    X(av_channel_layout_default)                \
    X(av_channel_layout_uninit)                 \
    X(av_dict_count)                            \
    X(av_dict_get)                              \
    X(av_dict_set)                              \
    X(av_display_rotation_get)                  \
    X(av_frame_alloc)                           \
    X(av_frame_free)                            \
    X(av_frame_get_buffer)                      \
    X(av_frame_make_writable)                   \
    X(av_frame_move_ref)                        \
    X(av_frame_unref)                           \
    X(av_free)                                  \
    X(av_freep)                                 \
    X(av_get_pix_fmt_name)                      \
    X(av_hwdevice_ctx_create)                   \
    X(av_hwframe_transfer_data)                 \
    X(av_log)                                   \
    X(av_log_format_line2)                      \
    X(av_log_get_level)                         \
    X(av_log_set_callback)                      \
    X(av_log_set_level)                         \
    X(av_malloc)                                \
    X(av_mallocz)                               \
    X(av_opt_set)                               \
    X(av_opt_set_double)                        \
    X(av_strdup)                                \
    X(av_strerror)

#define TSV_SWSCALE_FUNCTIONS(X)                \
    X(sws_freeContext)                          \
    X(sws_getCachedContext)                     \
    X(sws_getContext)                           \
    X(sws_scale)

#define TSV_SWRESAMPLE_FUNCTIONS(X)             \
    X(swr_alloc_set_opts2)                      \
    X(swr_convert)                              \
    X(swr_free)                                 \
    X(swr_get_out_samples)                      \
    X(swr_init)

#define TSV_AVCODEC_FUNCTIONS(X)                \
    X(av_packet_alloc)                          \
    X(av_packet_clone)                          \
    X(av_packet_free)                           \
    X(av_packet_move_ref)                       \
    X(av_packet_rescale_ts)                     \
    X(av_packet_unref)                          \
    X(av_new_packet)                            \
    X(avcodec_alloc_context3)                   \
    X(avcodec_descriptor_get)                   \
    X(avcodec_find_encoder_by_name)             \
    X(avcodec_flush_buffers)                    \
    X(avcodec_free_context)                     \
    X(avcodec_open2)                            \
    X(avcodec_parameters_copy)                  \
    X(avcodec_parameters_from_context)          \
    X(avcodec_parameters_to_context)            \
    X(avcodec_receive_frame)                    \
    X(avcodec_receive_packet)                   \
    X(avcodec_send_frame)                       \
    X(avcodec_send_packet)

#define TSV_AVFORMAT_FUNCTIONS(X)               \
    X(av_find_best_stream)                      \
    X(av_interleaved_write_frame)               \
    X(av_read_frame)                            \
    X(av_stream_get_side_data)                  \
    X(av_stream_new_side_data)                  \
    X(av_write_trailer)                         \
    X(avformat_alloc_context)                   \
    X(avformat_alloc_output_context2)           \
    X(avformat_close_input)                     \
    X(avformat_find_stream_info)                \
    X(avformat_free_context)                    \
    X(avformat_new_stream)                      \
    X(avformat_open_input)                      \
    X(avformat_seek_file)                       \
    X(avformat_write_header)                    \
    X(avio_alloc_context)                       \
    X(avio_context_free)                        \
    X(avio_flush)

// Loads `lib` (see above). True when it and each of its listed functions is
// there; the first call per library does the work, later calls give its
// result.
[[nodiscard]] bool load(library lib);

// Loads all five libraries: what opening, playing or converting media needs.
[[nodiscard]] bool load_all();

// Why a load failed, as shown to the user: "FFmpeg's libraries could not be
// loaded: " and the system's reason. Empty while no load has failed.
std::string load_error();

// The soname load() opens for `lib`, e.g. "libavformat.so.59".
const char* soname(library lib);

namespace detail {

// FFmpeg's deprecated functions (av_stream_get_side_data) are still called.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TSV_LIBRARY_TABLE(avutil_functions, TSV_AVUTIL_FUNCTIONS)
TSV_LIBRARY_TABLE(swscale_functions, TSV_SWSCALE_FUNCTIONS)
TSV_LIBRARY_TABLE(swresample_functions, TSV_SWRESAMPLE_FUNCTIONS)
TSV_LIBRARY_TABLE(avcodec_functions, TSV_AVCODEC_FUNCTIONS)
TSV_LIBRARY_TABLE(avformat_functions, TSV_AVFORMAT_FUNCTIONS)
#pragma GCC diagnostic pop

// Each library's functions, resolved (loading it, and libavutil before it,
// on first use); logs load_error() and aborts when either cannot be loaded.
const avutil_functions& avutil();
const swscale_functions& swscale();
const swresample_functions& swresample();
const avcodec_functions& avcodec();
const avformat_functions& avformat();

}  // namespace detail

#define TSV_AVUTIL_CALL(name) TSV_LIBRARY_CALL(detail::avutil, name)
#define TSV_SWSCALE_CALL(name) TSV_LIBRARY_CALL(detail::swscale, name)
#define TSV_SWRESAMPLE_CALL(name) TSV_LIBRARY_CALL(detail::swresample, name)
#define TSV_AVCODEC_CALL(name) TSV_LIBRARY_CALL(detail::avcodec, name)
#define TSV_AVFORMAT_CALL(name) TSV_LIBRARY_CALL(detail::avformat, name)
TSV_AVUTIL_FUNCTIONS(TSV_AVUTIL_CALL)
TSV_SWSCALE_FUNCTIONS(TSV_SWSCALE_CALL)
TSV_SWRESAMPLE_FUNCTIONS(TSV_SWRESAMPLE_CALL)
TSV_AVCODEC_FUNCTIONS(TSV_AVCODEC_CALL)
TSV_AVFORMAT_FUNCTIONS(TSV_AVFORMAT_CALL)
#undef TSV_AVUTIL_CALL
#undef TSV_SWSCALE_CALL
#undef TSV_SWRESAMPLE_CALL
#undef TSV_AVCODEC_CALL
#undef TSV_AVFORMAT_CALL

}  // namespace te::ff
