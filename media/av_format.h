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

#include "foundation/no_copy.h"

#include <cstdint>
#include <memory>

struct AVFormatContext;
struct AVIOContext;
struct AVStream;

namespace te {
class byte_source_i;
class file_path;
}  // namespace te
namespace prop {
class set;
}

class av_format : public te::no_copy {
public:
    av_format();
    ~av_format() override;

    // Closes what is open, then opens `path` for demuxing. False, with
    // nothing open, when the file cannot be read or no allowed demuxer
    // accepts it.
    [[nodiscard]] bool open(const te::file_path& path);

    // Writes the container's properties into `set`: its tags, each video and
    // audio stream's properties, the bit rate text and the duration. Does
    // nothing when nothing is open.
    void scan_properties(prop::set& set) const;

    // The container's stream count, duration and metadata dictionary into
    // `set` (keys compared case-insensitively, texts trimmed).
    static void read_properties(prop::set& set, const AVFormatContext* context);

    // One video or audio stream's codec parameters into `set`; other stream
    // kinds set nothing.
    static void read_stream_properties(prop::set& set, const AVStream* stream);

    // The demuxer; null while nothing is open.
    AVFormatContext* context = nullptr;

private:
    void close();

    struct reader;  // the open file and the read position of the I/O context
    std::unique_ptr<reader> m_reader;
    AVIOContext* m_io = nullptr;
};
