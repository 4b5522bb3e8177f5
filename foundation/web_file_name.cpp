// foundation/web_file_name.cpp: cleaning names from web services.
#include "foundation/web_file_name.h"

#include "foundation/file_path.h"

namespace te {
namespace {

// Counted from the dot, so the dot is one of the 32; a longer ending is treated as part of the
// stem and cut with it.
constexpr std::size_t longest_kept_extension = 32;

// Bytes from 0x80 up pass, so multi-byte UTF-8 characters stay whole; the parameter is unsigned
// because as negative chars they would fall below 0x20.
bool is_refused_byte(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
}

// The longest prefix of `text` of at most `bytes` bytes that ends on a
// UTF-8 character boundary.
std::string_view cut_at_boundary(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // text[end] is the first byte left out. While it is a continuation byte the cut would split a
    // character, so the end moves back to that character's lead byte: 61 C3 A9 cut at 2 keeps just
    // 61. The early return above keeps the index in range.
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Replacing comes before trimming, so "../a" turns into ".._a" and then "_a". A name of nothing
// but dots and blanks comes out empty, which sends clean_web_file_name on to its fallback.
std::string replace_and_trim(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (const char c : name)
        out.push_back(is_refused_byte(static_cast<unsigned char>(c)) ? '_' : c);
    const std::size_t first = out.find_first_not_of(". ");
    return first == std::string::npos ? std::string() : out.substr(first);
}

std::string fit_length(const std::string& name)
{
    if (name.size() <= max_name)
        return name;
    const std::size_t dot = find_extension(name);
    std::string_view extension;
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= longest_kept_extension)
        extension = std::string_view(name).substr(dot);
    const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
    std::string out(cut_at_boundary(stem, max_name - extension.size()));
    out += extension;
    return out;
}

}  // namespace

std::string clean_web_file_name(std::string_view name, std::string_view fallback)
{
    std::string cleaned = fit_length(replace_and_trim(name));
    if (!cleaned.empty())
        return cleaned;
    cleaned = fit_length(replace_and_trim(fallback));
    return cleaned.empty() ? std::string("download") : cleaned;
}

std::string numbered_file_name(std::string_view stem, int number, std::string_view extension)
{
    const std::string suffix = "." + std::to_string(number) + std::string(extension);
    // The sizes are unsigned, so the test keeps the subtraction from wrapping; with no room the
    // stem is dropped entirely.
    const std::size_t room = suffix.size() < max_name ? max_name - suffix.size() : 0;
    return std::string(cut_at_boundary(stem, room)) + suffix;
}

}  // namespace te
