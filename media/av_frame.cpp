// media/av_frame.cpp: owned FFmpeg frames.
#include "media/av_frame.h"

#include "media/ffmpeg_library.h"

#include <new>
#include <utility>

namespace te {

// Each object keeps its own AVFrame for life and moves only hand over its contents, so a
// moved-from frame stays usable.
av_frame::av_frame() : m_frame(ff::av_frame_alloc())
{
    if (m_frame == nullptr)
        throw std::bad_alloc();
}

av_frame::~av_frame()
{
    ff::av_frame_free(&m_frame);
}

av_frame::av_frame(av_frame&& other) noexcept : av_frame()
{
    *this = std::move(other);
}

av_frame& av_frame::operator=(av_frame&& other) noexcept
{
    // av_frame_move_ref overwrites its destination without releasing it, so the old buffers must
    // go first.
    ff::av_frame_unref(m_frame);
    ff::av_frame_move_ref(m_frame, other.m_frame);
    kind = std::exchange(other.kind, kind_data);
    return *this;
}

}  // namespace te
