// media/bitmap_encoders.cpp: the BMP, TIFF and GIF writers.
#include "media/bitmap_encoders.h"

#include "media/surface_transform.h"

#include <gif_lib.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace pix {

namespace {

// Little-endian numbers appended to a byte vector.
struct byte_writer {
    std::vector<std::uint8_t> bytes;

    void u16(std::uint32_t v)
    {
        // The casts keep the low bytes, and shifting rather than copying memory makes the output
        // independent of the host's byte order. Through u32, 0x12345678 comes out as 78 56 34 12.
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    te::blob finish() const
    {
        te::blob out;
        out.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return out;
    }
};

// Pictures whose file would pass 4 GiB (or 2 GiB for BMP's signed sizes)
// are not written.
bool fits_in(const surface& picture, int bytes_per_pixel, std::uint64_t limit)
{
    // The product is formed in 64 bits, since 50000 x 50000 x 3 would already wrap in 32. The 4096
    // leaves room for headers, such as the 54 bytes of a BMP or at most 154 before a TIFF's
    // pixels.
    return picture.is_valid()
           && std::uint64_t(picture.width) * std::uint64_t(picture.height) * std::uint64_t(bytes_per_pixel) + 4096
                  < limit;
}

struct gif_closer {
    // Serves the early returns of encode_gif, where the output is abandoned and the result of
    // closing no longer matters.
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};

int append_gif_bytes(GifFileType* gif, const GifByteType* data, int n)
{
    // UserData is the vector given to EGifOpen. Returning `n` reports a complete write; giflib
    // takes a different count as a write error.
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

}  // namespace

te::blob encode_bmp(const surface& picture)
{
    if (!fits_in(picture, 3, std::numeric_limits<std::int32_t>::max()))
        return {};
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of colour and a
    // row of 16.
    const std::uint32_t row_bytes = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
    const std::uint32_t pixel_bytes = row_bytes * static_cast<std::uint32_t>(picture.height);
    // The file header takes 14 bytes and the info header 40, so the pixels start at offset 54. The
    // fields written below must add up to exactly that.
    constexpr std::uint32_t header_bytes = 14 + 40;
    byte_writer w;
    w.bytes.reserve(header_bytes + pixel_bytes);
    w.u16(0x4D42);  // "BM"
    w.u32(header_bytes + pixel_bytes);
    w.u32(0);
    w.u32(header_bytes);
    w.u32(40);
    w.u32(static_cast<std::uint32_t>(picture.width));
    w.u32(static_cast<std::uint32_t>(picture.height));  // positive: bottom-up
    w.u16(1);
    w.u16(24);
    w.u32(0);  // BI_RGB
    w.u32(pixel_bytes);
    w.u32(2835);  // 72 dots per inch
    w.u32(2835);
    w.u32(0);
    w.u32(0);
    // The positive height in the header promises the bottom row first, so the rows are walked
    // backwards.
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width; ++x, p += 4)
            w.bytes.insert(w.bytes.end(), p, p + 3);
        w.bytes.resize(w.bytes.size() + (row_bytes - static_cast<std::uint32_t>(picture.width) * 3), 0);
    }
    return w.finish();
}

te::blob encode_tiff(const surface& picture)
{
    const int samples = picture.has_alpha ? 4 : 3;
    if (!fits_in(picture, samples, std::numeric_limits<std::uint32_t>::max()))
        return {};
    // The alpha tag below declares the colours as not multiplied by alpha, so they are divided out
    // first.
    const surface straight = unpremultiplied(picture);
    const auto width = static_cast<std::uint32_t>(picture.width);
    const auto height = static_cast<std::uint32_t>(picture.height);
    const std::uint32_t pixel_bytes = width * height * static_cast<std::uint32_t>(samples);
    // This must equal the number of entry() calls below, because the offsets are computed from it:
    // ten tags, and the alpha tag as the eleventh.
    const std::uint16_t entries = picture.has_alpha ? 11 : 10;
    constexpr std::uint32_t ifd_at = 8;
    // The directory is a 2-byte count, 12 bytes for each entry and a 4-byte link. With 10 entries
    // the bit depths start at 8 + 2 + 120 + 4 = 134 and the pixels at 142; with 11 they start at
    // 146 and 154.
    const std::uint32_t bits_at = ifd_at + 2 + 12u * entries + 4;
    const std::uint32_t pixels_at = bits_at + 8;
    byte_writer w;
    w.bytes.reserve(pixels_at + pixel_bytes);
    w.u16(0x4949);  // "II"
    w.u16(42);
    w.u32(ifd_at);
    w.u16(entries);
    const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        w.u16(tag);
        w.u16(type);
        w.u32(count);
        // A single short sits in the first two bytes of the four-byte value field and the rest is
        // filled with zero. The other entries hold a long or an offset there.
        if (type == 3 && count == 1) {
            w.u16(value);
            w.u16(0);
        } else {
            w.u32(value);
        }
    };
    constexpr std::uint16_t short_type = 3;
    constexpr std::uint16_t long_type = 4;
    // TIFF requires the tags in ascending order, so a new one goes in by its number, and `entries`
    // grows with it.
    entry(256, long_type, 1, width);
    entry(257, long_type, 1, height);
    // Three or four shorts do not fit into the four-byte field, so this entry holds the offset of
    // the values instead.
    entry(258, short_type, static_cast<std::uint32_t>(samples), bits_at);  // BitsPerSample: 8 each
    entry(259, short_type, 1, 1);                                          // no compression
    entry(262, short_type, 1, 2);                                          // RGB
    entry(273, long_type, 1, pixels_at);
    entry(277, short_type, 1, static_cast<std::uint32_t>(samples));
    // With as many rows per strip as the picture has, the whole image is one strip, and a single
    // offset and byte count describe it.
    entry(278, long_type, 1, height);
    entry(279, long_type, 1, pixel_bytes);
    entry(284, short_type, 1, 1);  // chunky
    if (picture.has_alpha)
        entry(338, short_type, 1, 2);  // unassociated alpha
    // A zero link marks this as the last directory.
    w.u32(0);
    // Four depths are written even for three samples, since pixels_at always counts 8 bytes here.
    for (int i = 0; i < 4; ++i)
        w.u16(8);
    for (int y = 0; y < straight.height; ++y) {
        const std::uint8_t* p = straight.row(y);
        for (int x = 0; x < straight.width; ++x, p += 4) {
            const std::uint8_t rgba[4] = {p[2], p[1], p[0], p[3]};
            // Red and blue have been swapped into RGB order; copying only `samples` bytes leaves
            // alpha out of an opaque picture.
            w.bytes.insert(w.bytes.end(), rgba, rgba + samples);
        }
    }
    return w.finish();
}

te::blob encode_gif(const surface& picture)
{
    // GIF stores width and height in 16 bits, hence the extra limit of 65535.
    if (!fits_in(picture, 1, std::numeric_limits<std::uint32_t>::max()) || picture.width > 0xFFFF
        || picture.height > 0xFFFF)
        return {};
    const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
    // The quantizer takes each colour as a plane of its own and fills `indices` with one palette
    // index per pixel. Alpha is not carried over.
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width; ++x, p += 4) {
            const std::size_t i = std::size_t(y) * std::size_t(picture.width) + std::size_t(x);
            blue[i] = p[0];
            green[i] = p[1];
            red[i] = p[2];
        }
    }
    // The quantizer may lower this to the number of colours it used. The map below is still made
    // with 256 entries, because giflib accepts only powers of two.
    int colours = 256;
    std::vector<GifColorType> table(256);
    if (GifQuantizeBuffer(static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), &colours,
                          red.data(), green.data(), blue.data(), indices.data(), table.data())
        == GIF_ERROR)
        return {};
    // Declared before `gif` so that it is destroyed after it: closing the file on an early return
    // can still append bytes here.
    std::vector<std::uint8_t> out;
    int error = 0;
    std::unique_ptr<GifFileType, gif_closer> gif(EGifOpen(&out, &append_gif_bytes, &error));
    if (!gif)
        return {};
    // The version has to be chosen before the screen descriptor, which writes the file's
    // signature.
    EGifSetGifVersion(gif.get(), /*gif89=*/true);  // GIF89a: room for metadata extensions
    ColorMapObject* map = GifMakeMapObject(256, table.data());
    if (map == nullptr)
        return {};
    // The screen descriptor carries the global palette and must come before the image descriptor,
    // whose null map makes the image use that palette.
    const bool written = EGifPutScreenDesc(gif.get(), picture.width, picture.height, 8, 0, map) != GIF_ERROR
                         && EGifPutImageDesc(gif.get(), 0, 0, picture.width, picture.height, false, nullptr)
                                != GIF_ERROR;
    // giflib keeps its own copy of the map, so this one is freed here whether or not the
    // descriptors were written.
    GifFreeMapObject(map);
    if (!written)
        return {};
    for (int y = 0; y < picture.height; ++y)
        if (EGifPutLine(gif.get(), indices.data() + std::size_t(y) * std::size_t(picture.width), picture.width)
            == GIF_ERROR)
            return {};
    // EGifCloseFile frees the handle itself, so ownership is given up first; otherwise gif_closer
    // would close it a second time. Closing also writes the trailer, so its result counts and
    // `out` is complete only afterwards.
    GifFileType* raw = gif.release();
    if (EGifCloseFile(raw, &error) == GIF_ERROR)
        return {};
    te::blob bytes;
    bytes.assign(out.data(), static_cast<std::uint32_t>(out.size()));
    return bytes;
}

}  // namespace pix
