// metadata/exif_visitor.cpp: the EXIF directory walk, entry accessors and
// in-place patches.
//
// Texts reach a property set as UTF-8 only. Entry texts are read as:
//  1. the XP tags (0x9C9B-0x9C9F, BYTE or UNDEFINED): UTF-16 little-endian,
//     which is how they are always written, whatever the block's order;
//  2. a value beginning "UNICODE" (the character code of UserComment):
//     UTF-16 after the 8-byte code, in the block's byte order, up to the
//     first zero unit;
//  3. a value beginning "ASCII", or a UserComment whose 8-byte code is all
//     NULs (undefined): the bytes after the code up to the first NUL, as
//     UTF-8 when they are, else Latin-1. Padding is never taken for UTF-16;
//  4. any other value: UTF-8 when the bytes are valid UTF-8 without NULs
//     inside; else UTF-16 little-endian when they look like it (even count,
//     most units ASCII characters, NUL padding left out of the count); else
//     Latin-1 for ASCII entries; else "?".
#include "metadata/exif_visitor.h"

#include "foundation/text.h"
#include "metadata/exif_tags.h"
#include "metadata/tiff_directory.h"
#include "metadata/tiff_header.h"

#include <algorithm>
#include <cstring>

namespace prop::exif {

namespace {

using te::exif_tag;
using te::tiff_type;

// Texts longer than this are cut: the string pool takes at most 1 MiB.
constexpr std::uint64_t max_text_bytes = 65536;
// The size of the character code that opens a UserComment.
constexpr std::size_t character_code_size = 8;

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

// The UTF-16 units of `bytes` up to the first zero unit, as UTF-8.
std::string utf16_until_nul(std::span<const std::uint8_t> bytes, bool big_endian)
{
    std::size_t end = 0;
    while (end + 1 < bytes.size() && (bytes[end] != 0 || bytes[end + 1] != 0))
        end += 2;
    return from_utf16(bytes.first(end), big_endian);
}

std::string_view as_chars(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The bytes up to the first NUL, trimmed, as UTF-8 (Latin-1 when not UTF-8).
std::string text_until_nul(std::span<const std::uint8_t> bytes)
{
    const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return trimmed(str::utf8_or_latin1(as_chars(bytes.first(static_cast<std::size_t>(nul - bytes.begin())))));
}

bool is_plain_utf8(std::span<const std::uint8_t> bytes)
{
    const str::text_range text = str::trim(str::text_range(as_chars(bytes)));
    return str::is_valid_utf8(text.begin, text.size()) && std::memchr(text.begin, 0, text.size()) == nullptr;
}

// Little-endian UTF-16 text has a zero high byte for every ASCII character.
// Units that are zero altogether (NUL padding) count neither way, so that an
// 8-bit text followed by NULs never passes for UTF-16.
bool looks_like_utf16le(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return false;
    std::size_t ascii_units = 0;
    std::size_t other_units = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            continue;
        (bytes[i + 1] == 0 ? ascii_units : other_units) += 1;
    }
    return ascii_units > 0 && ascii_units >= other_units;
}

std::string decode_8bit(std::span<const std::uint8_t> bytes, std::uint16_t type)
{
    if (is_plain_utf8(bytes))
        return trimmed(as_chars(bytes));
    if (looks_like_utf16le(bytes))
        return from_utf16(bytes, /*big_endian=*/false);
    if (type == tiff_type::ascii)
        return trimmed(str::latin1_to_utf8(as_chars(bytes)));
    return "?";
}

bool begins_with(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool has_undefined_character_code(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= character_code_size
        && std::all_of(bytes.begin(), bytes.begin() + character_code_size, [](std::uint8_t b) { return b == 0; });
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
    ifd_reader(const te::byte_window& block, const prop::exif::visitor& visit)
        : m_walk(block), m_visit(visit)
    {
    }

    // Reads the directory at `offset` and, recursively, its sub-directories;
    // returns where its next-directory number stands (none when refused).
    std::optional<std::uint64_t> read_directory(std::uint64_t offset, int kind)
    {
        return m_walk.read_directory(offset, [&](const te::tiff_entry& t) {
            exif_dir_entry e{kind, m_walk.tiff(), t.offset, t.tag, t.type, t.count, &m_text_budget};
            if (e.type == 0 || e.type >= 12 || e.count == 0 || !e.value_fits())
                return;
            dispatch(e);
        });
    }

private:
    void dispatch(exif_dir_entry& e)
    {
        switch (e.tag) {
        case exif_tag::exif_ifd:
        case exif_tag::interop_ifd:
            // What the thumbnail's directory points to describes the thumbnail.
            read_directory(e.value_u32(), e.kind == exif_dir_entry::thumbnail_kind ? e.kind : exif_dir_entry::main_kind);
            return;
        case exif_tag::gps_ifd: read_directory(e.value_u32(), exif_dir_entry::gps_kind); return;
        case exif_tag::maker_note: read_maker_note(e); return;
        case exif_tag::thumbnail_offset:
        case exif_tag::thumbnail_length: return;
        case exif_tag::make: m_make = e.get_text(); break;
        default: break;
        }
        m_visit(e);
    }

    void read_maker_note(const exif_dir_entry& e)
    {
        if (!m_walk.tiff().contains(e.value_offset(), 4) || is_foreign_maker_note(e)
            || !equals_ignoring_case(m_make, "Canon"))
            return;
        read_directory(e.value_offset(), exif_dir_entry::canon_kind);
    }

    te::tiff_walk m_walk;
    const prop::exif::visitor& m_visit;
    std::string m_make;  // the text of Make, for the maker-note test
    std::uint64_t m_text_budget = prop::exif::max_walk_text_bytes;
};

// Where a patch writes one number: the offset in the bytes, its width
// (2 for SHORT, 4 for LONG) and the block's byte order.
struct number_slot {
    std::uint64_t at = 0;
    std::uint64_t width = 0;
    bool big_endian = false;
    std::uint32_t value = 0;
};

// Writes the 32-bit `value` at `at` in the given byte order.
void write_number(std::span<std::uint8_t> bytes, std::uint64_t at, bool big_endian, std::uint32_t value)
{
    for (std::uint64_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (big_endian ? 3 - i : i)));
}

// Which directories a patch writes into.
enum class patched { main, main_and_thumbnail };

bool is_patched(int kind, patched where)
{
    return kind == exif_dir_entry::main_kind
           || (where == patched::main_and_thumbnail && kind == exif_dir_entry::thumbnail_kind);
}

// Visits `bytes` and writes the value chosen by `value_of` (none: leave it)
// into every SHORT or LONG entry of the `where` directories that it names;
// returns the number of values written.
int patch(std::span<std::uint8_t> bytes, patched where,
          const std::function<std::optional<std::uint32_t>(std::uint16_t)>& value_of)
{
    std::vector<number_slot> slots;
    prop::exif::visit(std::span<const std::uint8_t>(bytes), [&](exif_dir_entry& e) {
        const std::uint64_t width = e.type == tiff_type::short_int ? 2 : e.type == tiff_type::long_int ? 4 : 0;
        if (!is_patched(e.kind, where) || width == 0)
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

std::optional<std::vector<std::uint8_t>> exif_dir_entry::text_data(std::uint64_t limit) const
{
    if (!text_budget)
        return data(limit);
    if (*text_budget == 0)
        return std::nullopt;
    const std::uint64_t allowed = std::min(limit, *text_budget);
    *text_budget -= std::min(allowed, value_size());
    return data(allowed);
}

std::string exif_dir_entry::get_text() const
{
    const bool xp = tag >= exif_tag::first_xp && tag <= exif_tag::last_xp;
    if (type != tiff_type::ascii && type != tiff_type::undefined && !(xp && type == tiff_type::byte))
        return "?";
    const auto bytes = text_data(max_text_bytes);
    if (!bytes)
        return {};
    const std::span<const std::uint8_t> value(*bytes);
    if (xp)
        return from_utf16(value, /*big_endian=*/false);
    if (value.size() > 7 && begins_with(value, "UNICODE"))
        return value.size() <= 9 ? std::string() : utf16_until_nul(value.subspan(character_code_size), block.big_endian);
    const bool ascii_code = value.size() > 5 && begins_with(value, "ASCII");
    if (ascii_code || (tag == exif_tag::user_comment && has_undefined_character_code(value)))
        return value.size() <= character_code_size ? std::string() : text_until_nul(value.subspan(character_code_size));
    return decode_8bit(value, type);
}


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
    const auto next_number = reader.read_directory(*ifd0, exif_dir_entry::main_kind);
    const auto ifd1 = next_number ? tiff->u32(*next_number) : std::nullopt;
    if (ifd1 && *ifd1 != 0)
        reader.read_directory(*ifd1, exif_dir_entry::thumbnail_kind);
}

void visit(std::span<const std::uint8_t> bytes, const visitor& visit)
{
    const te::memory_source source(bytes);
    prop::exif::visit(te::whole(source), visit);
}

int patch_rating(std::span<std::uint8_t> bytes, int rating)
{
    const auto stars = static_cast<std::uint32_t>(std::clamp(rating, 0, 5));
    return patch(bytes, patched::main_and_thumbnail, [&](std::uint16_t tag) -> std::optional<std::uint32_t> {
        if (tag == exif_tag::rating)
            return stars;
        if (tag == exif_tag::rating_percent)
            return stars * 20;
        return std::nullopt;
    });
}

int patch_gps(std::span<std::uint8_t> bytes, const gps_position& position)
{
    constexpr std::uint16_t rational = 5;
    struct write {
        std::uint64_t at;
        bool big_endian;
        std::uint16_t tag;
    };
    std::vector<write> writes;
    prop::exif::visit(std::span<const std::uint8_t>(bytes), [&](exif_dir_entry& e) {
        if (e.kind != exif_dir_entry::gps_kind || !e.value_fits())
            return;
        const bool reference = (e.tag == exif_tag::latitude_ref || e.tag == exif_tag::longitude_ref)
                               && e.type == tiff_type::ascii && e.count >= 2;
        const bool coordinate = (e.tag == exif_tag::latitude || e.tag == exif_tag::longitude) && e.type == rational
                                && e.count == 3;
        if (reference || coordinate)
            writes.push_back({e.block.base + e.value_offset(), e.block.big_endian, e.tag});
    });
    for (const write& w : writes) {
        switch (w.tag) {
        case exif_tag::latitude_ref:
            bytes[w.at] = position.south ? 'S' : 'N';
            bytes[w.at + 1] = 0;
            break;
        case exif_tag::longitude_ref:
            bytes[w.at] = position.west ? 'W' : 'E';
            bytes[w.at + 1] = 0;
            break;
        default: {
            const std::uint32_t* dms = w.tag == exif_tag::latitude ? position.latitude : position.longitude;
            for (std::uint64_t i = 0; i < 3; ++i) {
                write_number(bytes, w.at + 8 * i, w.big_endian, dms[i]);
                write_number(bytes, w.at + 8 * i + 4, w.big_endian, 1);
            }
        }
        }
    }
    return static_cast<int>(writes.size());
}

int patch_dates(std::span<std::uint8_t> bytes, std::string_view text)
{
    constexpr std::size_t date_length = 19;
    if (text.size() != date_length)
        return 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> writes;  // value offset, value size
    prop::exif::visit(std::span<const std::uint8_t>(bytes), [&](exif_dir_entry& e) {
        const bool date = e.tag == exif_tag::date_time || e.tag == exif_tag::date_time_original
                          || e.tag == exif_tag::date_time_digitized;
        if (is_patched(e.kind, patched::main_and_thumbnail) && date && e.type == tiff_type::ascii
            && e.count > date_length
            && e.value_fits())
            writes.emplace_back(e.block.base + e.value_offset(), e.value_size());
    });
    for (const auto& [at, size] : writes) {
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), size, std::uint8_t{0});
        std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return static_cast<int>(writes.size());
}

int patch_orientation_and_size(std::span<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height)
{
    return patch(bytes, patched::main, [&](std::uint16_t tag) -> std::optional<std::uint32_t> {
        switch (tag) {
        case exif_tag::orientation: return 1;
        case exif_tag::pixel_x: return width;
        case exif_tag::pixel_y: return height;
        default: return std::nullopt;
        }
    });
}

int patch_orientation(std::span<std::uint8_t> bytes, int orientation)
{
    const auto value = static_cast<std::uint32_t>(orientation);
    return patch(bytes, patched::main, [&](std::uint16_t tag) -> std::optional<std::uint32_t> {
        return tag == exif_tag::orientation ? std::optional(value) : std::nullopt;
    });
}

namespace {

void write_u32(std::span<std::uint8_t> bytes, std::uint64_t at, bool big_endian, std::uint32_t value)
{
    for (std::uint64_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (big_endian ? 3 - i : i)));
}

// Zeros the thumbnail bytes that the directory at `ifd1` names.
void clear_thumbnail_bytes(const te::byte_window& tiff, std::span<std::uint8_t> bytes, std::uint64_t ifd1)
{
    const auto count = tiff.u16(ifd1);
    std::optional<std::uint32_t> start;
    std::optional<std::uint32_t> length;
    for (std::uint64_t i = 0; count && i < *count; ++i) {
        const std::uint64_t entry = ifd1 + 2 + 12 * i;
        const auto tag = tiff.u16(entry);
        const auto type = tiff.u16(entry + 2);
        const auto value = type == tiff_type::short_int ? std::optional<std::uint32_t>(tiff.u16(entry + 8))
                                                        : tiff.u32(entry + 8);
        if (tag == exif_tag::thumbnail_offset)
            start = value;
        else if (tag == exif_tag::thumbnail_length)
            length = value;
    }
    if (start && length && tiff.contains(*start, *length))
        std::memset(bytes.data() + tiff.base + *start, 0, *length);
}

}  // namespace

bool drop_thumbnail(std::span<std::uint8_t> bytes)
{
    const te::memory_source source(bytes);
    const auto tiff = te::open_tiff(te::whole(source));
    if (!tiff)
        return false;
    const auto ifd0 = tiff->u32(4);
    const auto count = ifd0 ? tiff->u16(*ifd0) : std::nullopt;
    if (!count)
        return false;
    const std::uint64_t link = std::uint64_t{*ifd0} + 2 + 12 * std::uint64_t{*count};
    const auto ifd1 = tiff->u32(link);
    if (!ifd1 || *ifd1 == 0)
        return false;
    clear_thumbnail_bytes(*tiff, bytes, *ifd1);
    write_u32(bytes, tiff->base + link, tiff->big_endian, 0);
    return true;
}

}  // namespace prop::exif
