// metadata/shell_properties.cpp: the freedesktop thumbnail cache.
#include "metadata/shell_properties.h"

#include "foundation/date.h"
#include "foundation/digests.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/uri_list.h"
#include "metadata/image.h"
#include "metadata/png_text.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace prop {

namespace {

// Finds a ready-made thumbnail for a file without opening the file itself. The thumbnail lookup
// takes the file's modification time, turns its path into a URI, hashes that URI into an entry
// name and tries the size folders in order until an entry passes the checks. The URI serves twice,
// as the source of the name and as the text the entry must carry. No state is kept between calls.
constexpr std::uint64_t max_entry_bytes = 16 * 1024 * 1024;
constexpr const char* size_folders[] = {"normal", "large"};

// The whole seconds since 1970 of a file's last write; none when the file
// cannot be examined.
std::optional<std::int64_t> modified_seconds(const std::string& path)
{
    const auto info = platform::file_attributes_ex(path);
    if (!info || info->attributes == platform::invalid_file_attributes)
        return std::nullopt;
    return te::date_t(static_cast<std::uint64_t>(info->modified)).to_posix().tv_sec;
}

// True when `text` is the decimal number `value`, nothing before or after.
bool is_number(const std::string& text, std::int64_t value)
{
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars stops at the first character that does not fit, so "12x" parses as 12 without an
    // error; the end check is what rejects it.
    return error == std::errc() && end == text.data() + text.size() && parsed == value;
}

// The picture of the cache entry `entry` when it names `uri` at `mtime`.
std::optional<pix::image> valid_entry(const std::string& entry, const std::string& uri, std::int64_t mtime)
{
    const auto info = platform::file_attributes_ex(entry);
    // The size is checked before loading, so an oversized entry is never read into memory.
    if (!info || info->size == 0 || info->size > max_entry_bytes)
        return std::nullopt;
    te::blob bytes = te::load_file(te::file_path(entry));
    const std::span<const std::uint8_t> view(bytes.data(), bytes.size());
    const auto named = te::find_png_text(view, "Thumb::URI");
    const auto stamp = te::find_png_text(view, "Thumb::MTime");
    // The name is only a hash of the URI, so the URI stored in the picture has to match too; the
    // time ties the entry to the file's present content.
    if (!named || *named != uri || !stamp || !is_number(*stamp, mtime))
        return std::nullopt;
    // Takes over the bytes that view refers to, so the text lookups have to come before this.
    pix::image picture(std::move(bytes));
    if (!picture.is_complete())
        return std::nullopt;
    return picture;
}

}  // namespace

int shell_properties::read(const std::string& /*path*/, prop::set& /*properties*/, pix::image& /*picture*/)
{
    return no_data;
}

std::string shell_properties::file_uri(const std::string& path)
{
    // The escaping has to match the cache's byte for byte: a single byte written differently
    // changes the hash and the entry is missed.
    return str::file_uri(path, "!$&'()*+,:=@");
}

std::string shell_properties::cache_entry(const std::string& size_folder, const std::string& uri)
{
    te::MD5 digest;
    digest.update(uri.data(), uri.size());
    digest.finalize();
    std::string name = digest.hex_digest();
    // The lambda takes unsigned char because tolower is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return size_folder + "/" + name + ".png";
}

int shell_properties::thumbnail(const std::string& path, pix::image& picture)
{
    if (path.empty() || path[0] != '/')
        return no_data;
    const auto mtime = modified_seconds(path);
    const std::string cache = platform::cache_home();
    if (!mtime || cache.empty())
        return no_data;
    const std::string uri = file_uri(path);
    for (const char* size : size_folders) {
        if (auto found = valid_entry(cache_entry(cache + "/thumbnails/" + size, uri), uri, *mtime)) {
            // Assigned only after every check has passed, which keeps the caller's picture
            // unchanged on no_data.
            picture = std::move(*found);
            return done;
        }
    }
    return no_data;
}

}  // namespace prop
