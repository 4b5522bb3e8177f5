// metadata/property_key.h: the fixed table of the 71 property keys.
//
// Every piece of metadata of a file is one value under one key. A key is a
// row of a constant table that lives for the process; code refers to a key
// by the address of its row, and two keys are the same key exactly when
// their addresses are equal. The 16-bit codes are what the metadata cache
// stores, so they are a file format and never change.
//
// Beside the table: the index by name (case-insensitive), the index by
// code, and the map of search keywords (names plus synonyms) that the query
// language uses for key:value words. All three are built once, thread-safe,
// on first use, and are read-only afterwards; any thread may read them.
#pragma once

#include <cstdint>
#include <map>
#include <span>

namespace prop {

// How the 4-byte value of a key is read.
enum class value_type : std::uint8_t {
    integer = 1,           // signed 32-bit integer
    size = 2,              // 32-bit float holding a byte count
    date = 3,              // signed 32-bit seconds since 2000-01-01 00:00 UTC; 0 = no date
    real = 4,              // 32-bit float
    text = 5,              // interned UTF-8 text (str::cached)
    none = 6,              // no value
    pair = 7,              // two signed 16-bit numbers, the first in the low half
    unsigned_integer = 8,  // unsigned 32-bit integer
};

// Key flag bits.
inline constexpr std::uint32_t summarised = 0x2;    // counted in the value counters
inline constexpr std::uint32_t multi_valued = 0x8;  // one set entry per distinct value
inline constexpr std::uint32_t preserved = 0x40;    // carried over when a file is read again

// Icon numbers of the 16- and 32-pixel icon strips that key rows use.
namespace icon {
inline constexpr int musical_notes = 1;
inline constexpr int camera = 6;
inline constexpr int globe = 29;
inline constexpr int person = 43;
inline constexpr int performer = 99;
inline constexpr int tag = 70;
inline constexpr int star = 67;
inline constexpr int calendar = 72;
inline constexpr int video_camera = 74;
}  // namespace icon

// One row of the key table.
struct key {
    std::uint16_t code;  // two ASCII characters, the first in the low byte
    int icon;            // index into the icon strips (see prop::icon)
    const char* name;    // English name, lives for the process
    value_type type;
    std::uint32_t flags;  // summarised | multi_valued | preserved

    // The three flag bits as questions.
    bool is_summarised() const { return (flags & summarised) != 0; }
    bool is_multi_valued() const { return (flags & multi_valued) != 0; }
    bool is_preserved() const { return (flags & preserved) != 0; }
};

// Builds a key code from its two characters ("la" -> 0x616C).
constexpr std::uint16_t make_code(char first, char second = '\0')
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(first) |
                                      static_cast<unsigned char>(second) << 8);
}

// Case-insensitive order of NUL-terminated names (str::icmp), for the maps.
struct name_less {
    bool operator()(const char* a, const char* b) const;
};

// The search keyword map: word -> key, ordered case-insensitively.
using keyword_map = std::map<const char*, const key*, name_less>;

// All 71 rows, in table order.
std::span<const key> all_keys();

// The key whose name equals `name` ignoring ASCII case, or nullptr (also for
// a null name).
const key* keys_by_name(const char* name);

// The key with `code`; the Null key when no key has it (code 0 is Null's own).
const key* keys_by_code(std::uint16_t code);

// The search keyword map: every English name plus the synonyms of the query
// language (107 words). Built on first use; look words up with find().
const keyword_map& search_keywords();

// The 69 keys named here, one constant per row (PixelWidth and
// PixelHeight are declared in picture_size.h).
extern const key* const media_position;
extern const key* const random;
extern const key* const streams;
extern const key* const performer;
extern const key* const channels;
extern const key* const media_category;
extern const key* const encoding_tool;
extern const key* const imported;
extern const key* const audio_format;
extern const key* const bitrate;
extern const key* const synopsis;
extern const key* const last_thumbnail_load;
extern const key* const last_scan;
extern const key* const video_codec;
extern const key* const audio_codec;
extern const key* const raw_file;
extern const key* const flickr_id;
extern const key* const city;
extern const key* const state;
extern const key* const country;
extern const key* const credit;
extern const key* const source;
extern const key* const cloud_account_id;
extern const key* const lens;
extern const key* const focal_length_35mm_equivalent;
extern const key* const id;
extern const key* const subtitles;
extern const key* const xmp;
extern const key* const thumbnail;
extern const key* const orientation;
extern const key* const focal_length;
extern const key* const comment;
extern const key* const megapixels;
extern const key* const format;
extern const key* const pixel_format;
extern const key* const null;
extern const key* const rating;
extern const key* const created;
extern const key* const modified;
extern const key* const size;
extern const key* const duration;
extern const key* const sample_rate;
extern const key* const f_number;
extern const key* const iso;
extern const key* const dimensions;
extern const key* const exposure;
extern const key* const aperture;
extern const key* const file_name;
extern const key* const longitude;
extern const key* const latitude;
extern const key* const tag;
extern const key* const title;
extern const key* const description;
extern const key* const copyright;
extern const key* const artist;
extern const key* const album_artist;
extern const key* const album;
extern const key* const show;
extern const key* const season;
extern const key* const episode;
extern const key* const disk;
extern const key* const track;
extern const key* const year;
extern const key* const composer;
extern const key* const encoder;
extern const key* const genre;
extern const key* const publisher;
extern const key* const camera_manufacturer;
extern const key* const camera;

}  // namespace prop
