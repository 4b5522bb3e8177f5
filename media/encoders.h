// media/encoders.h: which picture encoder writes a file name, an extension
// or a MIME type, and the extensions the encoders write. The tables are
// built once, thread-safe, and only read afterwards; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pix {

// The encoders; the values of jpeg to gif are the kinds of encoder_extensions.
enum class encoder_kind : int { jpeg = 0, png = 1, tiff = 2, gif = 3, bmp = 4 };

struct encoder_info {
    encoder_kind kind;
    const char* mime_type;  // "image/jpeg", "image/png", "image/tiff", "image/gif", "image/bmp"
};

// The encoder for `name`: its extension (from the last '.', ignoring case:
// ".jpg", ".jpeg", ".jpe", ".png", ".tif", ".tiff", ".gif", ".bmp") when it
// has one in the table, else `name` itself as a MIME type (compared exactly).
// None when neither names an encoder.
[[nodiscard]] std::optional<encoder_info> find_encoder(std::string_view name);

struct encoder_extension {
    std::string extension;  // with its dot, lower case
    encoder_kind kind;
};

// The extensions the picture encoders write, for choosing a file type to
// save as: ".jpg", ".jpeg", ".jpe", ".png", ".tiff", ".tif", ".gif" (BMP is
// written but not offered).
const std::vector<encoder_extension>& encoder_extensions();

// True when `extension` (with its dot, any case) is one of encoder_extensions.
bool is_encoder_extension(std::string_view extension);

}  // namespace pix
