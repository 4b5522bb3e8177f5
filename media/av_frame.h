// media/av_frame.h: one decoded picture or stretch of sound (an FFmpeg
// AVFrame that owns its buffers) with the kind of the packet it came from;
// kind 2 marks the empty frame a decoder queues where a seek broke the
// stream, kind 3 the empty frame it queues after the last frame of the
// input. Frames are moved, never copied. One thread at a time.
#pragma once

struct AVFrame;

namespace te {

class av_frame {
public:
    static constexpr int kind_data = 0;
    static constexpr int kind_flush = 2;
    static constexpr int kind_end = 3;

    // An empty frame of kind 0. Throws std::bad_alloc.
    av_frame();
    ~av_frame();
    // Takes the other's buffers and kind; the other is reset, kind 0.
    av_frame(av_frame&& other) noexcept;
    av_frame& operator=(av_frame&& other) noexcept;
    av_frame(const av_frame&) = delete;
    av_frame& operator=(const av_frame&) = delete;

    AVFrame* get() const { return m_frame; }
    AVFrame* operator->() const { return m_frame; }
    int kind = kind_data;

private:
    AVFrame* m_frame = nullptr;
};

}  // namespace te
