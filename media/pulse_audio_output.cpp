// media/pulse_audio_output.cpp: playback through libpulse's threaded main
// loop: a context connected to the server and one playback stream whose
// write callback pulls from the source.
#include "media/pulse_audio_output.h"

#include "media/pulse_library.h"

#include <cerrno>
#include <cstring>

namespace te {

namespace {

// How far the stream keeps ahead of the card.
constexpr pa_usec_t target_latency_us = 100000;

}  // namespace

// The callbacks run on libpulse's thread with the main-loop lock held; the other side takes that
// lock around its calls on the stream. There is no destructor: the owner must call disconnect(),
// also after a failed connect().
struct pulse_connection {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    audio_source_i* source = nullptr;
    int rate = 0;

    // Loads libpulse, starts the main loop and connects; false when the
    // library cannot be loaded or no server answers.
    bool connect()
    {
        // A ready context is kept for the next stream; in any other state everything is torn down
        // and built again.
        if (context != nullptr && pulse::pa_context_get_state(context) == PA_CONTEXT_READY)
            return true;
        disconnect();
        if (!pulse::load())
            return false;  // the reason is in the log once
        loop = pulse::pa_threaded_mainloop_new();
        if (loop == nullptr)
            return false;
        context = pulse::pa_context_new(pulse::pa_threaded_mainloop_get_api(loop), "Tessavorin");
        if (context == nullptr)
            return false;
        pulse::pa_context_set_state_callback(context, &pulse_connection::on_context_state, this);
        if (pulse::pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        // Locked before the thread starts, so no state change can slip in between checking the
        // state and waiting; the wait releases the lock while it sleeps.
        pulse::pa_threaded_mainloop_lock(loop);
        if (pulse::pa_threaded_mainloop_start(loop) < 0) {
            pulse::pa_threaded_mainloop_unlock(loop);
            return false;
        }
        for (;;) {
            const pa_context_state_t s = pulse::pa_context_get_state(context);
            if (s == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(s)) {
                pulse::pa_threaded_mainloop_unlock(loop);
                return false;
            }
            pulse::pa_threaded_mainloop_wait(loop);
        }
        pulse::pa_threaded_mainloop_unlock(loop);
        return true;
    }

    // With no library loaded all the pointers are null, so nothing here calls a pulse:: function,
    // which would abort.
    void disconnect()
    {
        close_stream();
        // Stopping joins libpulse's thread, so the main-loop lock must not be held here. The loop
        // is freed last because disconnecting the context can still call on_context_state, which
        // signals it.
        if (loop != nullptr)
            pulse::pa_threaded_mainloop_stop(loop);
        if (context != nullptr) {
            pulse::pa_context_disconnect(context);
            pulse::pa_context_unref(context);
            context = nullptr;
        }
        if (loop != nullptr) {
            pulse::pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
    }

    void close_stream()
    {
        if (stream == nullptr)
            return;
        // Taking the lock waits out a running on_write; with the callbacks then cleared, the
        // source is not pulled again and may be destroyed once this returns.
        pulse::pa_threaded_mainloop_lock(loop);
        pulse::pa_stream_set_write_callback(stream, nullptr, nullptr);
        pulse::pa_stream_set_state_callback(stream, nullptr, nullptr);
        pulse::pa_stream_disconnect(stream);
        pulse::pa_stream_unref(stream);
        stream = nullptr;
        source = nullptr;
        pulse::pa_threaded_mainloop_unlock(loop);
    }

    static void on_context_state(pa_context*, void* self)
    {
        pulse::pa_threaded_mainloop_signal(static_cast<pulse_connection*>(self)->loop, 0);
    }

    static void on_stream_state(pa_stream*, void* self)
    {
        pulse::pa_threaded_mainloop_signal(static_cast<pulse_connection*>(self)->loop, 0);
    }

    // libpulse's thread, main-loop lock held.
    static void on_write(pa_stream* s, std::size_t n, void* self)
    {
        auto* st = static_cast<pulse_connection*>(self);
        void* data = nullptr;
        if (st->source == nullptr || pulse::pa_stream_begin_write(s, &data, &n) < 0 || data == nullptr)
            return;
        // A stereo frame of 16-bit samples is 4 bytes and libpulse takes whole frames only, so the
        // size is rounded down: 1027 becomes 1024.
        n &= ~std::size_t{3};
        // pull runs under the main-loop lock and must not call back into the output: another
        // thread may hold m_lock while it waits for this lock, and both would hang.
        st->source->pull(static_cast<std::uint8_t*>(data), n);
        pulse::pa_stream_write(s, data, n, nullptr, 0, PA_SEEK_RELATIVE);
    }
};

pulse_audio_output::pulse_audio_output() : m(std::make_unique<pulse_connection>()) {}

pulse_audio_output::~pulse_audio_output()
{
    const std::lock_guard guard(m_lock);
    m->disconnect();
}

platform::result<void> pulse_audio_output::open(const std::string& device, int rate, audio_source_i& source)
{
    using outcome = platform::result<void>;
    const std::lock_guard guard(m_lock);
    // The old stream goes first, so a failure below leaves no stream; set_running() then does
    // nothing and latency() is 0.
    m->close_stream();
    if (rate <= 0)
        return outcome::failure(EINVAL, "no sample rate");
    if (!m->connect())
        return outcome::failure(ECONNREFUSED, "PulseAudio: no sound server answers");
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(rate), 2};
    pulse::pa_threaded_mainloop_lock(m->loop);
    m->stream = pulse::pa_stream_new(m->context, "Playback", &spec, nullptr);
    if (m->stream == nullptr) {
        pulse::pa_threaded_mainloop_unlock(m->loop);
        return outcome::failure(ENOMEM, "PulseAudio: no stream can be made");
    }
    // Only a pointer is kept, so the source must live until the stream is closed. It is set before
    // connecting because on_write may run once the stream is ready.
    m->source = &source;
    m->rate = rate;
    pulse::pa_stream_set_state_callback(m->stream, &pulse_connection::on_stream_state, m.get());
    pulse::pa_stream_set_write_callback(m->stream, &pulse_connection::on_write, m.get());
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // At 44100 Hz, 100000 us are 4410 frames of 4 bytes, so 17640 bytes are asked for. The fields
    // set to -1 leave the choice to the server.
    attr.tlength = static_cast<std::uint32_t>(pulse::pa_usec_to_bytes(target_latency_us, &spec));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    // Corked, the stream plays nothing until set_running(true). The two timing flags keep the
    // figures behind latency() up to date; the last flag makes the target cover the device's share
    // of the delay too.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING
                                                      | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    bool ready = pulse::pa_stream_connect_playback(m->stream, device.empty() ? nullptr : device.c_str(), &attr, flags,
                                            nullptr, nullptr) >= 0;
    while (ready) {
        const pa_stream_state_t s = pulse::pa_stream_get_state(m->stream);
        if (s == PA_STREAM_READY)
            break;
        ready = PA_STREAM_IS_GOOD(s);
        if (ready)
            pulse::pa_threaded_mainloop_wait(m->loop);
    }
    pulse::pa_threaded_mainloop_unlock(m->loop);
    if (!ready) {
        m->close_stream();
        return outcome::failure(ENODEV, "PulseAudio: the device " + (device.empty() ? std::string("(default)") : device)
                                            + " does not play");
    }
    return {};
}

void pulse_audio_output::close()
{
    const std::lock_guard guard(m_lock);
    m->close_stream();
}

void pulse_audio_output::set_running(bool running)
{
    const std::lock_guard guard(m_lock);
    if (m->stream == nullptr)
        return;
    pulse::pa_threaded_mainloop_lock(m->loop);
    // The request is sent and not waited for; releasing the operation does not cancel it.
    if (pa_operation* op = pulse::pa_stream_cork(m->stream, running ? 0 : 1, nullptr, nullptr))
        pulse::pa_operation_unref(op);
    pulse::pa_threaded_mainloop_unlock(m->loop);
}

double pulse_audio_output::latency() const
{
    const std::lock_guard guard(m_lock);
    if (m->stream == nullptr)
        return 0;
    pulse::pa_threaded_mainloop_lock(m->loop);
    pa_usec_t usec = 0;
    int negative = 0;
    // Until the first timing data arrives the query fails, which counts as 0, as does a negative
    // latency. Otherwise 100000 us gives 0.1 s.
    const bool known = pulse::pa_stream_get_latency(m->stream, &usec, &negative) == 0 && negative == 0;
    pulse::pa_threaded_mainloop_unlock(m->loop);
    return known ? static_cast<double>(usec) / 1e6 : 0.0;
}

namespace {

struct sink_list {
    pa_threaded_mainloop* loop = nullptr;
    std::vector<audio_device> devices;
    bool done = false;
};

// Called once for each sink and once more with eol set, on an error too, which ends the wait in
// list_audio_devices().
void on_sink(pa_context*, const pa_sink_info* info, int eol, void* self)
{
    auto* list = static_cast<sink_list*>(self);
    if (eol != 0 || info == nullptr) {
        list->done = true;
        pulse::pa_threaded_mainloop_signal(list->loop, 0);
        return;
    }
    list->devices.push_back({info->name != nullptr ? info->name : "",
                             info->description != nullptr ? info->description : ""});
}

}  // namespace

std::vector<audio_device> list_audio_devices()
{
    std::vector<audio_device> devices{{"", "Default"}};
    pulse_connection st;
    if (!st.connect()) {
        st.disconnect();
        return devices;
    }
    sink_list list;
    list.loop = st.loop;
    pulse::pa_threaded_mainloop_lock(st.loop);
    if (pa_operation* op = pulse::pa_context_get_sink_info_list(st.context, &on_sink, &list)) {
        // The operation's state is tested too: a lost connection cancels it without a final
        // on_sink call, and on_context_state wakes the wait.
        while (!list.done && pulse::pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pulse::pa_threaded_mainloop_wait(st.loop);
        pulse::pa_operation_unref(op);
    }
    pulse::pa_threaded_mainloop_unlock(st.loop);
    st.disconnect();
    // disconnect() has stopped libpulse's thread, so the list can be read without the lock.
    for (auto& d : list.devices)
        devices.push_back(std::move(d));
    return devices;
}

}  // namespace te
