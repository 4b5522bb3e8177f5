// metadata/media_scanner.h: tags and technical properties of video and audio
// files, read without decoding them.
//
// MP3 files are read through their ID3 tag (v2.3 and v2.4 frames, else the
// ID3v1 block in the last 128 bytes) and the first MPEG audio frame header;
// AVI files through their RIFF chunks; the MP4/QuickTime family through its
// box tree; any other file kind that may embed XMP through the XMP toolkit.
// Results go into a `prop::set` and, for cover art, a `pix::image`.
//
// Every reader works on a `te::byte_source_i`: the file forms open the file
// and read bounded ranges from it (never a memory map), the byte forms run
// the same code over memory (tests, fuzzing). Outside sizes are 64-bit and
// checked before use; a malformed structure ends its own walk and what was
// read before it stays in the set. Text in Latin-1 or UTF-16 is converted to
// UTF-8 on the way in. Stateless; any thread.
#pragma once

#include "foundation/string_pool.h"
#include "metadata/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace te {
class file_path;
}
namespace pix {
class image;
}
namespace prop {
class set;
}

class media_scanner {
public:
    // Reads `path` by its extension (any case): mp3, avi or the MP4 family
    // (mov, mp4, m4v, m4a, f4v), or for other kinds that may embed XMP the
    // toolkit's packet. Always stores the extension as `Format` afterwards.
    // True when the chosen reader walked the whole file (false for the XMP
    // route, for other extensions, for an unreadable file and when a reader
    // threw; a throw is logged).
    static bool parse(const te::file_path& path, pix::image& cover, prop::set& set);

    // The ID3 reader on a file; false when it cannot be opened.
    static bool parse_mp3(const te::file_path& path, pix::image& cover, prop::set& set);

    // The RIFF chunk walk on a file; false when it cannot be opened or the
    // walk met a malformed chunk (an empty file gives true).
    static bool parse_avi(const te::file_path& path, prop::set& set);

    // The box walk on a file; false when it cannot be opened or the top
    // level is malformed (an empty file gives true).
    static bool parse_mp4(const te::file_path& path, pix::image& cover, prop::set& set);

    // The ID3 reader over bytes in memory: the whole file's bytes.
    static bool parse_id3(const std::uint8_t* bytes, std::size_t size, pix::image& cover, prop::set& set);

    // The readers over any source. False only where the file forms say so
    // (read_id3: an extended header shorter than 6 bytes).
    static bool read_id3(const te::byte_source_i& source, pix::image& cover, prop::set& set);
    static bool read_avi(const te::byte_source_i& source, prop::set& set);
    static bool read_mp4(const te::byte_source_i& source, pix::image& cover, prop::set& set);

    // The UTF-8 text of one ID3v2 frame's body (`id` is te::fourcc of its
    // four characters); the empty text for an empty or rejected frame or an
    // unknown encoding.
    static str::cached frame_text(std::uint32_t id, const std::uint8_t* bytes, std::size_t size);

    // The video codec name of a four-character code (file order, see
    // media_tables.h), else the code's characters in file order.
    static str::cached codec_name(std::uint32_t code);

    // Adds each piece of `text` between ';' or ',' (outside quotes) as a Tag,
    // trimmed; quote characters are dropped, empty pieces skipped.
    static void split_keywords(std::string_view text, prop::set& set);
};
