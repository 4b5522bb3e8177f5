// metadata/xmp_write_support.cpp: what the files of the XMP writer share.
#include "metadata/xmp_write_support.h"

#include "foundation/file_path.h"
#include "metadata/file_source.h"

#include <algorithm>
#include <cctype>

namespace prop::xmp_io {

std::string toolkit_error(const char* what)
{
    return std::string(what) + " (Exempi error " + std::to_string(exempi::xmp_get_error()) + ")";
}

bool has_property(_Xmp* xmp, const char* schema, const char* name)
{
    return exempi::xmp_has_property(xmp, schema, name);
}

void set_text(_Xmp* xmp, const char* schema, const char* name, const char* text)
{
    (void)exempi::xmp_set_property(xmp, schema, name, text, 0);
}

void set_localised(_Xmp* xmp, const char* name, const char* text)
{
    (void)exempi::xmp_set_localized_text(xmp, ns_dc, name, "", "x-default", text, 0);
}

platform::result<std::string> serialise(_Xmp* xmp, std::uint32_t options, std::uint32_t padding)
{
    const xmp_string text(exempi::xmp_string_new());
    if (!exempi::xmp_serialize(xmp, text.get(), options, padding))
        return platform::result<std::string>::failure(EINVAL, "Exempi error " + std::to_string(exempi::xmp_get_error()));
    return std::string(exempi::xmp_string_cstr(text.get()), exempi::xmp_string_len(text.get()));
}

// The extension of the file's name with its dot, lower case; empty without one.
std::string lower_extension(const te::file_path& path)
{
    const std::string name = std::string(path.name().c_str());
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool is_jpeg(const te::file_path& path)
{
    const std::string ext = lower_extension(path);
    return ext == ".jpg" || ext == ".jpeg" || ext == ".jpe";
}

// A classic TIFF by its name: TIFF pictures and DNG raw files.
bool is_tiff(const te::file_path& path)
{
    const std::string ext = lower_extension(path);
    return ext == ".tif" || ext == ".tiff" || ext == ".dng";
}

platform::result<std::vector<std::uint8_t>> read_whole(const std::string& path)
{
    const te::file_source source(path);
    if (!source.is_open())
        return platform::result<std::vector<std::uint8_t>>::failure(EIO, "the file cannot be opened");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.size()));
    if (!source.read(0, bytes))
        return platform::result<std::vector<std::uint8_t>>::failure(EIO, "the file cannot be read");
    return bytes;
}

// A write's failure with errno value `error` and the text `why`.
written refused(int error, std::string why)
{
    return written::failure(error, std::move(why));
}

// The failure of the call `what` that gave `r`, its system text the cause.
written failure_of(const char* what, platform::io_result r)
{
    return written::failure(r.error, std::string(what) + ": " + r.text());
}

}  // namespace prop::xmp_io
