// media/psd_reader.h: Photoshop documents (first bytes "8BPS", version 1):
// their properties without decoding, and their merged composite picture as
// a surface. Layers are skipped.
//
// Read from bytes in memory; every number is big-endian and every read is
// checked against the end. Channels of 1, 8 or 16 bits, raw or PackBits; the
// Bitmap, Grayscale, Duotone, Indexed, RGB, CMYK, Multichannel and Lab modes
// become 8-bit RGB. Sizes are checked in 64 bits before anything is
// allocated, and a picture is decoded only when the remaining bytes can hold
// its planes. The IPTC, EXIF and XMP image resources go to the metadata
// readers. Pure functions over the caller's bytes, any thread.
#pragma once

#include "media/const_buffer.h"
#include "platform/result.h"
#include "media/geometry.h"
#include "foundation/blob.h"
#include "media/surface.h"
#include "metadata/byte_source.h"

#include <cstdint>
#include <span>
#include <stdexcept>

namespace prop {
class set;
}

namespace pix::psd {

// Thrown when the document ends before a part that its header announces.
class truncated : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when `bytes` start with "8BPS".
bool is_psd(const_buffer bytes);

// Writes Dimensions, Megapixels, Format "PSD", PixelFormat (the colour
// mode's name, "RGBA" for RGB with four or more channels) and the properties
// of the IPTC, EXIF and XMP resources into `set`. Fails, with `set`
// unchanged, when the signature or the version (1) is wrong. Throws
// pix::psd::truncated when the header or the image resources end early; what was
// written before stays in `set`.
platform::result<void> read_properties(const_buffer bytes, prop::set& set);

// read_properties over the front of a document in a file: only the bytes
// up to the end of the image resources are read. Fails when the file cannot
// be read or is no version 1 document; throws as read_properties.
platform::result<void> read_properties(const te::byte_source_i& file, prop::set& set);

// The bytes of the document in `file` that decode reads, with the layer
// section left out (its length written as 0): the header, the colour-mode
// data, the image resources and the merged picture, read with positioned
// reads. The whole file when it is no version 1 document or its sections
// do not lie in it (decode then reports it as it would); empty when the
// file cannot be read or is larger than a blob holds.
te::blob load_without_layers(const te::byte_source_i& file);

// read_properties, then the merged picture (no alpha, time 0). With a
// `box` (for a thumbnail), only every nth row and column is read, n the
// largest that keeps the picture at least twice the box's size; an empty
// box reads every pixel. Fails when the signature or version is wrong, or
// the document's depth (32-bit), compression or size cannot be decoded.
// Throws pix::psd::truncated when any section, the row table or a plane
// ends early, with the properties already written.
platform::result<pix::surface> decode(const_buffer bytes, prop::set& set, pix::sizei box = {});

// PackBits over `source`, continuing from one call to the next (a run may go
// on into the next row): fills `out` whole, or throws pix::psd::truncated. A
// header byte of -128 is skipped; -127..-1 repeats the next byte 1 - n
// times; 0..127 copies the next n + 1 bytes.
class packbits {
public:
    explicit packbits(std::span<const std::uint8_t> source) : m_source(source) {}

    void fill(std::span<std::uint8_t> out);

private:
    std::span<const std::uint8_t> m_source;
    std::size_t m_at = 0;
    int m_literal = 0;  // bytes still to copy of the current literal run
    int m_repeat = 0;   // times still to write m_value
    std::uint8_t m_value = 0;
};

// In place over a surface whose bytes 2, 1, 0, 3 of each pixel hold the
// stored C, M, Y, K (0 = full ink, as Photoshop stores them): red = C x K /
// 255 and so on; the fourth byte becomes 255.
void cmyk_to_rgb(pix::surface& s);

// In place over a surface whose bytes 2, 1, 0 of each pixel hold Photoshop's
// L (0..255 for 0..100), a and b (128 is 0): sRGB through XYZ (D50, adapted
// to D65); the fourth byte becomes 255.
void lab_to_rgb(pix::surface& s);

}  // namespace pix::psd
