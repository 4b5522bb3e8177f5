// metadata/png_text.cpp: the walk over a PNG file's chunks.
#include "metadata/png_text.h"

#include "metadata/byte_source.h"

#include <algorithm>
#include <string_view>

namespace te {

namespace {

constexpr std::uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t max_keyword = 79;

// The part of `data` before its first NUL and the rest after that NUL;
// none when there is no NUL.
std::optional<std::pair<std::string_view, std::string_view>> split_at_nul(std::string_view data)
{
    const std::size_t nul = data.find('\0');
    if (nul == std::string_view::npos)
        return std::nullopt;
    return std::make_pair(data.substr(0, nul), data.substr(nul + 1));
}

// The entry of one tEXt chunk; none when it is malformed.
std::optional<png_text_entry> text_entry(std::string_view data)
{
    const auto parts = split_at_nul(data);
    if (!parts || parts->first.empty() || parts->first.size() > max_keyword)
        return std::nullopt;
    return png_text_entry{std::string(parts->first), std::string(parts->second)};
}

// The entry of one iTXt chunk; none when it is malformed or compressed.
std::optional<png_text_entry> international_entry(std::string_view data)
{
    const auto keyword = split_at_nul(data);
    if (!keyword || keyword->first.empty() || keyword->first.size() > max_keyword)
        return std::nullopt;
    const std::string_view rest = keyword->second;
    if (rest.size() < 2 || rest[0] != 0)
        return std::nullopt;  // compressed, or cut short
    const auto language = split_at_nul(rest.substr(2));
    if (!language)
        return std::nullopt;
    const auto translated = split_at_nul(language->second);
    if (!translated)
        return std::nullopt;
    return png_text_entry{std::string(keyword->first), std::string(translated->second)};
}

}  // namespace

std::vector<png_text_entry> read_png_text(std::span<const std::uint8_t> bytes)
{
    std::vector<png_text_entry> out;
    if (bytes.size() < sizeof png_signature || !std::equal(std::begin(png_signature), std::end(png_signature), bytes.begin()))
        return out;
    const memory_source source(bytes);
    byte_window data = whole(source);
    data.big_endian = true;
    std::uint64_t pos = sizeof png_signature;
    while (data.contains(pos, 12)) {
        const auto length = data.u32(pos);
        const auto type = data.code(pos + 4);
        if (!length || !type || !data.contains(pos + 8, std::uint64_t{*length} + 4))
            break;
        if (*type == fourcc("IEND"))
            break;
        const std::string_view chunk(reinterpret_cast<const char*>(bytes.data() + pos + 8), *length);
        std::optional<png_text_entry> entry;
        if (*type == fourcc("tEXt"))
            entry = text_entry(chunk);
        else if (*type == fourcc("iTXt"))
            entry = international_entry(chunk);
        if (entry)
            out.push_back(std::move(*entry));
        pos += 12 + std::uint64_t{*length};
    }
    return out;
}

std::optional<std::string> find_png_text(std::span<const std::uint8_t> bytes, std::string_view keyword)
{
    for (png_text_entry& entry : read_png_text(bytes))
        if (entry.keyword == keyword)
            return std::move(entry.text);
    return std::nullopt;
}

}  // namespace te
