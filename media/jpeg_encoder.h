// media/jpeg_encoder.h: 32-bit rows (bytes blue, green, red and an ignored
// fourth byte) encoded by libjpeg-turbo into JPEG bytes in memory: baseline,
// JFIF, YCbCr with 2x2 chroma subsampling, Huffman tables optimised for
// the picture, the quality clamped by the library to 1..100.
//
// States: ready (after construction or finish) and writing (after start).
// Library errors (a width or height of 0, calls out of order) throw
// jpeg_exception; the next start() begins afresh. Each finished picture is a
// new blob: a blob returned earlier keeps its bytes. Not for concurrent use;
// one per codecs set.
#pragma once

#include "foundation/blob.h"
#include "foundation/no_copy.h"

#include <cstdint>
#include <memory>

namespace pix {

class jpeg_encoder : public te::no_copy {
public:
    // Throws jpeg_exception when the library object cannot be made.
    jpeg_encoder();
    ~jpeg_encoder() override;

    // Starts a picture of width x height at `quality`.
    void start(int width, int height, int quality);

    // Writes up to `count` rows (each width x 4 bytes); rows beyond the
    // picture's height are ignored. Returns the rows taken.
    int write_rows(const std::uint8_t* const* rows, int count);

    // Ends the picture and returns its bytes. When rows are missing: with
    // abort_if_incomplete the picture is dropped and the result is empty;
    // without it jpeg_exception is thrown.
    te::blob finish(bool abort_if_incomplete);

    // The whole picture in one call: `height` rows `stride` bytes apart from
    // `first_row`. Throws jpeg_exception for an empty picture.
    te::blob encode(int width, int height, std::ptrdiff_t stride, const std::uint8_t* first_row, int quality);

private:
    struct state;
    std::unique_ptr<state> m;
};

}  // namespace pix
