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

// Every FFmpeg function the program calls, with the library that has it.
// A call of one not listed fails to link: the program links no FFmpeg.
#define TSV_FFMPEG_FUNCTIONS(X)                 \
    X(avutil, av_audio_fifo_alloc)              \
    X(avutil, av_audio_fifo_free)               \
    X(avutil, av_audio_fifo_read)               \
    X(avutil, av_audio_fifo_size)               \
    X(avutil, av_audio_fifo_write)              \
    X(avutil, av_buffer_ref)                    \
    X(avutil, av_buffer_unref)                  \
    X(avutil, av_channel_layout_compare)        \
    X(avutil, av_channel_layout_copy)           \
    X(avutil, av_channel_layout_default)        \
    X(avutil, av_channel_layout_uninit)         \
    X(avutil, av_dict_count)                    \
    X(avutil, av_dict_get)                      \
    X(avutil, av_dict_set)                      \
    X(avutil, av_display_rotation_get)          \
    X(avutil, av_frame_alloc)                   \
    X(avutil, av_frame_free)                    \
    X(avutil, av_frame_get_buffer)              \
    X(avutil, av_frame_make_writable)           \
    X(avutil, av_frame_move_ref)                \
    X(avutil, av_frame_unref)                   \
    X(avutil, av_free)                          \
    X(avutil, av_freep)                         \
    X(avutil, av_get_pix_fmt_name)              \
    X(avutil, av_hwdevice_ctx_create)           \
    X(avutil, av_hwframe_transfer_data)         \
    X(avutil, av_log)                           \
    X(avutil, av_log_format_line2)              \
    X(avutil, av_log_get_level)                 \
    X(avutil, av_log_set_callback)              \
    X(avutil, av_log_set_level)                 \
    X(avutil, av_malloc)                        \
    X(avutil, av_mallocz)                       \
    X(avutil, av_opt_set)                       \
    X(avutil, av_opt_set_double)                \
    X(avutil, av_strdup)                        \
    X(avutil, av_strerror)                      \
    X(swscale, sws_freeContext)                 \
    X(swscale, sws_getCachedContext)            \
    X(swscale, sws_getContext)                  \
    X(swscale, sws_scale)                       \
    X(swresample, swr_alloc_set_opts2)          \
    X(swresample, swr_convert)                  \
    X(swresample, swr_free)                     \
    X(swresample, swr_get_out_samples)          \
    X(swresample, swr_init)                     \
    X(avcodec, av_packet_alloc)                 \
    X(avcodec, av_packet_clone)                 \
    X(avcodec, av_packet_free)                  \
    X(avcodec, av_packet_move_ref)              \
    X(avcodec, av_packet_rescale_ts)            \
    X(avcodec, av_packet_unref)                 \
    X(avcodec, av_new_packet)                   \
    X(avcodec, avcodec_alloc_context3)          \
    X(avcodec, avcodec_descriptor_get)          \
    X(avcodec, avcodec_find_encoder_by_name)    \
    X(avcodec, avcodec_flush_buffers)           \
    X(avcodec, avcodec_free_context)            \
    X(avcodec, avcodec_open2)                   \
    X(avcodec, avcodec_parameters_copy)         \
    X(avcodec, avcodec_parameters_from_context) \
    X(avcodec, avcodec_parameters_to_context)   \
    X(avcodec, avcodec_receive_frame)           \
    X(avcodec, avcodec_receive_packet)          \
    X(avcodec, avcodec_send_frame)              \
    X(avcodec, avcodec_send_packet)             \
    X(avformat, av_find_best_stream)            \
    X(avformat, av_interleaved_write_frame)     \
    X(avformat, av_read_frame)                  \
    X(avformat, av_stream_get_side_data)        \
    X(avformat, av_stream_new_side_data)        \
    X(avformat, av_write_trailer)               \
    X(avformat, avformat_alloc_context)         \
    X(avformat, avformat_alloc_output_context2) \
    X(avformat, avformat_close_input)           \
    X(avformat, avformat_find_stream_info)      \
    X(avformat, avformat_free_context)          \
    X(avformat, avformat_new_stream)            \
    X(avformat, avformat_open_input)            \
    X(avformat, avformat_seek_file)             \
    X(avformat, avformat_write_header)          \
    X(avformat, avio_alloc_context)             \
    X(avformat, avio_context_free)              \
    X(avformat, avio_flush)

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
struct functions {
#define TSV_FFMPEG_POINTER(lib, name) decltype(&::name) name = nullptr;
    TSV_FFMPEG_FUNCTIONS(TSV_FFMPEG_POINTER)
#undef TSV_FFMPEG_POINTER
};
#pragma GCC diagnostic pop

// The functions, with those of `lib` resolved (loading it on first use);
// logs load_error() and aborts when `lib` cannot be loaded.
const functions& with(library lib);

}  // namespace detail

#define TSV_FFMPEG_WRAPPER(lib, name)                                               \
    template <typename... Args>                                                     \
    inline decltype(auto) name(Args&&... args)                                      \
    {                                                                               \
        return detail::with(library::lib).name(std::forward<Args>(args)...);        \
    }
TSV_FFMPEG_FUNCTIONS(TSV_FFMPEG_WRAPPER)
#undef TSV_FFMPEG_WRAPPER

}  // namespace te::ff
