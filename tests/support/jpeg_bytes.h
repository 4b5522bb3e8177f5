// tests/support/jpeg_bytes.h: small JPEGs made in a test with TurboJPEG:
// any size, grey, colour or CMYK (libjpeg marks CMYK with the Adobe
// segment), from a pattern that differs in every pixel.
#pragma once

#include <turbojpeg.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A `width` x `height` JPEG of `components` (1 grey, 3 colour, 4 CMYK) at
// 4:4:4 (grey: one plane); empty when TurboJPEG refuses.
inline std::string jpeg_bytes(int width, int height, int components = 3, int quality = 90)
{
    const int format = components == 1 ? TJPF_GRAY : components == 4 ? TJPF_CMYK : TJPF_RGB;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * tjPixelSize[format]);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>((i * 7) ^ (i / 997));
    tjhandle handle = tjInitCompress();
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(handle, pixels.data(), width, 0, height, format, &bytes, &size,
                                   components == 1 ? TJSAMP_GRAY : TJSAMP_444, quality, 0);
    std::string out;
    if (!failed)
        out.assign(reinterpret_cast<const char*>(bytes), size);
    tjFree(bytes);
    tjDestroy(handle);
    return out;
}

// Writes `bytes` as the file `path`; false when it was not written whole.
inline bool write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    return !out.fail();
}

// The whole file `path`.
inline std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;  // a bulk copy (see read_file)
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

}  // namespace test_support
