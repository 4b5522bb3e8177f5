// media/psd_reader.cpp: the header, sections and channel planes of Photoshop
// documents.
#include "media/psd_reader.h"

#include "foundation/string_pool.h"
#include "metadata/exif_reader.h"
#include "metadata/iptc_reader.h"
#include "metadata/photoshop_resources.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/xmp_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace pix::psd {
namespace {

// decode refuses a document with more channels than this before the row table, sized by the
// channel count, is read.
constexpr std::uint32_t max_channels = 56;
// PackBits writes at most 128 bytes for 2 of input.
constexpr std::uint64_t max_packbits_expansion = 64;

enum class after_decode { nothing, grey, palette, cmyk, lab };

// What decode needs to know of a colour mode. The conversion runs on the finished surface, once
// every plane has been stored.
struct colour_mode {
    const char* name;
    int planes;  // the most channels read; a single one goes into byte 0
    after_decode conversion;
};

// An unknown mode is treated as RGB rather than refused. The channel count only alters the name;
// decode itself lowers the number of planes to the channels present.
colour_mode mode_of(std::uint16_t mode, std::uint16_t channels)
{
    switch (mode) {
    case 0: return {"mono", 1, after_decode::grey};
    case 1: return {"Gray Scale", 1, after_decode::grey};
    case 2: return {"Palette", 1, after_decode::palette};
    case 3: return {channels >= 4 ? "RGBA" : "RGB", 4, after_decode::nothing};
    case 4: return {"CMYK", 4, after_decode::cmyk};
    case 7: return {"Multichannel", 1, after_decode::grey};
    case 8: return {"Duotone", 1, after_decode::grey};
    case 9: return {"LAB", 3, after_decode::lab};
    default: return {"RGB", 4, after_decode::nothing};
    }
}

// The byte of a pixel that plane `plane` fills: red, green, blue, then the
// fourth byte for every further plane.
constexpr std::array<int, 4> plane_byte = {2, 1, 0, 3};

// A forward reader over the document that throws pix::psd::truncated instead of
// reading past the end.
class reader {
public:
    // Keeps a view and copies nothing: the spans that take returns point into the caller's bytes,
    // which must outlive them.
    explicit reader(const_buffer bytes) : m_bytes(bytes.span()) {}

    std::size_t position() const { return m_at; }
    std::size_t remaining() const { return m_bytes.size() - m_at; }

    std::span<const std::uint8_t> take(std::uint64_t n, const char* what)
    {
        // The 64-bit count is compared with what is left, so a huge length can neither wrap the
        // sum nor be narrowed before the check. On a throw the position has not moved.
        if (n > remaining())
            throw truncated("psd: " + std::string(what) + " needs " + std::to_string(n) + " bytes at offset "
                            + std::to_string(m_at) + " of " + std::to_string(m_bytes.size()));
        const auto part = m_bytes.subspan(m_at, static_cast<std::size_t>(n));
        m_at += static_cast<std::size_t>(n);
        return part;
    }

    std::uint16_t u16(const char* what)
    {
        const auto b = take(2, what);
        return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
    }

    std::uint32_t u32(const char* what)
    {
        const auto b = take(4, what);
        // Each byte is widened before its shift: a plain int would have the top byte run into its
        // sign bit.
        return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

// Unlike the reader, be16 and be32 check no bounds: the caller must know that the bytes from at
// onwards exist.
std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t{be16(b, at)} << 16 | be16(b, at + 2);
}

// The fields stand in the order the file stores them, height before width.
struct header {
    std::uint16_t channels = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::uint16_t depth = 0;
    std::uint16_t mode = 0;
};

bool has_signature(const_buffer bytes)
{
    // The size test comes first so that a shorter buffer is never compared.
    return bytes.size >= 4 && std::memcmp(bytes.data, "8BPS", 4) == 0;
}

// The header when the signature and version are right; reads past it.
std::optional<header> read_header(reader& in)
{
    // The signature is skipped here, not compared: the callers have tested it with has_signature.
    in.take(4, "the signature");
    // Any other version yields no header, which the callers turn into the no_document failure.
    if (in.u16("the version") != 1)
        return std::nullopt;
    in.take(6, "the header");
    header h;
    h.channels = in.u16("the header");
    h.height = in.u32("the header");
    h.width = in.u32("the header");
    h.depth = in.u16("the header");
    h.mode = in.u16("the header");
    return h;
}

void write_basic_properties(const header& h, prop::set& set)
{
    // These are set before the later sections are read, so they stay in the set when a cut section
    // throws, or when decode refuses the depth or compression.
    prop::set_picture_size(set, h.width, h.height);
    auto& pool = str::string_pool::instance();
    set.set_text(prop::format, pool.intern_static("PSD"));
    set.set_text(prop::pixel_format, pool.intern_static(mode_of(h.mode, h.channels).name));
}

// The image resources of the image-resources section: IPTC, EXIF and XMP
// go to their readers.
void read_resources(std::span<const std::uint8_t> section, prop::set& set)
{
    // The parsers run in the order the resources are stored; resources with other ids are passed
    // over.
    te::for_each_photoshop_resource(section, [&](std::uint16_t id, std::span<const std::uint8_t> data) {
        if (id == te::photoshop_iptc)
            prop::iptc::parse(data, set);
        else if (id == te::photoshop_exif)
            prop::exif::parse(data, set);
        else if (id == te::photoshop_xmp)
            prop::xmp_io::parse(data, set);
    });
}

// Header checks, properties and the two sections before the layers; the
// colour-mode data is returned for the palette.
std::optional<std::pair<header, std::span<const std::uint8_t>>> read_front(reader& in, prop::set& set)
{
    const auto h = read_header(in);
    if (!h)
        return std::nullopt;
    write_basic_properties(*h, set);
    // The inner u32 reads the section's length and the outer take then consumes that many bytes.
    // After both sections the reader stands at the layer section's length, where decode carries
    // on.
    const auto colour_data = in.take(in.u32("the colour-mode data"), "the colour-mode data");
    read_resources(in.take(in.u32("the image resources"), "the image resources"), set);
    return std::pair{*h, colour_data};
}

// The palette of an Indexed document: entry j is (red j, green j, blue j) of
// the three thirds of the colour-mode data; missing entries are black.
std::array<std::uint32_t, 256> palette_of(std::span<const std::uint8_t> data)
{
    std::array<std::uint32_t, 256> palette{};
    // The colours are stored as planes, not triples: with 768 bytes a third is 256, and entry 1
    // comes from bytes 1, 257 and 513. Each entry is packed as 0xRRGGBB.
    const std::size_t third = data.size() / 3;
    for (std::size_t j = 0; j < std::min<std::size_t>(third, 256); ++j)
        palette[j] = std::uint32_t{data[j]} << 16 | std::uint32_t{data[third + j]} << 8 | data[2 * third + j];
    return palette;
}

// Turns one stored row of `depth`-bit samples into 8-bit samples.
void to_eight_bits(std::span<const std::uint8_t> stored, int depth, std::span<std::uint8_t> samples)
{
    // The width is taken from samples; stored must hold a whole row of that many samples at the
    // given depth.
    const std::size_t width = samples.size();
    if (depth == 8) {
        std::memcpy(samples.data(), stored.data(), width);
    } else if (depth == 16) {
        // Dividing by 257 maps 0..65535 onto 0..255, and the added 128 rounds: 65535 gives 255,
        // 32768 gives 128, 128 gives 0 and 129 gives 1.
        for (std::size_t x = 0; x < width; ++x)
            samples[x] = static_cast<std::uint8_t>((be16(stored, 2 * x) + 128u) / 257u);
    } else {  // 1 bit, set for black
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1. decode admits only
        // depths 1, 8 and 16, so nothing else gets here.
        for (std::size_t x = 0; x < width; ++x)
            samples[x] = (stored[x / 8] >> (7 - x % 8) & 1) ? 0 : 255;
    }
}

// Puts every `step`th of `samples` (from the first) into byte `byte` of
// the pixels of row `y`.
void store_row(pix::surface& s, int y, int byte, std::span<const std::uint8_t> samples, int step)
{
    std::uint8_t* p = s.row(y) + byte;
    // Samples are ORed in, which is why the pixels must start cleared. The loop writes the width
    // divided by step, rounded up, as decode sizes the surface: 10 samples at step 4 use x = 0, 4
    // and 8, three pixels.
    for (std::size_t x = 0; x < samples.size(); x += static_cast<std::size_t>(step)) {
        *p |= samples[x];
        p += 4;
    }
}

// The spans in data are views into the document's bytes, so a layout must not outlive them.
struct plane_layout {
    int planes = 0;            // planes read
    std::uint64_t row_bytes = 0;
    bool packbits = false;
    std::vector<std::span<const std::uint8_t>> data;  // each plane's bytes
};

// Where each plane read lies; throws pix::psd::truncated when the bytes cannot
// hold them (checked before the surface is allocated).
plane_layout locate_planes(reader& in, const header& h, int planes, bool packbits)
{
    plane_layout layout;
    layout.planes = planes;
    layout.packbits = packbits;
    // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The product
    // is formed in 64 bits because width times depth can pass 32.
    layout.row_bytes = (std::uint64_t{h.width} * h.depth + 7) / 8;
    const std::uint64_t plane_bytes = layout.row_bytes * h.height;
    if (!packbits) {
        for (int p = 0; p < planes; ++p)
            layout.data.push_back(in.take(plane_bytes, "a channel plane"));
        return layout;
    }
    // The table has a 16-bit packed length for each row of every channel, including channels that
    // are not read, and the first plane's data begins only after all of it.
    const auto table = in.take(std::uint64_t{h.channels} * h.height * 2, "the row table");
    for (int p = 0; p < planes; ++p) {
        std::uint64_t packed = 0;
        // Sums the packed lengths of this plane's rows. With a height of 100, row 3 of plane 1 is
        // entry 103, at byte 206 of the table.
        for (std::uint32_t y = 0; y < h.height; ++y)
            packed += be16(table, (static_cast<std::size_t>(p) * h.height + y) * 2);
        // Refuses a plane that could not fill its rows even if each byte expanded as far as
        // possible: 10 packed bytes yield at most 640. A tiny file thus cannot claim a huge
        // picture and have it allocated.
        if (plane_bytes > packed * max_packbits_expansion)
            throw truncated("psd: plane " + std::to_string(p) + " of " + std::to_string(packed)
                            + " packed bytes cannot hold " + std::to_string(plane_bytes));
        layout.data.push_back(in.take(packed, "a channel plane"));
    }
    return layout;
}

// Reads every `step`th row and column of the planes into `s`, whose pixels
// start cleared. Packed rows in between are still unpacked: a run may go on
// into the next row.
void read_planes(const plane_layout& layout, const header& h, bool one_plane, pix::surface& s, int step)
{
    // Both buffers are reused for every row; raw rows are viewed in place and leave stored
    // untouched.
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(layout.row_bytes));
    std::vector<std::uint8_t> samples(h.width);
    for (int p = 0; p < layout.planes; ++p) {
        const int byte = one_plane ? 0 : plane_byte[static_cast<std::size_t>(std::min(p, 3))];
        // A new unpacker for each plane, so a run left over at the end of one cannot spill into
        // the next.
        packbits unpacker(layout.data[static_cast<std::size_t>(p)]);
        for (std::uint32_t y = 0; y < h.height; ++y) {
            std::span<const std::uint8_t> row;
            if (layout.packbits) {
                unpacker.fill(stored);
                row = stored;
            } else {
                row = layout.data[static_cast<std::size_t>(p)].subspan(
                    static_cast<std::size_t>(layout.row_bytes * y), static_cast<std::size_t>(layout.row_bytes));
            }
            // The test comes after the unpacking, so a skipped row still moves the unpacker on;
            // only the conversion and storing are saved.
            if (y % static_cast<std::uint32_t>(step) != 0)
                continue;
            to_eight_bits(row, h.depth, samples);
            store_row(s, static_cast<int>(y / static_cast<std::uint32_t>(step)), byte, samples, step);
        }
    }
}

// Calls fn with a pointer to byte 0 of each four-byte pixel. Rows are found through row(y), so
// nothing is assumed about how they adjoin.
template <class Fn>
void for_each_pixel(pix::surface& s, Fn&& fn)
{
    for (int y = 0; y < s.height; ++y) {
        std::uint8_t* p = s.row(y);
        for (int x = 0; x < s.width; ++x, p += 4)
            fn(p);
    }
}

void convert(pix::surface& s, after_decode conversion, std::span<const std::uint8_t> colour_data)
{
    switch (conversion) {
    case after_decode::nothing: return;
    case after_decode::grey:
        // The single plane was stored in byte 0, from where it spreads to the other two colours.
        for_each_pixel(s, [](std::uint8_t* p) { p[1] = p[2] = p[0]; });
        return;
    case after_decode::palette: {
        // Byte 0 holds the palette index, and the entry is fetched before that byte is
        // overwritten. A reduced picture works too, since reduction picks whole samples and never
        // averages indices.
        const auto palette = palette_of(colour_data);
        for_each_pixel(s, [&](std::uint8_t* p) {
            const std::uint32_t c = palette[p[0]];
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c >> 16);
        });
        return;
    }
    case after_decode::cmyk: cmyk_to_rgb(s); return;
    case after_decode::lab: lab_to_rgb(s); return;
    }
}

// The inverse of the CIE Lab curve: a cube above 6/29 and a straight line below, both giving about
// 0.008856 where they meet.
double lab_inverse(double t)
{
    constexpr double delta = 6.0 / 29.0;
    return t > delta ? t * t * t : 3 * delta * delta * (t - 4.0 / 29.0);
}

std::uint8_t srgb_byte(double linear)
{
    // Negative values, which colours outside sRGB produce, take the linear branch, so pow never
    // sees them. The clamp must precede the cast, as converting an out-of-range double to a byte
    // is undefined.
    const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::clamp(v * 255 + 0.5, 0.0, 255.0));
}

// The failure of bytes that are no version 1 document.
platform::result<pix::surface> no_document()
{
    return platform::result<pix::surface>::failure(EBADMSG, "PSD: the bytes are no version 1 document");
}

}  // namespace

// Runs do not have to end with a row, so the unfinished run and the source position live in
// members and the next call resumes them. Rows must therefore be filled in order. A header byte is
// read only when neither a repeat nor a literal run is pending.
void packbits::fill(std::span<std::uint8_t> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        if (m_repeat > 0) {
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(m_repeat), out.size() - done);
            std::memset(out.data() + done, m_value, n);
            m_repeat -= static_cast<int>(n);
            done += n;
            continue;
        }
        if (m_literal > 0) {
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(m_literal), out.size() - done);
            // The whole piece is checked before copying, so a cut literal run throws without
            // reading past the source.
            if (n > m_source.size() - m_at)
                throw truncated("psd: a packed plane ends inside a literal run");
            std::memcpy(out.data() + done, m_source.data() + m_at, n);
            m_at += n;
            m_literal -= static_cast<int>(n);
            done += n;
            continue;
        }
        if (m_at >= m_source.size())
            throw truncated("psd: a packed plane ends before its last row");
        // The sign selects the kind of run: byte 0x02 announces 3 literal bytes, and 0xFE, which
        // is -2, repeats the next byte 1 + 2 = 3 times.
        const auto header = static_cast<std::int8_t>(m_source[m_at++]);
        // -128 is a no-op in PackBits; without this test it would count as a repeat of 129.
        if (header == -128)
            continue;
        if (header >= 0) {
            m_literal = header + 1;
            continue;
        }
        if (m_at >= m_source.size())
            throw truncated("psd: a packed plane ends inside a repeat run");
        m_value = m_source[m_at++];
        m_repeat = 1 - header;
    }
}

// Works in place, as cyan, magenta and yellow were stored in the bytes of red, green and blue,
// with black in the fourth.
void cmyk_to_rgb(pix::surface& s)
{
    for_each_pixel(s, [](std::uint8_t* p) {
        // The stored values are inverted, 255 meaning no ink, so multiplying by black gives the
        // colour directly: 200 with k = 128 becomes (25600 + 127) / 255 = 100, and k = 255 changes
        // nothing.
        const unsigned k = p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<std::uint8_t>((p[i] * k + 127) / 255);
        p[3] = 255;
    });
}

void lab_to_rgb(pix::surface& s)
{
    // XYZ of the D50 white, and XYZ (D50) to linear sRGB with the Bradford
    // adaptation to D65.
    constexpr double white[3] = {0.96422, 1.0, 0.82521};
    constexpr double m[3][3] = {{3.1338561, -1.6168667, -0.4906146},
                                {-0.9787684, 1.9161415, 0.0334540},
                                {0.0719453, -0.2289914, 1.4052427}};
    for_each_pixel(s, [&](std::uint8_t* p) {
        // Lightness is the first plane, hence byte 2, scaled from 0..255 to 0..100; a and b are
        // stored with 128 as their zero. Bytes 255, 128, 128 give fy = 1, which is the white
        // point, and so come out white.
        const double l = p[2] * (100.0 / 255.0);
        const double a = p[1] - 128.0;
        const double b = p[0] - 128.0;
        const double fy = (l + 16) / 116;
        const double xyz[3] = {white[0] * lab_inverse(fy + a / 500), white[1] * lab_inverse(fy),
                               white[2] * lab_inverse(fy - b / 200)};
        // The result is gathered apart from the pixel and then written back with blue in byte 0.
        std::uint8_t rgb[3];
        for (int i = 0; i < 3; ++i)
            rgb[i] = srgb_byte(m[i][0] * xyz[0] + m[i][1] * xyz[1] + m[i][2] * xyz[2]);
        p[2] = rgb[0];
        p[1] = rgb[1];
        p[0] = rgb[2];
        p[3] = 255;
    });
}

// Looks at the signature alone, so a document of another version passes here and is refused by the
// functions that read it.
bool is_psd(const_buffer bytes)
{
    return has_signature(bytes);
}

// Needs only the bytes up to the end of the image resources. A wrong signature or version is
// returned as a failure, while a section that runs past the end throws truncated.
platform::result<void> read_properties(const_buffer bytes, prop::set& set)
{
    if (!has_signature(bytes))
        return platform::result<void>::failure(no_document());
    reader in(bytes);
    if (!read_front(in, set))
        return platform::result<void>::failure(no_document());
    return {};
}

platform::result<void> read_properties(const te::byte_source_i& file, prop::set& set)
{
    // The header and the colour-mode length, then the resources' length.
    std::array<std::uint8_t, 30> head{};
    if (!file.read(0, head))
        return platform::result<void>::failure(EIO, "PSD: the file cannot be read");
    if (!has_signature(const_buffer(head)))
        return platform::result<void>::failure(no_document());
    // With 768 bytes of colour-mode data the resources' length stands at 30 + 768 = 798; if it
    // says 1000, the part to load ends at 798 + 4 + 1000 = 1802.
    const std::uint64_t resources_at = head.size() + std::uint64_t{be32(head, 26)};
    std::array<std::uint8_t, 4> length{};
    const std::uint64_t end = resources_at + length.size()
                              + (file.read(resources_at, length) ? std::uint64_t{be32(length, 0)} : 0);
    // Capped at the file's size, so a false length cannot force a large allocation; the reader
    // then throws truncated when a section is incomplete.
    std::vector<std::uint8_t> front(static_cast<std::size_t>(std::min(end, file.size())));
    if (!file.read(0, front))
        return platform::result<void>::failure(EIO, "PSD: the file cannot be read");
    return read_properties(const_buffer(std::span<const std::uint8_t>(front)), set);
}

// Builds a document that decode reads like the original, with the layer section emptied, so that
// its often large data is never loaded. An empty file, or one whose size does not fit 32 bits,
// gives an empty blob.
te::blob load_without_layers(const te::byte_source_i& file)
{
    const std::uint64_t size = file.size();
    te::blob bytes;
    if (size == 0 || size > UINT32_MAX)
        return bytes;
    // The header and the colour-mode length; the resources' length; the
    // layer section's length (a version 1 document's is 32 bits).
    std::array<std::uint8_t, 30> head{};
    std::array<std::uint8_t, 4> length{};
    std::uint64_t layers_at = 0;
    // Zero means that the image data was not located, because a read failed or the signature or
    // version did not match.
    std::uint64_t image_at = 0;
    if (file.read(0, head) && has_signature(const_buffer(head)) && be16(head, 4) == 1) {
        const std::uint64_t resources_at = head.size() + std::uint64_t{be32(head, 26)};
        if (file.read(resources_at, length)) {
            layers_at = resources_at + length.size() + be32(length, 0);
            if (file.read(layers_at, length))
                image_at = layers_at + length.size() + be32(length, 0);
        }
    }
    // When the sections cannot be followed, or their lengths lead past the end, the whole file is
    // loaded, leaving decode to judge it.
    if (image_at == 0 || image_at > size) {
        bytes.resize(static_cast<std::uint32_t>(size));
        return file.read(0, {bytes.data(), bytes.size()}) ? bytes : te::blob();
    }
    const std::uint64_t image_bytes = size - image_at;
    // If the layer section starts at 1802 and is 5000 long, the image data starts at 6806; a file
    // of 10000 bytes then leaves 3194, and the blob holds 1802 + 4 + 3194 = 5000. The sum cannot
    // exceed the file's size, so it fits 32 bits.
    bytes.resize(static_cast<std::uint32_t>(layers_at + length.size() + image_bytes));
    std::uint8_t* const zero_length = bytes.data() + layers_at;
    if (!file.read(0, {bytes.data(), static_cast<std::size_t>(layers_at)})
        || !file.read(image_at, {zero_length + length.size(), static_cast<std::size_t>(image_bytes)}))
        return {};
    // The zero length takes the place of the real one, so decode steps straight on to the
    // compression field.
    std::memset(zero_length, 0, length.size());
    return bytes;
}

// The reduction that keeps a width x height document at least twice the
// size of `box` (1 when `box` is empty or the document is small).
int reduction_for(std::uint32_t width, std::uint32_t height, pix::sizei box)
{
    // This also keeps the divisions below from dividing by zero.
    if (box.cx <= 0 || box.cy <= 0)
        return 1;
    // The tighter side decides: 4000 x 3000 for a box of 500 x 500 gives 8 and 6, so the step is 6
    // / 2 = 3 and the picture becomes 1334 x 1000.
    const std::uint32_t across = width / static_cast<std::uint32_t>(box.cx);
    const std::uint32_t down = height / static_cast<std::uint32_t>(box.cy);
    return static_cast<int>(std::max<std::uint32_t>(1, std::min(across, down) / 2));
}

// Fills set on the way to the pixels, so its properties can be there even when decoding fails.
// Refusals come back as failures; data that ends too early throws truncated.
platform::result<pix::surface> decode(const_buffer bytes, prop::set& set, pix::sizei box)
{
    if (!has_signature(bytes))
        return no_document();
    reader in(bytes);
    const auto front = read_front(in, set);
    if (!front)
        return no_document();
    const auto& [h, colour_data] = *front;
    in.take(in.u32("the layer section"), "the layer section");
    const std::uint16_t compression = in.u16("the compression");
    // Only raw (0) and PackBits (1) data are decoded. The size is checked here, before the plane
    // arithmetic and the buffers that depend on it.
    if ((h.depth != 1 && h.depth != 8 && h.depth != 16) || compression > 1 || h.channels == 0
        || h.channels > max_channels || !pix::surface::is_allocatable(h.width, h.height))
        return platform::result<pix::surface>::failure(ENOTSUP, "PSD: the document's depth, compression or size "
                                                                "cannot be decoded");
    const colour_mode mode = mode_of(h.mode, h.channels);
    // An RGB document with three channels reads three planes, although its mode allows four.
    const int planes = std::min<int>(mode.planes, h.channels);
    const plane_layout layout = locate_planes(in, h, planes, compression == 1);

    const int step = reduction_for(h.width, h.height, box);
    // Rounds up, so the last partial step still gets its pixel, matching the rows and columns that
    // read_planes keeps.
    const auto side = [step](std::uint32_t n) { return static_cast<int>((n + static_cast<std::uint32_t>(step) - 1) / static_cast<std::uint32_t>(step)); };
    pix::surface s;
    if (!s.allocate(side(h.width), side(h.height), false))
        return platform::result<pix::surface>::failure(ENOMEM, "PSD: the picture cannot be allocated");
    std::memset(s.pixels.data(), 0, s.pixels.size());
    // Asks the mode, not the planes actually read: an RGB document with a single channel must
    // still fill the red byte, not byte 0.
    read_planes(layout, h, mode.planes == 1, s, step);
    convert(s, mode.conversion, colour_data);
    return s;
}

}  // namespace pix::psd
