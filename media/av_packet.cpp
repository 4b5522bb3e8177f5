// media/av_packet.cpp: owned FFmpeg packets.
#include "media/av_packet.h"

#include "media/ffmpeg_library.h"

#include <new>
#include <utility>

namespace te {

// Each object keeps its own AVPacket for life; moves hand over its contents, and markers are
// packets with only a stream index and a kind.
av_packet::av_packet() : m_packet(ff::av_packet_alloc())
{
    if (m_packet == nullptr)
        throw std::bad_alloc();
}

av_packet::~av_packet()
{
    ff::av_packet_free(&m_packet);
}

av_packet::av_packet(av_packet&& other) noexcept : av_packet()
{
    *this = std::move(other);
}

av_packet& av_packet::operator=(av_packet&& other) noexcept
{
    // av_packet_move_ref overwrites its destination, so data still held must be released first.
    ff::av_packet_unref(m_packet);
    ff::av_packet_move_ref(m_packet, other.m_packet);
    // The source becomes an ordinary empty packet, so a marker is never delivered twice.
    kind = std::exchange(other.kind, kind_data);
    return *this;
}

av_packet av_packet::flush_marker(int stream_index)
{
    av_packet marker;
    marker.m_packet->stream_index = stream_index;
    marker.kind = kind_flush;
    return marker;
}

av_packet av_packet::drain_marker(int stream_index)
{
    av_packet marker;
    marker.m_packet->stream_index = stream_index;
    marker.kind = kind_drain;
    return marker;
}

}  // namespace te
