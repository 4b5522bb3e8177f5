// tests/metadata/byte_builders.cpp: builders of metadata byte structures.
#include "byte_builders.h"

#include <stdexcept>

namespace test_bytes {

// Assembles TIFF, JPEG and IPTC bytes in memory. The TIFF builder encodes values in its byte order
// as entries are added, but leaves each reference to another directory as an index until build
// works out the offsets from the entry counts. A directory has to be added before entries or links
// are put into it, while a target needs to exist only by the time of build. The JPEG builder
// appends finished segments to one body, which build wraps in a start and an end. Both build
// methods leave their builder unchanged.
bytes from_text(std::string_view text)
{
    return bytes(text.begin(), text.end());
}

void append(bytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void append_u16be(bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void append_u32be(bytes& out, std::uint32_t v)
{
    append_u16be(out, static_cast<std::uint16_t>(v >> 16));
    append_u16be(out, static_cast<std::uint16_t>(v));
}

int tiff_builder::add_directory()
{
    m_directories.emplace_back();
    return static_cast<int>(m_directories.size()) - 1;
}

// Every entry kind ends up here. An index without a directory, a negative one included, makes at()
// throw std::out_of_range.
tiff_builder& tiff_builder::add(int dir, entry e)
{
    m_directories.at(static_cast<std::size_t>(dir)).entries.push_back(std::move(e));
    return *this;
}

void tiff_builder::put16(bytes& out, std::uint16_t v) const
{
    if (m_big_endian) {
        append_u16be(out, v);
        return;
    }
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void tiff_builder::put32(bytes& out, std::uint32_t v) const
{
    if (m_big_endian) {
        append_u32be(out, v);
        return;
    }
    // The low half goes first, so 0x12345678 becomes 78 56 34 12.
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

tiff_builder& tiff_builder::ascii(int dir, std::uint16_t tag, std::string_view text)
{
    bytes value = from_text(text);
    // The NUL is part of the stored value: "N" becomes two bytes with a count of 2.
    value.push_back(0);
    const auto count = static_cast<std::uint32_t>(value.size());
    return add(dir, {tag, 2, count, std::move(value)});
}

// The count is the number of raw bytes, so it is right only for types whose elements are one byte
// wide, such as 1 or 7.
tiff_builder& tiff_builder::undefined(int dir, std::uint16_t tag, std::string_view raw, std::uint16_t type)
{
    return add(dir, {tag, type, static_cast<std::uint32_t>(raw.size()), from_text(raw)});
}

tiff_builder& tiff_builder::shorts(int dir, std::uint16_t tag, std::initializer_list<std::uint16_t> values)
{
    bytes value;
    for (const auto v : values)
        put16(value, v);
    // The count is in elements, not bytes: three shorts have a count of 3 and take 6 bytes, too
    // many for the entry's own field.
    return add(dir, {tag, 3, static_cast<std::uint32_t>(values.size()), std::move(value)});
}

tiff_builder& tiff_builder::longs(int dir, std::uint16_t tag, std::initializer_list<std::uint32_t> values)
{
    bytes value;
    for (const auto v : values)
        put32(value, v);
    return add(dir, {tag, 4, static_cast<std::uint32_t>(values.size()), std::move(value)});
}

tiff_builder& tiff_builder::rationals(int dir, std::uint16_t tag,
                                      std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> values)
{
    bytes value;
    for (const auto& [n, d] : values) {
        put32(value, n);
        put32(value, d);
    }
    return add(dir, {tag, 5, static_cast<std::uint32_t>(values.size()), std::move(value)});
}

// The value stays empty and only the index is kept, so the target may still gain entries, which
// move the directories behind it.
tiff_builder& tiff_builder::pointer(int dir, std::uint16_t tag, int target)
{
    entry e{tag, 4, 1, {}};
    e.target = target;
    return add(dir, std::move(e));
}

tiff_builder& tiff_builder::maker_note(int dir, int target)
{
    // The count of 0 is a placeholder: build replaces it with the byte size of the target
    // directory.
    entry e{37500, 7, 0, {}};
    e.target = target;
    return add(dir, std::move(e));
}

tiff_builder& tiff_builder::raw(int dir, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                                std::uint32_t field)
{
    entry e{tag, type, count, {}};
    // build looks at the forged field before the target and the value, so this number is written
    // as given, in the builder's byte order.
    e.field = field;
    return add(dir, std::move(e));
}

tiff_builder& tiff_builder::link(int dir, int next)
{
    m_directories.at(static_cast<std::size_t>(dir)).next = next;
    return *this;
}

tiff_builder& tiff_builder::link_raw(int dir, std::uint32_t offset)
{
    m_directories.at(static_cast<std::size_t>(dir)).next_raw = offset;
    return *this;
}

// Each directory takes 2 bytes for its entry count, 12 per entry and 4 for the link. With three
// entries in directory 0, directory 1 starts at 8 + 2 + 36 + 4 = 50. An index equal to the number
// of directories gives the end of the last table; a larger one must not be passed.
std::uint32_t tiff_builder::directory_offset(int dir) const
{
    std::uint32_t at = 8;
    for (int i = 0; i < dir; ++i)
        at += 2 + 12 * static_cast<std::uint32_t>(m_directories[static_cast<std::size_t>(i)].entries.size()) + 4;
    return at;
}

bytes tiff_builder::build(bool exif_prefix) const
{
    bytes out;
    append(out, m_big_endian ? "MM" : "II");
    put16(out, 42);
    put32(out, m_directories.empty() ? 0 : directory_offset(0));
    const auto directory_count = static_cast<int>(m_directories.size());
    bytes values;
    // Values too long for their entries start right behind the last table, so their offsets are
    // known before any table is written.
    const std::uint32_t value_area = directory_offset(directory_count);
    for (const directory& d : m_directories) {
        put16(out, static_cast<std::uint16_t>(d.entries.size()));
        for (const entry& e : d.entries) {
            std::uint32_t count = e.count;
            // The note's size is that of its table alone, 18 bytes for one entry. Long values of
            // the note lie in the shared value area and are not counted.
            if (e.tag == 37500 && e.target >= 0)
                count = 2 + 12 * static_cast<std::uint32_t>(m_directories.at(static_cast<std::size_t>(e.target)).entries.size()) + 4;
            put16(out, e.tag);
            put16(out, e.type);
            put32(out, count);
            if (e.field) {
                put32(out, *e.field);
            } else if (e.target >= 0) {
                put32(out, directory_offset(e.target));
            } else if (e.value.size() <= 4) {
                bytes field = e.value;
                // Zeros go after the value, so a short occupies the first two bytes of the field
                // in either byte order.
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            } else {
                put32(out, value_area + static_cast<std::uint32_t>(values.size()));
                values.insert(values.end(), e.value.begin(), e.value.end());
                // Padding keeps the next offset even, as TIFF asks; a 13-byte text takes 14 bytes
                // here, though its count stays 13.
                if (values.size() % 2)
                    values.push_back(0);
            }
        }
        // A raw offset wins over a linked directory whatever the order of the calls; with neither,
        // 0 ends the chain.
        put32(out, d.next_raw ? *d.next_raw : d.next >= 0 ? directory_offset(d.next) : 0);
    }
    out.insert(out.end(), values.begin(), values.end());
    if (!exif_prefix)
        return out;
    // The length is explicit because a view made from the literal alone would stop at the first
    // NUL. Offsets in the block still count from the TIFF header, not from this prefix.
    bytes prefixed = from_text(std::string_view("Exif\0\0", 6));
    prefixed.insert(prefixed.end(), out.begin(), out.end());
    return prefixed;
}

jpeg_builder& jpeg_builder::segment(std::uint8_t marker, const bytes& payload)
{
    // The length field counts its own two bytes, so a payload may have at most 65533.
    if (payload.size() + 2 > 0xFFFF)
        throw std::length_error("segment too long");
    m_body.push_back(0xFF);
    m_body.push_back(marker);
    append_u16be(m_body, static_cast<std::uint16_t>(payload.size() + 2));
    m_body.insert(m_body.end(), payload.begin(), payload.end());
    return *this;
}

jpeg_builder& jpeg_builder::segment(std::uint8_t marker, std::string_view payload)
{
    return segment(marker, from_text(payload));
}

jpeg_builder& jpeg_builder::frame(std::uint16_t width, std::uint16_t height, std::uint8_t bits, std::uint8_t components)
{
    bytes payload{bits};
    // A frame header holds the height before the width, the reverse of the parameters.
    append_u16be(payload, height);
    append_u16be(payload, width);
    payload.push_back(components);
    for (std::uint8_t c = 0; c < components; ++c) {
        payload.push_back(static_cast<std::uint8_t>(c + 1));
        payload.push_back(0x11);
        payload.push_back(0);
    }
    return segment(0xC0, payload);
}

jpeg_builder& jpeg_builder::exif(const bytes& tiff)
{
    // The header is added here, so the block passed in should be built without its own prefix.
    bytes payload = from_text(std::string_view("Exif\0\0", 6));
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return segment(0xE1, payload);
}

jpeg_builder& jpeg_builder::xmp(std::string_view packet)
{
    // The 29 bytes include the NUL that separates the namespace from the packet.
    bytes payload = from_text(std::string_view("http://ns.adobe.com/xap/1.0/\0", 29));
    append(payload, packet);
    return segment(0xE1, payload);
}

jpeg_builder& jpeg_builder::raw(const bytes& data)
{
    m_body.insert(m_body.end(), data.begin(), data.end());
    return *this;
}

bytes jpeg_builder::build() const
{
    bytes out{0xFF, 0xD8};
    out.insert(out.end(), m_body.begin(), m_body.end());
    // The scan header is 8 bytes long with its length field and names one component; two bytes of
    // scan data follow, then EOI.
    const bytes tail{0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x12, 0x34, 0xFF, 0xD9};
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

void append_iptc(bytes& out, std::uint8_t record, std::uint8_t dataset, std::string_view value)
{
    out.push_back(0x1C);
    out.push_back(record);
    out.push_back(dataset);
    append_u16be(out, static_cast<std::uint16_t>(value.size()));
    append(out, value);
}

bytes thumbnail_bytes()
{
    bytes out{0xFF, 0xD8, 0xFF, 0xDB};
    // The filler holds no 0xFF, so no marker can appear before the closing EOI: 38 bytes and the
    // last 2 make 40.
    out.resize(38, 0x55);
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

}  // namespace test_bytes
