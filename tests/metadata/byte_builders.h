// tests/metadata/byte_builders.h: builders of the byte structures that the
// metadata readers parse (TIFF/EXIF directories, JPEG segments, PNG chunks,
// GIF blocks, IPTC records), for the cases that real tools cannot make:
// maker notes, unusual directory layouts, loops, forged offsets and
// truncations.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_bytes {

using bytes = std::vector<std::uint8_t>;

bytes from_text(std::string_view text);
void append(bytes& out, std::string_view text);
void append_u16be(bytes& out, std::uint16_t v);
void append_u32be(bytes& out, std::uint32_t v);

// A TIFF structure laid out as: header, the directories in the order they
// were added (IFD0 first), then the value area. Pointer entries, maker notes
// and next-directory links name directories by index and are resolved when
// the bytes are built.
class tiff_builder {
public:
    explicit tiff_builder(bool big_endian = false) : m_big_endian(big_endian) {}

    // Adds an empty directory and returns its index (the first is IFD0).
    int add_directory();

    tiff_builder& ascii(int dir, std::uint16_t tag, std::string_view text);  // count includes the NUL
    tiff_builder& undefined(int dir, std::uint16_t tag, std::string_view raw, std::uint16_t type = 7);
    tiff_builder& shorts(int dir, std::uint16_t tag, std::initializer_list<std::uint16_t> values);
    tiff_builder& longs(int dir, std::uint16_t tag, std::initializer_list<std::uint32_t> values);
    tiff_builder& rationals(int dir, std::uint16_t tag,
                            std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> values);
    // A LONG entry whose value is the offset of directory `target`.
    tiff_builder& pointer(int dir, std::uint16_t tag, int target);
    // A MakerNote (37500, UNDEFINED) whose value is directory `target`.
    tiff_builder& maker_note(int dir, int target);
    // An entry with a forged value field.
    tiff_builder& raw(int dir, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t field);
    // Makes directory `next` follow `dir` (its next-directory offset).
    tiff_builder& link(int dir, int next);
    // Sets the next-directory offset of `dir` to a raw number.
    tiff_builder& link_raw(int dir, std::uint32_t offset);

    // The bytes; with `exif_prefix`, preceded by "Exif" and two zero bytes.
    bytes build(bool exif_prefix = false) const;

    // Offset of directory `dir` in the built bytes (without a prefix).
    std::uint32_t directory_offset(int dir) const;

private:
    struct entry {
        entry(std::uint16_t t, std::uint16_t ty, std::uint32_t c, bytes v)
            : tag(t), type(ty), count(c), value(std::move(v))
        {
        }
        std::uint16_t tag = 0;
        std::uint16_t type = 0;
        std::uint32_t count = 0;
        bytes value;                          // encoded value bytes
        int target = -1;                      // directory whose offset is the value
        std::optional<std::uint32_t> field;   // forged value field
    };
    struct directory {
        std::vector<entry> entries;
        int next = -1;
        std::optional<std::uint32_t> next_raw;
    };

    tiff_builder& add(int dir, entry e);
    void put16(bytes& out, std::uint16_t v) const;
    void put32(bytes& out, std::uint32_t v) const;

    bool m_big_endian;
    std::vector<directory> m_directories;
};

// A JPEG: SOI, the segments added, then SOS and EOI.
class jpeg_builder {
public:
    jpeg_builder& segment(std::uint8_t marker, const bytes& payload);
    jpeg_builder& segment(std::uint8_t marker, std::string_view payload);
    jpeg_builder& frame(std::uint16_t width, std::uint16_t height, std::uint8_t bits = 8, std::uint8_t components = 3);
    jpeg_builder& exif(const bytes& tiff);          // APP1 "Exif\0\0" + tiff
    jpeg_builder& xmp(std::string_view packet);     // APP1 with the XMP namespace header
    jpeg_builder& raw(const bytes& data);           // bytes as they are
    bytes build() const;

private:
    bytes m_body;
};

// IPTC-IIM record bytes: 0x1C, record, dataset, 16-bit length, value.
void append_iptc(bytes& out, std::uint8_t record, std::uint8_t dataset, std::string_view value);

// 40 bytes that begin like a JPEG picture (FF D8) and end with EOI: what
// the scanner takes for an embedded thumbnail.
bytes thumbnail_bytes();

}  // namespace test_bytes
