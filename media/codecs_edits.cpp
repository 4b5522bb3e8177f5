// media/codecs_edits.cpp: rendering the photo editor's changes and saving
// the result without ever tearing the destination.
#include "media/codecs.h"

#include "foundation/arithmetic.h"
#include "foundation/error_log.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "media/bitmap_encoders.h"
#include "media/color_adjust.h"
#include "media/encoders.h"
#include "media/image_edits.h"
#include "media/jpeg_exception.h"
#include "media/jpeg_lossless.h"
#include "media/jpeg_metadata.h"
#include "media/jpeg_transform.h"
#include "media/png_encoder.h"
#include "media/surface_transform.h"
#include "metadata/property_key.h"
#include "metadata/file_source.h"
#include "metadata/file_type.h"
#include "metadata/photo_scanner.h"
#include "metadata/property_set.h"
#include "metadata/xmp_writer.h"
#include "platform/file_system.h"
#include "platform/staged_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <thread>

namespace {

constexpr const char* render_place =
    "class platform::result<class te::blob> __thiscall codecs::render_edits(const class pix::image &,class std::basic_string_view<char>,const struct image_edits &,int)";

constexpr const char* load_place =
    "class platform::result<class pix::image> __thiscall codecs::load_for_edit(const class te::file_path &,class prop::set &)";

// A placement that shrinks the picture below this factor is drawn from a
// picture first reduced by the high-quality scaler (bicubic sampling alone
// would alias).
constexpr double direct_draw_min_scale = 0.75;

int worker_count()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// The road that keeps every pixel: a JPEG into a JPEG, neither cropped,
// straightened, resized nor recoloured, at most turned or mirrored as a
// whole. A turn (a quad given) takes it at any quality: the user asked for
// nothing but the turn. A plain copy takes it when asked for no less than
// the source's own quality: encoding again at a higher quality brings no
// detail back and only grows the file; at a lower one it is encoded again.
bool keeps_every_pixel(const pix::image& picture, pix::encoder_kind kind, const pix::image_edits& edits, int quality)
{
    const pix::sizei size{static_cast<int>(picture.width()), static_cast<int>(picture.height())};
    if (picture.format() != pix::format_jpeg || kind != pix::encoder_kind::jpeg || edits.resizes()
        || edits.changes_colors())
        return false;
    if (!edits.quad.is_empty())
        return edits.whole_orientation(size) != 0;
    return quality >= pix::estimated_jpeg_quality(std::span(picture.bytes().data(), picture.bytes().size()));
}

// The transform from the stored pixels to the result: the quad's when one
// is given, else the one the EXIF orientation asks for.
pix::jpeg_transform_code lossless_code(const pix::image& picture, const pix::image_edits& edits, int orientation)
{
    const pix::sizei size{static_cast<int>(picture.width()), static_cast<int>(picture.height())};
    const int shown = edits.quad.is_empty() ? orientation : edits.whole_orientation(size);
    return pix::transform_for_orientation(shown);
}

// The picture's colours through the tone table (on straight alpha when it
// has alpha, so that transparent edges keep their hue).
pix::surface adjusted(const pix::surface& picture, const pix::image_edits& e)
{
    pix::tone_table table;
    pix::build_tone_curve(e.brightness, e.contrast, e.darks, e.midtones, e.lights, e.saturation, e.vibrance, table);
    const pix::surface straight = pix::unpremultiplied(picture);
    pix::surface out;
    if (!out.allocate(picture.width, picture.height, picture.has_alpha))
        return {};
    pix::adjust_colors(table, straight, out.pixels.data(), out.stride);
    return pix::premultiplied(out);
}

pix::sizei rounded(pix::pointd size)
{
    return {te::round(size.x), te::round(size.y)};
}

// Where the whole picture lands in the output, and the output's size.
struct placement {
    pix::quadd where;
    pix::sizei size;
};

placement place(pix::sizei picture, const pix::image_edits& edits)
{
    const pix::quadd whole = pix::quadd::of_size(picture.cx, picture.cy);
    const pix::quadd q = edits.quad.is_empty() ? whole : edits.quad;
    const pix::quadd c = q.clip_to_bounds({0, 0, double(picture.cx), double(picture.cy)});
    // Levelled, a mirrored crop runs upwards from its first corner: it is
    // flipped top to bottom to run downwards as every output does.
    const pix::quadd level = whole.translate(-c.p[0].x, -c.p[0].y).rotate(-c.angle_degrees());
    placement p{c.is_mirrored() ? level.scale(1, -1) : level, rounded(c.size())};
    if (edits.resizes() && p.size.cx > 0 && p.size.cy > 0) {
        const pix::sizei f = pix::sizei::scale_to_fit(picture, {edits.resize_width, edits.resize_height}, false);
        p.where = p.where.scale(double(f.cx) / p.size.cx, double(f.cy) / p.size.cy);
        p.size = rounded(p.where.size());
    }
    return p;
}

}  // namespace

namespace {

using blob_result = platform::result<te::blob>;

// The outcome of writing `destination`, its name in the failure's text.
platform::result<void> written_to(const te::file_path& destination, platform::io_result written)
{
    if (written)
        return {};
    return platform::result<void>::failure(written.error, std::string(destination.name().c_str())
                                                              + ": cannot be written: " + written.text());
}

te::blob encode_for(pix::encoder_kind kind, const pix::surface& s, int quality, pix::jpeg_encoder& encoder,
                    const pix::image& source)
{
    switch (kind) {
    case pix::encoder_kind::jpeg: {
        te::blob bytes = encoder.encode(s.width, s.height, s.stride, s.pixels.data(), quality);
        if (bytes.size() == 0 || source.format() != pix::format_jpeg)
            return bytes;
        return pix::with_source_metadata(bytes, std::span(source.bytes().data(), source.bytes().size()),
                                         static_cast<std::uint32_t>(s.width), static_cast<std::uint32_t>(s.height));
    }
    case pix::encoder_kind::png: return pix::encode_png(s);
    case pix::encoder_kind::tiff: return pix::encode_tiff(s);
    case pix::encoder_kind::gif: return pix::encode_gif(s);
    case pix::encoder_kind::bmp: return pix::encode_bmp(s);
    }
    return {};
}

// The picture decoded for `edits`: a JPEG that is only fitted into a
// square box is reduced while decoding (to no less than the size it gets),
// anything else is decoded whole.
pix::surface decode_for(pix::codecs& c, const pix::image& picture, const pix::image_edits& edits)
{
    const pix::sizei whole{static_cast<int>(picture.width()), static_cast<int>(picture.height())};
    const bool plain_fit = picture.format() == pix::format_jpeg && edits.resizes() &&
                           edits.resize_width == edits.resize_height && !edits.crops(whole) && edits.angle() == 0 &&
                           !edits.changes_colors();
    if (plain_fit) {
        const pix::sizei fitted = pix::sizei::scale_to_fit(whole, {edits.resize_width, edits.resize_height}, false);
        if (fitted.cx < whole.cx) {
            if (auto reduced = c.decode_jpeg_to_surface(pix::const_buffer(picture.bytes()), fitted))
                return std::move(*reduced);
        }
    }
    return c.image_to_surface(picture);
}

}  // namespace

platform::result<te::blob> pix::codecs::render_edits(const pix::image& picture, std::string_view destination_name,
                                                     const pix::image_edits& edits, int quality)
{
    return render_shown(picture, picture_orientation(picture), destination_name, edits, quality);
}

int pix::codecs::picture_orientation(const pix::image& picture)
{
    prop::set set;
    scan_photo_properties(set, pix::const_buffer(picture.bytes()));
    const int orientation = set.get_int(prop::orientation, 1);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

pix::sizei pix::codecs::shown_size(const pix::image& picture)
{
    const pix::sizei stored{static_cast<int>(picture.width()), static_cast<int>(picture.height())};
    return pix::is_sideways_orientation(picture_orientation(picture)) ? pix::sizei{stored.cy, stored.cx} : stored;
}

platform::result<te::blob> pix::codecs::render_shown(const pix::image& picture, int orientation,
                                                     std::string_view destination_name, const pix::image_edits& asked,
                                                     int quality)
{
    // Without a quad, the resize box is as the result is seen: the stored
    // pixels of a photo seen sideways fit the box with its sides exchanged.
    pix::image_edits edits = asked;
    if (edits.quad.is_empty() && pix::is_sideways_orientation(orientation))
        std::swap(edits.resize_width, edits.resize_height);
    const auto encoder = pix::find_encoder(destination_name);
    if (!encoder || destination_name.find('.') == std::string_view::npos)
        return blob_result::failure(EINVAL, std::string(destination_name) + ": no picture type is written by that name");
    try {
        if (keeps_every_pixel(picture, encoder->kind, edits, quality)) {
            try {
                const pix::image turned = pix::oriented_jpeg(picture, lossless_code(picture, edits, orientation));
                if (!turned.is_complete())
                    return blob_result::failure(EBADMSG, "JPEG: the picture cannot be turned");
                return turned.bytes();
            } catch (const pix::jpeg_exception&) {
                // Neither moved exactly nor re-tagged (an EXIF block too
                // damaged or too full to take the entry): encoded again,
                // at no less than the source's own quality.
                quality = std::max(quality, pix::estimated_jpeg_quality(
                                                std::span(picture.bytes().data(), picture.bytes().size())));
            }
        }
        pix::surface s = decode_for(*this, picture, edits);
        if (!s.is_valid())
            return blob_result::failure(EBADMSG, "the picture does not decode");
        const pix::sizei size{s.width, s.height};
        if (encoder->kind == pix::encoder_kind::jpeg)
            s.has_alpha = false;  // premultiplied colours: what was transparent turns black
        if (const int whole = edits.whole_orientation(size); whole != 0 && !edits.resizes()) {
            // The whole picture turned or mirrored: exact, by the same
            // rule as the EXIF orientation of that number.
            if (edits.changes_colors())
                s = adjusted(s, edits);
            if (s.is_valid())
                s = pix::upright(s, whole);
        } else {
            if (edits.changes_colors())
                s = adjusted(s, edits);
            if (s.is_valid() && (edits.crops(size) || edits.resizes() || edits.angle() != 0))
                s = draw(s, size, edits);
        }
        // Without a quad the picture is written as the source is seen,
        // since the new file says orientation 1 (or has no EXIF); a quad
        // already places the stored pixels as they are to be seen.
        if (s.is_valid() && edits.quad.is_empty())
            s = pix::upright(s, orientation);
        if (!s.is_valid())
            return blob_result::failure(EINVAL, "the edits leave no picture");
        te::blob bytes = encode_for(encoder->kind, s, quality, m_encoder, picture);
        if (bytes.size() == 0)
            return blob_result::failure(EIO, std::string(destination_name) + ": the picture cannot be encoded");
        return bytes;
    } catch (const std::exception& e) {
        te::log_exception(render_place, e);
        return blob_result::failure(EIO, e.what());
    }
}

pix::surface pix::codecs::draw(const pix::surface& picture, pix::sizei size, const pix::image_edits& edits)
{
    const placement p = place(size, edits);
    if (p.size.cx <= 0 || p.size.cy <= 0)
        return {};
    // The source's own scale in the output, along its x and y.
    const double scale_x = std::hypot(p.where.p[1].x - p.where.p[0].x, p.where.p[1].y - p.where.p[0].y) / size.cx;
    const double scale_y = std::hypot(p.where.p[3].x - p.where.p[0].x, p.where.p[3].y - p.where.p[0].y) / size.cy;
    pix::surface source = picture;
    if (scale_x < direct_draw_min_scale && scale_y < direct_draw_min_scale) {
        const pix::sizei reduced{std::max(1, te::round(size.cx * scale_x)), std::max(1, te::round(size.cy * scale_y))};
        if (auto smaller = m_scaler.scale(picture, reduced))
            source = std::move(*smaller);
    }
    return pix::draw_placed(source, p.where, p.size.cx, p.size.cy, worker_count());
}

platform::result<void> pix::codecs::render_edits_and_save(const pix::image& picture, const te::file_path& destination,
                                                          const pix::image_edits& edits, int quality,
                                                          platform::write_fs_i& fs)
{
    const blob_result bytes = render_edits(picture, destination.name().c_str(), edits, quality);
    if (!bytes)
        return platform::result<void>::failure(bytes);
    return written_to(destination, platform::write_whole_file(fs, destination.str(), bytes->data(), bytes->size()));
}

namespace {

// True when `source` has XMP to carry: a sidecar, a packet in its picture's
// bytes, or (a camera raw file, whose picture is developed) one in the file.
bool has_xmp(const te::file_path& source, const pix::image& picture)
{
    if (platform::file_exists(prop::xmp_io::sidecar_of(source).str()))
        return true;
    const prop::photo_scanner scan(std::span(picture.bytes().data(), picture.bytes().size()));
    if (!scan.xmp.empty())
        return true;
    // A developed camera raw picture carries none of the file's metadata:
    // the XMP is in the raw file itself.
    if (!te::file_type::find(source.name().c_str()).is_raw())
        return false;
    const te::file_source file(source.str());
    return file.is_open() && !prop::photo_scanner(file).xmp.empty();
}

// Writes `bytes` into a new hidden file beside `destination` whose name
// keeps its extension (so that the XMP toolkit knows its type); its path
// into `temp`.
bool write_beside(platform::write_fs_i& fs, const te::file_path& destination, const te::blob& bytes,
                  std::string& temp)
{
    const std::string name = destination.name().c_str();
    const std::string suffix = ".tmp" + name.substr(name.rfind('.'));
    std::unique_ptr<platform::write_file_i> file;
    if (!platform::create_temp_in(fs, platform::folder_of(platform::write_target(destination.str())), file, temp,
                                  suffix))
        return false;
    const bool written = file->write(bytes.data(), bytes.size()).ok() && file->sync().ok() && file->close().ok();
    if (!written)
        (void)fs.unlink(temp);
    return written;
}

}  // namespace

platform::result<pix::image> pix::codecs::load_for_edit(const te::file_path& source, prop::set& properties)
{
    try {
        using image_result = platform::result<pix::image>;
        const std::string name = source.name().c_str();
        const te::file_type type = te::file_type::find(name.c_str());
        if (type.kind == te::file_kind::photo && type.is_raw()) {
            image_result developed = load_raw(pix::const_buffer(te::load_file(source)), properties, /*full=*/true);
            if (!developed)
                return image_result::failure(developed.error().error, name + ": " + developed.text());
            return developed;
        }
        image_result loaded = load_image(source, properties);
        if (loaded && !loaded->is_complete())
            return image_result::failure(EBADMSG, name + ": the file holds no picture to edit");
        return loaded;
    } catch (const std::exception& e) {
        te::log_exception(load_place, e);
        return platform::result<pix::image>::failure(EIO, std::string(source.name().c_str()) + ": " + e.what());
    }
}

platform::result<void> pix::codecs::save_edited(const te::file_path& source, const te::file_path& destination,
                                                const pix::image_edits& edits, int quality, platform::write_fs_i& fs)
{
    prop::set properties;
    const platform::result<pix::image> picture = load_for_edit(source, properties);
    if (!picture)
        return platform::result<void>::failure(picture);
    // From the properties: a developed raw picture has no EXIF of its own.
    const blob_result bytes = render_shown(*picture, properties.get_int(prop::orientation, 1),
                                           destination.name().c_str(), edits, quality);
    if (!bytes)
        return platform::result<void>::failure(bytes);
    const auto kind = pix::find_encoder(destination.name().c_str());
    if (!has_xmp(source, *picture) || kind->kind == pix::encoder_kind::bmp)
        return written_to(destination, platform::write_whole_file(fs, destination.str(), bytes->data(), bytes->size()));
    std::string temp;
    if (!write_beside(fs, destination, *bytes, temp))
        return platform::result<void>::failure(EIO, std::string(destination.name().c_str())
                                                        + ": the new picture cannot be written beside it");
    if (const auto carried = prop::xmp_io::copy_over_xmp(source, te::file_path(temp), fs); !carried) {
        (void)fs.unlink(temp);
        return platform::result<void>::failure(carried);
    }
    return written_to(destination, platform::commit_file(fs, temp, platform::write_target(destination.str())));
}

pix::image pix::codecs::rotate(const pix::image& picture, bool clockwise)
{
    try {
        const auto code = clockwise ? pix::jpeg_transform_code::rotate_90 : pix::jpeg_transform_code::rotate_270;
        // A picture shown turned is turned from how it is shown.
        if (picture.format() == pix::format_jpeg && picture.orientation() == 1 && pix::transforms_exactly(picture, code))
            return pix::transform_jpeg(picture, code);
        const pix::surface turned = pix::turn_quarters(image_to_surface(picture), clockwise ? 1 : 3);
        if (!turned.is_valid())
            return {};
        te::blob png = pix::encode_png(turned);
        if (png.size() == 0)
            return {};
        return pix::image(std::move(png), static_cast<std::uint32_t>(turned.width),
                          static_cast<std::uint32_t>(turned.height), pix::format_png);
    } catch (const std::exception& e) {
        te::log_exception("class pix::image __thiscall codecs::rotate(const class pix::image &,bool)", e);
        return {};
    }
}
