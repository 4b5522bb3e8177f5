// metadata/png_text.h: the text chunks of a PNG file: "tEXt" (keyword, NUL,
// text) and "iTXt" without compression (keyword, NUL, compression flag 0,
// method, language tag, NUL, translated keyword, NUL, text). Compressed
// chunks ("zTXt", compressed "iTXt") are passed over. The bytes are checked
// before every read: a chunk whose length runs past the end ends the walk,
// and what was found before it stays. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace te {

struct png_text_entry {
    std::string keyword;  // 1 to 79 bytes as stored
    std::string text;     // bytes as stored (Latin-1 in tEXt, UTF-8 in iTXt)
};

// Every text chunk of `bytes` in file order; empty when `bytes` do not
// start with the PNG signature.
std::vector<png_text_entry> read_png_text(std::span<const std::uint8_t> bytes);

// The text of the first chunk whose keyword equals `keyword` byte for byte;
// none when there is no such chunk.
[[nodiscard]] std::optional<std::string> find_png_text(std::span<const std::uint8_t> bytes, std::string_view keyword);

}  // namespace te
