// media/encoders.cpp: the encoder tables.
#include "media/encoders.h"

#include <algorithm>
#include <array>

namespace pix {

namespace {

// Maps a picture's file name, extension or MIME type to the encoder kind that writes it. The
// lookups share one constant table: find_encoder tries the extension and then falls back to the
// MIME type, while encoder_extensions and is_encoder_extension also heed the offered flag, so
// ".bmp" finds an encoder but is not listed. Rows of one kind repeat the same MIME type, so it
// does not matter which of them a MIME search meets first.
struct row {
    const char* extension;
    encoder_kind kind;
    const char* mime_type;
    bool offered;  // listed by encoder_extensions
};

constexpr std::array<row, 8> table{{
    {".jpg", encoder_kind::jpeg, "image/jpeg", true},
    {".jpeg", encoder_kind::jpeg, "image/jpeg", true},
    {".jpe", encoder_kind::jpeg, "image/jpeg", true},
    {".png", encoder_kind::png, "image/png", true},
    {".tiff", encoder_kind::tiff, "image/tiff", true},
    {".tif", encoder_kind::tiff, "image/tiff", true},
    {".gif", encoder_kind::gif, "image/gif", true},
    {".bmp", encoder_kind::bmp, "image/bmp", false},
}};

// Sizes are compared first because std::equal gets no end for b and would read past a shorter one.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

const row* find_extension(std::string_view extension)
{
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const row& r) { return same_ignoring_ascii_case(r.extension, extension); });
    return it == table.end() ? nullptr : &*it;
}

}  // namespace

std::optional<encoder_info> find_encoder(std::string_view name)
{
    // A '/' after the last dot puts that dot in a directory name: "photos.old/pic" has no
    // extension and goes straight to the MIME comparison.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && name.find('/', dot) == std::string_view::npos)
        if (const row* r = find_extension(name.substr(dot)))
            return encoder_info{r->kind, r->mime_type};
    const auto it = std::find_if(table.begin(), table.end(), [&](const row& r) { return name == r.mime_type; });
    if (it == table.end())
        return std::nullopt;
    return encoder_info{it->kind, it->mime_type};
}

const std::vector<encoder_extension>& encoder_extensions()
{
    static const std::vector<encoder_extension> list = [] {
        std::vector<encoder_extension> out;
        for (const row& r : table)
            if (r.offered)
                out.push_back({r.extension, r.kind});
        return out;
    }();
    return list;
}

bool is_encoder_extension(std::string_view extension)
{
    const row* r = find_extension(extension);
    return r != nullptr && r->offered;
}

}  // namespace pix
