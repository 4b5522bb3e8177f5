// media/codecs.h: the picture codecs of one job: a JPEG decoder, a JPEG
// encoder, a cached scaler and a camera raw reader (LibRaw's, made on first
// use and kept for the next raw file). A job (an indexing pass, a query's walk of
// one folder, a thumbnail worker) makes one on its own stack for its files;
// it is used by one thread at a time (only copy_pixels takes its mutex).
//
// Decoding: JPEG goes through libjpeg-turbo, reduced to the smallest eighth
// (1/8 .. 7/8) that covers the fit when only a fitted picture is wanted; PNG, GIF, BMP, TIFF and WebP through the
// platform's picture readers. Pictures with alpha decode premultiplied.
// A fallible operation returns a platform::result whose failure says what
// went wrong ("JPEG: the bytes do not decode"); the conversions that only
// give a picture report failure by an invalid one (empty surface, picture or
// signature). Library errors are logged, never thrown.
#pragma once

#include "foundation/no_copy.h"
#include "media/const_buffer.h"
#include "media/geometry.h"
#include "media/image_signature.h"
#include "media/jpeg_decoder.h"
#include "media/jpeg_encoder.h"
#include "media/surface.h"
#include "media/surface_scaler.h"
#include "metadata/file_type.h"
#include "metadata/image.h"
#include "platform/result.h"
#include "platform/write_fs.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string_view>

namespace pix {
struct image_edits;
}
namespace prop {
class set;
}
namespace te {
class byte_source_i;
class file_path;
class file_source;
struct raw_preview;
}
namespace pix::raw {
class processor;
// Deletes a processor where its type is complete (media/codecs_raw.cpp).
struct processor_deleter {
    void operator()(processor* p) const;
};
using processor_ptr = std::unique_ptr<processor, processor_deleter>;
}  // namespace pix::raw

namespace pix {

class codecs : public te::no_copy {
public:
    // A set whose long operations (frame grabs) give up once `closing` is
    // requested. Throws jpeg_exception when the JPEG library objects cannot
    // be made.
    explicit codecs(std::stop_token closing = {}) : m_closing(std::move(closing)) {}

    // Reads the file's properties and embedded picture without decoding
    // pixels, with the reader that the file-type table names for it
    // (te::read_file_metadata of media/format_readers.h). Photos (and files
    // the table does not know) are recognised by their first bytes: the
    // header scanner gives Dimensions, Megapixels (width x height / 2^20) and
    // Format ("JPEG", "BMP", "PNG", "TIFF", "GIF", else "Unknown"); then the
    // EXIF, IPTC and XMP blocks are read in this order, so a later source
    // replaces an earlier value of the same key; the EXIF thumbnail (or JFXX
    // thumbnail), turned upright by the photo's orientation, becomes
    // `picture`. A thumbnail the EXIF cannot say how to turn (IFD0 and IFD1
    // Orientations differ, or its shape is not the stored photo's) is made
    // again from the photo's own pixels, decoded reduced to its size (an
    // eighth of a camera photo's sides) and turned by the photo's
    // orientation. A camera raw file then gets LibRaw's
    // properties (pix::raw::read_properties: the sensor picture's Dimensions); a
    // Photoshop document gets pix::psd::read_properties and no picture. Files
    // are read with bounded positioned reads (a raw file whole, for LibRaw).
    // Fails when the file cannot be read or is of no kind this reads;
    // `picture` and `set` keep what was found either way.
    platform::result<void> scan_metadata(const te::file_path& path, pix::image& picture, prop::set& set);
    // The same read of the file at `path` through `file`, that file opened
    // by the caller, who may read it again (thumbnail() below).
    platform::result<void> scan_metadata(const te::file_path& path, const te::file_source& file, pix::image& picture,
                                         prop::set& set);

    // The basic properties of an encoded photo in memory (Dimensions,
    // Megapixels, Format) and those of its EXIF, IPTC and XMP blocks.
    void scan_photo_properties(prop::set& set, const_buffer bytes);

    // The EXIF orientation (1..8) of an encoded picture; 1 without one.
    int picture_orientation(const pix::image& picture);

    // The size of an encoded picture as it is seen: width and height
    // exchanged for the sideways EXIF orientations (5..8).
    pix::sizei shown_size(const pix::image& picture);

    // scan_photo_properties; the embedded EXIF thumbnail when there is one,
    // else an empty picture.
    pix::image scan_photo_metadata(const_buffer bytes, prop::set& set);

    // A picture of the file fitted into `size` (aspect kept, never
    // enlarged), with the properties read on the way, by the file's kind:
    // a photo is decoded (JPEG reduced while decoding) and turned upright by
    // its orientation (EXIF, or LibRaw's for a raw file); a video or audio
    // file gives its cover picture, else its frame at 10 % of its length
    // (audio: its first picture) with its container's properties where the
    // file's own reader gave none. Fails when the file cannot be read, is
    // of 16 bytes or fewer, is of another kind or gives no picture;
    // exceptions inside are logged and give a failure.
    platform::result<pix::surface> thumbnail(const te::file_path& path, prop::set& set, pix::sizei size);
    // The same picture of a photo whose file at `path` the caller opened as
    // `file`: its bytes are read through it, the file is not opened again
    // (a video or audio file is, by its path). The same results.
    platform::result<pix::surface> thumbnail(const te::file_path& path, const te::file_source& file, prop::set& set,
                                             pix::sizei size);

    // The picture of a photo as encoded bytes (the file's own, nothing
    // decoded), with its properties; a video or audio file gives its
    // properties and an empty picture (success is the media scanner's).
    // Fails when the file cannot be read, is of 16 bytes or fewer, or is
    // no picture. A camera raw file gives load_raw's picture
    // (its preview when large enough), its properties those of its
    // directories (EXIF, IPTC, XMP) with LibRaw's over them; a Photoshop
    // document its merged
    // picture stored as a JPEG. Throws std::bad_alloc, pix::psd::truncated for a
    // document cut short, jpeg_exception when developing a raw file fails.
    platform::result<pix::image> load_image(const te::file_path& path, prop::set& set);

    // A camera raw file's embedded preview (a JPEG, or an 8-bit bitmap)
    // fitted into `size`, with the file's properties (pix::raw::read_properties)
    // written first. The preview is the smallest one of the file's
    // directories that reaches `size` (te::choose_raw_preview), when the
    // file is TIFF-based and one does and decodes; otherwise LibRaw's (the
    // largest it knows). Never decodes the sensor data. Fails when LibRaw
    // cannot open the bytes (properties unchanged) or there is no usable
    // preview.
    platform::result<pix::surface> raw_thumbnail(const_buffer bytes, prop::set& set, pix::sizei size);
    // The same read from `source`: its directories and the chosen preview's
    // bytes, never the sensor data. `used`, when given, receives the
    // preview taken from the directories, and is left as it was when
    // LibRaw's was taken.
    platform::result<pix::surface> raw_thumbnail(const te::byte_source_i& source, prop::set& set, pix::sizei size,
                                                 te::raw_preview* used = nullptr);

    // A preview of a camera raw file's directories (te::find_raw_previews)
    // read from `source`, only its bytes, and fitted into `size`: a JPEG
    // decoded reduced, RGB strips copied. Fails when its bytes cannot be
    // read or do not decode.
    platform::result<pix::surface> raw_preview_to_fit(const te::byte_source_i& source, const te::raw_preview& preview,
                                                      pix::sizei size);

    // A camera raw file's picture with its properties: its JPEG preview
    // when that has more than 2^20 pixels and `full` is false; otherwise
    // the sensor data developed by LibRaw (default parameters, as stored,
    // not turned) and stored as a JPEG of quality 85. Fails when LibRaw
    // cannot open, unpack or develop the file. Throws jpeg_exception when
    // the encoder fails, std::bad_alloc.
    platform::result<pix::image> load_raw(const_buffer bytes, prop::set& set, bool full);

    // JPEG bytes decoded: full size when `wanted` is 0 x 0, else reduced
    // toward `wanted` (never below the fitted size). A success when at
    // least one row decoded: a picture cut short keeps its decoded rows and
    // the rest is black. Fails for bytes that are no JPEG or too large.
    platform::result<pix::surface> decode_jpeg_to_surface(const_buffer bytes, pix::sizei wanted);

    // Any supported format at full size; invalid when it does not decode.
    pix::surface decode_to_surface(const_buffer bytes);
    // The same for a picture, turned as it is shown (pix::image::orientation).
    pix::surface image_to_surface(const pix::image& picture);

    // Any supported format fitted into `limit` (aspect kept, never
    // enlarged), what the reduced decode leaves scaled by `filter`; invalid
    // when it does not decode.
    pix::surface decode_to_surface_scaled(const_buffer bytes, pix::sizei limit,
                                          scale_filter filter = scale_filter::bicubic);
    // The same for a picture shown on screen: a JPEG's reduced decode is
    // brought to the fit by area_reduce (media/surface_scaler.h) instead of
    // the bicubic filter, so that it loads no FFmpeg library. The picture
    // is turned as it is shown, and the shown size fitted into `limit`.
    pix::surface decode_surface_from_image(const pix::image& picture, pix::sizei limit);

    // `source` fitted into `limit`: a source that already fits is shared
    // (no copy), a larger one is scaled by `filter`. Fails when the source
    // is invalid or cannot be scaled.
    platform::result<pix::surface> resample(const pix::surface& source, pix::sizei limit,
                                            scale_filter filter = scale_filter::bicubic);

    // The thumbnails' decode: decode_to_surface_scaled, then resample, both
    // scaling by area averaging (scale_filter::area); its result.
    platform::result<pix::surface> decode_to_fit(const_buffer bytes, pix::sizei limit);

    // Decodes `picture` at full size into rows the caller owns (`height`
    // rows `stride` bytes apart, `width` x 4 bytes used of each), which must
    // match the picture's size as shown, turned as shown. Takes the set's
    // mutex. Fails when the picture does not decode or its size differs.
    platform::result<void> copy_pixels(const pix::image& picture, std::uint8_t* rows, int width, int height,
                                       int stride);

    // The stored form of a decoded picture: PNG when it has alpha, else JPEG
    // at quality 90; the result carries the surface's size. Empty for an
    // invalid surface or when encoding fails.
    pix::image surface_to_image(const pix::surface& picture);

    // The signature of the centred square (side min(w, h)) of the picture
    // decoded (a JPEG whose shorter side is 384 pixels or more reduced by
    // 1/2, 1/4 or 1/8 to no less than 192), turned as it is shown; empty
    // when it does not decode.
    te::image_signature image_signature(const pix::image& picture);

    // The signature of the centred square (side min(w, h)) of a decoded
    // picture; empty for an invalid one.
    static te::image_signature surface_signature(const pix::surface& picture);

    // Photo edits (media/codecs_edits.cpp). A quad in `edits` places the
    // stored pixels as they are to be seen (it carries the photo's EXIF
    // orientation, as the editor and the rotate command build it); without
    // one the picture is written as its EXIF orientation shows it. A JPEG
    // saved as a JPEG that is at most turned or mirrored as a whole keeps
    // every pixel and is never encoded again: its coefficients are moved
    // when the transform can move every block exactly, else only its EXIF
    // orientation changes (media/jpeg_transform.h); Huffman tables are
    // optimised. That road is taken for any turn, and for a plain copy asked
    // at no less than the source's own quality. Anything else is decoded,
    // turned, colour-adjusted (media/color_adjust.h), cropped, straightened
    // and resized as `edits` say, and encoded by the type of
    // `destination`'s extension: JPEG at `quality` (1..100) without alpha,
    // keeping the source JPEG's EXIF (Orientation 1, new pixel dimensions,
    // thumbnail dropped) and ICC profile; PNG with alpha when the picture
    // has it.

    // The encoded bytes of `picture` with `edits`, for a file named
    // `destination_name`. Fails for a name without a known picture
    // extension, a picture that does not decode, a crop that leaves
    // nothing, or an encoder failure.
    platform::result<te::blob> render_edits(const pix::image& picture, std::string_view destination_name,
                                            const image_edits& edits, int quality);

    // render_edits, then the bytes written to `destination` through a
    // staged file (temporary name beside it, flushed, renamed over it): on
    // any failure the destination keeps its old content.
    platform::result<void> render_edits_and_save(const pix::image& picture, const te::file_path& destination,
                                                 const image_edits& edits, int quality,
                                                 platform::write_fs_i& fs = platform::system_write_fs());

    // The photo `source` loaded whole (a camera raw file developed in
    // full), rendered with `edits` and written to
    // `destination` (which may be `source` itself) the same way, with the
    // source's XMP (from its sidecar, else embedded) put into the new file
    // before it replaces the destination. Fails, leaving the destination as
    // it was, when the source cannot be loaded, rendering fails, the XMP
    // cannot be carried or any write fails.
    platform::result<void> save_edited(const te::file_path& source, const te::file_path& destination,
                                       const image_edits& edits, int quality,
                                       platform::write_fs_i& fs = platform::system_write_fs());

    // `picture` turned a quarter clockwise (or anticlockwise) from how it is
    // shown: a JPEG shown as stored losslessly when every block moves
    // exactly; any other picture decoded, turned and returned as PNG bytes.
    // Invalid when the picture cannot be read.
    pix::image rotate(const pix::image& picture, bool clockwise);

private:
    // `stored` (a photo's picture as stored, fitted for its turn) turned
    // upright by the orientation in `set`, fitted into `size`. Fails when
    // it cannot be turned or scaled.
    platform::result<pix::surface> fit_upright(const pix::surface& stored, const prop::set& set, pix::sizei size);

    // The whole picture of `source` for editing, with its properties:
    // load_image's, except that a camera raw file's sensor data is always
    // developed (never its preview). Fails, logged, when it cannot be read.
    platform::result<pix::image> load_for_edit(const te::file_path& source, prop::set& properties);

    // render_edits for a picture shown with EXIF orientation `orientation`
    // (which counts only when `edits` has no quad).
    platform::result<te::blob> render_shown(const pix::image& picture, int orientation,
                                            std::string_view destination_name, const image_edits& edits, int quality);

    // The crop, turn, straightening and resize of `edits` drawn from
    // `picture` (of `size`); invalid when nothing is left.
    pix::surface draw(const pix::surface& picture, pix::sizei size, const image_edits& edits);

    pix::surface decode_with_platform(const_buffer bytes);

    // A picture in a format the program does not detect itself (PPM, TGA,
    // XBM, XPM, WBMP, ...) decoded whole by the system's readers;
    // Dimensions and Megapixels go into `set` unless it has them. Fails
    // when no reader knows the bytes.
    platform::result<pix::surface> decode_by_system_readers(const te::blob& bytes, prop::set& set);

    // decode_jpeg_to_surface with the decoder's choice of reduction: toward
    // `wanted`, else 1/`denominator` (0: full size). `whole`, when given,
    // receives the picture's own size once its header is read.
    platform::result<pix::surface> decode_jpeg(const_buffer bytes, pix::sizei wanted, int denominator,
                                               pix::sizei* whole = nullptr);

    // thumbnail() of a camera raw file: its directories read as a photo's,
    // then its embedded preview, both read from the file where they lie.
    platform::result<pix::surface> thumbnail_of_raw(const te::file_path& path, const te::file_source& file,
                                                    prop::set& set, pix::sizei size);
    // thumbnail() of a photo that is no camera raw file, from its bytes
    // (a Photoshop document's without its layers).
    platform::result<pix::surface> thumbnail_of_photo(const te::blob& bytes, prop::set& set, pix::sizei size);
    // thumbnail() of a video or audio file: its cover picture, else a frame.
    platform::result<pix::surface> thumbnail_of_media(const te::file_path& path, te::file_kind kind, prop::set& set,
                                                      pix::sizei size);

    std::stop_token m_closing;
    jpeg_decoder m_decoder;
    jpeg_encoder m_encoder;
    surface_scaler m_scaler;
    raw::processor_ptr m_raw;  // open only within a raw call
    std::recursive_mutex m_mutex;
};

}  // namespace pix
