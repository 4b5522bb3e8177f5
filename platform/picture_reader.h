// platform/picture_reader.h: decoding of PNG, GIF, BMP, TIFF and WebP
// pictures held in memory, through the system's image readers (Qt's
// QImageReader and its format plugins). Pixels come out as 32-bit rows in
// the byte order blue, green, red, alpha: premultiplied when the picture has
// alpha, else with the fourth byte 255. GIF gives its first frame.
//
// Every size is checked before pixels are allocated: sides up to 2^24 and
// at most 1 GiB of decoded pixels (the readers' own allocation limit is set
// to the same), so a crafted header costs no memory. So is every PNG
// chunk's length: a chunk claiming more bytes than the file holds refuses
// the file before libpng allocates what it claims. The reader does not own
// the bytes: the caller keeps them alive and unchanged while it reads.
// One reader per picture and thread.
#pragma once

#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace platform {

struct picture_header {
    int width = 0;
    int height = 0;
    bool has_alpha = false;  // as far as the header tells
    std::string format;      // the reader's name of the format, lower case ("ico", "ppm", "webp"); may be empty
};

class picture_reader final {
public:
    explicit picture_reader(std::span<const std::uint8_t> bytes);
    ~picture_reader();
    picture_reader(const picture_reader&) = delete;
    picture_reader& operator=(const picture_reader&) = delete;

    // The picture's size and whether it has alpha, read from its header
    // alone. None when no reader knows the bytes or the size is refused.
    [[nodiscard]] std::optional<picture_header> header();

    // Decodes the picture into `rows` (`height` rows `stride` bytes apart,
    // each at least width x 4 bytes), where width and height are those of
    // header(), and gives that size with whether the decoded pixels carry
    // alpha (a GIF's transparency shows only here). Fails when the header is
    // refused, `rows` is null or decoding fails; the rows are then
    // undefined. A picture whose data ends early gives the rows it has (the
    // rest are transparent black or undefined, as the format's reader
    // leaves them).
    result<picture_header> read(std::uint8_t* rows, std::ptrdiff_t stride);

private:
    struct state;
    std::unique_ptr<state> m;
};

}  // namespace platform
