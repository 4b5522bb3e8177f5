// media/codecs_pictures.cpp: the picture paths of the codecs: decoding to
// surfaces (full, reduced, fitted), resampling, encoding the stored form and
// the content signature.
#include "media/codecs.h"

#include "foundation/error_log.h"
#include "media/png_encoder.h"
#include "media/surface_transform.h"
#include "platform/picture_reader.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr const char* jpeg_place =
    "class platform::result<struct pix::surface> __thiscall codecs::decode_jpeg_to_surface(const struct const_buffer &,struct sizei)";
constexpr const char* copy_place =
    "class platform::result<void> __thiscall codecs::copy_pixels(const class pix::image &,unsigned char *,int,int,int)";
constexpr const char* encode_place = "class pix::image __thiscall codecs::surface_to_image(const struct pix::surface &)";

// Rows are handed to the decoder in bands of this many.
constexpr int band_rows = 16;

// Stored thumbnails are JPEGs of this quality.
constexpr int stored_jpeg_quality = 90;

// A JPEG is decoded for its signature reduced while its shorter side stays
// at least this long.
constexpr std::uint32_t signature_side = 192;

bool is_jpeg(pix::const_buffer bytes)
{
    return bytes.size >= 2 && pix::detect_format(bytes.span()) == pix::format_jpeg;
}

bool fits(const pix::surface& s, pix::sizei limit)
{
    return s.width <= limit.cx && s.height <= limit.cy;
}

// Reads the started picture into `height` rows `stride` bytes apart; the
// number of rows decoded.
int read_all_rows(pix::jpeg_decoder& decoder, std::uint8_t* first, std::ptrdiff_t stride, int height)
{
    std::array<std::uint8_t*, band_rows> rows{};
    int done = 0;
    while (done < height) {
        const int band = std::min(band_rows, height - done);
        for (int i = 0; i < band; ++i)
            rows[static_cast<std::size_t>(i)] = first + (done + i) * stride;
        const int n = decoder.read_rows(rows.data(), band);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

using surface_result = platform::result<pix::surface>;

// The failure of a JPEG decode.
surface_result jpeg_failure(const char* why)
{
    return surface_result::failure(EBADMSG, std::string("JPEG: ") + why);
}

}  // namespace

platform::result<pix::surface> pix::codecs::decode_jpeg_to_surface(pix::const_buffer bytes, pix::sizei wanted)
{
    return decode_jpeg(bytes, wanted, 0);
}

platform::result<pix::surface> pix::codecs::decode_jpeg(pix::const_buffer bytes, pix::sizei wanted, int denominator,
                                                        pix::sizei* whole)
{
    try {
        if (!m_decoder.start(bytes, wanted, denominator)) {
            m_decoder.close();
            return jpeg_failure("the bytes are no JPEG picture");
        }
        const pix::sizei source = m_decoder.image_size();
        if (whole != nullptr)
            *whole = source;
        pix::surface decoded;
        if (!pix::surface::is_plausible(source.cx, source.cy, bytes.size)
            || !decoded.allocate(m_decoder.output_width(), m_decoder.output_height(), false)) {
            m_decoder.close();
            return jpeg_failure("the picture is too large for its bytes or for memory");
        }
        const int rows = read_all_rows(m_decoder, decoded.pixels.data(), decoded.stride, decoded.height);
        m_decoder.close();
        if (rows <= 0)
            return jpeg_failure("no row decodes");
        // The rows after the end of a cut-short picture are black, never
        // whatever the memory held before.
        std::memset(decoded.row(rows), 0, static_cast<std::size_t>(decoded.height - rows) * decoded.stride);
        return decoded;
    } catch (const std::exception& e) {
        te::log_exception(jpeg_place, e);
        m_decoder.close();
        return jpeg_failure(e.what());
    }
}

pix::surface pix::codecs::decode_with_platform(pix::const_buffer bytes)
{
    platform::picture_reader reader(bytes.span());
    const auto header = reader.header();
    pix::surface decoded;
    if (!header || !pix::surface::is_plausible(header->width, header->height, bytes.size)
        || !decoded.allocate(header->width, header->height, header->has_alpha))
        return {};
    const platform::result<platform::picture_header> read = reader.read(decoded.pixels.data(), decoded.stride);
    if (!read)
        return {};
    decoded.has_alpha = read->has_alpha;
    return decoded;
}

pix::surface pix::codecs::decode_to_surface(pix::const_buffer bytes)
{
    if (bytes.empty())
        return {};
    if (is_jpeg(bytes)) {
        surface_result decoded = decode_jpeg_to_surface(bytes, {0, 0});
        return decoded ? std::move(*decoded) : pix::surface();
    }
    return decode_with_platform(bytes);
}

pix::surface pix::codecs::image_to_surface(const pix::image& picture)
{
    return pix::upright(decode_to_surface(pix::const_buffer(picture.bytes())), picture.orientation());
}

pix::surface pix::codecs::decode_to_surface_scaled(pix::const_buffer bytes, pix::sizei limit, scale_filter filter)
{
    if (bytes.empty())
        return {};
    if (!is_jpeg(bytes)) {
        surface_result fitted = resample(decode_with_platform(bytes), limit, filter);
        return fitted ? std::move(*fitted) : pix::surface();
    }
    pix::sizei whole;
    surface_result reduced = decode_jpeg(bytes, limit, 0, &whole);
    if (!reduced)
        return {};
    pix::surface decoded = std::move(*reduced);
    // A reduced decode is a little larger than the fit (its sides are
    // rounded up): the result is the fit of the whole picture, as an
    // unreduced decode would give, never that of the rounded sides.
    const pix::sizei fitted = pix::sizei::scale_to_fit(whole, limit, true);
    if (decoded.width == fitted.cx && decoded.height == fitted.cy)
        return decoded;
    surface_result scaled = m_scaler.scale(decoded, fitted, filter);
    return scaled ? std::move(*scaled) : pix::surface();
}

pix::surface pix::codecs::decode_surface_from_image(const pix::image& picture, pix::sizei limit)
{
    const pix::const_buffer bytes(picture.bytes());
    // A JPEG's reduced decode is never smaller than the fit, so its last
    // step is an area reduction: what is shown on screen never waits for
    // FFmpeg's scaler to load.
    const int orientation = picture.orientation();
    const pix::sizei stored_limit = pix::is_sideways_orientation(orientation) ? pix::sizei{limit.cy, limit.cx} : limit;
    return pix::upright(
        decode_to_surface_scaled(bytes, stored_limit, is_jpeg(bytes) ? scale_filter::area : scale_filter::bicubic),
        orientation);
}

platform::result<pix::surface> pix::codecs::resample(const pix::surface& source, pix::sizei limit,
                                                     scale_filter filter)
{
    if (!source.is_valid())
        return surface_result::failure(EINVAL, "no picture to fit");
    if (fits(source, limit))
        return source;
    const pix::sizei target = pix::sizei::scale_to_fit({source.width, source.height}, limit, false);
    return m_scaler.scale(source, target, filter);
}

platform::result<pix::surface> pix::codecs::decode_to_fit(pix::const_buffer bytes, pix::sizei limit)
{
    const pix::surface scaled = decode_to_surface_scaled(bytes, limit, scale_filter::area);
    if (!scaled.is_valid())
        return surface_result::failure(EBADMSG, "the picture does not decode");
    return resample(scaled, limit, scale_filter::area);
}

platform::result<void> pix::codecs::copy_pixels(const pix::image& picture, std::uint8_t* rows, int width, int height,
                                                int stride)
{
    const std::lock_guard lock(m_mutex);
    if (rows == nullptr || stride < width * 4 || width <= 0 || height <= 0)
        return platform::result<void>::failure(EINVAL, "no rows to copy the picture into");
    if (static_cast<std::uint32_t>(width) != picture.width() || static_cast<std::uint32_t>(height) != picture.height())
        return platform::result<void>::failure(EINVAL, "the rows are not of the picture's size");
    if (picture.orientation() != 1) {
        // Decoded whole and turned as shown.
        const pix::surface shown = image_to_surface(picture);
        if (!shown.is_valid() || shown.width != width || shown.height != height)
            return platform::result<void>::failure(EBADMSG, "the picture does not decode");
        for (int y = 0; y < height; ++y)
            std::memcpy(rows + std::ptrdiff_t(y) * stride, shown.row(y), static_cast<std::size_t>(width) * 4);
        return {};
    }
    if (picture.format() == pix::format_jpeg) {
        try {
            if (m_decoder.start_full(picture.bytes()) && m_decoder.output_width() == width
                && m_decoder.output_height() == height) {
                const int done = read_all_rows(m_decoder, rows, stride, height);
                m_decoder.close();
                if (done == height)
                    return {};
            }
            m_decoder.close();
        } catch (const std::exception& e) {
            te::log_exception(copy_place, e);
            m_decoder.close();
        }
    }
    // Not a JPEG, or the JPEG decoder gave up before the last row: the
    // platform's readers may still read it.
    platform::picture_reader reader(std::span(picture.bytes().data(), picture.bytes().size()));
    const auto header = reader.header();
    if (header && header->width == width && header->height == height
        && pix::surface::is_plausible(width, height, picture.bytes().size()) && reader.read(rows, stride).ok())
        return {};
    return platform::result<void>::failure(EBADMSG, "the picture does not decode at its size");
}

pix::image pix::codecs::surface_to_image(const pix::surface& picture)
{
    if (!picture.is_valid())
        return {};
    const auto width = static_cast<std::uint32_t>(picture.width);
    const auto height = static_cast<std::uint32_t>(picture.height);
    if (picture.has_alpha) {
        te::blob png = pix::encode_png(picture);
        return png.size() == 0 ? pix::image() : pix::image(std::move(png), width, height, pix::format_png);
    }
    try {
        te::blob jpeg = m_encoder.encode(picture.width, picture.height, picture.stride, picture.pixels.data(),
                                         stored_jpeg_quality);
        return jpeg.size() == 0 ? pix::image() : pix::image(std::move(jpeg), width, height, pix::format_jpeg);
    } catch (const std::exception& e) {
        te::log_exception(encode_place, e);
        return {};
    }
}

te::image_signature pix::codecs::image_signature(const pix::image& picture)
{
    if (!picture.is_complete())
        return {};
    // A JPEG large enough is decoded reduced by the library's DCT scaling:
    // the signature reads box sums of some 1/28 of the side, which a
    // picture of signature_side pixels still holds (the bytes stay within a
    // small fraction of the similarity threshold of the full decode's).
    const std::uint32_t shorter = std::min(picture.width(), picture.height());
    int denominator = 1;
    while (denominator < 8 && shorter / (2u * static_cast<std::uint32_t>(denominator)) >= signature_side)
        denominator *= 2;
    if (picture.format() == pix::format_jpeg && denominator > 1) {
        if (const surface_result reduced = decode_jpeg(pix::const_buffer(picture.bytes()), {0, 0}, denominator))
            return surface_signature(pix::upright(*reduced, picture.orientation()));
    }
    return surface_signature(image_to_surface(picture));
}

te::image_signature pix::codecs::surface_signature(const pix::surface& s)
{
    if (!s.is_valid())
        return {};
    const int side = std::min(s.width, s.height);
    const std::uint8_t* first = s.row((s.height - side) / 2) + (s.width - side) / 2 * 4;
    return pix::calc_signature(first, side, s.stride);
}
