// media/format_readers.cpp: the reader of each file_reader value, and the
// dispatch of a file to its reader.
#include "media/format_readers.h"

#include "foundation/error_log.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/string_pool.h"
#include "media/av_format.h"
#include "media/psd_reader.h"
#include "media/raw_reader.h"
#include "metadata/file_source.h"
#include "metadata/format_property.h"
#include "metadata/image.h"
#include "metadata/media_scanner.h"
#include "metadata/photo_reader.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/xmp_files.h"
#include "platform/picture_reader.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <string>

namespace te {
namespace {

constexpr const char* format_read_place =
    "class platform::result<void> __cdecl te::read_file_metadata(const class te::file_path &,class pix::image &,class prop::set &,bool)";

// A thumbnail sidecar larger than this is no camera's thumbnail.
constexpr std::uint64_t max_sidecar_size = 16 * 1024 * 1024;

// A picture by its first bytes: a Photoshop document's properties (a
// document has no embedded picture), else the photo reader. A document cut
// short keeps what was read and goes on as a photo.
platform::result<void> read_document_or_photo(const reader_input& input, pix::image& picture, prop::set& set)
{
    try {
        if (pix::psd::read_properties(input.bytes, set))
            return {};
    } catch (const pix::psd::truncated&) {
    }
    return prop::photo::read(input, picture, set);
}

// A picture file: read_document_or_photo, else, for the formats only the
// system's readers know, their size and format from the file's head.
platform::result<void> read_picture(const reader_input& input, pix::image& picture, prop::set& set)
{
    platform::result<void> as_photo = read_document_or_photo(input, picture, set);
    if (as_photo)
        return as_photo;
    const std::uint64_t head_size = std::min<std::uint64_t>(input.bytes.size(), system_picture_head_bytes);
    const auto head = whole(input.bytes).bytes(0, head_size, system_picture_head_bytes);
    if (head && read_system_picture_header(*head, set))
        return {};
    return as_photo;
}

// A camera raw file: its directories as a photo, then the camera and the
// size of the sensor picture through LibRaw, which the directories may not
// give (they often describe the raw file's preview, and raw files that are
// no TIFF, such as RAF, CR3 or MRW, have none the photo reader knows).
// LibRaw reads only where it seeks, never the sensor data. A success when
// either reader read it, else LibRaw's failure.
platform::result<void> read_camera_raw(const reader_input& input, pix::image& picture, prop::set& set)
{
    const platform::result<void> as_photo = read_document_or_photo(input, picture, set);
    const platform::result<void> by_libraw = pix::raw::read_properties(input.bytes, set);
    return as_photo ? as_photo : by_libraw;
}

// A camera's ".thm" file: a JPEG read as a photo, and itself the picture.
platform::result<void> read_thumbnail_sidecar(const reader_input& input, pix::image& picture, prop::set& set)
{
    platform::result<void> as_photo = read_document_or_photo(input, picture, set);
    if (!as_photo)
        return as_photo;
    const auto bytes = whole(input.bytes).bytes(0, input.bytes.size(), max_sidecar_size);
    if (bytes && !bytes->empty()) {
        blob file;
        file.assign(bytes->data(), static_cast<std::uint32_t>(bytes->size()));
        picture = pix::image(std::move(file));
    }
    return {};
}

// The container's properties through FFmpeg, for the video and audio files
// that no reader of our own knows (Matroska, WebM, WMV, WAV, FLAC, ...).
platform::result<void> read_container(const reader_input& input, pix::image&, prop::set& set)
{
    if (!input.path.is_valid())
        return platform::result<void>::failure(EINVAL, "FFmpeg: the bytes have no file path to open");
    av_format format;
    platform::result<void> opened = format.open(input.path);
    if (!opened)
        return opened;
    format.scan_properties(set);
    return {};
}

const reader_row rows[] = {
    {file_reader::by_content, "picture", &read_picture},
    {file_reader::camera_raw, "camera raw", &read_camera_raw},
    {file_reader::thumbnail_sidecar, "thumbnail sidecar", &read_thumbnail_sidecar},
    {file_reader::mp3, "ID3", &prop::media_scanner::read_mp3},
    {file_reader::avi, "RIFF", &prop::media_scanner::read_avi},
    {file_reader::mp4, "MP4", &prop::media_scanner::read_mp4},
    {file_reader::embedded_xmp, "XMP toolkit", &prop::xmp_io::read_embedded},
    {file_reader::container, "FFmpeg container", &read_container},
};

bool is_playable(file_kind kind)
{
    return kind == file_kind::video || kind == file_kind::audio;
}

// `read` over `input`; a std::exception it throws is logged and is its
// failure.
platform::result<void> read_logged(format_reader read, const reader_input& input, pix::image& picture,
                                   prop::set& set)
{
    try {
        return read(input, picture, set);
    } catch (const std::exception& e) {
        log_exception(format_read_place, e);
        return platform::result<void>::failure(EIO, e.what());
    }
}

}  // namespace

platform::result<void> read_system_picture_header(std::span<const std::uint8_t> head, prop::set& set)
{
    platform::picture_reader reader(head);
    const std::optional<platform::picture_header> header = reader.header();
    if (!header)
        return platform::result<void>::failure(EBADMSG, "no reader of the system knows the picture");
    if (set.is_null(prop::dimensions))
        prop::set_picture_size(set, header->width, header->height);
    if (set.is_null(prop::format) && !header->format.empty()) {
        std::string word = header->format;
        for (char& c : word)
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        set.set_text(prop::format, str::string_pool::instance().intern(str::text_range(word)));
    }
    return {};
}

std::span<const reader_row> format_readers()
{
    return rows;
}

format_reader find_format_reader(file_reader id)
{
    const auto index = static_cast<std::size_t>(id);
    return index < std::size(rows) ? rows[index].read : &read_picture;
}

platform::result<void> read_file_metadata(const file_path& path, pix::image& picture, prop::set& set,
                                          bool with_container)
{
    const file_source file(path.str());
    return read_file_metadata(path, file, picture, set, with_container);
}

platform::result<void> read_file_metadata(const file_path& path, const file_source& file, pix::image& picture,
                                          prop::set& set, bool with_container)
{
    const file_type type = file_type::find(path.name().c_str());
    const reader_input input{file, path};
    const bool own_reader = with_container || type.reader != file_reader::container;
    bool done = own_reader && file.is_open() && read_logged(find_format_reader(type.reader), input, picture, set).ok();
    if (is_playable(type.kind)) {
        if (!done && with_container && type.reader != file_reader::container)
            done = read_logged(&read_container, input, picture, set).ok();
        prop::set_format_from_extension(path, set);
    }
    if (done)
        return {};
    if (!file.is_open())
        return platform::result<void>::failure(EIO, "the file cannot be read");
    return platform::result<void>::failure(EBADMSG, "no reader read the file to its end");
}

}  // namespace te
