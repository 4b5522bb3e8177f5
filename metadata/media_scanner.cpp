// metadata/media_scanner.cpp: the choice of reader by extension and the file
// forms of the readers.
#include "metadata/media_scanner.h"

#include "foundation/error_log.h"
#include "foundation/file_path.h"
#include "foundation/text.h"
#include "metadata/file_source.h"
#include "metadata/file_type.h"
#include "metadata/format_property.h"
#include "metadata/xmp_files.h"

#include <exception>
#include <string>
#include <string_view>

namespace {

constexpr const char* parse_place =
    "bool __cdecl media_scanner::parse(const class te::file_path &,class pix::image &,class prop::set &)";

// Takes the extension without its dot, as run_reader cuts it.
bool is_mp4_family(const char* extension)
{
    for (const char* e : {"mov", "mp4", "m4v", "m4a", "f4v"})
        if (str::icmp(extension, e) == 0)
            return true;
    return false;
}

// True only when the MP3, AVI or MP4 reader reports success. The XMP branch ends in false even
// after it has run, so false does not mean that `set` is untouched.
bool run_reader(const te::file_path& path, pix::image& cover, prop::set& set)
{
    const std::string_view name = path.name().c_str();
    const std::size_t dot = te::find_extension(name);
    // The dot itself is left out: "clip.mp4" gives "mp4". A name without an extension gives an
    // empty string, which matches none of the readers below and leaves only the XMP test.
    const std::string extension(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
    if (str::icmp(extension.c_str(), "mp3") == 0)
        return media_scanner::parse_mp3(path, cover, set);
    if (str::icmp(extension.c_str(), "avi") == 0)
        return media_scanner::parse_avi(path, set);
    if (is_mp4_family(extension.c_str()))
        return media_scanner::parse_mp4(path, cover, set);
    // Reached only by files the three readers above did not claim.
    if (te::file_type::find(path.name().c_str()).can_embed_xmp())
        metadata_xmp::parse_embeded(set, path);
    return false;
}

}  // namespace

// When a reader throws a std::exception, the result stays false, and the format is still set from
// the extension because that step comes after the catch block.
bool media_scanner::parse(const te::file_path& path, pix::image& cover, prop::set& set)
{
    bool done = false;
    try {
        done = run_reader(path, cover, set);
    } catch (const std::exception& e) {
        te::log_exception(parse_place, e);
    }
    prop::set_format_from_extension(path, set);
    return done;
}

bool media_scanner::parse_mp3(const te::file_path& path, pix::image& cover, prop::set& set)
{
    // The reader runs only on an open source; a file that cannot be opened gives false.
    const te::file_source source(path.str());
    return source.is_open() && read_id3(source, cover, set);
}

bool media_scanner::parse_avi(const te::file_path& path, prop::set& set)
{
    const te::file_source source(path.str());
    return source.is_open() && read_avi(source, set);
}

bool media_scanner::parse_mp4(const te::file_path& path, pix::image& cover, prop::set& set)
{
    const te::file_source source(path.str());
    return source.is_open() && read_mp4(source, cover, set);
}
