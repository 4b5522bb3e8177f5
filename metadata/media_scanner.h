// metadata/media_scanner.h: tags and technical properties of video and audio
// files, read without decoding them.
//
// MP3 files are read through their ID3 tag (v2.3 and v2.4 frames, else the
// ID3v1 block in the last 128 bytes) and the first MPEG audio frame header;
// AVI files through their RIFF chunks; the MP4/QuickTime family through its
// box tree. Each reader has the shape of te::format_reader and is listed in
// the registry of media/format_readers.h. Results go into a `prop::set` and,
// for cover art, a `pix::image`.
//
// Every reader works on the bounded byte source of its input (never a memory
// map), whether it reads a file or bytes in memory (tests, fuzzing). Outside
// sizes are 64-bit and checked before use; every read may fail; a malformed
// structure or a failed read ends its own walk and what was read before it
// stays in the set. Text in Latin-1 or UTF-16 is converted to UTF-8 on the
// way in. Stateless; any thread.
#pragma once

#include "foundation/string_pool.h"
#include "metadata/format_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pix {
class image;
}
namespace prop {
class set;
}

namespace prop {

class media_scanner {
public:
    // The ID3 reader (te::format_reader): the ID3v2.3 or v2.4 frames, else
    // the ID3v1 block; fails only for an extended header shorter than 6
    // bytes.
    static platform::result<void> read_mp3(const te::reader_input& input, pix::image& cover, prop::set& set);

    // The RIFF chunk walk (te::format_reader); fails, naming the chunk's
    // offset, when it met a malformed chunk or a read failed (an empty file
    // is a success). Reads no picture.
    static platform::result<void> read_avi(const te::reader_input& input, pix::image& cover, prop::set& set);

    // The box walk (te::format_reader); fails, naming the box's offset, when
    // the top level is malformed or a read failed (an empty file is a
    // success).
    static platform::result<void> read_mp4(const te::reader_input& input, pix::image& cover, prop::set& set);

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

}  // namespace prop
