// media/jpeg_transform.cpp: lossless JPEG transforms through TurboJPEG.
#include "media/jpeg_transform.h"

#include "media/geometry.h"
#include "media/jpeg_exception.h"
#include "media/jpeg_lossless.h"
#include "media/surface.h"
#include "media/surface_transform.h"
#include "metadata/exif_orientation.h"
#include "metadata/exif_thumbnail.h"
#include "metadata/exif_visitor.h"
#include "metadata/photo_scanner.h"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace pix {

namespace {

struct handle_closer {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using handle_ptr = std::unique_ptr<void, handle_closer>;

struct buffer_freer {
    void operator()(unsigned char* bytes) const { tjFree(bytes); }
};

// Pictures of more pixels than this are not transformed: the transform
// holds the whole picture's coefficients twice, so a crafted header must not
// make it allocate and walk gigabytes.
constexpr std::int64_t max_pixels = std::int64_t{1} << 28;

[[noreturn]] void fail(void* handle, const char* what)
{
    const char* message = handle != nullptr ? tjGetErrorStr2(handle) : nullptr;
    throw jpeg_exception(message != nullptr && *message != 0 ? message : what);
}

// The EXIF segment of a JPEG: where its TIFF bytes start (after "Exif"
// and two zero bytes) and how many there are.
struct exif_place {
    std::size_t tiff = 0;
    std::size_t size = 0;
};

std::optional<exif_place> exif_of(const te::blob& jpeg)
{
    const std::span<const std::uint8_t> all(jpeg.data(), jpeg.size());
    const prop::photo_scanner scan(all);
    constexpr std::uint8_t name[] = {'E', 'x', 'i', 'f', 0, 0};
    if (scan.exif.size <= sizeof name || scan.exif.offset < 4
        || !std::equal(std::begin(name), std::end(name), all.begin() + static_cast<std::ptrdiff_t>(scan.exif.offset)))
        return std::nullopt;
    return exif_place{static_cast<std::size_t>(scan.exif.offset) + sizeof name,
                      static_cast<std::size_t>(scan.exif.size) - sizeof name};
}

// `jpeg` with the TIFF bytes of its EXIF segment at `place` replaced by
// `tiff` (the segment's length follows); every other byte kept.
te::blob with_exif_tiff(const te::blob& jpeg, const exif_place& place, std::span<const std::uint8_t> tiff)
{
    const std::size_t length = 2 + 6 + tiff.size();
    std::vector<std::uint8_t> out(jpeg.data(), jpeg.data() + place.tiff);
    out[place.tiff - 8] = static_cast<std::uint8_t>(length >> 8);
    out[place.tiff - 7] = static_cast<std::uint8_t>(length & 0xFF);
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), jpeg.data() + place.tiff + place.size, jpeg.data() + jpeg.size());
    te::blob made;
    made.assign(out.data(), static_cast<std::uint32_t>(out.size()));
    return made;
}

// The TIFF bytes of an EXIF segment may grow to this: a segment's length
// counts itself (2) and "Exif" with two zero bytes (6).
constexpr std::size_t max_exif_tiff = 65535 - 8;

// The thumbnail's orientation once the stored pixels are seen as `code`
// from how they are seen now: a thumbnail seen upright stays so.
int thumbnail_after(const prop::exif::orientations& now, jpeg_transform_code code)
{
    const int photo = now.photo != 0 ? now.photo : 1;
    const int undone = orientation::combined(now.thumbnail_or_photo(), orientation::inverse(photo));
    return orientation::combined(undone, orientation_for_transform(code));
}

// `tiff` (an EXIF block's TIFF bytes) with Orientation `photo` in IFD0
// and, where the EXIF has a thumbnail directory, `thumbnail` in IFD1 when
// it would not take that by itself; entries added where missing, nothing
// written that holds the value already (an absent photo Orientation holds
// 1). Throws when the EXIF cannot take them.
std::vector<std::uint8_t> tiff_with_orientations(std::vector<std::uint8_t> tiff,
                                                 const prop::exif::orientations& now, int photo, int thumbnail)
{
    using prop::exif::orientation_of;
    const auto write = [&](orientation_of which, int value) {
        auto written = prop::exif::with_orientation(tiff, which, value, max_exif_tiff);
        if (!written)
            throw jpeg_exception("the JPEG's EXIF cannot take an orientation");
        tiff = std::move(*written);
    };
    if ((now.photo != 0 ? now.photo : 1) != photo)
        write(orientation_of::photo, photo);
    if (now.has_thumbnail_directory && (now.thumbnail != 0 || thumbnail != photo))
        write(orientation_of::thumbnail, thumbnail);
    return tiff;
}

// The TIFF bytes of the EXIF segment at `place` of `jpeg`.
std::vector<std::uint8_t> tiff_of(const te::blob& jpeg, const exif_place& place)
{
    return std::vector<std::uint8_t>(jpeg.data() + place.tiff, jpeg.data() + place.tiff + place.size);
}

// `tiff` without its embedded thumbnail (IFD1 unlinked, its bytes zeroed)
// when the block cannot say how the thumbnail's pixels are turned beside a
// photo stored `width` x `height` (prop::exif::is_doubtful_thumbnail): no
// Orientation written for it could be known to show it as the photo.
void drop_doubtful_thumbnail(std::vector<std::uint8_t>& tiff, std::uint32_t width, std::uint32_t height)
{
    const prop::exif::orientations turns = prop::exif::read_orientations(tiff);
    const auto place = prop::exif::find_thumbnail(tiff);
    if (!turns.has_thumbnail_directory || !place)
        return;
    te::blob stored;
    stored.assign(tiff.data() + place->offset, static_cast<std::uint32_t>(place->size));
    const image thumbnail(std::move(stored));
    if (prop::exif::is_doubtful_thumbnail(turns, width, height, thumbnail.width(), thumbnail.height()))
        (void)prop::exif::drop_thumbnail(tiff);
}

// The header facts of a JPEG; throws when they cannot be read or the
// picture is too large to transform.
struct transform_header {
    int width = 0;
    int height = 0;
    int subsampling = 0;
};

transform_header header_of(void* handle, const image& source)
{
    transform_header h;
    int colorspace = 0;
    if (tjDecompressHeader3(handle, source.bytes().data(), source.bytes().size(), &h.width, &h.height,
                            &h.subsampling, &colorspace) != 0)
        fail(handle, "the JPEG header cannot be read");
    if (std::int64_t{h.width} * h.height > max_pixels || !surface::is_plausible(h.width, h.height, source.bytes().size()))
        throw jpeg_exception("the JPEG is too large to transform");
    if (h.subsampling < 0 || h.subsampling >= TJ_NUMSAMP)
        throw jpeg_exception("the JPEG's chroma subsampling is not one a transform knows");
    return h;
}

handle_ptr new_handle()
{
    // A fresh handle every time: a reused one keeps options of the last call.
    handle_ptr handle(tjInitTransform());
    if (!handle)
        fail(nullptr, "cannot make a JPEG transform handle");
    return handle;
}

// As libjpeg's own test: which sides must be whole MCUs for `code`.
bool exact_for(const transform_header& h, jpeg_transform_code code)
{
    const bool whole_width = h.width % tjMCUWidth[h.subsampling] == 0;
    const bool whole_height = h.height % tjMCUHeight[h.subsampling] == 0;
    switch (code) {
    case jpeg_transform_code::flip_horizontal:
    case jpeg_transform_code::rotate_270: return whole_width;
    case jpeg_transform_code::flip_vertical:
    case jpeg_transform_code::rotate_90: return whole_height;
    case jpeg_transform_code::transverse:
    case jpeg_transform_code::rotate_180: return whole_width && whole_height;
    case jpeg_transform_code::none:
    case jpeg_transform_code::transpose: return true;
    }
    return false;
}

// The offset just past the start marker and a JFIF APP0 segment, if any.
std::size_t after_jfif(const te::blob& jpeg)
{
    std::size_t at = 2;
    if (jpeg.size() >= at + 4 && jpeg.data()[at] == 0xFF && jpeg.data()[at + 1] == 0xE0) {
        const std::size_t length = std::size_t{jpeg.data()[at + 2]} << 8 | jpeg.data()[at + 3];
        if (length >= 2 && at + 2 + length <= jpeg.size())
            at += 2 + length;
    }
    return at;
}

// `jpeg` whose stored pixels are to be seen as `code`: its EXIF Orientation says so (an entry added where the EXIF
// has none) and its thumbnail is turned along by IFD1's Orientation; a
// thumbnail the EXIF cannot say how to turn is dropped
// (drop_doubtful_thumbnail). A JPEG without EXIF gets a new EXIF segment
// of that one entry. The same bytes when nothing changes. Throws when the
// EXIF cannot take the entry.
te::blob with_orientation(const te::blob& jpeg, jpeg_transform_code code)
{
    const int orientation = orientation_for_transform(code);
    const prop::photo_scanner scan(std::span<const std::uint8_t>(jpeg.data(), jpeg.size()));
    if (const auto place = exif_of(jpeg)) {
        const std::vector<std::uint8_t> old_tiff = tiff_of(jpeg, *place);
        std::vector<std::uint8_t> tiff = old_tiff;
        drop_doubtful_thumbnail(tiff, scan.width, scan.height);
        const prop::exif::orientations now = prop::exif::read_orientations(tiff);
        tiff = tiff_with_orientations(std::move(tiff), now, orientation, thumbnail_after(now, code));
        return tiff != old_tiff ? with_exif_tiff(jpeg, *place, tiff) : jpeg;
    }
    if (!scan.exif.empty())
        throw jpeg_exception("the JPEG's EXIF segment cannot be read");
    const auto o = static_cast<std::uint8_t>(orientation);
    const std::array<std::uint8_t, 36> segment = {
        0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,  // APP1, length 34, name
        'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,     // big-endian TIFF header, IFD0 at 8
        0x00, 0x01,                                       // one entry
        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,   // Orientation, SHORT, count 1
        0x00, o, 0x00, 0x00,                              // its value
        0x00, 0x00, 0x00, 0x00};                          // no next IFD
    const std::size_t at = after_jfif(jpeg);
    std::vector<std::uint8_t> out(jpeg.data(), jpeg.data() + at);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.data() + at, jpeg.data() + jpeg.size());
    te::blob made;
    made.assign(out.data(), static_cast<std::uint32_t>(out.size()));
    return made;
}

// Thumbnails of more pixels than this are not turned by decoding them.
constexpr std::int64_t max_thumbnail_pixels = std::int64_t{1} << 22;

// `thumbnail` (a small JPEG) turned by `code`: losslessly when every block
// moves exactly, else decoded, turned and encoded again at quality 90 with
// its own chroma subsampling, so that no edge of it is trimmed away.
// Throws jpeg_exception when it does not decode or encode.
image turned_thumbnail(const image& thumbnail, jpeg_transform_code code)
{
    if (transforms_exactly(thumbnail, code))
        return transform_jpeg(thumbnail, code);
    const handle_ptr decoder(tjInitDecompress());
    if (!decoder)
        fail(nullptr, "cannot make a JPEG decoder");
    const transform_header h = header_of(decoder.get(), thumbnail);
    if (std::int64_t{h.width} * h.height > max_thumbnail_pixels)
        throw jpeg_exception("the thumbnail is too large to turn");
    surface stored;
    if (!stored.allocate(h.width, h.height, false))
        throw jpeg_exception("the thumbnail is too large to turn");
    if (tjDecompress2(decoder.get(), thumbnail.bytes().data(), thumbnail.bytes().size(), stored.pixels.data(),
                      h.width, stored.stride, h.height, TJPF_BGRX, 0) != 0)
        fail(decoder.get(), "the thumbnail does not decode");
    const surface shown = upright(stored, orientation_for_transform(code));
    if (!shown.is_valid())
        throw jpeg_exception("the thumbnail cannot be turned");
    const handle_ptr encoder(tjInitCompress());
    if (!encoder)
        fail(nullptr, "cannot make a JPEG encoder");
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    const int result = tjCompress2(encoder.get(), shown.pixels.data(), shown.width, shown.stride, shown.height,
                                   TJPF_BGRX, &out, &out_size, h.subsampling, 90, 0);
    const std::unique_ptr<unsigned char, buffer_freer> owned(out);
    if (result != 0 || out == nullptr || out_size == 0 || out_size > std::numeric_limits<std::uint32_t>::max())
        fail(encoder.get(), "the thumbnail does not encode");
    te::blob bytes;
    bytes.assign(out, static_cast<std::uint32_t>(out_size));
    return image(std::move(bytes), static_cast<std::uint32_t>(shown.width), static_cast<std::uint32_t>(shown.height),
                 format_jpeg);
}

// `tiff` whose thumbnail's pixels are turned (turned_thumbnail) to show as
// `orientation` (1..8) says they are seen, for a photo now stored
// `width` x `height`; none when the block has no JPEG thumbnail, it does
// not turn, the block cannot take the new bytes, or the turned thumbnail
// is landscape beside a portrait photo or the other way round (it was not
// stored as its directories said).
std::optional<std::vector<std::uint8_t>> with_thumbnail_turned(const std::vector<std::uint8_t>& tiff,
                                                               int orientation, std::uint32_t width,
                                                               std::uint32_t height)
{
    const auto place = prop::exif::find_thumbnail(tiff);
    if (!place)
        return std::nullopt;
    te::blob stored;
    stored.assign(tiff.data() + place->offset, static_cast<std::uint32_t>(place->size));
    const image thumbnail(std::move(stored));
    if (thumbnail.format() != format_jpeg)
        return std::nullopt;
    try {
        const image turned =
            orientation == 1 ? thumbnail : turned_thumbnail(thumbnail, transform_for_orientation(orientation));
        if (prop::exif::are_crosswise(width, height, turned.width(), turned.height()))
            return std::nullopt;
        if (orientation == 1)
            return tiff;
        return prop::exif::with_thumbnail(tiff, std::span(turned.bytes().data(), turned.bytes().size()),
                                          max_exif_tiff);
    } catch (const jpeg_exception&) {
        return std::nullopt;
    }
}

// The copied EXIF of a JPEG whose blocks `code` moved: Orientation 1 and
// the new size, and the embedded thumbnail's pixels turned along, so that
// every Orientation the block holds says 1 and is true. A thumbnail that
// cannot be turned, whose directories disagree on how it was seen, or
// whose shape is not the photo's once turned, is dropped: no directory is
// left to claim a turn the pixels do not have.
void correct_exif(te::blob& bytes, std::uint32_t width, std::uint32_t height, jpeg_transform_code code)
{
    const auto place = exif_of(bytes);
    if (!place)
        return;
    std::vector<std::uint8_t> tiff = tiff_of(bytes, *place);
    const prop::exif::orientations before = prop::exif::read_orientations(tiff);
    prop::exif::patch_orientation_and_size(tiff, width, height);
    if (before.has_thumbnail_directory) {
        const bool agreed = before.thumbnail == 0 || before.thumbnail == (before.photo != 0 ? before.photo : 1);
        auto turned = agreed ? with_thumbnail_turned(tiff, thumbnail_after(before, code), width, height)
                             : std::nullopt;
        if (turned)
            tiff = std::move(*turned);
        else
            (void)prop::exif::drop_thumbnail(tiff);
    }
    try {
        const prop::exif::orientations now = prop::exif::read_orientations(tiff);
        tiff = tiff_with_orientations(tiff, now, 1, 1);
    } catch (const jpeg_exception&) {
        // An IFD1 Orientation that cannot be written stays: the photo's own
        // entry is patched in place above.
    }
    if (tiff.size() > max_exif_tiff)
        return;
    bytes = with_exif_tiff(bytes, *place, tiff);
}

}  // namespace

bool mirrors(jpeg_transform_code code)
{
    return code == jpeg_transform_code::flip_horizontal || code == jpeg_transform_code::flip_vertical
           || code == jpeg_transform_code::transpose || code == jpeg_transform_code::transverse;
}

jpeg_transform_code transform_for_orientation(int orientation)
{
    static constexpr jpeg_transform_code codes[8] = {
        jpeg_transform_code::none,       jpeg_transform_code::flip_horizontal, jpeg_transform_code::rotate_180,
        jpeg_transform_code::flip_vertical, jpeg_transform_code::transpose,    jpeg_transform_code::rotate_90,
        jpeg_transform_code::transverse, jpeg_transform_code::rotate_270,
    };
    return orientation >= 1 && orientation <= 8 ? codes[orientation - 1] : jpeg_transform_code::none;
}

int orientation_for_transform(jpeg_transform_code code)
{
    for (int o = 1; o <= 8; ++o)
        if (transform_for_orientation(o) == code)
            return o;
    return 1;
}

bool transforms_exactly(const image& source, jpeg_transform_code code)
{
    const handle_ptr handle = new_handle();
    return exact_for(header_of(handle.get(), source), code);
}

image oriented_jpeg(const image& source, jpeg_transform_code code)
{
    // A mirror is left to the tag: a mirrored photo turned four times would
    // otherwise have its blocks moved at one turn and only its tag changed
    // at the others, and end with other pixels and another tag.
    if (!mirrors(code) && transforms_exactly(source, code))
        return transform_jpeg(source, code);
    const te::blob tagged = with_orientation(source.bytes(), code);
    return image(optimized_jpeg(std::span(tagged.data(), tagged.size())), source.width(), source.height(),
                 format_jpeg);
}

image transform_jpeg(const image& source, jpeg_transform_code code, bool trim_edges)
{
    const int op = static_cast<int>(code);
    if (op < TJXOP_NONE || op > TJXOP_ROT270)
        throw jpeg_exception("unknown JPEG transform");
    const handle_ptr handle = new_handle();
    const transform_header header = header_of(handle.get(), source);
    if (!trim_edges && !exact_for(header, code))
        throw jpeg_exception("the JPEG's partial edge blocks cannot be moved exactly");

    tjtransform transform{};
    transform.op = op;
    transform.options = trim_edges ? TJXOPT_TRIM : TJXOPT_PERFECT;
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    const int result = tjTransform(handle.get(), source.bytes().data(), source.bytes().size(), 1, &out, &out_size,
                                   &transform, TJFLAG_LIMITSCANS);
    const std::unique_ptr<unsigned char, buffer_freer> owned(out);
    if (result != 0 || out == nullptr || out_size == 0)
        fail(handle.get(), "the JPEG could not be transformed");
    if (out_size > std::numeric_limits<std::uint32_t>::max())
        throw jpeg_exception("the transformed JPEG is too large");

    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle.get(), out, out_size, &width, &height, &subsampling, &colorspace) != 0)
        fail(handle.get(), "the transformed JPEG has no readable header");

    te::blob bytes = optimized_jpeg(std::span(out, out_size));
    correct_exif(bytes, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), code);
    return image(std::move(bytes), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), format_jpeg);
}

image rotated_clockwise(const image& picture)
{
    if (picture.format() != format_jpeg)
        return picture;
    return transform_jpeg(picture, jpeg_transform_code::rotate_90, /*trim_edges=*/true);
}

}  // namespace pix
