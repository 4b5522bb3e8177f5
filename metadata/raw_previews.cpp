// metadata/raw_previews.cpp: the walk over a raw file's directories for its
// previews.
#include "metadata/raw_previews.h"

#include "metadata/exif_tags.h"
#include "metadata/photo_scanner.h"
#include "metadata/tiff_directory.h"
#include "metadata/tiff_header.h"

#include <algorithm>

namespace te {
namespace {

// The tags of a directory that describe its picture.
enum raw_tag : std::uint16_t {
    new_subfile_type = 0xFE,
    bits_per_sample = 0x102,
    compression = 0x103,
    photometric = 0x106,
    strip_offsets = 0x111,
    samples_per_pixel = 0x115,
    rows_per_strip = 0x116,
    strip_byte_counts = 0x117,
    planar_configuration = 0x11C,
    sub_ifds = 0x14A,
    dng_version = 0xC612,
};

constexpr std::uint16_t tiff_ifd_type = 13;  // an offset of a directory, stored as a LONG
constexpr std::uint32_t compression_none = 1;
constexpr std::uint32_t compression_old_jpeg = 6;
constexpr std::uint32_t compression_jpeg = 7;
constexpr std::uint32_t photometric_rgb = 2;
constexpr std::uint32_t photometric_cfa = 32803;
constexpr std::uint32_t photometric_linear_raw = 34892;
constexpr std::uint32_t reduced_resolution = 1;

// SubIFDs followed from one directory (cameras write two or three).
constexpr std::uint32_t max_sub_ifds = 8;

// A range of another source, read as a source of its own (a preview's JPEG
// stream, scanned for its frame header).
class range_source final : public byte_source_i {
public:
    range_source(const byte_source_i& source, byte_block range) : m_source(source), m_range(range) {}
    std::uint64_t size() const override { return m_range.size; }
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        return range_fits(offset, out.size(), m_range.size) && m_source.read(m_range.offset + offset, out);
    }

private:
    const byte_source_i& m_source;
    byte_block m_range;
};

// The index-th number of a SHORT, LONG or IFD entry; none past its count,
// for other types, or when unreadable.
std::optional<std::uint32_t> number_of(const byte_window& tiff, const tiff_entry& e, std::uint32_t index)
{
    const bool is_short = e.type == tiff_type::short_int;
    if (index >= e.count || (!is_short && e.type != tiff_type::long_int && e.type != tiff_ifd_type))
        return std::nullopt;
    const std::uint64_t size = is_short ? 2 : 4;
    std::uint64_t values = e.offset + 8;
    if (size * e.count > 4) {
        const auto at = tiff.u32(values);
        if (!at)
            return std::nullopt;
        values = *at;
    }
    if (is_short) {
        const auto n = tiff.u16(values + size * index);
        return n ? std::optional<std::uint32_t>(*n) : std::nullopt;
    }
    return tiff.u32(values + size * index);
}

// What one directory says of its picture.
struct directory_facts {
    std::uint32_t subfile_type = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t compression = compression_none;
    std::uint32_t photometric = 0;
    std::uint32_t samples = 1;
    std::uint32_t rows_per_strip = 0;  // 0: all rows in one strip
    std::uint32_t planar = 1;
    bool eight_bits = true;  // every sample 8 bits
    std::uint64_t jpeg_offset = 0;  // JPEGInterchangeFormat
    std::uint64_t jpeg_length = 0;
    std::optional<tiff_entry> offsets;
    std::optional<tiff_entry> byte_counts;
    std::optional<tiff_entry> sub_ifds;
    bool dng = false;
};

void note_entry(const byte_window& tiff, const tiff_entry& e, directory_facts& facts)
{
    const std::uint32_t first = number_of(tiff, e, 0).value_or(0);
    switch (e.tag) {
    case new_subfile_type: facts.subfile_type = first; break;
    case exif_tag::image_width: facts.width = first; break;
    case exif_tag::image_length: facts.height = first; break;
    case compression: facts.compression = first; break;
    case photometric: facts.photometric = first; break;
    case samples_per_pixel: facts.samples = first; break;
    case rows_per_strip: facts.rows_per_strip = first; break;
    case planar_configuration: facts.planar = first; break;
    case exif_tag::thumbnail_offset: facts.jpeg_offset = first; break;
    case exif_tag::thumbnail_length: facts.jpeg_length = first; break;
    case strip_offsets: facts.offsets = e; break;
    case strip_byte_counts: facts.byte_counts = e; break;
    case sub_ifds: facts.sub_ifds = e; break;
    case dng_version: facts.dng = true; break;
    case bits_per_sample:
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(e.count, 4); ++i)
            facts.eight_bits = facts.eight_bits && number_of(tiff, e, i) == 8u;
        break;
    default: break;
    }
}

// The JPEG stream of `block` as a preview: an 8-bit baseline, extended or
// progressive frame of 1 or 3 components; none for anything else.
std::optional<raw_preview> jpeg_preview(const byte_window& tiff, byte_block block)
{
    if (block.size <= 16 || !tiff.contains(block.offset, block.size))
        return std::nullopt;
    const range_source stream(*tiff.source, {tiff.base + block.offset, block.size});
    const prop::photo_scanner header(stream);
    const bool decodable = header.frame == 0xC0 || header.frame == 0xC1 || header.frame == 0xC2;
    if (header.type != pix::format_jpeg || !decodable || header.bits != 8
        || (header.components != 1 && header.components != 3) || header.width == 0 || header.height == 0
        || header.width > max_preview_side || header.height > max_preview_side)
        return std::nullopt;
    raw_preview p;
    p.kind = raw_preview::coding::jpeg;
    p.width = header.width;
    p.height = header.height;
    p.strips = {{tiff.base + block.offset, block.size}};
    return p;
}

// The one strip of a directory's strip entries; empty when there are more
// or they cannot be read.
byte_block single_strip(const byte_window& tiff, const directory_facts& facts)
{
    if (!facts.offsets || !facts.byte_counts || facts.offsets->count != 1 || facts.byte_counts->count != 1)
        return {};
    return {number_of(tiff, *facts.offsets, 0).value_or(0), number_of(tiff, *facts.byte_counts, 0).value_or(0)};
}

// The uncompressed RGB picture of a directory as a preview: every strip
// holds its rows and lies in the structure; none otherwise.
std::optional<raw_preview> rgb_preview(const byte_window& tiff, const directory_facts& facts)
{
    if (facts.photometric != photometric_rgb || facts.samples != 3 || !facts.eight_bits || facts.planar != 1
        || facts.width == 0 || facts.height == 0 || facts.width > max_preview_side || facts.height > max_preview_side
        || !facts.offsets || !facts.byte_counts)
        return std::nullopt;
    const std::uint32_t rows =
        facts.rows_per_strip == 0 ? facts.height : std::min(facts.rows_per_strip, facts.height);
    const std::uint64_t strips = (std::uint64_t{facts.height} + rows - 1) / rows;
    if (strips > max_preview_strips || facts.offsets->count != strips || facts.byte_counts->count != strips)
        return std::nullopt;
    raw_preview p;
    p.kind = raw_preview::coding::rgb;
    p.width = facts.width;
    p.height = facts.height;
    p.rows_per_strip = rows;
    const std::uint64_t row_bytes = std::uint64_t{facts.width} * 3;
    for (std::uint32_t i = 0; i < strips; ++i) {
        const std::uint64_t strip_rows = std::min<std::uint64_t>(rows, facts.height - std::uint64_t{i} * rows);
        const auto offset = number_of(tiff, *facts.offsets, i);
        const auto stored = number_of(tiff, *facts.byte_counts, i);
        const std::uint64_t needed = strip_rows * row_bytes;
        if (!offset || !stored || *stored < needed || !tiff.contains(*offset, needed))
            return std::nullopt;
        p.strips.push_back({tiff.base + *offset, needed});
    }
    return p;
}

// The preview a directory holds; none when it holds the sensor data or a
// picture a thumbnail cannot read.
std::optional<raw_preview> preview_of(const byte_window& tiff, const directory_facts& facts, bool dng)
{
    if ((dng && facts.subfile_type != reduced_resolution) || facts.photometric == photometric_cfa
        || facts.photometric == photometric_linear_raw)
        return std::nullopt;
    if (facts.jpeg_offset != 0)
        if (auto p = jpeg_preview(tiff, {facts.jpeg_offset, facts.jpeg_length}))
            return p;
    if (facts.compression == compression_old_jpeg || facts.compression == compression_jpeg)
        return jpeg_preview(tiff, single_strip(tiff, facts));
    if (facts.compression == compression_none)
        return rgb_preview(tiff, facts);
    return std::nullopt;
}

// One walk over the directories of a TIFF structure.
class preview_walk {
public:
    explicit preview_walk(const byte_window& tiff) : m_tiff(tiff), m_walk(tiff) {}

    // Reads the chain from IFD 0 and the SubIFDs of each directory in it.
    std::vector<raw_preview> run()
    {
        std::optional<std::uint64_t> at = m_tiff.u32(4);
        for (bool first = true; at && *at != 0; first = false) {
            directory_facts facts;
            if (!read(*at, facts))
                break;
            if (first)
                m_dng = facts.dng;
            add(facts);
            read_sub_ifds(facts);
            at = m_walk.next_directory(*at);
        }
        return std::move(m_previews);
    }

private:
    // Reads the directory at `offset` into `facts`; false when the walk
    // refuses it.
    bool read(std::uint64_t offset, directory_facts& facts)
    {
        return m_walk.read_directory(offset, [&](const tiff_entry& e) { note_entry(m_tiff, e, facts); }).has_value();
    }

    void read_sub_ifds(const directory_facts& parent)
    {
        if (!parent.sub_ifds)
            return;
        for (std::uint32_t i = 0; i < std::min(parent.sub_ifds->count, max_sub_ifds); ++i) {
            const auto offset = number_of(m_tiff, *parent.sub_ifds, i);
            directory_facts facts;
            if (offset && *offset != 0 && read(*offset, facts))
                add(facts);
        }
    }

    void add(const directory_facts& facts)
    {
        if (auto p = preview_of(m_tiff, facts, m_dng))
            m_previews.push_back(std::move(*p));
    }

    byte_window m_tiff;
    tiff_walk m_walk;
    bool m_dng = false;
    std::vector<raw_preview> m_previews;
};

}  // namespace

std::uint64_t raw_preview::byte_count() const
{
    std::uint64_t total = 0;
    for (const byte_block& strip : strips)
        total += strip.size;
    return total;
}

std::vector<raw_preview> find_raw_previews(const byte_source_i& source)
{
    if (source.size() <= 16)
        return {};
    const auto tiff = open_tiff(whole(source));
    if (!tiff)
        return {};
    return preview_walk(*tiff).run();
}

std::optional<std::size_t> choose_raw_preview(const std::vector<raw_preview>& previews, std::uint32_t box_width,
                                              std::uint32_t box_height)
{
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < previews.size(); ++i) {
        const raw_preview& p = previews[i];
        if (p.width < box_width && p.height < box_height)
            continue;
        const std::uint64_t pixels = std::uint64_t{p.width} * p.height;
        if (!chosen || pixels < std::uint64_t{previews[*chosen].width} * previews[*chosen].height)
            chosen = i;
    }
    return chosen;
}

}  // namespace te
