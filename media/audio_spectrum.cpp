// media/audio_spectrum.cpp: FFT band levels, smoothing and the bars.
#include "media/audio_spectrum.h"

#include "foundation/arithmetic.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

namespace te {

namespace {

// Turns sound into 32 bar levels per channel and draws them. analyse() cuts the PCM into blocks,
// runs an FFT on each channel through band_levels() and queues the result by media time; update()
// moves due entries into the smoothed m_levels, which draw() reads. The constant tables here serve
// both the transform and the drawing. m_lock guards the queue and the levels, while the transform
// itself runs without it.
struct tables {
    std::array<int, 512> reversed{};
    std::array<float, 256> sine{};
    std::array<float, 256> cosine{};
    std::array<int, 33> edges{};
    std::array<int, 256> palette{};

    tables()
    {
        // Reverses the nine bits of each index: 1 becomes 256, and 3 becomes 384.
        for (int i = 0; i < 512; ++i) {
            int r = 0;
            for (int bit = 0; bit < 9; ++bit)
                r |= ((i >> bit) & 1) << (8 - bit);
            reversed[i] = r;
        }
        for (int j = 0; j < 256; ++j) {
            sine[j] = static_cast<float>(std::sin(2 * std::numbers::pi * j / 512));
            cosine[j] = static_cast<float>(std::cos(2 * std::numbers::pi * j / 512));
        }
        // Edges grow by powers of 256, but each must exceed the one before or a band would be
        // empty. They start 2, 3, 4, so bins 0 and 1 belong to no band and the first sixteen bands
        // hold one bin each. The last edge is 257, which takes in bin 256.
        for (int i = 0; i <= 32; ++i) {
            int e = static_cast<int>(std::round(std::pow(256.0, i / 32.0) + 0.5));
            if (i > 0 && e <= edges[i - 1])
                e = edges[i - 1] + 1;
            edges[i] = e;
        }
        // A cosine with a period of 128 entries and values from 1 to 255, so the table holds two
        // full cycles.
        for (int i = 0; i < 256; ++i)
            palette[i] = static_cast<int>(std::cos(i * std::numbers::pi / 64) * 127 + 128);
    }
};

const tables& table()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // several threads arrive together.
    static const tables t;
    return t;
}

}  // namespace

int audio_spectrum::band_edge(int b)
{
    // Valid for 0 to 32, one more than the bands, so that the last band has an end.
    return table().edges[static_cast<std::size_t>(b)];
}

std::array<int, audio_spectrum::bands> audio_spectrum::band_levels(const std::array<std::int16_t, 512>& samples)
{
    const tables& t = table();
    std::array<float, 512> re{};
    std::array<float, 512> im{};
    // Loading in bit-reversed order lets the passes below work in place and leave the bins in
    // natural order.
    for (int k = 0; k < 512; ++k)
        re[k] = samples[t.reversed[k]];
    for (int half = 1; half < 512; half *= 2) {
        // Spreads the table's half turn over the pass: step 256 when `half` is 1, step 1 when it
        // is 256, so the index stays below 256.
        const int step = 256 / half;
        for (int start = 0; start < 512; start += 2 * half) {
            for (int j = 0; j < half; ++j) {
                const float c = t.cosine[j * step];
                const float s = -t.sine[j * step];
                const int a = start + j;
                const int b = a + half;
                const float tr = re[b] * c - im[b] * s;
                const float ti = re[b] * s + im[b] * c;
                // The lower output is written first because it needs the old value at `a`, which
                // the next lines overwrite.
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
    std::array<double, 257> power{};
    // For real input the bins above 256 mirror those below, so they add nothing.
    for (int k = 0; k <= 256; ++k)
        power[k] = static_cast<double>(re[k]) * re[k] + static_cast<double>(im[k]) * im[k];
    power[0] *= 0.25;
    power[256] *= 0.25;
    std::array<int, bands> levels{};
    for (int b = 0; b < bands; ++b) {
        std::int64_t m = 0;
        for (int k = t.edges[b]; k < t.edges[b + 1] && k <= 256; ++k)
            m = std::max(m, static_cast<std::int64_t>(std::sqrt(power[k])));
        // Dividing by 4096 makes c 0 or 1 for magnitudes under 8192, and both give level 0. A
        // magnitude of 40960 gives c = 10, which is level 116 in band 0 and 148 in band 16, as
        // higher bands are weighted more.
        const std::int64_t c = m >> 12;
        levels[b] = c > 0 ? static_cast<int>(std::log(static_cast<double>(c)) * 28 * (1.8 + b / 32.0)) : 0;
    }
    return levels;
}

void audio_spectrum::analyse(const std::uint8_t* pcm, int byte_count, int bytes_per_second, double time)
{
    if (pcm == nullptr || bytes_per_second <= 0)
        return;
    for (int offset = 0; byte_count - offset >= block_bytes; offset += block_bytes) {
        std::array<std::int16_t, 512> left{};
        std::array<std::int16_t, 512> right{};
        for (int i = 0; i < 512; ++i) {
            std::memcpy(&left[i], pcm + offset + i * 4, 2);
            std::memcpy(&right[i], pcm + offset + i * 4 + 2, 2);
        }
        spectrum_entry entry;
        entry.left = band_levels(left);
        entry.right = band_levels(right);
        entry.time = time;
        {
            const std::lock_guard guard(m_lock);
            // Inserting before the first entry that is not earlier keeps the queue sorted even
            // when blocks arrive out of time order, and update() relies on that to stop at the
            // first entry not yet due.
            const auto at = std::find_if(m_entries.begin(), m_entries.end(),
                                         [&](const spectrum_entry& e) { return e.time >= entry.time; });
            m_entries.insert(at, entry);
        }
        // At 192000 bytes per second a block lasts about 0.0107 s.
        time += static_cast<double>(block_bytes) / bytes_per_second;
    }
}

bool audio_spectrum::smooth(const spectrum_entry& target)
{
    bool changed = false;
    for (int i = 0; i < bands; ++i) {
        int& l = m_levels[i];
        int& r = m_levels[bands + i];
        if (l == target.left[i] && r == target.right[i])
            continue;
        // A quarter of the target plus three quarters of the old level, in whole numbers: toward
        // silence, 100 goes to 75, 56, 42 and on down to 0.
        l = (target.left[i] + 3 * l) / 4;
        r = (3 * r + target.right[i]) / 4;
        changed = true;
    }
    return changed;
}

bool audio_spectrum::update(double t)
{
    const std::lock_guard guard(m_lock);
    // With nothing queued the target is an all-zero entry, so the bars sink instead of freezing.
    if (m_entries.empty())
        return smooth(spectrum_entry{});
    bool changed = false;
    // A late tick applies each overdue entry in turn, oldest first. Entries still in the future
    // leave the levels as they are.
    while (!m_entries.empty() && m_entries.front().time <= t) {
        changed = smooth(m_entries.front());
        m_entries.pop_front();
    }
    return changed;
}

void audio_spectrum::clear()
{
    const std::lock_guard guard(m_lock);
    m_entries.clear();
}

std::array<int, 64> audio_spectrum::levels() const
{
    const std::lock_guard guard(m_lock);
    return m_levels;
}

std::deque<spectrum_entry> audio_spectrum::entries() const
{
    const std::lock_guard guard(m_lock);
    return m_entries;
}

void audio_spectrum::draw(spectrum_painter_i& painter, const pix::recti& r, int opacity) const
{
    const std::lock_guard guard(m_lock);
    const tables& t = table();
    const int w = r.right - r.left;
    const int s = std::clamp(w / 33, 3, 16);
    const int h = (r.bottom - r.top) / 2;
    const int middle = (r.top + r.bottom) / 2;
    // The bars are centred 1 to 32 steps from x0 in a field 33 steps wide, itself centred in `r`.
    // A width of 660 gives the largest step, 16, a field of 528 and a margin of 66.
    const double x0 = r.left + (w - 33.0 * s) / 2;
    std::array<pix::recti, bands> rects{};
    std::array<bar_color, bands> colours{};
    for (int b = 0; b < bands; ++b) {
        const int left = m_levels[b];
        const int right = m_levels[bands + b];
        const int sum = left + right;
        const double x = x0 + (b + 1) * s;
        const double half_width = (s / 2) * (1 + sum / 1200);
        // The left channel rises from the middle line and the right one hangs below it; a level of
        // 400 spans the full half height.
        rects[b] = {static_cast<int>(std::lround(x - half_width)),
                    static_cast<int>(std::lround(middle - left * h * 0.0025)),
                    static_cast<int>(std::lround(x + half_width)),
                    static_cast<int>(std::lround(middle + right * h * 0.0025))};
        const int bar_opacity = te::mul_div(100 + sum / 8, opacity, 255);
        const int i = std::clamp(50 + 2 * b + static_cast<int>(0.0475 * sum), 0, 255);
        // Adding 256 keeps the index from going negative: i = 50 less 64 is -14, which reads entry
        // 242. The three components read the same wave a quarter period apart.
        const auto component = [&](int index) { return static_cast<float>(t.palette[(index + 256) % 256] & 0xFF) / 255; };
        colours[b] = {component(i), component(i - 32), component(i - 64), static_cast<float>(bar_opacity) / 255};
        if (rects[b].bottom - rects[b].top > 1)
            painter.draw_shadow(rects[b], 8, opacity / 2);
    }
    // A second pass, so that no bar is covered by a neighbour's shadow.
    for (int b = 0; b < bands; ++b)
        painter.draw_shaded_rect(rects[b], colours[b]);
}

}  // namespace te
