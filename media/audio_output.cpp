// media/audio_output.cpp: the fake sound device.
#include "media/audio_output.h"

#include <cerrno>

namespace te {

// Imitates a sound card without any timing of its own: open() remembers the source, set_running()
// lets it be played, and play() pulls from it on the caller's thread. Every method here takes
// m_lock, so one thread can drive the device while another reads its state. The rate, device name,
// open count and played bytes outlast close().
platform::result<void> fake_audio_output::open(const std::string& device, int rate, audio_source_i& source)
{
    const std::lock_guard guard(m_lock);
    // Dropped before the checks, so a failed open also ends the earlier stream.
    m_source = nullptr;
    m_running = false;
    if (!m_available)
        return platform::result<void>::failure(ECONNREFUSED, "no sound server");
    if (rate <= 0)
        return platform::result<void>::failure(EINVAL, "no sample rate");
    m_source = &source;
    m_rate = rate;
    m_device = device;
    ++m_opens;
    return {};
}

void fake_audio_output::close()
{
    const std::lock_guard guard(m_lock);
    m_source = nullptr;
    m_running = false;
}

void fake_audio_output::set_running(bool running)
{
    const std::lock_guard guard(m_lock);
    // Running needs a source: starting a closed device leaves it stopped.
    m_running = running && m_source != nullptr;
}

std::size_t fake_audio_output::play(std::size_t n)
{
    audio_source_i* source = nullptr;
    {
        const std::lock_guard guard(m_lock);
        if (m_source == nullptr || !m_running)
            return 0;
        // The source is called after m_lock is released, since the mutex is not recursive and a
        // pull() that called back into this device would block.
        source = m_source;
    }
    std::vector<std::uint8_t> bytes(n);
    source->pull(bytes.data(), n);
    const std::lock_guard guard(m_lock);
    m_played += n;
    m_last = std::move(bytes);
    return n;
}

void fake_audio_output::set_available(bool available)
{
    const std::lock_guard guard(m_lock);
    m_available = available;
}

bool fake_audio_output::is_open() const
{
    const std::lock_guard guard(m_lock);
    return m_source != nullptr;
}

bool fake_audio_output::is_running() const
{
    const std::lock_guard guard(m_lock);
    return m_running;
}

int fake_audio_output::rate() const
{
    const std::lock_guard guard(m_lock);
    return m_rate;
}

std::string fake_audio_output::device() const
{
    const std::lock_guard guard(m_lock);
    return m_device;
}

int fake_audio_output::opens() const
{
    const std::lock_guard guard(m_lock);
    return m_opens;
}

std::uint64_t fake_audio_output::played_bytes() const
{
    const std::lock_guard guard(m_lock);
    return m_played;
}

std::vector<std::uint8_t> fake_audio_output::last_played() const
{
    const std::lock_guard guard(m_lock);
    return m_last;
}

}  // namespace te
