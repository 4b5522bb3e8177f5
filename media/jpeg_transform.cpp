// media/jpeg_transform.cpp: lossless JPEG transforms through TurboJPEG.
#include "media/jpeg_transform.h"

#include "media/jpeg_exception.h"
#include "media/surface.h"
#include "metadata/exif_visitor.h"
#include "metadata/photo_scanner.h"

#include <turbojpeg.h>

#include <limits>
#include <memory>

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

// Orientation 1 and the turned size in the copied EXIF block, when there is one.
void correct_exif(te::blob& bytes, std::uint32_t width, std::uint32_t height)
{
    const std::span<std::uint8_t> all(bytes.data(), bytes.size());
    const prop::photo_scanner scan(all);
    if (scan.exif.empty())
        return;
    prop::exif::patch_orientation_and_size(all.subspan(scan.exif.offset, scan.exif.size), width, height);
}

}  // namespace

image transform_jpeg(const image& source, jpeg_transform_code code)
{
    const int op = static_cast<int>(code);
    if (op < TJXOP_NONE || op > TJXOP_ROT270)
        throw jpeg_exception("unknown JPEG transform");
    // A fresh handle every time: a reused one keeps options of the last call.
    const handle_ptr handle(tjInitTransform());
    if (!handle)
        fail(nullptr, "cannot make a JPEG transform handle");

    int source_width = 0;
    int source_height = 0;
    int source_subsampling = 0;
    int source_colorspace = 0;
    if (tjDecompressHeader3(handle.get(), source.bytes().data(), source.bytes().size(), &source_width, &source_height,
                            &source_subsampling, &source_colorspace) != 0)
        fail(handle.get(), "the JPEG header cannot be read");
    if (std::int64_t{source_width} * source_height > max_pixels
        || !surface::is_plausible(source_width, source_height, source.bytes().size()))
        throw jpeg_exception("the JPEG is too large to transform");

    tjtransform transform{};
    transform.op = op;
    transform.options = TJXOPT_TRIM;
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

    te::blob bytes;
    bytes.assign(out, static_cast<std::uint32_t>(out_size));
    if (code != jpeg_transform_code::none)
        correct_exif(bytes, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    return image(std::move(bytes), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), format_jpeg);
}

image rotated_clockwise(const image& picture)
{
    if (picture.format() != format_jpeg)
        return picture;
    return transform_jpeg(picture, jpeg_transform_code::rotate_90);
}

}  // namespace pix
