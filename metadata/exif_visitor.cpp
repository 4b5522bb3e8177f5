// metadata/exif_visitor.cpp: the EXIF directory walk, entry accessors and
// in-place patches.
//
// Texts reach a property set as UTF-8 only. Entry texts are read as:
//  1. the XP tags (0x9C9B-0x9C9F, BYTE or UNDEFINED): UTF-16 little-endian,
//     which is how they are always written, whatever the block's order;
//  2. a value beginning "UNICODE" (UserComment): UTF-16 after the 8-byte
//     header, in the block's byte order;
//  3. a value beginning "ASCII" (UserComment): the bytes after the 8-byte
//     header, read as in 4;
//  4. any other value: UTF-8 when the bytes are valid UTF-8 without NULs
//     inside; else UTF-16 little-endian when they look like it (even count,
//     most high bytes zero); else Latin-1 for ASCII entries; else "?".
#include "metadata/exif_visitor.h"

#include "foundation/text.h"
#include "metadata/tiff_header.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t tag_make = 271;
constexpr std::uint16_t tag_thumbnail_offset = 513;
constexpr std::uint16_t tag_thumbnail_length = 514;
constexpr std::uint16_t tag_exif_ifd = 34665;
constexpr std::uint16_t tag_gps_ifd = 34853;
constexpr std::uint16_t tag_interop_ifd = 40965;
constexpr std::uint16_t tag_maker_note = 37500;
constexpr std::uint16_t tag_orientation = 274;
constexpr std::uint16_t tag_rating = 0x4746;
constexpr std::uint16_t tag_rating_percent = 0x4749;
constexpr std::uint16_t tag_pixel_x = 40962;
constexpr std::uint16_t tag_pixel_y = 40963;
constexpr std::uint16_t first_xp_tag = 0x9C9B;
constexpr std::uint16_t last_xp_tag = 0x9C9F;

constexpr std::uint16_t type_byte = 1;
constexpr std::uint16_t type_ascii = 2;
constexpr std::uint16_t type_short = 3;
constexpr std::uint16_t type_long = 4;
constexpr std::uint16_t type_undefined = 7;

constexpr std::size_t max_directories = 32;
// Texts longer than this are cut: the string pool takes at most 1 MiB.
constexpr std::uint64_t max_text_bytes = 65536;

std::string trimmed(std::string_view text)
{
    return str::trim(str::text_range(text)).str();
}

std::string from_utf16(std::span<const std::uint8_t> bytes, bool big_endian)
{
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint8_t a = bytes[2 * i];
        const std::uint8_t b = bytes[2 * i + 1];
        units[i] = static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
    }
    return trimmed(str::utf16_data_to_utf8(units));
}

std::string_view as_chars(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool is_plain_utf8(std::span<const std::uint8_t> bytes)
{
    const str::text_range text = str::trim(str::text_range(as_chars(bytes)));
    return str::is_valid_utf8(text.begin, text.size()) && std::memchr(text.begin, 0, text.size()) == nullptr;
}

// Little-endian UTF-16 text has a zero high byte for every ASCII character.
bool looks_like_utf16le(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return false;
    std::size_t zero_high = 0;
    for (std::size_t i = 1; i < bytes.size(); i += 2)
        zero_high += bytes[i] == 0;
    return zero_high * 2 >= bytes.size() / 2;
}

std::string decode_8bit(std::span<const std::uint8_t> bytes, std::uint16_t type)
{
    if (is_plain_utf8(bytes))
        return trimmed(as_chars(bytes));
    if (looks_like_utf16le(bytes))
        return from_utf16(bytes, /*big_endian=*/false);
    if (type == type_ascii)
        return trimmed(str::latin1_to_utf8(as_chars(bytes)));
    return "?";
}

bool begins_with(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// A maker note of another manufacturer, by its signature.
bool is_foreign_maker_note(const exif_dir_entry& e)
{
    if (e.value_size() <= 7)
        return false;
    const auto head = e.block.bytes(e.value_offset(), 8, 8);
    if (!head)
        return false;
    for (const std::string_view sig : {std::string_view("OLYMP\0", 6), std::string_view("SANYO\0", 6),
                                       std::string_view("EPSON\0", 6), std::string_view("Nikon\0", 6),
                                       std::string_view("OLYMPUS\0", 8)}) {
        if (begins_with(*head, sig))
            return true;
    }
    return false;
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

class ifd_reader {
public:
    ifd_reader(const te::byte_window& block, const metadata_exif::visitor& visit)
        : m_block(block), m_visit(visit)
    {
    }

    // Reads the directory at `offset` and, recursively, its sub-directories.
    void read_directory(std::uint64_t offset, int kind)
    {
        if (!m_block.contains(offset, 2) || m_seen.size() >= max_directories)
            return;
        if (std::find(m_seen.begin(), m_seen.end(), offset) != m_seen.end())
            return;
        m_seen.push_back(offset);
        const std::uint16_t count = *m_block.u16(offset);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t at = offset + 2 + 12 * std::uint64_t{i};
            if (!m_block.contains(at, 12))
                return;
            exif_dir_entry e{kind, m_block, at, *m_block.u16(at), *m_block.u16(at + 2), *m_block.u32(at + 4)};
            if (e.type == 0 || e.type >= 12 || e.count == 0 || !e.value_fits())
                continue;
            dispatch(e);
        }
    }

private:
    void dispatch(exif_dir_entry& e)
    {
        switch (e.tag) {
        case tag_exif_ifd:
        case tag_interop_ifd: read_directory(e.value_u32(), exif_dir_entry::main_kind); return;
        case tag_gps_ifd: read_directory(e.value_u32(), exif_dir_entry::gps_kind); return;
        case tag_maker_note: read_maker_note(e); return;
        case tag_thumbnail_offset:
        case tag_thumbnail_length: return;
        case tag_make: m_make = e.get_text(); break;
        default: break;
        }
        m_visit(e);
    }

    void read_maker_note(const exif_dir_entry& e)
    {
        if (!m_block.contains(e.value_offset(), 4) || is_foreign_maker_note(e) || !equals_ignoring_case(m_make, "Canon"))
            return;
        read_directory(e.value_offset(), exif_dir_entry::canon_kind);
    }

    te::byte_window m_block;
    const metadata_exif::visitor& m_visit;
    std::vector<std::uint64_t> m_seen;  // directory offsets read in this walk
    std::string m_make;                 // the text of Make, for the maker-note test
};

// Where a patch writes one number: the offset in the bytes, its width
// (2 for SHORT, 4 for LONG) and the block's byte order.
struct number_slot {
    std::uint64_t at = 0;
    std::uint64_t width = 0;
    bool big_endian = false;
    std::uint32_t value = 0;
};

// Visits `bytes` and writes the value chosen by `value_of` (none: leave it)
// into every main-directory SHORT or LONG entry it names; returns the
// number of values written.
int patch(std::span<std::uint8_t> bytes, const std::function<std::optional<std::uint32_t>(std::uint16_t)>& value_of)
{
    std::vector<number_slot> slots;
    metadata_exif::visit(std::span<const std::uint8_t>(bytes), [&](exif_dir_entry& e) {
        const std::uint64_t width = e.type == type_short ? 2 : e.type == type_long ? 4 : 0;
        if (e.kind != exif_dir_entry::main_kind || width == 0)
            return;
        if (const auto value = value_of(e.tag))
            slots.push_back({e.block.base + e.value_offset(), width, e.block.big_endian, *value});
    });
    for (const number_slot& slot : slots) {
        for (std::uint64_t i = 0; i < slot.width; ++i) {
            const std::uint64_t shift = 8 * (slot.big_endian ? slot.width - 1 - i : i);
            bytes[slot.at + i] = static_cast<std::uint8_t>(slot.value >> shift);
        }
    }
    return static_cast<int>(slots.size());
}

}  // namespace

std::uint64_t exif_dir_entry::value_size() const
{
    return std::uint64_t{count} * te::tiff_type_size(type);
}

std::uint64_t exif_dir_entry::value_offset() const
{
    return value_size() <= 4 ? offset + 8 : value_u32();
}

bool exif_dir_entry::value_fits() const
{
    return block.contains(value_offset(), value_size());
}

std::optional<std::vector<std::uint8_t>> exif_dir_entry::data(std::uint64_t limit) const
{
    if (!value_fits())
        return std::nullopt;
    return block.bytes(value_offset(), std::min(limit, value_size()), limit);
}

std::int16_t exif_dir_entry::get_short(std::uint32_t index) const
{
    const std::uint64_t at = 2 * std::uint64_t{index};
    if (at + 2 > value_size())
        return 0;
    return static_cast<std::int16_t>(block.u16(value_offset() + at).value_or(0));
}

std::uint16_t exif_dir_entry::first_u16() const
{
    return block.u16(offset + 8).value_or(0);
}

std::uint32_t exif_dir_entry::value_u32() const
{
    return block.u32(offset + 8).value_or(0);
}

std::pair<std::uint32_t, std::uint32_t> exif_dir_entry::get_rational(std::uint32_t index) const
{
    const std::uint64_t at = 8 * std::uint64_t{index};
    if (at + 8 > value_size())
        return {0, 0};
    const auto numerator = block.u32(value_offset() + at);
    const auto denominator = block.u32(value_offset() + at + 4);
    if (!numerator || !denominator)
        return {0, 0};
    return {*numerator, *denominator};
}

std::string exif_dir_entry::get_text() const
{
    const bool xp = tag >= first_xp_tag && tag <= last_xp_tag;
    if (type != type_ascii && type != type_undefined && !(xp && type == type_byte))
        return "?";
    const auto bytes = data(max_text_bytes);
    if (!bytes)
        return {};
    const std::span<const std::uint8_t> value(*bytes);
    if (xp)
        return from_utf16(value, /*big_endian=*/false);
    if (value.size() > 7 && begins_with(value, "UNICODE"))
        return value.size() <= 9 ? std::string() : from_utf16(value.subspan(8), block.big_endian);
    if (value.size() > 5 && begins_with(value, "ASCII"))
        return value.size() <= 8 ? std::string() : decode_8bit(value.subspan(8), type_ascii);
    return decode_8bit(value, type);
}

namespace metadata_exif {

void visit(te::byte_window block, const visitor& visit)
{
    if (block.length <= 16)
        return;
    const auto tiff = te::open_tiff(block);
    if (!tiff)
        return;
    ifd_reader reader(*tiff, visit);
    const auto ifd0 = tiff->u32(4);
    if (!ifd0)
        return;
    reader.read_directory(*ifd0, exif_dir_entry::main_kind);
    const auto count = tiff->u16(*ifd0);
    if (!count)
        return;
    const auto ifd1 = tiff->u32(*ifd0 + 2 + 12 * std::uint64_t{*count});
    if (ifd1 && *ifd1 != 0)
        reader.read_directory(*ifd1, exif_dir_entry::main_kind);
}

void visit(std::span<const std::uint8_t> bytes, const visitor& visit)
{
    const te::memory_source source(bytes);
    metadata_exif::visit(te::whole(source), visit);
}

int patch_rating(std::span<std::uint8_t> bytes, int rating)
{
    const auto stars = static_cast<std::uint32_t>(std::clamp(rating, 0, 5));
    return patch(bytes, [&](std::uint16_t tag) -> std::optional<std::uint32_t> {
        if (tag == tag_rating)
            return stars;
        if (tag == tag_rating_percent)
            return stars * 20;
        return std::nullopt;
    });
}

int patch_orientation_and_size(std::span<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height)
{
    return patch(bytes, [&](std::uint16_t tag) -> std::optional<std::uint32_t> {
        switch (tag) {
        case tag_orientation: return 1;
        case tag_pixel_x: return width;
        case tag_pixel_y: return height;
        default: return std::nullopt;
        }
    });
}

}  // namespace metadata_exif
