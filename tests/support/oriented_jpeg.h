// tests/support/oriented_jpeg.h: camera-like JPEGs for the orientation
// tests: 2x2 chroma subsampling (4:2:0, as phones write), any size (sides
// that are not whole 16-pixel blocks show lost edges), and an EXIF block
// holding an Orientation entry (as a phone writes a portrait photo: stored
// on its side, Orientation 6). The picture is two smooth ramps, red along
// x and green along y, with a dark square in the stored top-left corner,
// so each of the eight orientations looks different and a lost edge shows.
// Also the reference every output is checked against: ImageMagick's
// reading of a file with -auto-orient, as PPM pixels.
#pragma once

#include "support/jpeg_bytes.h"
#include "support/exiftool.h"
#include "support/run_program.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace test_support {

// The EXIF APP1 segment (little-endian) of one IFD0 entry, Orientation.
inline std::string exif_orientation_segment(int orientation)
{
    const unsigned char bytes[] = {
        0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
        'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,
        0x01, 0x00,
        0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        static_cast<unsigned char>(orientation), 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A `width` x `height` (as stored) 4:2:0 JPEG at `quality`, with EXIF
// Orientation `orientation` (0: no EXIF at all); empty when TurboJPEG refuses.
inline std::string oriented_jpeg(int width, int height, int orientation, int quality = 90)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            const bool corner = x < width / 4 && y < height / 4;
            p[0] = static_cast<unsigned char>(corner ? 20 : 40 + 200 * x / std::max(1, width - 1));
            p[1] = static_cast<unsigned char>(corner ? 20 : 40 + 200 * y / std::max(1, height - 1));
            p[2] = static_cast<unsigned char>(corner ? 20 : 120);
        }
    tjhandle handle = tjInitCompress();
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    const int failed =
        tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &bytes, &size, TJSAMP_420, quality, 0);
    std::string out;
    if (!failed)
        out.assign(reinterpret_cast<const char*>(bytes), size);
    tjFree(bytes);
    tjDestroy(handle);
    if (out.size() < 2 || orientation == 0)
        return out;
    // After the start marker and the JFIF segment, where cameras put it.
    std::size_t at = 2;
    if (out.size() > 6 && static_cast<unsigned char>(out[3]) == 0xE0)
        at += 2 + (static_cast<unsigned char>(out[4]) << 8 | static_cast<unsigned char>(out[5]));
    return out.insert(at, exif_orientation_segment(orientation));
}

// RGB pixels, 3 bytes each, rows top to bottom.
struct rgb_picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

// A binary PPM (P6, maxval 255) read into a picture; empty when it is none.
inline rgb_picture parse_ppm(const std::string& bytes)
{
    rgb_picture out;
    std::size_t at = 0;
    auto next_number = [&]() -> int {
        while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == '\t'))
            ++at;
        int value = 0;
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9')
            value = value * 10 + (bytes[at++] - '0');
        return value;
    };
    if (bytes.rfind("P6", 0) != 0)
        return out;
    at = 2;
    const int width = next_number();
    const int height = next_number();
    const int maxval = next_number();
    ++at;  // the single white-space byte before the pixels
    const std::size_t count = static_cast<std::size_t>(width) * height * 3;
    if (maxval != 255 || width <= 0 || height <= 0 || bytes.size() < at + count)
        return out;
    out.width = width;
    out.height = height;
    out.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
    return out;
}

// The picture of the file `path` as ImageMagick shows it upright
// (-auto-orient), then changed by the operations `then` (such as "-rotate"
// "90"), as RGB pixels; empty when ImageMagick cannot read it.
inline rgb_picture magick_upright(const std::string& path, const std::vector<std::string>& then = {})
{
    std::vector<std::string> argv{"convert", path + "[0]", "-auto-orient", "-strip"};
    argv.insert(argv.end(), then.begin(), then.end());
    argv.insert(argv.end(), {"-colorspace", "sRGB", "-type", "TrueColor", "ppm:-"});
    const program_output out = run_program(argv);
    return out.status == 0 ? parse_ppm(out.text) : rgb_picture{};
}

// Embeds into the JPEG `path` a thumbnail that ImageMagick makes of it with
// the operations `making` (such as "-resize" "40x40"), with the exiftool
// assignments `tags` (such as "-IFD1:Orientation=6", values as numbers).
// False when a tool fails.
inline bool embed_thumbnail(const std::string& path, const std::vector<std::string>& making,
                            const std::vector<std::string>& tags)
{
    const std::string thumb = path + ".thumb.jpg";
    std::vector<std::string> convert{"convert", path};
    convert.insert(convert.end(), making.begin(), making.end());
    convert.push_back(thumb);
    if (run_program(convert).status != 0)
        return false;
    std::vector<std::string> argv{"-q", "-overwrite_original", "-n"};
    argv.insert(argv.end(), tags.begin(), tags.end());
    argv.insert(argv.end(), {"-ThumbnailImage<=" + thumb, path});
    const bool tagged = exiftool(argv).status == 0;
    std::remove(thumb.c_str());
    return tagged;
}

// Writes into `path` a camera-like photo whose EXIF holds IFD0 Orientation
// `photo` and an embedded thumbnail (IFD1) with Orientation `thumbnail`
// (0: IFD1 has none, the thumbnail is turned as the photo). The photo is a
// `width` x `height` (as stored) oriented_jpeg; the thumbnail's pixels are
// the photo as seen, fitted into 40 x 40 and stored turned back by its own
// orientation, so that each is upright when turned by the orientation that
// describes it. False when a tool fails.
inline bool write_photo_with_thumbnail(const std::string& path, int width, int height, int photo, int thumbnail)
{
    if (!write_bytes(path, oriented_jpeg(width, height, photo)))
        return false;
    // Stored turned back: 6 is seen turned a quarter clockwise, 8 anticlockwise.
    const int turn = thumbnail != 0 ? thumbnail : photo;
    const std::string back = turn == 6 ? "-90" : turn == 8 ? "90" : turn == 3 ? "180" : "0";
    std::vector<std::string> tags{"-IFD0:Orientation=" + std::to_string(photo)};
    if (thumbnail != 0)
        tags.push_back("-IFD1:Orientation=" + std::to_string(thumbnail));
    return embed_thumbnail(path, {"-auto-orient", "-strip", "-resize", "40x40", "-rotate", back}, tags);
}

// Writes into `path` a camera-like photo whose directories need not agree:
// a `width` x `height` (as stored) oriented_jpeg with IFD0 Orientation
// `photo` and IFD1 Orientation `thumbnail` (0: the directory has none),
// and an embedded thumbnail made of the photo's stored pixels fitted into
// 40 x 40 and then turned by ImageMagick's -rotate `turn` (degrees; 0 is
// the thumbnail stored as the sensor saw it, as most cameras write it).
// False when a tool fails.
inline bool write_camera_photo(const std::string& path, int width, int height, int photo, int thumbnail, int turn)
{
    if (!write_bytes(path, oriented_jpeg(width, height, 0)))
        return false;
    std::vector<std::string> tags{"-Make=Cameramaker"};
    if (photo != 0)
        tags.push_back("-IFD0:Orientation=" + std::to_string(photo));
    if (thumbnail != 0)
        tags.push_back("-IFD1:Orientation=" + std::to_string(thumbnail));
    return embed_thumbnail(path, {"-strip", "-resize", "40x40", "-rotate", std::to_string(turn)}, tags);
}

// The mean absolute difference of two pictures of one size over every
// channel of every pixel, and of their outermost rows and columns alone
// (where a lost or untransformed edge shows); -1 when the sizes differ.
struct picture_difference {
    double whole = -1;
    double edges = -1;
};

inline picture_difference difference(const rgb_picture& a, const rgb_picture& b)
{
    picture_difference d;
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return d;
    double whole = 0;
    double edges = 0;
    std::size_t edge_count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3 + c;
                const double delta = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
                whole += delta;
                if (x < 2 || y < 2 || x >= a.width - 2 || y >= a.height - 2) {
                    edges += delta;
                    ++edge_count;
                }
            }
    d.whole = whole / double(a.pixels.size());
    d.edges = edge_count ? edges / double(edge_count) : 0;
    return d;
}

}  // namespace test_support
