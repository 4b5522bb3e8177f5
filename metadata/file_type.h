// metadata/file_type.h: what kind of file a name is, by its extension alone.
//
// One process-wide table maps about 140 lower-case extensions to a kind
// (photo, video, audio, playlist, the three sidecar kinds) and flags (camera
// raw, metadata written inside the file, MP4/QuickTime family). Lookups ignore
// ASCII case. The table is built once, thread-safe, on first use and is only
// read afterwards, so any thread may call find() without a lock.
#pragma once

#include <cstdint>

namespace te {

// What a file is. The values are stored and compared as 32-bit integers; 101
// to 103 are the search classes that match several kinds.
enum class file_kind : std::int32_t {
    other = 0,  // not in the table
    photo = 1,
    video = 2,
    audio = 3,
    playlist = 4,
    xmp_sidecar = 5,
    thumbnail_sidecar = 6,
    subtitles = 7,
    folder = 8,      // never in the table; the kind of folder items
    media = 101,     // search class: photo, video or audio
    playable = 102,  // search class: video or audio
    any = 103,       // search class: every kind
};

// True for the kinds of the media class: photo, video and audio.
constexpr bool is_media_kind(file_kind kind)
{
    return kind == file_kind::photo || kind == file_kind::video || kind == file_kind::audio;
}

// True for the kinds that have a picture of their own: photo and video.
constexpr bool is_pictured_kind(file_kind kind)
{
    return kind == file_kind::photo || kind == file_kind::video;
}

// Which reader reads a file's metadata; the registry of media/format_readers.h
// holds one reader for each. A new format is a reader there and its value here.
enum class file_reader : std::uint8_t {
    by_content = 0,     // a picture recognised by its first bytes (and files the table does not know)
    camera_raw,         // a raw file: its directories, then the sensor picture's size through LibRaw
    thumbnail_sidecar,  // a camera's ".thm" picture, which is its own thumbnail
    mp3,                // ID3 tags and the first MPEG audio frame
    avi,                // RIFF chunks
    mp4,                // the MP4 and QuickTime box tree
    embedded_xmp,       // the packet that the XMP toolkit finds in the file
    container,          // the container's properties through FFmpeg
};

struct file_type {
    static constexpr std::uint32_t raw = 0x1;          // camera raw
    static constexpr std::uint32_t embeds_xmp = 0x2;   // metadata is written inside the file
    static constexpr std::uint32_t mp4_family = 0x8;   // MP4 and QuickTime containers

    file_kind kind = file_kind::other;
    std::uint32_t flags = 0;
    file_reader reader = file_reader::by_content;

    bool is_raw() const { return (flags & raw) != 0; }
    bool can_embed_xmp() const { return (flags & embeds_xmp) != 0; }
    bool is_mp4_family() const { return (flags & mp4_family) != 0; }

    // The table's row for the extension of `path_or_name` (NUL-terminated
    // UTF-8): the text after the last '.' of its last '/'-separated
    // component. When the extension is empty or unknown, the row of the whole
    // last component (a file named "mp4" is a video). {other, 0, by_content}
    // for a null or empty text and for names the table does not know.
    static file_type find(const char* path_or_name);

    friend bool operator==(const file_type&, const file_type&) = default;
};

}  // namespace te
