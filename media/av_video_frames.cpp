// media/av_video_frames.cpp: the frame ring's advance and the conversion of
// a frame into packed YUV or BGRA pixels.
#include "media/av_video_frames.h"

#include "media/ffmpeg_library.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace te {

void video_frame_buffer::aligned_free::operator()(std::uint8_t* p) const
{
    // The pixels come from std::aligned_alloc, so they go back through std::free; delete[] would
    // not match that allocation.
    std::free(p);
}

bool video_frame_buffer::reserve(int bytes)
{
    // Converting frame after frame at one size reuses the same block. A change in either direction
    // reallocates, since the comparison is for equality.
    if (pixels && byte_count == bytes)
        return true;
    // The old block goes before the new one is requested, so the two never exist together. If the
    // allocation fails, the buffer is left empty with a count of 0, and the next call tries again.
    pixels.reset();
    byte_count = 0;
    // std::aligned_alloc wants a size that is a multiple of the alignment: 100 bytes become 112,
    // and 0 becomes 16. byte_count keeps the unrounded request, which is what the reuse test above
    // compares.
    const auto rounded = (static_cast<std::size_t>(std::max(bytes, 1)) + 15) & ~std::size_t{15};
    pixels.reset(static_cast<std::uint8_t*>(std::aligned_alloc(16, rounded)));
    if (!pixels)
        return false;
    byte_count = bytes;
    return true;
}

void av_video_frame::release()
{
    const std::lock_guard guard(lock);
    // Unreferencing gives up the picture data but keeps the AVFrame itself, so the entry can take
    // another frame later.
    ff::av_frame_unref(frame.get());
    frame.kind = av_frame::kind_data;
    time = 0;
    width = 0;
    height = 0;
    format = -1;
}

av_video_frames::~av_video_frames()
{
    flush();
    if (m_scaler)
        ff::sws_freeContext(m_scaler);
}

int av_video_frames::count() const
{
    const std::lock_guard guard(m_lock);
    return m_count;
}

int av_video_frames::shown_index() const
{
    const std::lock_guard guard(m_lock);
    return m_shown;
}

bool av_video_frames::advance(double t)
{
    const std::lock_guard guard(m_lock);
    // Drops the shown frame and makes its follower the shown one, wrapping from entry 7 to entry
    // 0. It needs a count of at least 2, or the ring would lose the last picture.
    const auto step = [this] {
        m_entries[m_shown].release();
        m_shown = (m_shown + 1) % size;
        --m_count;
    };
    bool moved = false;
    while (m_count >= 2) {
        const double shown_time = m_entries[m_shown].time;
        const double next_time = m_entries[(m_shown + 1) % size].time;
        // With frames at 0, 0.04 and 0.08 s and t = 0.07, the distances 0.07 against 0.03 and then
        // 0.03 against 0.01 move twice, ending on 0.08. A tie stays on the shown frame, so two
        // equal times never move here and are left to the time limit below.
        if (std::abs(t - shown_time) <= std::abs(t - next_time))
            break;
        step();
        moved = true;
    }
    if (!moved && m_count >= 2) {
        // The time limit moves frames whose times do not order them
        // (repeated or backward timestamps), never a frame that is still ahead.
        const double shown_time = m_entries[m_shown].time;
        const double next_time = m_entries[(m_shown + 1) % size].time;
        // Example: shown 5.0, next 1.0 and t = 5.0. The shown frame is nearest and would hold the
        // ring up, so it is passed once t is more than 0.1 s from the last switch.
        const bool unordered = next_time <= shown_time;
        moved = std::abs(t - m_last_switch) > switch_limit && (unordered || next_time <= t);
        if (moved)
            step();
    }
    if (moved)
        m_last_switch = t;
    return moved;
}

void av_video_frames::flush()
{
    const std::lock_guard guard(m_lock);
    // Each release takes the entry's own lock while the ring's lock is held, which keeps the order
    // ring first, entry second.
    for (auto& e : m_entries)
        e.release();
    m_shown = 0;
    m_count = 0;
    m_last_switch = 0;
}

av_video_frame& av_video_frames::next_entry()
{
    const std::lock_guard guard(m_lock);
    if (m_count == size) {
        // Drop the oldest frame, the shown one, so that the frames stay in
        // one run from the shown entry; the picture on screen stays until
        // the next conversion.
        m_entries[m_shown].release();
        // With shown 2 and count 8, entry 2 is released, shown becomes 3 and count 7, and the
        // index below gives (3 + 7) % 8 = 2: the entry just emptied.
        m_shown = (m_shown + 1) % size;
        m_count = size - 1;
    }
    // The count is not raised here. Until committed() runs, the entry lies outside the run of
    // frames, and another call would return the same one.
    return m_entries[(m_shown + m_count) % size];
}

void av_video_frames::with_shown_frame(const std::function<void(const av_video_frame*)>& f) const
{
    const std::lock_guard guard(m_lock);
    // The lock is recursive, so `f` may call other methods of the ring on this thread. The pointer
    // should not be kept after `f` returns, because the entry can then be released or refilled.
    f(m_count == 0 ? nullptr : &m_entries[m_shown]);
}

double av_video_frames::shown_time() const
{
    const std::lock_guard guard(m_lock);
    return m_count == 0 ? 0.0 : m_entries[m_shown].time;
}

frame_scale choose_frame_scale(pix::sizei frame, pix::sizei target)
{
    // One dimension is enough to call for the larger size. For a 1920 x 1080 frame, a target of
    // 1000 x 500 gives full, 960 x 540 gives half and 480 x 270 gives target.
    if (target.cx > frame.cx / 2 || target.cy > frame.cy / 2)
        return frame_scale::full;
    if (target.cx > frame.cx / 4 || target.cy > frame.cy / 4)
        return frame_scale::half;
    return frame_scale::target;
}

namespace {

bool is_planar_420(int format)
{
    // Both formats have the same plane layout and differ only in sample range. The packers copy
    // the samples as they are, without converting the range.
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

std::uint32_t packed(int y, int u, int v)
{
    // The top byte is opaque alpha, then Y, U and V downwards: 16, 128, 128 packs to 0xFF108080.
    return 0xFF000000u | static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(u) << 8
           | static_cast<std::uint32_t>(v);
}

// Full size: two luma samples share one chroma pair. An odd width leaves the
// last column unwritten.
void pack_full(const AVFrame* f, video_frame_buffer& b)
{
    // Bounded by both the frame and the buffer, so a mismatch between their sizes can neither read
    // nor write past a plane.
    const int rows = std::min(f->height, b.height);
    const int pairs = std::min(f->width, b.width) / 2;
    for (int y = 0; y < rows; ++y) {
        // Rows are found through linesize, which may include padding and may be negative in
        // FFmpeg; the signed, wide multiplication allows for both.
        const std::uint8_t* luma = f->data[0] + static_cast<std::ptrdiff_t>(y) * f->linesize[0];
        // Chroma has half the rows, so luma rows 0 and 1 both read chroma row 0.
        const std::uint8_t* cb = f->data[1] + static_cast<std::ptrdiff_t>(y / 2) * f->linesize[1];
        const std::uint8_t* cr = f->data[2] + static_cast<std::ptrdiff_t>(y / 2) * f->linesize[2];
        auto* out = reinterpret_cast<std::uint32_t*>(b.pixels.get() + static_cast<std::ptrdiff_t>(y) * b.stride);
        for (int x = 0; x < pairs; ++x) {
            out[2 * x] = packed(luma[2 * x], cb[x], cr[x]);
            out[2 * x + 1] = packed(luma[2 * x + 1], cb[x], cr[x]);
        }
    }
}

// Half size: one output pixel per chroma sample, luma averaged over the two
// rows. An odd height leaves the last row out.
void pack_half(const AVFrame* f, video_frame_buffer& b)
{
    // The buffer height is doubled to compare in source rows: a 1081-row frame with a 540-row
    // buffer gives min(1081, 1080) / 2 = 540, so the second luma row read below always exists.
    const int rows = std::min(f->height, 2 * b.height) / 2;
    const int columns = std::min(f->width, 2 * b.width) / 2;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* l0 = f->data[0] + static_cast<std::ptrdiff_t>(2 * y) * f->linesize[0];
        const std::uint8_t* l1 = l0 + f->linesize[0];
        const std::uint8_t* cb = f->data[1] + static_cast<std::ptrdiff_t>(y) * f->linesize[1];
        const std::uint8_t* cr = f->data[2] + static_cast<std::ptrdiff_t>(y) * f->linesize[2];
        auto* out = reinterpret_cast<std::uint32_t*>(b.pixels.get() + static_cast<std::ptrdiff_t>(y) * b.stride);
        // Only the even luma columns are read. The average of the two rows rounds down: 100 and
        // 103 give 101.
        for (int x = 0; x < columns; ++x)
            out[x] = packed((l0[2 * x] + l1[2 * x]) / 2, cb[x], cr[x]);
    }
}

}  // namespace

void av_video_frames::scale_to_bgra(const av_video_frame& entry, video_frame_buffer& buffer)
{
    const AVFrame* f = entry.frame.get();
    // The cached call returns the same context while sizes and formats match; otherwise it frees
    // the old one and makes a new one. Its result must therefore replace m_scaler, even when null,
    // or a freed pointer would remain.
    m_scaler = ff::sws_getCachedContext(m_scaler, entry.width, entry.height, static_cast<AVPixelFormat>(entry.format),
                                    buffer.width, buffer.height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr,
                                    nullptr);
    if (m_scaler == nullptr)
        return;  // the buffer keeps its old pixels
    std::uint8_t* const planes[1] = {buffer.pixels.get()};
    const int strides[1] = {buffer.stride};
    ff::sws_scale(m_scaler, f->data, f->linesize, 0, entry.height, planes, strides);
}

platform::result<void> av_video_frames::copy_to_buffer(const av_video_frame& entry, const frame_sink_i& sink,
                                                       video_frame_buffer& buffer, pix::sizei target)
{
    // Both locks are recursive, so a caller already holding the ring's lock can enter. Together
    // they keep the frame from being replaced during the conversion.
    const std::lock_guard guard(m_lock);
    const std::lock_guard entry_guard(entry.lock);
    target = {std::max(target.cx, 32), std::max(target.cy, 32)};
    const pix::sizei frame{entry.width, entry.height};
    const frame_scale scale = choose_frame_scale(frame, target);
    const pix::sizei out = scale == frame_scale::full   ? frame
                      : scale == frame_scale::half ? pix::sizei{frame.cx / 2, frame.cy / 2}
                                                   : target;
    // The packers can only copy or halve, so a frame going to an arbitrary target size takes the
    // scaler and comes out as BGRA.
    const bool yuv = is_planar_420(entry.format) && sink.supports_packed_yuv() && scale != frame_scale::target;
    // Four bytes a pixel in either layout, rounded up to 16 so that each row starts aligned: 101
    // pixels need 404 bytes and get 416.
    const int stride = (out.cx * 4 + 15) & ~15;
    if (out.cx <= 0 || out.cy <= 0 || !buffer.reserve(stride * out.cy))
        return platform::result<void>::failure(ENOMEM, "no buffer for the video frame");
    buffer.width = out.cx;
    buffer.height = out.cy;
    buffer.stride = stride;
    buffer.packed_yuv = yuv;
    if (entry.frame->data[0] == nullptr)
        return {};
    if (yuv && scale == frame_scale::full)
        pack_full(entry.frame.get(), buffer);
    else if (yuv)
        pack_half(entry.frame.get(), buffer);
    else
        scale_to_bgra(entry, buffer);
    return {};
}

}  // namespace te
