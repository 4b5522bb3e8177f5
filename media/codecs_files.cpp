// media/codecs_files.cpp: thumbnails and encoded pictures of catalogue
// files, by their kind.
#include "media/codecs.h"

#include "foundation/error_log.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "media/av_decode.h"
#include "media/av_format.h"
#include "media/format_readers.h"
#include "media/png_encoder.h"
#include "media/psd_reader.h"
#include "media/surface_transform.h"
#include "metadata/byte_source.h"
#include "metadata/file_source.h"
#include "metadata/format_property.h"
#include "metadata/photo_reader.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <span>
#include <vector>

namespace {

constexpr const char* thumbnail_place =
    "class platform::result<struct pix::surface> __thiscall codecs::thumbnail(const class te::file_path &,class prop::set &,struct sizei)";

// Files of this many bytes or fewer hold no picture.
constexpr std::uint32_t min_picture_bytes = 16;

// A video's thumbnail is its frame at this fraction of its length.
constexpr int video_frame_percent = 10;

// The format of a photo's bytes when it is one the decoders may read.
bool is_picture_format(const te::blob& bytes)
{
    return bytes.size() > min_picture_bytes
           && pix::detect_format(std::span(bytes.data(), bytes.size())) != pix::format_none;
}

// True when `path` is named as a Photoshop document.
bool is_psd_name(const te::file_path& path)
{
    const std::string_view name = path.name().c_str();
    const std::size_t dot = te::find_extension(name);
    return dot != std::string_view::npos && name.size() - dot == 4
           && std::equal(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(), "psd",
                         [](char a, char b) { return (a | 0x20) == b; });
}

// The EXIF orientation the properties read so far give a photo (1: none).
int orientation_of(const prop::set& set)
{
    return set.get_int(prop::orientation, 1);
}

// The box a photo's stored picture is fitted into, so that it fits `size`
// once turned upright.
pix::sizei stored_box(const prop::set& set, pix::sizei size)
{
    return pix::is_sideways_orientation(orientation_of(set)) ? pix::sizei{size.cy, size.cx} : size;
}

// Every byte of `file`, read at once; empty when it cannot be read whole
// or is too large for a blob. Throws std::bad_alloc.
te::blob whole_file(const te::file_source& file)
{
    const std::uint64_t size = file.size();
    if (size == 0 || size > std::numeric_limits<std::int32_t>::max())
        return {};
    te::blob bytes;
    bytes.resize(static_cast<std::uint32_t>(size));
    if (!file.read(0, std::span(bytes.data(), bytes.size())))
        return {};
    return bytes;
}

// Adds to `set` every entry of `more` whose key `set` has no value of.
void add_missing(prop::set& set, const prop::set& more)
{
    std::vector<const prop::key*> missing;
    for (const prop::key_val& entry : more)
        if (set.is_null(entry.key) && std::find(missing.begin(), missing.end(), entry.key) == missing.end())
            missing.push_back(entry.key);
    for (const prop::key_val& entry : more)
        if (std::find(missing.begin(), missing.end(), entry.key) != missing.end())
            set.insert(entry);
}

using surface_result = platform::result<pix::surface>;

// The failure of a file too short to hold a picture.
surface_result too_small()
{
    return surface_result::failure(EBADMSG, "the file cannot be read, or is too short to hold a picture");
}

// The failure of a file of a kind that gives no picture.
surface_result no_picture_kind()
{
    return surface_result::failure(EINVAL, "the file is of no picture kind");
}

// `outcome`, its failure's text led by the name of the file at `path`.
template <class T>
platform::result<T> of_file(const te::file_path& path, platform::result<T> outcome)
{
    if (outcome)
        return outcome;
    return platform::result<T>::failure(outcome.error().error,
                                        std::string(path.name().c_str()) + ": " + outcome.text());
}

}  // namespace

platform::result<pix::surface> pix::codecs::fit_upright(const pix::surface& stored, const prop::set& set,
                                                       pix::sizei size)
{
    pix::surface shown = pix::upright(stored, orientation_of(set));
    if (!shown.is_valid())
        return surface_result::failure(ENOMEM, "the picture cannot be turned upright");
    if (shown.width > size.cx || shown.height > size.cy)
        return resample(shown, size, scale_filter::area);
    return shown;
}

platform::result<pix::surface> pix::codecs::thumbnail_of_media(const te::file_path& path, te::file_kind kind,
                                                               prop::set& set, pix::sizei size)
{
    pix::image cover;
    if (te::read_file_metadata(path, cover, set, /*with_container=*/false) && cover.is_complete()) {
        if (surface_result fitted = decode_to_fit(pix::const_buffer(cover.bytes()), size))
            return fitted;
    }
    te::av_format format;
    if (const platform::result<void> opened = format.open(path); !opened)
        return surface_result::failure(opened);
    te::av_decode decode;
    if (const platform::result<void> opened = decode.open(format, /*software_only=*/true, -1, -1,
                                                          te::decode_threads::one);
        !opened)
        return surface_result::failure(opened);
    // The file's own reader knows the stored values (an AVI's 16-bit sound
    // that FFmpeg decodes to floats); the container adds only what it lacks.
    prop::set container;
    format.scan_properties(container);
    add_missing(set, container);
    const int numerator = kind == te::file_kind::video ? video_frame_percent : 0;
    surface_result frame = decode.grab_frame(format, size, numerator, 100, m_closing);
    if (frame)
        prop::set_format_from_extension(path, set);
    return frame;
}

platform::result<pix::surface> pix::codecs::thumbnail_of_raw(const te::file_path& path, const te::file_source& file,
                                                             prop::set& set, pix::sizei size)
{
    if (file.size() <= min_picture_bytes)
        return too_small();
    pix::image ignored;
    (void)prop::photo::read(te::reader_input{file, path}, ignored, set);  // LibRaw reads what the directories lack
    const surface_result stored = raw_thumbnail(file, set, stored_box(set, size));
    if (!stored)
        return stored;
    return fit_upright(*stored, set, size);
}

platform::result<pix::surface> pix::codecs::thumbnail_of_photo(const te::blob& bytes, prop::set& set, pix::sizei size)
{
    if (bytes.size() <= min_picture_bytes)
        return too_small();
    scan_photo_properties(set, pix::const_buffer(bytes));
    const pix::sizei box = stored_box(set, size);
    surface_result stored = surface_result::failure(EBADMSG);
    if (pix::psd::is_psd(pix::const_buffer(bytes))) {
        const surface_result document = pix::psd::decode(pix::const_buffer(bytes), set, box);
        if (!document)
            return document;
        stored = resample(*document, box, scale_filter::area);
    } else if (!is_picture_format(bytes)) {
        const surface_result whole = decode_by_system_readers(bytes, set);
        if (!whole)
            return whole;
        stored = resample(*whole, box, scale_filter::area);
    } else {
        stored = decode_to_fit(pix::const_buffer(bytes), box);
    }
    if (!stored)
        return stored;
    return fit_upright(*stored, set, size);
}

platform::result<pix::surface> pix::codecs::decode_by_system_readers(const te::blob& bytes, prop::set& set)
{
    pix::surface decoded = decode_with_platform(pix::const_buffer(bytes));
    if (!decoded.is_valid())
        return surface_result::failure(EBADMSG, "no reader of the system knows the picture");
    (void)te::read_system_picture_header(std::span(bytes.data(), bytes.size()), set);
    if (set.is_null(prop::dimensions))
        prop::set_picture_size(set, decoded.width, decoded.height);
    return decoded;
}

platform::result<pix::surface> pix::codecs::thumbnail(const te::file_path& path, prop::set& set, pix::sizei size)
{
    try {
        const te::file_type type = te::file_type::find(path.name().c_str());
        if (type.kind == te::file_kind::video || type.kind == te::file_kind::audio)
            return of_file(path, thumbnail_of_media(path, type.kind, set, size));
        if (type.kind != te::file_kind::photo)
            return of_file(path, no_picture_kind());
        if (type.is_raw())
            return of_file(path, thumbnail_of_raw(path, te::file_source(path.str()), set, size));
        // A Photoshop document's layers (often half its bytes) are not read.
        return of_file(path, thumbnail_of_photo(is_psd_name(path)
                                                    ? pix::psd::load_without_layers(te::file_source(path.str()))
                                                    : te::load_file(path),
                                                set, size));
    } catch (const std::exception& e) {
        te::log_exception(thumbnail_place, e);
        return of_file(path, surface_result::failure(EIO, e.what()));
    }
}

platform::result<pix::surface> pix::codecs::thumbnail(const te::file_path& path, const te::file_source& file,
                                                      prop::set& set, pix::sizei size)
{
    try {
        const te::file_type type = te::file_type::find(path.name().c_str());
        if (type.kind != te::file_kind::photo)
            return thumbnail(path, set, size);
        if (type.is_raw())
            return of_file(path, thumbnail_of_raw(path, file, set, size));
        if (is_psd_name(path))
            return of_file(path, thumbnail_of_photo(pix::psd::load_without_layers(file), set, size));
        return of_file(path, thumbnail_of_photo(whole_file(file), set, size));
    } catch (const std::exception& e) {
        te::log_exception(thumbnail_place, e);
        return of_file(path, surface_result::failure(EIO, e.what()));
    }
}

platform::result<pix::image> pix::codecs::load_image(const te::file_path& path, prop::set& set)
{
    using image_result = platform::result<pix::image>;
    const te::file_type type = te::file_type::find(path.name().c_str());
    if (type.kind == te::file_kind::video || type.kind == te::file_kind::audio) {
        pix::image ignored;
        if (!te::read_file_metadata(path, ignored, set, /*with_container=*/false))
            return of_file(path, image_result::failure(EIO, "the file cannot be read"));
        return pix::image();
    }
    if (type.kind != te::file_kind::photo)
        return of_file(path, image_result::failure(no_picture_kind()));
    te::blob bytes = te::load_file(path);
    if (bytes.size() <= min_picture_bytes)
        return of_file(path, image_result::failure(too_small()));
    if (type.is_raw()) {
        // The directories first, as a scan and a thumbnail read them (the
        // XMP, IPTC and EXIF that LibRaw does not give), then LibRaw's.
        const te::memory_source source(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        pix::image ignored;
        (void)prop::photo::read(te::reader_input{source, path}, ignored, set);
        return of_file(path, load_raw(pix::const_buffer(bytes), set, /*full=*/false));
    }
    pix::image picture;
    if (pix::psd::is_psd(pix::const_buffer(bytes))) {
        if (const surface_result document = pix::psd::decode(pix::const_buffer(bytes), set))
            picture = surface_to_image(*document);
    } else if (!is_picture_format(bytes)) {
        // Formats only the system's readers know (PPM, TGA, XPM, ...): their
        // pixels, kept losslessly as a PNG.
        const surface_result decoded = decode_by_system_readers(bytes, set);
        if (!decoded)
            return of_file(path, image_result::failure(decoded));
        te::blob png = pix::encode_png(*decoded);
        if (png.size() != 0)
            picture = pix::image(std::move(png), static_cast<std::uint32_t>(decoded->width),
                                 static_cast<std::uint32_t>(decoded->height), pix::format_png);
    } else {
        scan_photo_properties(set, pix::const_buffer(bytes));
        picture = pix::image(std::move(bytes));  // the file's own bytes, its size read from them
    }
    if (!picture.is_complete())
        return of_file(path, image_result::failure(EBADMSG, "the picture cannot be read"));
    return picture;
}
