// media/image_features.h: scale- and rotation-invariant interest points of a
// picture, and the matching of the points of two pictures (after the SURF
// method: box-filter approximations of the Hessian on an integral image,
// Haar-wavelet orientation and 64-value descriptors).
//
// Detection:
//  1. the grey levels ((b + g + r) / 3, stretched to 0..255 over the
//     picture's own range) are summed into an integral image padded by 312
//     mirrored pixels on every side, so that every filter and wavelet is
//     four look-ups without bounds tests;
//  2. four octaves of four Hessian response maps each (lobes 3 to 65);
//  3. maxima above 1000 of the two middle maps of each octave, strictly
//     above their 26 neighbours, refined to sub-pixel and sub-scale;
//  4. each point gets an orientation from Haar responses around it and a
//     64-value descriptor of its turned neighbourhood, normalised to length 1.
// A picture of one grey level has no features. Pure functions; any thread.
#pragma once

#include "media/surface.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pix::features {

struct interest_point {
    float x = 0;            // picture pixels
    float y = 0;
    float scale = 0;        // 0.4 x the interpolated filter lobe
    float orientation = 0;  // radians
    float response = 0;     // the Hessian determinant at the point
    std::uint8_t laplacian = 0;  // 1 when Dxx + Dyy > 0
};

struct image_feature {
    std::array<float, 64> descriptor{};
    float x = 0;
    float y = 0;
    float scale = 0;
    float orientation = 0;
    float response = 0;
    std::uint8_t laplacian = 0;
};

struct feature_match {
    float x1 = 0;  // the point in the first picture
    float y1 = 0;
    float x2 = 0;  // and in the second
    float y2 = 0;
};

// The grey-level sums of a picture with a mirrored border of `padding`
// pixels. Sums are kept modulo 2^32: a box sum (a difference of four
// entries) is exact for every box smaller than 2^24 pixels, however large
// the picture.
class integral_image {
public:
    static constexpr int padding = 312;

    // Throws std::bad_alloc when memory runs out.
    explicit integral_image(const pix::surface& picture);

    int width() const { return m_width; }   // padded
    int height() const { return m_height; }

    // The sum over rows r0..r1 and columns c0..c1 (inclusive, picture
    // coordinates; may reach into the padding). Coordinates beyond the
    // padding are clamped to it.
    std::int64_t box(int r0, int r1, int c0, int c1) const;

    // Haar wavelet responses of size `s` at the whole-pixel point (x, y).
    std::int64_t haar_x(int x, int y, int s) const;
    std::int64_t haar_y(int x, int y, int s) const;

private:
    std::uint32_t at(int row, int column) const;

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_sums;
};


// The features of `picture` (32-bit pixels), in the order found. None for
// an invalid picture or one of a single grey level.
std::vector<image_feature> detect(const pix::surface& picture);

// For each feature of `a`, the feature of `b` with the same Laplacian sign
// and a response within half to twice its own whose descriptor is nearest,
// when that distance is below 0.6 of the second nearest, whatever order the
// candidates come in (a lone candidate never matches).
std::vector<feature_match> match(const std::vector<image_feature>& a, const std::vector<image_feature>& b);

// Removes every match that shares its point in either picture (compared in
// whole pixels) with another match; matches that share no point keep their
// order.
void remove_ambiguous(std::vector<feature_match>& matches);

}  // namespace pix::features
