// metadata/file_type.cpp: the extension table and its lookup.
#include "metadata/file_type.h"

#include "foundation/text.h"

#include <cstring>
#include <initializer_list>
#include <array>

namespace te {
namespace {

// An extension or name of up to 8 bytes, ASCII letters lowered, packed into
// one number (first byte lowest): the table's key. Longer texts and texts
// with bytes beyond ASCII are in no row and pack to 0.
std::uint64_t pack_lowered(const char* text)
{
    std::uint64_t packed = 0;
    for (int i = 0; text[i] != 0; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (i == 8 || c >= 0x80)
            return 0;
        packed |= std::uint64_t(c >= 'A' && c <= 'Z' ? c + 32 : c) << (8 * i);
    }
    return packed;
}

// The packed extensions in an open-addressed table, at most a third full:
// a look-up is a multiplication and mostly one probe. Queries that ask for
// a file kind look up every item's name.
class type_table {
public:
    // Files `type` under `key` (not 0) unless the key is filed already.
    void emplace(std::uint64_t key, file_type type)
    {
        std::size_t at = slot_of(key);
        while (m_keys[at] != 0 && m_keys[at] != key)
            at = (at + 1) % slots;
        if (m_keys[at] == key)
            return;
        m_keys[at] = key;
        m_types[at] = type;
    }

    // The type filed under `key`, or null.
    const file_type* find(std::uint64_t key) const
    {
        if (key == 0)
            return nullptr;
        for (std::size_t at = slot_of(key); m_keys[at] != 0; at = (at + 1) % slots)
            if (m_keys[at] == key)
                return &m_types[at];
        return nullptr;
    }

private:
    static constexpr std::size_t slots = 512;
    static std::size_t slot_of(std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 55); }

    std::array<std::uint64_t, slots> m_keys{};
    std::array<file_type, slots> m_types{};
};

struct table_rows {
    file_kind kind;
    std::uint32_t flags;
    file_reader reader;
    std::initializer_list<const char*> extensions;
};

// The rows are data: 3g2 is audio while 3gp is video, mp4a is video, and
// several raw formats (dc2, drf, dsc, ...) carry no raw flag.
type_table build_table()
{
    constexpr std::uint32_t raw = file_type::raw;
    constexpr std::uint32_t xmp = file_type::embeds_xmp;
    constexpr std::uint32_t mp4 = file_type::mp4_family;
    constexpr file_reader content = file_reader::by_content;
    constexpr file_reader container = file_reader::container;
    const table_rows rows[] = {
        {file_kind::photo, 0, content,
         {"bmp", "dc2", "drf", "dsc", "erf", "exr", "fff", "hdr", "ia", "ico", "iff", "iiq",
          "j2c", "j2k", "jif", "jp2", "kc2", "koa", "lbm", "mdc", "mng", "nrw", "pbm", "pcd",
          "pct", "pcx", "pfm", "pgm", "pic", "pict", "ppm", "ptx", "qtk", "ras", "rdc", "rwz",
          "sgi", "sti", "targa", "tga", "wap", "wbm", "wbmp", "webp", "xbm", "xpm"}},
        {file_kind::photo, raw, file_reader::camera_raw,
         {"3fr", "arw", "cr2", "cr3", "crw", "dcr", "k25", "kdc", "mef", "mos", "mrw", "nef",
          "orf", "pef", "pxn", "raf", "raw", "rw", "rw2", "rwl", "sr2", "srf", "srw", "x3f"}},
        {file_kind::photo, xmp, content,
         {"gif", "giff", "jpe", "jpeg", "jpg", "jpx", "png", "psd", "tif", "tiff"}},
        {file_kind::photo, raw | xmp, file_reader::camera_raw, {"dng"}},
        {file_kind::video, 0, container,
         {"3gp", "divx", "dv", "m2p", "m2t", "m2v", "mkv", "mpe", "mpeg", "mpeg4", "mpg", "mts",
          "mxf", "ogm", "ogv", "ogx", "tod", "ts", "vob", "web", "webm"}},
        {file_kind::video, xmp, file_reader::avi, {"avi"}},
        {file_kind::video, xmp, file_reader::embedded_xmp, {"asf", "flv", "wmv"}},
        {file_kind::video, xmp | mp4, file_reader::mp4, {"f4v", "m4v", "mov", "mp4", "mp4a", "mp4v"}},
        {file_kind::audio, 0, container,
         {"3g2", "aac", "ape", "flac", "it", "m2a", "mka", "mod", "mpc", "oga", "ogg", "s3m",
          "spx", "tta", "wav", "wv", "xm"}},
        {file_kind::audio, xmp, file_reader::mp3, {"mp3"}},
        {file_kind::audio, xmp, file_reader::embedded_xmp, {"wma"}},
        {file_kind::audio, xmp | mp4, file_reader::mp4, {"m4a", "m4b", "m4p", "m4r"}},
        {file_kind::playlist, 0, content, {"asx", "m3u", "pls", "wp"}},
        {file_kind::xmp_sidecar, 0, content, {"xmp"}},
        {file_kind::thumbnail_sidecar, 0, file_reader::thumbnail_sidecar, {"thm"}},
        {file_kind::subtitles, 0, content, {"srt"}},
    };
    type_table table;
    for (const table_rows& row : rows)
        for (const char* extension : row.extensions)
            table.emplace(pack_lowered(extension), file_type{row.kind, row.flags, row.reader});
    return table;
}

const type_table& table()
{
    static const type_table built = build_table();
    return built;
}

}  // namespace

file_type file_type::find(const char* path_or_name)
{
    if (str::is_empty(path_or_name))
        return {};
    const char* slash = std::strrchr(path_or_name, '/');
    const char* name = slash ? slash + 1 : path_or_name;
    const char* dot = std::strrchr(name, '.');
    const type_table& types = table();
    if (dot && dot[1] != 0)
        if (const file_type* found = types.find(pack_lowered(dot + 1)))
            return *found;
    const file_type* whole = types.find(pack_lowered(name));
    return whole ? *whole : file_type{};
}

}  // namespace te
