// metadata/photo_scanner.h: one pass over an encoded photo (a file or an
// embedded picture) that names its format, reads its pixel size without
// decoding, and locates its metadata blocks (EXIF, IPTC, XMP) and its embedded
// thumbnail. Blocks are recorded as offset and size in the scanned source; a
// block is only ever recorded when it lies wholly inside the source. The scan
// never fails: a malformed structure or a failed read ends that part of the
// scan and keeps what was found before. Pure function of its input, any
// thread.
#pragma once

#include "metadata/byte_source.h"
#include "metadata/photo_format.h"
#include "metadata/tiff_directory.h"

#include <cstdint>
#include <span>
#include <vector>

namespace prop {

class photo_scanner {
public:
    // Scans `source` (bounded reads only). A source of 16 bytes or less
    // leaves every member zero.
    explicit photo_scanner(const te::byte_source_i& source);

    // Scans bytes held in memory; the same as scanning a memory source.
    explicit photo_scanner(std::span<const std::uint8_t> bytes);

    photo_scanner(const photo_scanner&) = delete;
    photo_scanner& operator=(const photo_scanner&) = delete;

    pix::format_code type = pix::format_none;
    std::uint32_t width = 0;   // pixels
    std::uint32_t height = 0;  // pixels
    int bits = 0;              // JPEG sample precision or BMP bits per pixel
    int components = 0;        // JPEG component count
    std::uint8_t frame = 0;    // JPEG frame marker: 0xC0 baseline, 0xC1 extended, 0xC2 progressive, 0xC3 lossless...
    bool adobe = false;        // a JPEG APP14 "Adobe" segment (its CMYK is stored inverted)
    bool webp = false;         // a RIFF file of form "WEBP"
    // JPEG: the offset of the first segment that is neither APPn nor a
    // comment, where the coded picture (tables, frame, scans) begins; 0
    // when the walk did not reach one.
    std::uint64_t coded_picture = 0;

    te::byte_block thumbnail;  // an encoded preview picture (starts with a known format)
    te::byte_block exif;       // a TIFF structure, maybe preceded by "Exif" and two zero bytes
    // The payload of each JPEG APP13 segment, in file order; of a TIFF its
    // IPTC block (tag 33723), else its Photoshop image resources (34377).
    std::vector<te::byte_block> iptc;
    te::byte_block xmp;        // the XMP packet (in JPEG with its namespace header)

private:
    void scan(const te::byte_window& data);
    void scan_jpeg(const te::byte_window& data);
    void scan_jpeg_segment(const te::byte_window& data, std::uint8_t marker, std::uint64_t p,
                           std::uint64_t length);
    void find_exif_thumbnail(const te::byte_window& data);
    void scan_bmp(const te::byte_window& data);
    void scan_png(const te::byte_window& data);
    void scan_tiff(const te::byte_window& data);
    void scan_tiff_entry(const te::byte_window& tiff, const te::tiff_entry& e, te::byte_block& candidate);
    void scan_gif(const te::byte_window& data);
    void scan_riff(const te::byte_window& data);
};

}  // namespace prop
