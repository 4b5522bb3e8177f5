// media/codecs_raw.cpp: camera raw files through LibRaw: properties, the
// thumbnail from the embedded preview, and the picture (the preview, or the
// sensor data developed and stored as a JPEG).
#include "media/codecs.h"
#include "media/raw_budget_stream.h"
#include "media/raw_reader.h"
#include "media/raw_source_stream.h"

#include "foundation/arithmetic.h"
#include "foundation/date.h"
#include "foundation/no_copy.h"
#include "foundation/string_pool.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/raw_previews.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A preview of at most this many pixels is too small to view: the picture
// is then developed from the sensor data.
constexpr std::uint64_t small_preview_pixels = 1048576;
// Developed pictures are stored as JPEGs of this quality.
constexpr int developed_quality = 85;
constexpr int raw_band_rows = 16;
// The largest JPEG preview read from a raw file's directories: a
// full-size preview of a 100 MP camera is some 50 MB.
constexpr std::uint64_t max_preview_bytes = 256ull * 1024 * 1024;

// The stream calls that LibRaw's parsers may make to open a file, and to
// unpack its preview besides one per byte of the file. Opening a camera's
// raw file takes some thousands; a crafted header that sends a parser
// round a loop over reads past the end meets the bound within milliseconds.
constexpr std::uint64_t open_calls = 1u << 20;
constexpr std::uint64_t preview_calls = 1u << 20;

}  // namespace

namespace pix::raw {

// LibRaw reading a stream (the file's bytes in memory, or a byte source
// read where LibRaw seeks) through a budget_stream, with the members that
// developing to 8 bits reads: the histogram, the Fuji width and the tone
// curve. One processor opens file after file: LibRaw's object is some
// 750 KB that its constructor and every open clear, and a fresh one each
// file costs fresh pages (page faults) every time.
class processor : public LibRaw {
public:
    processor() { set_dataerror_handler(&ignore_data_error, nullptr); }
    // LibRaw lets go of the stream before the stream goes.
    ~processor() override { close(); }

    // Opens `bytes` within the budget of open_calls, after closing what was
    // open; true on success. The processor reads `bytes` until close().
    bool open(std::unique_ptr<LibRaw_abstract_datastream> bytes)
    {
        close();
        m_bytes = std::move(bytes);
        m_stream.emplace(*m_bytes, open_calls);
        return open_datastream(&*m_stream) == LIBRAW_SUCCESS;
    }
    // Lets go of the file: LibRaw's buffers and the stream. Harmless when
    // nothing is open.
    void close()
    {
        recycle();
        m_stream.reset();
        m_bytes.reset();
    }
    // Unpacks the embedded preview within a fresh budget; true on success.
    bool unpack_preview()
    {
        m_stream->renew(preview_calls + static_cast<std::uint64_t>(m_bytes->size()));
        return unpack_thumb() == LIBRAW_SUCCESS;
    }
    // Unpacks and processes the sensor data, which reads about once per
    // byte of the file and is bounded by the picture's size, not by the
    // budget; true on success.
    bool develop()
    {
        m_stream->renew(UINT64_MAX);
        return unpack() == LIBRAW_SUCCESS && dcraw_process() == LIBRAW_SUCCESS;
    }

    int (*histogram() const)[LIBRAW_HISTOGRAM_SIZE] { return libraw_internal_data.output_data.histogram; }
    int fuji_width() const { return libraw_internal_data.internal_output_params.fuji_width; }
    using LibRaw::gamma_curve;

private:
    // LibRaw reports short or bad data here (and by its results); the
    // default handler prints to stderr.
    static void ignore_data_error(void*, const char*, const int) {}

    std::unique_ptr<LibRaw_abstract_datastream> m_bytes;
    std::optional<pix::raw::budget_stream> m_stream;  // over *m_bytes
};

void processor_deleter::operator()(processor* p) const
{
    delete p;
}

}  // namespace pix::raw

namespace {

using raw_processor = pix::raw::processor;

// The processor of `slot`, made on first use.
raw_processor& processor_in(pix::raw::processor_ptr& slot)
{
    if (!slot)
        slot.reset(new raw_processor());
    return *slot;
}

// Closes a processor when the file it opened goes out of scope.
class open_file : public te::no_copy {
public:
    explicit open_file(raw_processor& processor) : m_processor(processor) {}
    ~open_file() override { m_processor.close(); }

private:
    raw_processor& m_processor;
};

// `processor` over `bytes`; false when LibRaw cannot open them.
bool open(raw_processor& processor, std::unique_ptr<LibRaw_abstract_datastream> bytes)
{
    return processor.open(std::move(bytes));
}

// `processor` over bytes in memory (which LibRaw only reads); false when
// there are none or LibRaw cannot open them.
bool open(raw_processor& processor, pix::const_buffer bytes)
{
    if (bytes.empty())
        return false;
    return open(processor,
                std::make_unique<LibRaw_buffer_datastream>(const_cast<std::uint8_t*>(bytes.data), bytes.size));
}

// `processor` reading `source` (which outlives the open) where LibRaw
// seeks; false when LibRaw cannot open it. A source whose first block
// cannot be read is refused before LibRaw reads anything.
bool open(raw_processor& processor, const te::byte_source_i& source)
{
    auto stream = std::make_unique<pix::raw::source_stream>(source);
    if (!stream->read_head())
        return false;
    return open(processor, std::move(stream));
}

str::cached trimmed(const char* text)
{
    return str::cache_trimmed(text);
}

void write_properties(const libraw_data_t& data, prop::set& set)
{
    const auto& sizes = data.sizes;
    prop::set_picture_size(set, sizes.width, sizes.height);
    if (const int orientation = pix::raw::orientation_of_flip(sizes.flip))
        set.set_int(prop::orientation, orientation);
    const te::date_t created(static_cast<std::uint64_t>(
        (static_cast<std::int64_t>(data.other.timestamp) + te::date_t::posix_epoch_seconds) * te::date_t::ticks_per_second));
    if (data.other.timestamp > 0 && created.is_valid())
        set.set_date(prop::created, created);
    // Only what LibRaw found: a value it lacks (an empty text, a zero)
    // leaves the one the file's directories gave.
    const auto set_text = [&set](const prop::key* k, str::cached text) {
        if (!text.empty())
            set.set_text(k, text);
    };
    const auto set_real = [&set](const prop::key* k, float value) {
        if (value > 0)
            set.set_real(k, value);
    };
    set_text(prop::format, trimmed(data.idata.cdesc));
    // The camera the file's own directories name (EXIF Make and Model, read
    // before) is the one other programs show; LibRaw's names (its own
    // spelling, or a DNG's UniqueCameraModel) only fill in where they are
    // missing. LibRaw's model is kept where it is the file's own without the
    // maker's name ("EOS-1D Mark II" for "Canon EOS-1D Mark II").
    if (set.is_null(prop::camera_manufacturer))
        set_text(prop::camera_manufacturer, trimmed(data.idata.make));
    const str::cached libraw_model = trimmed(data.idata.model);
    const std::string own_model = set.is_null(prop::camera) ? std::string() : set.text(prop::camera, false);
    if (own_model.empty() || own_model.ends_with(" " + std::string(libraw_model.c_str())))
        set_text(prop::camera, libraw_model);
    if (te::round(data.other.iso_speed) > 0)
        set.set_int(prop::iso, te::round(data.other.iso_speed));
    set_real(prop::exposure, data.other.shutter);
    set_real(prop::f_number, data.other.aperture);
    set_real(prop::focal_length, data.other.focal_len);
    set_text(prop::comment, trimmed(data.other.desc));
    set_text(prop::artist, trimmed(data.other.artist));
}

// The embedded preview when it is a JPEG (or, for the thumbnail, an 8-bit
// bitmap); unpack_thumb must have succeeded.
te::blob jpeg_preview(const libraw_thumbnail_t& thumb)
{
    te::blob bytes;
    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG && thumb.thumb != nullptr && thumb.tlength > 0)
        bytes.assign(thumb.thumb, thumb.tlength);
    return bytes;
}

// An 8-bit RGB or grey bitmap preview as a surface; invalid when it is none.
pix::surface bitmap_preview(const libraw_thumbnail_t& thumb)
{
    pix::surface s;
    const int colours = thumb.tcolors;
    if (thumb.tformat != LIBRAW_THUMBNAIL_BITMAP || thumb.thumb == nullptr || (colours != 1 && colours != 3)
        || std::uint64_t{thumb.twidth} * thumb.theight * colours > thumb.tlength
        || !s.allocate(thumb.twidth, thumb.theight, false))
        return {};
    const auto* in = reinterpret_cast<const std::uint8_t*>(thumb.thumb);
    for (int y = 0; y < s.height; ++y) {
        std::uint8_t* p = s.row(y);
        for (int x = 0; x < s.width; ++x, p += 4, in += colours) {
            p[0] = in[colours - 1];
            p[1] = in[colours / 2];
            p[2] = in[0];
            p[3] = 255;
        }
    }
    return s;
}

// The uncompressed RGB preview `preview` of `source` as a surface, its
// strips read one at a time; invalid when a strip cannot be read.
pix::surface rgb_preview(const te::byte_source_i& source, const te::raw_preview& preview)
{
    pix::surface s;
    if (preview.kind != te::raw_preview::coding::rgb || preview.rows_per_strip == 0
        || !s.allocate(static_cast<int>(preview.width), static_cast<int>(preview.height), false))
        return {};
    const std::size_t row_bytes = static_cast<std::size_t>(preview.width) * 3;
    std::vector<std::uint8_t> strip;
    int y = 0;
    for (const te::byte_block& block : preview.strips) {
        strip.resize(static_cast<std::size_t>(block.size));
        if (!source.read(block.offset, strip))
            return {};
        for (std::size_t at = 0; at + row_bytes <= strip.size() && y < s.height; at += row_bytes, ++y) {
            const std::uint8_t* in = strip.data() + at;
            std::uint8_t* p = s.row(y);
            for (int x = 0; x < s.width; ++x, p += 4, in += 3) {
                p[0] = in[2];
                p[1] = in[1];
                p[2] = in[0];
                p[3] = 255;
            }
        }
    }
    return y == s.height ? s : pix::surface();
}

// The white point of the tone curve: 0x2000, or with automatic brightness
// the highest level under which all but 1 % of the pixels of some colour lie.
int white_point(const raw_processor& processor)
{
    const auto& params = processor.imgdata.params;
    const auto* histogram = processor.histogram();
    if ((params.highlight & ~2) != 0 || params.no_auto_bright || histogram == nullptr)
        return 0x2000;
    int perc = te::round(static_cast<double>(processor.imgdata.sizes.width) * processor.imgdata.sizes.height * 0.01);
    if (processor.fuji_width() != 0)
        perc /= 2;
    int white = 0;
    for (int c = 0; c < processor.imgdata.idata.colors; ++c) {
        int level = 0x2000;
        for (int total = 0; --level > 32;)
            if ((total += histogram[c][level]) > perc)
                break;
        white = std::max(white, level);
    }
    return white;
}

// The developed picture (unpacked and processed) through the tone curve
// into JPEG bytes, 16 rows at a time; empty when there is none.
te::blob encode_developed(raw_processor& processor)
{
    const auto& sizes = processor.imgdata.sizes;
    const auto* image = processor.imgdata.image;
    const int width = sizes.iwidth;
    const int height = sizes.iheight;
    if (image == nullptr || !pix::surface::is_allocatable(width, raw_band_rows))
        return {};
    const auto& params = processor.imgdata.params;
    processor.gamma_curve(params.gamm[0], params.gamm[1], 2, te::round(white_point(processor) * 8 / params.bright));
    const auto& curve = processor.imgdata.color.curve;
    // A one-colour (monochrome) picture has only its first channel.
    const int last = std::clamp(processor.imgdata.idata.colors, 1, 3) - 1;
    const std::array<int, 3> channel = {std::min(2, last), std::min(1, last), 0};  // blue, green, red

    std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * 4 * raw_band_rows);
    std::array<const std::uint8_t*, raw_band_rows> rows{};
    pix::jpeg_encoder encoder;
    encoder.start(width, height, developed_quality);
    for (int top = 0; top < height; top += raw_band_rows) {
        const int count = std::min(raw_band_rows, height - top);
        for (int r = 0; r < count; ++r) {
            std::uint8_t* out = band.data() + static_cast<std::size_t>(r) * width * 4;
            rows[static_cast<std::size_t>(r)] = out;
            const auto* in = image + static_cast<std::ptrdiff_t>(top + r) * width;
            for (int x = 0; x < width; ++x, out += 4)
                for (int i = 0; i < 3; ++i)
                    out[i] = static_cast<std::uint8_t>(curve[in[x][channel[static_cast<std::size_t>(i)]]] >> 8);
        }
        encoder.write_rows(rows.data(), count);
    }
    return encoder.finish(/*abort_if_incomplete=*/true);
}

}  // namespace

namespace pix::raw {

int orientation_of_flip(int flip)
{
    static constexpr std::array<int, 8> orientations = {0, 2, 4, 3, 5, 8, 6, 7};
    return flip >= 0 && flip < 8 ? orientations[static_cast<std::size_t>(flip)] : 0;
}

platform::result<void> read_properties(const_buffer bytes, prop::set& set)
{
    raw_processor processor;
    if (!open(processor, bytes))
        return platform::result<void>::failure(EBADMSG, "LibRaw: the bytes are no camera raw file it knows");
    write_properties(processor.imgdata, set);
    return {};
}

platform::result<void> read_properties(const te::byte_source_i& source, prop::set& set)
{
    raw_processor processor;
    if (!open(processor, source))
        return platform::result<void>::failure(EBADMSG, "LibRaw: the file is no camera raw file it knows");
    write_properties(processor.imgdata, set);
    return {};
}

}  // namespace pix::raw

namespace {

using surface_result = platform::result<pix::surface>;

// The failure of LibRaw to open a camera raw file's bytes.
template <class T>
platform::result<T> not_opened()
{
    return platform::result<T>::failure(EBADMSG, "LibRaw: the bytes are no camera raw file it knows");
}

}  // namespace

platform::result<pix::surface> pix::codecs::raw_thumbnail(pix::const_buffer bytes, prop::set& set, pix::sizei size)
{
    const te::memory_source source(bytes.span());
    return raw_thumbnail(source, set, size);
}

platform::result<pix::surface> pix::codecs::raw_preview_to_fit(const te::byte_source_i& source,
                                                               const te::raw_preview& preview, pix::sizei size)
{
    if (preview.kind == te::raw_preview::coding::jpeg) {
        if (preview.strips.size() != 1 || preview.strips[0].size > max_preview_bytes)
            return surface_result::failure(EBADMSG, "the raw file's JPEG preview is not in one piece of a usable size");
        const te::byte_block stream = preview.strips[0];
        te::blob bytes;
        bytes.resize(static_cast<std::uint32_t>(stream.size));
        if (!source.read(stream.offset, {bytes.data(), bytes.size()}))
            return surface_result::failure(EIO, "the raw file's preview cannot be read");
        return decode_to_fit(pix::const_buffer(bytes), size);
    }
    return resample(rgb_preview(source, preview), size, scale_filter::area);
}

platform::result<pix::surface> pix::codecs::raw_thumbnail(const te::byte_source_i& source, prop::set& set,
                                                          pix::sizei size, te::raw_preview* used)
{
    raw_processor& processor = processor_in(m_raw);
    const open_file opened(processor);
    if (!open(processor, source))
        return not_opened<pix::surface>();
    write_properties(processor.imgdata, set);
    const std::vector<te::raw_preview> previews = te::find_raw_previews(source);
    const auto chosen = te::choose_raw_preview(previews, static_cast<std::uint32_t>(std::max(1, size.cx)),
                                               static_cast<std::uint32_t>(std::max(1, size.cy)));
    if (chosen) {
        if (surface_result fitted = raw_preview_to_fit(source, previews[*chosen], size)) {
            if (used != nullptr)
                *used = previews[*chosen];
            return fitted;
        }
    }
    // None reaches the box, or the one that does is damaged: LibRaw's own.
    if (!processor.unpack_preview())
        return surface_result::failure(EBADMSG, "LibRaw: the raw file has no usable preview");
    const auto& thumb = processor.imgdata.thumbnail;
    if (const te::blob jpeg = jpeg_preview(thumb); jpeg.size() != 0)
        return decode_to_fit(pix::const_buffer(jpeg), size);
    return resample(bitmap_preview(thumb), size, scale_filter::area);
}

platform::result<pix::image> pix::codecs::load_raw(pix::const_buffer bytes, prop::set& set, bool full)
{
    using image_result = platform::result<pix::image>;
    raw_processor& processor = processor_in(m_raw);
    const open_file opened(processor);
    if (!open(processor, bytes))
        return not_opened<pix::image>();
    write_properties(processor.imgdata, set);
    pix::image picture;
    if (processor.unpack_preview()) {
        const auto& thumb = processor.imgdata.thumbnail;
        if (te::blob jpeg = jpeg_preview(thumb); jpeg.size() != 0) {
            const auto format = pix::detect_format(std::span(jpeg.data(), jpeg.size()));
            picture = pix::image(std::move(jpeg), thumb.twidth, thumb.theight, format);
        }
    }
    if (!full && std::uint64_t{picture.width()} * picture.height() > small_preview_pixels)
        return picture;
    if (!processor.develop())
        return image_result::failure(EBADMSG, "LibRaw: the sensor data cannot be developed");
    picture = pix::image(encode_developed(processor));
    if (!picture.is_complete())
        return image_result::failure(EIO, "the developed raw picture cannot be encoded");
    return picture;
}
