// bench/camera_library.h: a folder of distinct camera-like JPEG files for the
// benchmarks that read, index or show a user's photos, made once in the
// temporary folder (a complete folder is kept and reused).
//
// Each file is its own inode with its own bytes, as a phone's or a camera's
// folder holds them: a JPEG whose EXIF block (make, model, exposure, focal
// length, lens, serial number, date taken, orientation: every fourth file a
// portrait shot, turned by orientation 6; a GPS position spread over Europe,
// so that indexing looks up places; a maker note of some 40 entries, as a
// camera writes one) carries a 512 x 384 thumbnail of its own picture, as
// phones write them, then an XMP packet (rating, keywords, creator tool),
// followed by a 4000 x 3000 picture. The thumbnails are
// all different (smooth shapes and a fine texture drawn from the file's
// number), so signatures, thumbnails and duplicate searches meet distinct
// pictures. The 12 MP pictures are a few scenes encoded once and shared (the
// readers timed here never decode them; they give each file a camera's size
// and layout on disk). Files are named as a camera names them
// (100_0001/IMG_0001.JPG ...), 100 to a folder.
#pragma once

#include "media/jpeg_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace camera_library {

inline constexpr int thumbnail_width = 512;
inline constexpr int thumbnail_height = 384;
inline constexpr int picture_width = 4000;
inline constexpr int picture_height = 3000;
inline constexpr int files_per_folder = 100;

// A well-mixed number of `x` (a bijection of 32-bit numbers).
inline std::uint32_t mix(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    x *= 0x846ca68b;
    return x ^ (x >> 16);
}

namespace detail {

// A number in 0..1 drawn from `seed` and `salt`.
inline double unit(std::uint32_t seed, std::uint32_t salt)
{
    return mix(seed * 0x9e3779b9u + salt) / 4294967296.0;
}

// A picture of `width` x `height` BGRX pixels: a few soft shapes of their
// own colours over a gradient, with a fine sensor-like texture of +-`grain`
// levels, all drawn from `seed`.
inline std::vector<std::uint8_t> draw_scene(std::uint32_t seed, int width, int height, int grain)
{
    struct blob {
        double x, y, radius, colour[3];
    };
    std::vector<blob> blobs(6);
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        const auto salt = static_cast<std::uint32_t>(i * 8);
        blobs[i] = {unit(seed, salt) * width, unit(seed, salt + 1) * height,
                    (0.08 + 0.25 * unit(seed, salt + 2)) * width,
                    {unit(seed, salt + 3) * 255, unit(seed, salt + 4) * 255, unit(seed, salt + 5) * 255}};
    }
    const double top[3] = {unit(seed, 100) * 255, unit(seed, 101) * 255, unit(seed, 102) * 255};
    const double bottom[3] = {unit(seed, 103) * 255, unit(seed, 104) * 255, unit(seed, 105) * 255};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const double t = double(y) / height;
        for (int x = 0; x < width; ++x) {
            double c[3];
            for (int ch = 0; ch < 3; ++ch)
                c[ch] = top[ch] * (1 - t) + bottom[ch] * t;
            for (const blob& b : blobs) {
                const double dx = x - b.x;
                const double dy = y - b.y;
                const double w = std::exp(-(dx * dx + dy * dy) / (b.radius * b.radius));
                for (int ch = 0; ch < 3; ++ch)
                    c[ch] = c[ch] * (1 - w) + b.colour[ch] * w;
            }
            const double noise = double(mix(seed ^ static_cast<std::uint32_t>(y * width + x)) % (2 * grain + 1)) - grain;
            std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            for (int ch = 0; ch < 3; ++ch)
                p[ch] = static_cast<std::uint8_t>(std::clamp(c[ch] + noise, 0.0, 255.0));
            p[3] = 255;
        }
    }
    return pixels;
}

inline std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& pixels, int width, int height, int quality)
{
    pix::jpeg_encoder encoder;
    const te::blob jpeg = encoder.encode(width, height, std::ptrdiff_t(width) * 4, pixels.data(), quality);
    return {jpeg.data(), jpeg.data() + jpeg.size()};
}

// Little-endian TIFF directories written in order: entries first, values
// that do not fit in four bytes after them.
class tiff_writer {
public:
    std::vector<std::uint8_t> bytes{'I', 'I', 42, 0, 8, 0, 0, 0};

    void u16(std::vector<std::uint8_t>& to, std::uint32_t v) { to.insert(to.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
    void u32(std::vector<std::uint8_t>& to, std::uint32_t v)
    {
        to.insert(to.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
    }

    struct entry {
        std::uint16_t tag, type;
        std::uint32_t count;
        std::vector<std::uint8_t> value;  // the value's bytes
    };

    // Appends a directory of `entries` (sorted by tag) and its values at the
    // end; the offset of its "next directory" field is returned.
    std::size_t directory(const std::vector<entry>& entries)
    {
        const std::size_t start = bytes.size();
        std::size_t values = start + 2 + entries.size() * 12 + 4;
        std::vector<std::uint8_t> tail;
        u16(bytes, static_cast<std::uint32_t>(entries.size()));
        for (const entry& e : entries) {
            u16(bytes, e.tag);
            u16(bytes, e.type);
            u32(bytes, e.count);
            if (e.value.size() <= 4) {
                std::vector<std::uint8_t> inline_value = e.value;
                inline_value.resize(4, 0);
                bytes.insert(bytes.end(), inline_value.begin(), inline_value.end());
            } else {
                u32(bytes, static_cast<std::uint32_t>(values + tail.size()));
                tail.insert(tail.end(), e.value.begin(), e.value.end());
                if (tail.size() % 2)
                    tail.push_back(0);
            }
        }
        const std::size_t next = bytes.size();
        u32(bytes, 0);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return next;
    }

    void set_u32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = std::uint8_t(v >> (8 * i));
    }

    entry ascii(std::uint16_t tag, const std::string& text)
    {
        std::vector<std::uint8_t> v(text.begin(), text.end());
        v.push_back(0);
        return {tag, 2, static_cast<std::uint32_t>(v.size()), v};
    }
    entry short_value(std::uint16_t tag, std::uint32_t value)
    {
        std::vector<std::uint8_t> v;
        u16(v, value);
        return {tag, 3, 1, v};
    }
    entry long_value(std::uint16_t tag, std::uint32_t value)
    {
        std::vector<std::uint8_t> v;
        u32(v, value);
        return {tag, 4, 1, v};
    }
    entry rational(std::uint16_t tag, std::uint32_t num, std::uint32_t den)
    {
        std::vector<std::uint8_t> v;
        u32(v, num);
        u32(v, den);
        return {tag, 5, 1, v};
    }
    // Degrees, minutes and hundredths of seconds, as GPS positions are written.
    entry degrees(std::uint16_t tag, double value)
    {
        const auto whole = static_cast<std::uint32_t>(value);
        const auto minutes = static_cast<std::uint32_t>((value - whole) * 60);
        const auto seconds = static_cast<std::uint32_t>(((value - whole) * 60 - minutes) * 6000);
        std::vector<std::uint8_t> v;
        for (const std::uint32_t part : {whole, 1u, minutes, 1u, seconds, 100u})
            u32(v, part);
        return {tag, 5, 3, v};
    }
    entry bytes_value(std::uint16_t tag, std::uint16_t type, std::vector<std::uint8_t> v)
    {
        const auto count = static_cast<std::uint32_t>(v.size());
        return {tag, type, count, std::move(v)};
    }
};

// A maker note of file `n` as cameras write one: a directory of values of
// its own, in `t`'s byte order.
inline std::vector<std::uint8_t> maker_note_of(tiff_writer& t, int n)
{
    std::vector<std::uint8_t> maker_note;
    t.u16(maker_note, 40);
    for (std::uint32_t tag = 1; tag <= 40; ++tag) {
        t.u16(maker_note, tag);
        t.u16(maker_note, 4);
        t.u32(maker_note, 1);
        t.u32(maker_note, mix(static_cast<std::uint32_t>(n) * 64 + tag));
    }
    t.u32(maker_note, 0);
    return maker_note;
}

// The APP1 segment (marker included) holding the EXIF TIFF bytes `tiff`.
inline std::vector<std::uint8_t> exif_app1(const std::vector<std::uint8_t>& tiff)
{
    const std::size_t length = 2 + 6 + tiff.size();
    if (length > 0xFFFF)
        std::abort();  // a thumbnail too large for one segment: the fixture would be no camera's
    const std::uint8_t head[] = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    std::vector<std::uint8_t> segment;
    segment.reserve(sizeof head + tiff.size());
    segment.insert(segment.end(), std::begin(head), std::end(head));
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    return segment;
}

// The APP1 segment (marker included) of file `n`: its EXIF with `thumbnail`.
inline std::vector<std::uint8_t> exif_segment(int n, const std::vector<std::uint8_t>& thumbnail)
{
    char date[32];
    std::snprintf(date, sizeof date, "2023:%02d:%02d %02d:%02d:%02d", 1 + n / 2000 % 12, 1 + n / 80 % 28,
                  8 + n / 60 % 12, n % 60, n * 7 % 60);
    tiff_writer t;
    const std::size_t ifd0_next = t.directory({
        t.ascii(0x010F, "Canon"),
        t.ascii(0x0110, "Canon EOS 80D"),
        t.short_value(0x0112, n % 4 == 3 ? 6 : 1),
        t.rational(0x011A, 72, 1),
        t.rational(0x011B, 72, 1),
        t.short_value(0x0128, 2),
        t.ascii(0x0132, date),
        t.long_value(0x8769, 0),  // set below
        t.long_value(0x8825, 0),  // set below
    });
    const std::size_t exif_pointer = ifd0_next - 16;
    const std::size_t gps_pointer = ifd0_next - 4;
    t.set_u32(exif_pointer, static_cast<std::uint32_t>(t.bytes.size()));
    const std::vector<std::uint8_t> maker_note = maker_note_of(t, n);
    char serial[16];
    std::snprintf(serial, sizeof serial, "%010u", 3000000000u + static_cast<unsigned>(n % 7));
    t.directory({
        t.rational(0x829A, 1, 60 + n % 4 * 60),
        t.rational(0x829D, 28 + n % 5 * 7, 10),
        t.short_value(0x8827, 100 << (n % 4)),
        t.bytes_value(0x9000, 7, {'0', '2', '3', '1'}),
        t.ascii(0x9003, date),
        t.ascii(0x9004, date),
        t.rational(0x920A, 18 + n % 8 * 5, 1),
        t.bytes_value(0x927C, 7, maker_note),
        t.ascii(0x9290, "42"),
        t.short_value(0xA001, 1),
        t.long_value(0xA002, picture_width),
        t.long_value(0xA003, picture_height),
        t.ascii(0xA431, serial),
        t.ascii(0xA434, "EF-S18-135mm f/3.5-5.6 IS USM"),
    });
    t.set_u32(gps_pointer, static_cast<std::uint32_t>(t.bytes.size()));
    t.directory({
        t.bytes_value(0x0000, 1, {2, 3, 0, 0}),
        t.ascii(0x0001, "N"),
        t.degrees(0x0002, 38.0 + 20.0 * (mix(static_cast<std::uint32_t>(n)) % 1000) / 1000.0),
        t.ascii(0x0003, "E"),
        t.degrees(0x0004, 20.0 * (mix(static_cast<std::uint32_t>(n) + 7) % 1000) / 1000.0),
        t.bytes_value(0x0005, 1, {0}),
        t.rational(0x0006, 100 + n % 900, 1),
    });
    t.set_u32(ifd0_next, static_cast<std::uint32_t>(t.bytes.size()));
    const std::size_t ifd1_next = t.directory({
        t.short_value(0x0103, 6),
        t.long_value(0x0201, 0),  // set below
        t.long_value(0x0202, static_cast<std::uint32_t>(thumbnail.size())),
    });
    t.set_u32(ifd1_next - 16, static_cast<std::uint32_t>(t.bytes.size()));
    t.bytes.insert(t.bytes.end(), thumbnail.begin(), thumbnail.end());
    return exif_app1(t.bytes);
}

// The APP1 segment (marker included) of file `n`'s XMP packet.
inline std::vector<std::uint8_t> xmp_segment(int n)
{
    static const char* const keywords[] = {"holiday", "family", "beach", "mountains", "city", "friends", "garden"};
    char packet[1024];
    std::snprintf(packet, sizeof packet,
                  "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                  "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                  "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                  "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmp:Rating=\"%d\" "
                  "xmp:CreatorTool=\"Canon EOS 80D Firmware 1.0.2\">\n"
                  "<dc:subject><rdf:Bag><rdf:li>%s</rdf:li><rdf:li>%s</rdf:li></rdf:Bag></dc:subject>\n"
                  "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>",
                  n % 6, keywords[n % 7], keywords[(n / 7) % 7]);
    const std::string ns = "http://ns.adobe.com/xap/1.0/";
    const std::size_t length = 2 + ns.size() + 1 + std::strlen(packet);
    std::string segment = {'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    segment += ns;
    segment += '\0';
    segment += packet;
    return {segment.begin(), segment.end()};
}

// A JPEG's bytes after its start marker and its JFIF segment.
inline std::vector<std::uint8_t> after_jfif(const std::vector<std::uint8_t>& jpeg)
{
    std::size_t at = 2;
    if (jpeg.size() > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0)
        at = 4 + (std::size_t(jpeg[4]) << 8 | jpeg[5]);
    return {jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end()};
}

inline std::filesystem::path file_of(const std::filesystem::path& folder, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, "%03d_%04d/IMG_%04d.JPG", 100 + n / files_per_folder, 1 + n / files_per_folder,
                  1 + n % files_per_folder);
    return folder / name;
}

}  // namespace detail

inline constexpr int scene_count = 4;

// The folder of `count` files (see above), made on first use with up to
// four threads: tessavorin-camera-library-v2-`count` in the temporary folder.
// Aborts when it cannot be written: the figures would mean nothing.
inline std::filesystem::path folder(int count)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tessavorin-camera-library-v2-" + std::to_string(count));
    if (fs::exists(root / ".complete"))
        return root;
    std::vector<std::vector<std::uint8_t>> scenes(scene_count);
    for (int s = 0; s < scene_count; ++s)
        scenes[s] = detail::after_jfif(detail::encode(
            detail::draw_scene(static_cast<std::uint32_t>(1000 + s), picture_width, picture_height, 2), picture_width,
            picture_height, 90));
    for (int n = 0; n < count; n += files_per_folder)
        fs::create_directories(detail::file_of(root, n).parent_path());
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int n = w; n < count; n += 4) {
                const std::vector<std::uint8_t> thumbnail = detail::encode(
                    detail::draw_scene(static_cast<std::uint32_t>(n), thumbnail_width, thumbnail_height, 8),
                    thumbnail_width, thumbnail_height, 90);
                const std::vector<std::uint8_t> exif = detail::exif_segment(n, thumbnail);
                const std::vector<std::uint8_t> xmp = detail::xmp_segment(n);
                const std::vector<std::uint8_t>& scene = scenes[static_cast<std::size_t>(n) % scene_count];
                std::ofstream out(detail::file_of(root, n), std::ios::binary);
                const std::uint8_t start[2] = {0xFF, 0xD8};
                out.write(reinterpret_cast<const char*>(start), 2);
                out.write(reinterpret_cast<const char*>(exif.data()), static_cast<std::streamsize>(exif.size()));
                out.write(reinterpret_cast<const char*>(xmp.data()), static_cast<std::streamsize>(xmp.size()));
                out.write(reinterpret_cast<const char*>(scene.data()), static_cast<std::streamsize>(scene.size()));
                if (!out)
                    std::abort();
            }
        });
    for (std::thread& t : workers)
        t.join();
    std::ofstream(root / ".complete").put('\n');
    return root;
}

// The path of file `n` (0-based) of folder(count).
inline std::filesystem::path file(const std::filesystem::path& folder, int n)
{
    return detail::file_of(folder, n);
}

}  // namespace camera_library
