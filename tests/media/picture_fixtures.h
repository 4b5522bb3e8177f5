// tests/media/picture_fixtures.h: the sample pictures of tests/fixtures/
// pictures as blobs, and pixel helpers for the picture tests.
#pragma once

#include "foundation/blob.h"
#include "media/surface.h"
#include "support/temp_folder.h"

#include <array>
#include <cstdint>
#include <string>

namespace test_pictures {

inline std::string path(const std::string& name)
{
    return std::string(TSV_FIXTURES_DIR) + "/pictures/" + name;
}

inline te::blob blob_of(const std::string& bytes)
{
    te::blob b;
    b.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return b;
}

// The fixture's bytes, the first `keep` of them when keep is not npos.
inline te::blob load(const std::string& name, std::size_t keep = std::string::npos)
{
    return blob_of(test_support::read_file(path(name)).substr(0, keep));
}

// The blue, green, red and fourth byte of pixel (x, y).
inline std::array<int, 4> pixel(const pix::surface& s, int x, int y)
{
    const std::uint8_t* p = s.row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A surface of width x height filled with (b, g, r, a); has_alpha as given.
inline pix::surface filled(int width, int height, std::array<std::uint8_t, 4> bgra, bool has_alpha)
{
    pix::surface s;
    if (!s.allocate(width, height, has_alpha))
        return s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int i = 0; i < 4; ++i)
                s.row(y)[x * 4 + i] = bgra[static_cast<std::size_t>(i)];
    return s;
}

}  // namespace test_pictures
