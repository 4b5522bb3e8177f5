// media/av_packet.h: one compressed packet of a media file (an FFmpeg
// AVPacket that owns its data) with its kind: 0 for a packet read from the
// file, 2 for a flush marker, a packet without data that a seek queues so
// that the decoder drops what it holds, 3 for a drain marker, a packet
// without data queued at the end of the input so that the decoder gives up
// the frames it still holds back. Packets are moved, never copied, so
// each packet's data has exactly one owner. One thread at a time.
#pragma once

struct AVPacket;

namespace te {

class av_packet {
public:
    static constexpr int kind_data = 0;
    static constexpr int kind_flush = 2;
    static constexpr int kind_drain = 3;

    // An empty packet (no data, size 0) of kind 0. Throws std::bad_alloc.
    av_packet();
    ~av_packet();
    // Takes the other's packet and kind; the other is left empty, kind 0.
    av_packet(av_packet&& other) noexcept;
    av_packet& operator=(av_packet&& other) noexcept;
    av_packet(const av_packet&) = delete;
    av_packet& operator=(const av_packet&) = delete;

    // A flush marker for the stream `stream_index`.
    static av_packet flush_marker(int stream_index);
    // A drain marker for the stream `stream_index`.
    static av_packet drain_marker(int stream_index);

    AVPacket* get() const { return m_packet; }
    AVPacket* operator->() const { return m_packet; }
    int kind = kind_data;

private:
    AVPacket* m_packet = nullptr;
};

}  // namespace te
