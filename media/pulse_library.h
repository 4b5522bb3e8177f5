// media/pulse_library.h: libpulse, loaded when sound is first played or
// the sound devices are first listed rather than at every start (it maps a
// dozen shared libraries of codecs and services). The program calls libpulse
// only through the functions of namespace te::pulse, named and typed as
// libpulse's own (`pulse::pa_stream_new` for `pa_stream_new`); the program
// links no libpulse.
//
// load() opens "libpulse.so.0" once per process and resolves every function
// the program uses. It is never unloaded. When it or one of its functions is
// missing, load() is false for good and load_error() tells why (also written
// to the log once); media/pulse_audio_output.cpp checks load() before it
// connects, so the program then plays without sound.
//
// Calling a pulse:: function loads the library when needed; should that
// fail, the call logs load_error() and aborts. Any thread.
#pragma once

#include "platform/shared_library.h"

#include <pulse/pulseaudio.h>

#include <string>
#include <utility>

namespace te::pulse {

// Every libpulse function the program calls. A call of one not listed fails
// to link: the program links no libpulse.
#define TSV_PULSE_FUNCTIONS(X)              \
    X(pa_context_connect)                   \
    X(pa_context_disconnect)                \
    X(pa_context_get_sink_info_list)        \
    X(pa_context_get_state)                 \
    X(pa_context_new)                       \
    X(pa_context_set_state_callback)        \
    X(pa_context_unref)                     \
    X(pa_operation_get_state)               \
    X(pa_operation_unref)                   \
    X(pa_stream_begin_write)                \
    X(pa_stream_connect_playback)           \
    X(pa_stream_cork)                       \
    X(pa_stream_disconnect)                 \
    X(pa_stream_get_latency)                \
    X(pa_stream_get_state)                  \
    X(pa_stream_new)                        \
    X(pa_stream_set_state_callback)         \
    X(pa_stream_set_write_callback)         \
    X(pa_stream_unref)                      \
    X(pa_stream_write)                      \
    X(pa_threaded_mainloop_free)            \
    X(pa_threaded_mainloop_get_api)         \
    X(pa_threaded_mainloop_lock)            \
    X(pa_threaded_mainloop_new)             \
    X(pa_threaded_mainloop_signal)          \
    X(pa_threaded_mainloop_start)           \
    X(pa_threaded_mainloop_stop)            \
    X(pa_threaded_mainloop_unlock)          \
    X(pa_threaded_mainloop_wait)            \
    X(pa_usec_to_bytes)

// Loads libpulse (see above); true when it and each listed function is there.
[[nodiscard]] bool load();

// Why the load failed, as shown to the user: "PulseAudio's library could not
// be loaded: " and the system's reason. Empty while no load has failed.
std::string load_error();

namespace detail {

TSV_LIBRARY_TABLE(functions, TSV_PULSE_FUNCTIONS)

// The functions, resolved (loading libpulse on first use); logs
// load_error() and aborts when it cannot be loaded.
const functions& with();

}  // namespace detail

#define TSV_PULSE_CALL(name) TSV_LIBRARY_CALL(detail::with, name)
TSV_PULSE_FUNCTIONS(TSV_PULSE_CALL)
#undef TSV_PULSE_CALL

}  // namespace te::pulse
