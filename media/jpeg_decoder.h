// media/jpeg_decoder.h: JPEG bytes in memory decoded by libjpeg-turbo into
// caller-supplied 32-bit rows (bytes blue, green, red and a fourth byte
// without colour), optionally reduced by the library's DCT scaling to 1/2,
// 1/4 or 1/8 so that thumbnails never decode more pixels than they show.
//
// States: ready (after construction or close) and started (after a start
// that returned true; read_rows allowed). close() returns to ready whatever
// happened. Library errors throw jpeg_exception; the decoder is then still
// usable after close(). Data that ends early is no error: start returns false
// when the header is incomplete, read_rows returns the rows completed before
// the end of the data and then 0. The decoder does not own the bytes: the
// caller keeps them alive and unchanged from start to close. Not for
// concurrent use; one per codecs set.
#pragma once

#include "foundation/blob.h"
#include "foundation/no_copy.h"
#include "media/const_buffer.h"
#include "media/geometry.h"

#include <cstdint>
#include <memory>

namespace pix {

class jpeg_decoder : public te::no_copy {
public:
    // Throws jpeg_exception when the library object cannot be made.
    jpeg_decoder();
    ~jpeg_decoder() override;

    // Reads the header and starts decompression. With a target (either side
    // non-zero) the picture is fitted into it (kept when it already fits)
    // and the largest reduction of 1/8, 1/4, 1/2 whose size still covers the
    // fitted size is chosen; without a target, a denominator above 0 selects
    // 1/denominator and 0 or less the full size. Output is BGRX, or for CMYK
    // and YCCK pictures BGR0 converted from CMYK. False when the header or a
    // multi-scan picture's scans end before they are complete (also for no
    // bytes at all). Throws jpeg_exception on bytes that are not JPEG, on a
    // corrupt header or when the picture needs more than 1 GiB of working
    // memory. Call close() before the next start in every case.
    [[nodiscard]] bool start(const_buffer bytes, pix::sizei target, int denominator);

    // start() at full size over the blob's bytes (which must outlive decoding).
    [[nodiscard]] bool start_full(const te::blob& bytes);

    // The picture's own size as its header gives it; 0 x 0 before a
    // successful start.
    pix::sizei image_size() const;

    // The size of the rows read_rows delivers (after reduction); 0 before a
    // successful start.
    int output_width() const;
    int output_height() const;

    // Decodes up to `count` further rows, each output_width() x 4 bytes, into
    // rows[0..count) and returns how many it wrote: fewer than asked is
    // normal (the library delivers about one block row per call), 0 when all
    // rows are read or the data has ended. Throws jpeg_exception on corrupt
    // data.
    int read_rows(std::uint8_t* const* rows, int count);

    // Ends the current picture: finishes it when every row was read,
    // otherwise aborts it. Never throws (library errors are logged).
    void close() noexcept;

private:
    struct state;
    std::unique_ptr<state> m;
};

}  // namespace pix
