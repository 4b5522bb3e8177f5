// metadata/media_tables.h: the fixed name tables of the media scanner.
// Video codecs by four-character code, MP4 audio sample-entry codes, WAVE
// format tags, the ID3v1 genre list and the texts of an audio format. Codes
// are te::fourcc values: the four characters in file order, as they stand
// in RIFF and MP4 files ("avc1" is 'a' | 'v' << 8 | 'c' << 16 | '1' << 24).
// The tables are constant data; every function is pure and thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace prop {

class media_tables {
public:
    // The codec name of the first video row with this code; null when none has it.
    static const char* video_codec(std::uint32_t code);

    // The codec name of the first MP4 audio row with this code; null when none has it.
    static const char* mp4_audio_codec(std::uint32_t code);

    // The codec name of a WAVE format tag; null when the table lacks the tag.
    static const char* wave_codec(std::uint16_t tag);

    // The genre name of an index; indexes outside 0..126 are clamped into it
    // (126 is "Unknown").
    static const char* genre(std::int64_t index);

    // The number of genre names (127).
    static constexpr int genre_count = 127;

    // The bit-depth text followed by the channel text, e.g. "16bit stereo";
    // `bits` may be empty, a channel count without a name adds nothing.
    static std::string audio_format(std::string_view bits, int channels);

    // The characters of a code in file order with zero bytes left out; the
    // text of a code no table knows.
    static std::string code_text(std::uint32_t code);
};

}  // namespace prop
