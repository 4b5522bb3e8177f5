// media/audio_ring.cpp: the two-half sound ring and the volume curve.
#include "media/audio_ring.h"

#include "media/audio_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace te {

// Plays a ring of two halves that one thread refills while the device drains it through pull().
// The fill and silence calls write a half and stamp its media time; pull() moves the cursor, marks
// the half it left as stale and reports the crossing. m_lock guards the ring's state, and an empty
// m_bytes means that there is no buffer. Calls into the device are made with m_lock free, because
// a device may hold its own lock while it calls pull().
int volume_centibels(int volume)
{
    const double v = std::clamp(volume, 0, 1000);
    return static_cast<int>(std::lround(10000.0 * std::sqrt(v * 0.001) - 10000.0));
}

int output_rate(int file_rate)
{
    return file_rate == 44100 ? 44100 : 48000;
}

audio_ring::audio_ring(audio_output_i& output) : m_output(output) {}

audio_ring::~audio_ring()
{
    // Closing the stream here ends the pulls before the members they use are destroyed.
    release();
}

void audio_ring::create_device(const std::string& device)
{
    release();
    const std::lock_guard guard(m_lock);
    m_device = device;
}

void audio_ring::release()
{
    // Closed first, so the device has stopped pulling when the bytes go, and outside m_lock, which
    // a pull() in progress may need to finish.
    m_output.close();
    const std::lock_guard guard(m_lock);
    m_bytes.clear();
    m_half = 0;
    m_cursor = 0;
    m_half_time[0] = m_half_time[1] = 0;
    m_volume = -1;
    m_cleared = true;
    m_playing = false;
    m_crossings = 0;
    m_stale[0] = m_stale[1] = false;
}

bool audio_ring::create_buffer(int rate)
{
    // At 48000 Hz a half is 192000 bytes, so the half size identifies the rate. The device name
    // needs no check, because create_device() releases the buffer.
    if (rate > 0 && has_buffer() && half_bytes() == rate * 4) {
        reset();
        return true;
    }
    release();
    std::string device;
    {
        const std::lock_guard guard(m_lock);
        device = m_device;
    }
    if (rate <= 0 || !m_output.open(device, rate, *this))
        return false;
    {
        const std::lock_guard guard(m_lock);
        m_half = rate * 4;
        m_bytes.assign(static_cast<std::size_t>(m_half) * 2, 0);
    }
    reset();
    return true;
}

void audio_ring::reset()
{
    // Must come before the lock is taken: stop() locks m_lock itself, and the mutex is not
    // recursive.
    stop();
    const std::lock_guard guard(m_lock);
    if (m_bytes.empty())
        return;
    m_crossings = 0;
    m_cursor = 0;
    std::fill(m_bytes.begin(), m_bytes.end(), std::uint8_t{0});
    m_stale[0] = m_stale[1] = false;
    m_cleared = true;
}

void audio_ring::stop()
{
    {
        const std::lock_guard guard(m_lock);
        if (m_bytes.empty())
            return;
        m_volume = silent_volume;
        // Cleared before the device is paused, so a pull() that comes in between gets silence and
        // leaves the cursor where it is.
        m_playing = false;
    }
    m_output.set_running(false);
}

void audio_ring::play()
{
    {
        const std::lock_guard guard(m_lock);
        if (m_bytes.empty())
            return;
        // Set before the device starts, so that its first pull() gets sound rather than silence.
        m_playing = true;
    }
    m_output.set_running(true);
}

bool audio_ring::is_stopped() const
{
    const std::lock_guard guard(m_lock);
    return m_bytes.empty() || !m_playing;
}

double audio_ring::position_time() const
{
    const double latency = std::max(m_output.latency(), 0.0);
    const std::lock_guard guard(m_lock);
    if (m_half <= 0)
        return m_half_time[0];
    // The media time of the next byte the device takes, less what it holds
    // unheard (the sound before the cursor is continuous while playing).
    const double seconds = static_cast<double>(m_cursor) / m_half;
    // `seconds` counts from the ring's start, so the second half takes off the one second before
    // it. With halves of 192000 bytes and the cursor at 288000, it is 1.5 and the result is the
    // second half's time plus 0.5.
    const double at_cursor = m_cursor < static_cast<std::size_t>(m_half) ? m_half_time[0] + seconds
                                                                        : m_half_time[1] - 1 + seconds;
    return at_cursor - latency;
}

void audio_ring::zero_half(int half)
{
    std::fill_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(half) * m_half, m_half, std::uint8_t{0});
}

void audio_ring::silence_locked(int half)
{
    zero_half(half);
    m_half_time[half] = m_half_time[1 - half];
    m_stale[half] = false;
}

void audio_ring::enter_half(int half)
{
    if (m_stale[half])
        silence_locked(half);  // missed its refill: what it holds was heard already
    // The half just left has been heard, so it counts as old until fill_half() or silence_half()
    // renews it.
    m_stale[1 - half] = true;
}

void audio_ring::fill_half(int half, audio_buffer& buffer)
{
    const std::lock_guard guard(m_lock);
    if (m_bytes.empty())
        return;
    // Read before consume(), which advances the buffer's time past the copied bytes.
    m_half_time[half] = buffer.time;
    const int n = std::min(m_half, buffer.used);
    // Zeroed first so that a short buffer ends in silence: 100000 bytes in a half of 192000 leave
    // 92000 zero bytes.
    zero_half(half);
    std::memcpy(m_bytes.data() + static_cast<std::ptrdiff_t>(half) * m_half, buffer.bytes.data(),
                static_cast<std::size_t>(n));
    buffer.consume(n);
    m_stale[half] = false;
    m_cleared = false;
}

void audio_ring::silence_half(int half)
{
    const std::lock_guard guard(m_lock);
    if (m_bytes.empty())
        return;
    silence_locked(half);
    m_cleared = false;
}

void audio_ring::set_volume(int centibels)
{
    const std::lock_guard guard(m_lock);
    m_volume = centibels;
}

int audio_ring::volume() const
{
    const std::lock_guard guard(m_lock);
    return m_volume;
}

int audio_ring::take_crossings()
{
    const std::lock_guard guard(m_lock);
    // Read and cleared under one lock, so a crossing made by a concurrent pull() is kept for the
    // next call.
    return std::exchange(m_crossings, 0);
}

bool audio_ring::has_buffer() const
{
    const std::lock_guard guard(m_lock);
    return !m_bytes.empty();
}

bool audio_ring::cleared() const
{
    const std::lock_guard guard(m_lock);
    return m_cleared;
}

int audio_ring::half_bytes() const
{
    const std::lock_guard guard(m_lock);
    return m_half;
}

double audio_ring::half_time(int half) const
{
    const std::lock_guard guard(m_lock);
    return m_half_time[half];
}

void audio_ring::pull(std::uint8_t* out, std::size_t n)
{
    bool crossed = false;
    {
        const std::lock_guard guard(m_lock);
        if (m_bytes.empty() || !m_playing) {
            std::memset(out, 0, n);
            return;
        }
        // A factor of ten in amplitude is 20 dB, or 2000 hundredths, so -2000 gives a gain of 0.1.
        // Values above 0 count as 0, which keeps the scaled sample within 16 bits.
        const double gain = m_volume <= silent_volume ? 0.0 : std::pow(10.0, std::min(m_volume, 0) / 2000.0);
        const std::size_t size = m_bytes.size();
        const auto half = static_cast<std::size_t>(m_half);
        // Left and right samples get the same gain, so the loop goes by single samples. A half is
        // a multiple of four bytes, so the cursor lands exactly on each boundary.
        for (std::size_t i = 0; i < n; i += 2) {
            // Reading the first byte of a half is entering it, also when
            // the card starts from the ring's start.
            if (m_cursor == 0 || m_cursor == half) {
                enter_half(m_cursor == 0 ? first_half : second_half);
                m_crossings |= m_cursor == 0 ? entered_first : entered_second;
                crossed = true;
            }
            std::int16_t sample = 0;
            std::memcpy(&sample, m_bytes.data() + m_cursor, 2);
            const auto scaled = static_cast<std::int16_t>(std::lround(sample * gain));
            // The smaller size keeps the write inside `out` when `n` is odd.
            std::memcpy(out + i, &scaled, std::min<std::size_t>(2, n - i));
            m_cursor = (m_cursor + 2) % size;
        }
    }
    // Set after the lock is released, so a woken thread can take the crossings at once. One set
    // covers all crossings of this pull, and the bits tell which halves were entered.
    if (crossed)
        m_crossed.set();
}

}  // namespace te
