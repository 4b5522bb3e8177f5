// platform/picture_reader.cpp: QImageReader over bytes in memory.
#include "platform/picture_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

namespace platform {

namespace {

constexpr std::int64_t max_side = std::int64_t{1} << 24;
constexpr std::int64_t max_pixel_bytes = std::int64_t{1} << 30;
constexpr int allocation_limit_mb = static_cast<int>(max_pixel_bytes >> 20);

bool size_allowed(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= max_side && height <= max_side && width * height * 4 <= max_pixel_bytes;
}

std::uint32_t read_u32be(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool is_png(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof png_signature && std::memcmp(bytes.data(), png_signature, sizeof png_signature) == 0;
}

// False for a PNG with a chunk before its end that claims more bytes than
// the file holds. Such a file cannot decode (the reader fails at the missing
// bytes), but libpng allocates the claimed size first: a few hundred bytes
// could ask for 2 GiB. Other formats, and bytes after IEND, pass.
bool png_chunks_fit(std::span<const std::uint8_t> bytes)
{
    if (!is_png(bytes))
        return true;
    std::size_t at = sizeof png_signature;
    while (bytes.size() - at >= 8) {
        const std::uint64_t length = read_u32be(bytes.data() + at);
        if (length + 12 > bytes.size() - at)
            return false;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0)
            return true;
        at += static_cast<std::size_t>(length) + 12;
    }
    return true;  // ends between chunks: the reader reports that itself
}

// The footer of a TGA 2.0 file: no extension area, no developer area, the
// signature. Qt's TGA reader reads only files that end with one.
constexpr char tga_footer[26] = {0, 0, 0, 0, 0, 0, 0, 0, 'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
constexpr std::size_t tga_header_size = 18;

// True for the header of an uncompressed true-colour TGA (the one kind Qt's
// reader decodes).
bool is_plain_tga(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() <= tga_header_size)
        return false;
    const std::uint8_t colour_map = bytes[1];
    const std::uint8_t type = bytes[2];
    const std::uint8_t depth = bytes[16];
    const unsigned width = bytes[12] | unsigned{bytes[13]} << 8;
    const unsigned height = bytes[14] | unsigned{bytes[15]} << 8;
    return colour_map == 0 && type == 2 && (depth == 16 || depth == 24 || depth == 32) && width > 0 && height > 0;
}

// True when the bytes end with the TGA 2.0 footer's signature.
bool has_tga_footer(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t signature_size = sizeof tga_footer - 8;
    return bytes.size() >= tga_header_size + signature_size
           && std::memcmp(bytes.data() + bytes.size() - signature_size, tga_footer + 8, signature_size) == 0;
}

// The name of the format of `bytes` as its reader gives it, lower case;
// an icon or cursor, whose reader names none, by its header's type word.
std::string picture_format_name(const QImageReader& reader, const QByteArray& bytes)
{
    const QByteArray named = reader.format().toLower();
    if (!named.isEmpty() || bytes.size() < 4 || bytes[0] != 0 || bytes[1] != 0 || bytes[3] != 0)
        return named.toStdString();
    if (bytes[2] == 1)
        return "ico";
    if (bytes[2] == 2)
        return "cur";
    return {};
}

bool format_has_alpha(QImage::Format format)
{
    return QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
}

}  // namespace

struct picture_reader::state {
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;
    std::optional<picture_header> header;
    bool readable = true;
};

picture_reader::picture_reader(std::span<const std::uint8_t> bytes) : m(std::make_unique<state>())
{
    const auto size = static_cast<qsizetype>(std::min<std::size_t>(bytes.size(), std::numeric_limits<int>::max()));
    m->readable = png_chunks_fit(bytes);
    m->bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), size);
    m->buffer.setBuffer(&m->bytes);
    m->buffer.open(QIODevice::ReadOnly);
    m->reader.setDevice(&m->buffer);
    // A PNG goes straight to Qt's own reader: left to detect the format,
    // Qt would first load every image format plugin (and their libraries)
    // to ask each one.
    if (is_png(bytes)) {
        m->reader.setFormat("png");
        m->reader.setAutoDetectImageFormat(false);
    }
    // A TGA goes to Qt's TGA reader by name: its header (0, 0, 2, 0) also
    // reads as a cursor file's, which the ICO reader would claim and fail
    // on. One without the 2.0 footer is handed over with one (a copy of
    // the bytes): the reader refuses it otherwise.
    const bool tga = is_plain_tga(bytes);
    if (tga && !has_tga_footer(bytes)) {
        m->bytes = QByteArray(reinterpret_cast<const char*>(bytes.data()), size);
        m->bytes.append(tga_footer, sizeof tga_footer);
        m->buffer.close();
        m->buffer.setBuffer(&m->bytes);
        m->buffer.open(QIODevice::ReadOnly);
        m->reader.setDevice(&m->buffer);
    }
    if (tga) {
        m->reader.setFormat("tga");
        m->reader.setAutoDetectImageFormat(false);
    }
    m->reader.setAllocationLimit(allocation_limit_mb);
    m->reader.setAutoTransform(false);  // pixels as stored; orientation is the caller's business
}

picture_reader::~picture_reader() = default;

std::optional<picture_header> picture_reader::header()
{
    if (m->header)
        return m->header;
    if (!m->readable || !m->reader.canRead())
        return std::nullopt;
    const QSize size = m->reader.size();
    if (!size_allowed(size.width(), size.height()))
        return std::nullopt;
    m->header = picture_header{size.width(), size.height(), format_has_alpha(m->reader.imageFormat()),
                               picture_format_name(m->reader, m->bytes)};
    return m->header;
}

result<picture_header> picture_reader::read(std::uint8_t* rows, std::ptrdiff_t stride)
{
    const std::optional<picture_header> h = header();
    if (!h)
        return result<picture_header>::failure(EBADMSG, "no reader knows the picture or its size is refused");
    if (rows == nullptr)
        return result<picture_header>::failure(EINVAL, "no rows to decode into");
    QImage picture;
    if (!m->reader.read(&picture) || picture.isNull())
        return result<picture_header>::failure(EBADMSG, "the picture does not decode: " +
                                                            m->reader.errorString().toStdString());
    const bool has_alpha = picture.hasAlphaChannel();
    picture.convertTo(has_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const int width = std::min(picture.width(), h->width);
    const int height = std::min(picture.height(), h->height);
    for (int y = 0; y < height; ++y)
        std::memcpy(rows + y * stride, picture.constScanLine(y), static_cast<std::size_t>(width) * 4);
    // A frame smaller than the header's size leaves the rest transparent black.
    for (int y = 0; y < h->height; ++y) {
        const int from = y < height ? width : 0;
        std::memset(rows + y * stride + from * 4, 0, static_cast<std::size_t>(h->width - from) * 4);
    }
    return picture_header{h->width, h->height, has_alpha, h->format};
}

}  // namespace platform
