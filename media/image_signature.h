// media/image_signature.h: the 64-byte content signature of a picture and
// the test that tells near copies apart from other pictures.
//
// A signature describes the coarse gradient structure of the centred square of
// a picture: 16 cells x 4 gradient channels (right, left, down, up), one byte
// each. The square is first turned so that its brightest corner lies top left,
// so copies turned by quarter turns, resized or re-encoded give nearly the
// same bytes. All zero bytes mean "no signature" (blank picture, failed
// decode). Pure functions and plain values; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace te {

struct image_signature {
    std::array<std::uint8_t, 64> bytes{};

    // True when every byte is 0: the picture has no signature.
    [[nodiscard]] bool is_empty() const;

    // The sum of the 64 bytes (0..16320); see max_similar_sum_gap.
    [[nodiscard]] int byte_sum() const;

    // The 64 bytes in memory order as 128 upper-case hexadecimal digits.
    [[nodiscard]] std::string to_hex() const;

    friend bool operator==(const image_signature&, const image_signature&) = default;
};

// Two signatures are similar when the sum of their squared byte gaps is below
// this value (a sum of exactly 2222 is not similar).
inline constexpr int signature_similarity_threshold = 2222;

// The byte-sum bound, an exact prefilter for duplicate searches: when two
// signatures are similar, their byte sums differ by at most 376.
// Why: for gaps d_i with sum D, the sum of d_i^2 is smallest when the gaps are
// spread evenly over the 64 places (Cauchy-Schwarz: sum d_i^2 >= D^2 / 64).
// With integer gaps, D = 376 can still be spread as 56 gaps of 6 and 8 of 5
// (2216 < 2222), while D = 377 needs at least 57 x 36 + 7 x 25 = 2227.
// So |a.byte_sum() - b.byte_sum()| > 376 proves "not similar".
inline constexpr int max_similar_sum_gap = 376;

// True when the sum of the squared gaps of the 64 byte pairs is below
// signature_similarity_threshold; stops as soon as the running sum exceeds it.
[[nodiscard]] bool signature_is_similar(const image_signature& a, const image_signature& b);

}  // namespace te

namespace pix {

// The signature of a square of 32-bit pixels (the first three bytes of each
// pixel are averaged into grey, the fourth is ignored). `first_pixel` points at
// the square's top left pixel, `side` is its width and height, `stride` the
// byte distance between rows of the picture the square lies in. A side below 2
// (too small to read an integral image around a point), a null pointer or a
// uniform square give the all-zero signature. Callers pass the centred square
// of a decoded picture: side min(w, h) at column (w - side) / 2, row
// (h - side) / 2.
[[nodiscard]] te::image_signature calc_signature(const std::uint8_t* first_pixel, int side,
                                                 std::ptrdiff_t stride);

// The integral image of the picture turned by `orientation` quarter turns
// (0 unchanged, 1 counter-clockwise, 2 half turn, 3 clockwise) so that corner
// `orientation` (0 top left, 1 top right, 2 bottom right, 3 bottom left) comes
// to the top left, in exact integers. Row-major; for orientations 1 and 3 the
// turned picture has `width` rows of `height` values. Entry (j, k) is the sum
// of the first three bytes of the turned pixels over rows 0..j and columns
// 0..k: three times the sum of their grey. Empty for a size below 1.
[[nodiscard]] std::vector<std::uint64_t> signature_integral_image(const std::uint8_t* pixels, int width,
                                                                  int height, std::ptrdiff_t stride,
                                                                  int orientation);

// Fills `out` with the 26 x 26 grid (row-major) of box-filtered grey values
// read from `integral` (`width` x `height` entries of
// signature_integral_image, width and height at least 2): three box sizes
// around each grid point, weighted and normalised.
void signature_smooth_grid(int width, int height, std::span<const std::uint64_t> integral,
                           std::span<double, 676> out);

}  // namespace pix
