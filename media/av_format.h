// media/av_format.h: a media file opened for FFmpeg's demuxers, and the
// mapping of FFmpeg's container and stream facts into properties.
//
// FFmpeg reads only the one file it was given: the bytes come through the
// program's own I/O context (bounded reads of the file), no protocol may be
// opened ("protocol_whitelist" is "none"), only the demuxers the program
// plays are allowed, and every nested open (a concat script, a playlist, a
// DASH manifest naming other files) is refused. An `av_format` belongs to one
// thread at a time.
#pragma once

#include "foundation/file_path.h"
#include "foundation/no_copy.h"
#include "media/av_packet.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVStream;

namespace prop {
class set;
}

namespace te {

class av_format : public te::no_copy {
public:
    av_format();
    ~av_format() override;

    // Closes what is open, then opens `path` for demuxing, loading FFmpeg's
    // libraries on first use (media/ffmpeg_library.h). Fails, with nothing
    // open, when they cannot be loaded (the details go to the log), the
    // file cannot be read or no allowed demuxer accepts it.
    platform::result<void> open(const te::file_path& path);

    // Seeks every stream to the last key frame at or before `target`
    // seconds, so that decoding on from there reaches the target however far
    // apart the key frames are; when FFmpeg finds none there (a target
    // before the first key frame), to the nearest one. A successful seek
    // clears at_end(). Fails when nothing is open or FFmpeg refuses.
    platform::result<void> seek(double target);

    // The next packet of any stream (kind 0). Fails at the end of the file
    // (ENODATA; then at_end() is set, and every further call fails so
    // without reading until a seek succeeds), on a read error (EIO), and
    // when nothing is open (EBADF).
    platform::result<av_packet> read_packet();

    // True when the last read or seek met the end of the file.
    bool at_end() const { return m_at_end; }

    // The file that is open; empty when none is.
    const te::file_path& path() const { return m_path; }

    // Writes the container's properties into `set`: its tags, each video and
    // audio stream's properties, the bit rate text and the duration. Does
    // nothing when nothing is open.
    void scan_properties(prop::set& set) const;

    // The bit rate as shown: the low 32 bits rounded to a coarse step
    // (prop::round_size), at least 1024, in whole kbit/s, Mbit/s or Gbit/s
    // of 1024-based units ("100kbit/s" for 128000).
    static std::string bit_rate_text(std::int64_t bit_rate);

    // The container's stream count, duration and metadata dictionary into
    // `set` (keys compared case-insensitively, texts trimmed).
    static void read_properties(prop::set& set, const AVFormatContext* context);

    // One video or audio stream's codec parameters into `set`; other stream
    // kinds set nothing.
    static void read_stream_properties(prop::set& set, const AVStream* stream);

    // The demuxer; null while nothing is open.
    AVFormatContext* context = nullptr;

    // Closes the file and frees the demuxer; the path becomes empty.
    void close();

private:
    void read_stream_tags(prop::set& set) const;

    struct reader;  // the open file and the read position of the I/O context
    std::unique_ptr<reader> m_reader;
    AVIOContext* m_io = nullptr;
    te::file_path m_path;
    bool m_at_end = false;
};

}  // namespace te
