// metadata/property_key.cpp: the key table, its indexes and the keywords.
#include "metadata/property_key.h"

#include "foundation/text.h"
#include "metadata/picture_size.h"

#include <iterator>
#include <mutex>
#include <utility>

namespace prop {
namespace {

// The rows; the order has no meaning (lookups go through the indexes).
const key table[] = {
    {make_code('s', 'm'), icon::star, "MediaPosition", value_type::integer, preserved},  // 0x6D73
    {make_code('d', 'r'), icon::star, "Random", value_type::text, 0},  // 0x7264
    {make_code('m', 's'), icon::star, "Streams", value_type::integer, summarised},  // 0x736D
    {make_code('m', 'p'), icon::star, "Performer", value_type::text, summarised},  // 0x706D
    {make_code('h', 'c'), icon::star, "Channels", value_type::integer, 0},  // 0x6368
    {make_code('c', 'm'), icon::star, "MediaCategory", value_type::integer, summarised},  // 0x6D63
    {make_code('s', 'e'), icon::star, "EncodingTool", value_type::text, summarised},  // 0x6573
    {make_code('m', 'i'), icon::calendar, "Imported", value_type::date, summarised},  // 0x696D
    {make_code('t', 'a'), icon::star, "AudioFormat", value_type::text, summarised},  // 0x6174
    {make_code('r', 'b'), icon::star, "Bitrate", value_type::text, summarised},  // 0x6272
    {make_code('y', 's'), icon::star, "Synopsis", value_type::text, 0},  // 0x7379
    {make_code('l', 't'), icon::star, "LastThumbnailLoad", value_type::date, preserved},  // 0x746C
    {make_code('n', 's'), icon::star, "LastScan", value_type::date, preserved},  // 0x736E
    {make_code('c', 'v'), icon::video_camera, "VideoCodec", value_type::text, summarised},  // 0x7663
    {make_code('c', 'a'), icon::musical_notes, "AudioCodec", value_type::text, summarised},  // 0x6163
    {make_code('f', 'r'), icon::star, "RawFile", value_type::text, 0},  // 0x7266
    {make_code('k', 'f'), icon::star, "FlickrId", value_type::text, 0},  // 0x666B
    {make_code('i', 'c'), icon::globe, "City", value_type::text, summarised},  // 0x6369
    {make_code('t', 's'), icon::globe, "State", value_type::text, summarised},  // 0x7374
    {make_code('n', 'c'), icon::globe, "Country", value_type::text, summarised},  // 0x636E
    {make_code('d', 'c'), icon::person, "Credit", value_type::text, summarised},  // 0x6364
    {make_code('o', 's'), icon::star, "Source", value_type::text, summarised},  // 0x736F
    {make_code('l', 'c'), icon::star, "cloud_account_id", value_type::text, 0},  // 0x636C
    {make_code('m', 'l'), icon::camera, "Lens", value_type::text, summarised},  // 0x6C6D
    {make_code('3', 'f'), icon::star, "Focal Length 35mm Equivalent", value_type::integer, 0},  // 0x6633
    {make_code('d', 'i'), icon::star, "Id", value_type::text, 0},  // 0x6964
    {make_code('b', 's'), icon::star, "Subtitles", value_type::text, 0},  // 0x7362
    {make_code('s', 'x'), icon::star, "Xmp", value_type::text, 0},  // 0x7873
    {make_code('n', 't'), icon::star, "Thumbnail", value_type::text, 0},  // 0x746E
    {make_code('r', 'o'), icon::star, "orientation", value_type::integer, 0},  // 0x6F72
    {make_code('l', 'f'), icon::star, "FocalLength", value_type::real, summarised},  // 0x666C
    {make_code('t', 'c'), icon::star, "Comment", value_type::text, 0},  // 0x6374
    {make_code('p', 'm'), icon::star, "Megapixels", value_type::real, summarised},  // 0x6D70
    {make_code('r', 'f'), icon::star, "Format", value_type::text, summarised},  // 0x6672
    {make_code('f', 'p'), icon::star, "PixelFormat", value_type::text, summarised},  // 0x7066
    {0, icon::star, "Null", value_type::integer, 0},  // 0x0000
    {make_code('t', 'r'), icon::star, "Rating", value_type::integer, summarised},  // 0x7274
    {make_code('c'), icon::calendar, "Created", value_type::date, summarised},  // 0x0063
    {make_code('m'), icon::calendar, "Modified", value_type::date, summarised},  // 0x006D
    {make_code('s'), icon::star, "Size", value_type::size, summarised},  // 0x0073
    {make_code('u', 'd'), icon::calendar, "Duration", value_type::integer, summarised},  // 0x6475
    {make_code('r', 's'), icon::star, "SampleRate", value_type::integer, summarised},  // 0x7372
    {make_code('s', 'f'), icon::star, "FNumber", value_type::real, summarised},  // 0x6673
    {make_code('s', 'i'), icon::star, "ISO", value_type::integer, summarised},  // 0x6973
    {make_code('i', 'd'), icon::star, "Dimensions", value_type::pair, summarised},  // 0x6469
    {make_code('t', 'e'), icon::camera, "Exposure", value_type::real, summarised},  // 0x6574
    {make_code('p', 'a'), icon::camera, "Aperture", value_type::real, summarised},  // 0x6170
    {make_code('n', 'f'), icon::star, "FileName", value_type::text, 0},  // 0x666E
    {make_code('y', 'l'), icon::globe, "Longitude", value_type::real, 0},  // 0x6C79
    {make_code('x', 'l'), icon::globe, "Latitude", value_type::real, 0},  // 0x6C78
    {make_code('g', 't'), icon::tag, "Tag", value_type::text, summarised | multi_valued},  // 0x7467
    {make_code('t', 't'), icon::star, "Title", value_type::text, 0},  // 0x7474
    {make_code('e', 'd'), icon::star, "Description", value_type::text, 0},  // 0x6465
    {make_code('p', 'c'), icon::person, "Copyright", value_type::text, summarised},  // 0x6370
    {make_code('r', 'a'), icon::performer, "Artist", value_type::text, summarised},  // 0x6172
    {make_code('a', 'a'), icon::performer, "AlbumArtist", value_type::text, summarised},  // 0x6161
    {make_code('l', 'a'), icon::star, "Album", value_type::text, summarised},  // 0x616C
    {make_code('w', 's'), icon::star, "Show", value_type::text, summarised},  // 0x7377
    {make_code('s', 's'), icon::star, "Season", value_type::integer, summarised},  // 0x7373
    {make_code('p', 'e'), icon::star, "Episode", value_type::integer, summarised},  // 0x6570
    {make_code('k', 'd'), icon::star, "Disk", value_type::pair, summarised},  // 0x646B
    {make_code('r', 't'), icon::star, "Track", value_type::pair, 0},  // 0x7472
    {make_code('r', 'y'), icon::calendar, "Year", value_type::integer, summarised},  // 0x7972
    {make_code('o', 'c'), icon::star, "Composer", value_type::text, 0},  // 0x636F
    {make_code('n', 'e'), icon::star, "Encoder", value_type::text, summarised},  // 0x656E
    {make_code('n', 'g'), icon::star, "Genre", value_type::text, summarised},  // 0x676E
    {make_code('b', 'p'), icon::star, "Publisher", value_type::text, summarised},  // 0x7062
    {make_code('a', 'c'), icon::camera, "CameraManufacturer", value_type::text, summarised},  // 0x6361
    {make_code('m', 'c'), icon::camera, "Camera", value_type::text, summarised},  // 0x636D
    {make_code('w', 'i'), icon::star, "PixelWidth", value_type::integer, 0},  // 0x6977
    {make_code('h', 'i'), icon::star, "PixelHeight", value_type::integer, 0},  // 0x6968
};

// The constants below bind to rows by position, so this guard must hold before `&table[70]` can be
// a row. It notices an added or removed row but not two rows that swapped places: that would still
// compile and silently turn, say, `city` into `state`. A new row is therefore easiest to put last,
// with its own constant, and this count raised by one.
static_assert(std::size(table) == 71);

// Synonyms that the query language accepts beside the English names.
struct synonym {
    // Compared with str::icmp, so the letter case here matters only for reading. search_keywords()
    // stores this very pointer as the map's key, not a copy, so the characters must live as long
    // as the process, which string literals do.
    const char* word;
    // Address of a table row, as key identity is address identity; a pointer to a copied row would
    // match no entry of a set.
    const key* target;
};

}  // namespace

// From here on each constant holds the address of one row. A const object at namespace scope is
// private to its file unless it was declared extern before, and the header's extern declarations
// are what let other files link to these. The addresses are fixed before any code runs, so
// initialisers of statics elsewhere can already use them.
const key* const media_position = &table[0];
const key* const random = &table[1];
const key* const streams = &table[2];
const key* const performer = &table[3];
const key* const channels = &table[4];
const key* const media_category = &table[5];
const key* const encoding_tool = &table[6];
const key* const imported = &table[7];
const key* const audio_format = &table[8];
const key* const bitrate = &table[9];
const key* const synopsis = &table[10];
const key* const last_thumbnail_load = &table[11];
const key* const last_scan = &table[12];
const key* const video_codec = &table[13];
const key* const audio_codec = &table[14];
const key* const raw_file = &table[15];
const key* const flickr_id = &table[16];
const key* const city = &table[17];
const key* const state = &table[18];
const key* const country = &table[19];
const key* const credit = &table[20];
const key* const source = &table[21];
const key* const cloud_account_id = &table[22];
const key* const lens = &table[23];
// The row's name is written with blanks, so keys_by_name finds it only with them. The synonym
// "focalLength35mmEquivalent" gives the query language a spelling without blanks.
const key* const focal_length_35mm_equivalent = &table[24];
const key* const id = &table[25];
const key* const subtitles = &table[26];
const key* const xmp = &table[27];
const key* const thumbnail = &table[28];
const key* const orientation = &table[29];
const key* const focal_length = &table[30];
const key* const comment = &table[31];
const key* const megapixels = &table[32];
const key* const format = &table[33];
const key* const pixel_format = &table[34];
// The row with code 0, and what keys_by_code returns for an unknown code. Callers of that function
// test for this address, while those of keys_by_name test for nullptr.
const key* const null = &table[35];
const key* const rating = &table[36];
// Entries under this key are counted twice by counted_values_of: once as they are and once more
// under `year`.
const key* const created = &table[37];
const key* const modified = &table[38];
// Code inside the class `set` has to write prop::size for this key, because the member function
// size() hides the plain name there.
const key* const size = &table[39];
const key* const duration = &table[40];
const key* const sample_rate = &table[41];
const key* const f_number = &table[42];
const key* const iso = &table[43];
// The pair holds two 16-bit numbers, so a side such as 100000 does not fit; set::format_value
// checks the entry against picture_size before it shows it.
const key* const dimensions = &table[44];
const key* const exposure = &table[45];
const key* const aperture = &table[46];
const key* const file_name = &table[47];
const key* const longitude = &table[48];
const key* const latitude = &table[49];
// The one row flagged multi_valued: a set may hold several entries under it, while an insert under
// another key replaces the value already there.
const key* const tag = &table[50];
const key* const title = &table[51];
const key* const description = &table[52];
const key* const copyright = &table[53];
const key* const artist = &table[54];
const key* const album_artist = &table[55];
const key* const album = &table[56];
const key* const show = &table[57];
const key* const season = &table[58];
const key* const episode = &table[59];
const key* const disk = &table[60];
const key* const track = &table[61];
const key* const year = &table[62];
const key* const composer = &table[63];
const key* const encoder = &table[64];
const key* const genre = &table[65];
const key* const publisher = &table[66];
const key* const camera_manufacturer = &table[67];
const key* const camera = &table[68];
// This constant and the next get their extern declarations from picture_size.h, which is why that
// header is included; without it they would be private to this file.
const key* const pixel_width = &table[69];
const key* const pixel_height = &table[70];

namespace {

// Laid over the English names by search_keywords(), where a word here wins over an equal name.
// Words that differ only in case, such as "cameraModel" and "cameramodel", end as one map entry.
// Of these words 36 are new beside the 71 names, which makes the 107 of the finished map. Some
// targets are easy to mistake: "make" leads to `camera` while "cameramake" leads to
// `camera_manufacturer`, "depth" leads to `format`, and "x" is the latitude and "y" the longitude.
const synonym synonyms[] = {
    {"albums", album},
    {"genres", genre},
    {"lenses", lens},
    {"lens", lens},
    {"aperture", aperture},
    {"camera", camera},
    {"cameraModel", camera},
    {"cameramodel", camera},
    {"cameras", camera},
    {"make", camera},
    {"model", camera},
    {"cameraManufacturer", camera_manufacturer},
    {"cameramake", camera_manufacturer},
    {"city", city},
    {"changed", modified},
    {"modified", modified},
    {"updated", modified},
    {"copyright", copyright},
    {"countries", country},
    {"country", country},
    {"created", created},
    {"taken", created},
    {"timeline", created},
    {"when", created},
    {"credit", credit},
    {"credits", credit},
    {"depth", format},
    {"format", format},
    {"comm", comment},
    {"desc", description},
    {"dimensions", dimensions},
    {"exposureTime", exposure},
    {"film", focal_length_35mm_equivalent},
    {"filmEquivalent", focal_length_35mm_equivalent},
    {"focalLength35mmEquivalent", focal_length_35mm_equivalent},
    {"fspot", f_number},
    {"fnumber", f_number},
    {"focalLength", focal_length},
    {"iso", iso},
    {"isospeed", iso},
    {"speed", iso},
    {"latitude", latitude},
    {"x", latitude},
    {"longitude", longitude},
    {"y", longitude},
    {"megapixels", megapixels},
    {"mp", megapixels},
    {"orientation", orientation},
    {"rating", rating},
    {"ratings", rating},
    {"star", rating},
    {"stars", rating},
    {"size", size},
    {"source", source},
    {"state", state},
    {"programme", show},
    {"program", show},
    {"tag", tag},
    {"tagged", tag},
    {"tags", tag},
    {"years", year},
    {"year", year},
};

using name_index = std::map<const char*, const key*, name_less>;

// The base of the other two indexes: keys_by_code walks it and search_keywords copies it. A row
// missing here is thus missing from all three lookups.
const name_index& names()
{
    // A function-local static is initialised exactly once; threads that arrive during the build
    // wait for it, so later reads of the const map need no lock.
    static const name_index index = [] {
        name_index built;
        // The loop variable must stay a reference, because its address is stored as the key's
        // identity. emplace keeps the first of two equal names, so a new row whose name differs
        // from an older one only in case would vanish from the index. Row names must be unique
        // ignoring case.
        for (const key& k : table)
            built.emplace(k.name, &k);
        return built;
    }();
    return index;
}

}  // namespace

// The map takes two words as equal when neither is below the other, so "ISO" and "iso" are one
// entry. There is no null test here; keys_by_name turns a null away before it searches.
bool name_less::operator()(const char* a, const char* b) const
{
    return str::icmp(a, b) < 0;
}

// The span views the table itself, the Null row included. Loop over it by reference if the address
// is kept, since a copied row is not the key.
std::span<const key> all_keys()
{
    return table;
}

// Knows the English names only: "Album" and "album" are found, while the synonym "albums" gives
// nullptr and has to be looked up through search_keywords().
const key* keys_by_name(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Bound by reference, as a plain `auto` would copy the whole map on every call.
    const auto& index = names();
    const auto found = index.find(name);
    return found == index.end() ? nullptr : found->second;
}

// Codes without a row, for instance from a stored cache, give the Null key, so the result can be
// dereferenced without a test.
const key* keys_by_code(std::uint16_t code)
{
    // Filled from names() rather than from the table, so the first call may build both maps. This
    // cannot loop, as names() needs neither of the other indexes. emplace keeps the first row of a
    // code, hence codes must be unique too.
    static const std::map<std::uint16_t, const key*> index = [] {
        std::map<std::uint16_t, const key*> built;
        for (const auto& [name, k] : names())
            built.emplace(k->code, k);
        return built;
    }();
    // lower_bound gives the first code that is not below the wanted one, which may be a different
    // code. Asked for 0x0064 it stops at 0x006D (Modified), the comparison fails and `null` is
    // returned. Asked for 0x7A00 it reaches the end, which has to be tested before `found` is
    // read.
    const auto found = index.lower_bound(code);
    return found != index.end() && found->first == code ? found->second : null;
}

// Serves the query language with names and synonyms in one map. The returned reference stays valid
// and unchanged after the build, so callers may keep it.
const keyword_map& search_keywords()
{
    // Names go in first and synonyms second, and the order decides who wins. insert_or_assign
    // replaces the target of a word already present but keeps the stored spelling: after {"lens",
    // lens} the map's word still reads "Lens". With emplace a synonym could never redirect an
    // English name.
    static const keyword_map words = [] {
        keyword_map built(names().begin(), names().end());
        for (const synonym& s : synonyms)
            built.insert_or_assign(s.word, s.target);
        return built;
    }();
    return words;
}

}  // namespace prop
