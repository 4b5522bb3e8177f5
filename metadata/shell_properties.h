// metadata/shell_properties.h: what the desktop knows of a file that the
// program must not open with its own readers (a cloud placeholder, which
// opening would download, or a file on the crash-file list).
//
// On this system the desktop keeps no property store for files, so `read`
// always reports "no data". Thumbnails come from the freedesktop thumbnail
// cache that file managers fill: $XDG_CACHE_HOME/thumbnails/normal/ (128
// pixels), then large/ (256 pixels), each "<MD5 of the file's URI in lower-
// case hex>.png". A cached thumbnail is taken only when its "Thumb::URI"
// text is the file's URI and its "Thumb::MTime" text is the file's
// modification time in whole seconds: a thumbnail of an older version of
// the file is never shown. Nothing is ever written to the cache. Pure
// functions over the file system; any thread.
#pragma once

#include <string>

namespace pix {
class image;
}
namespace prop {
class set;
}

namespace prop {

struct shell_properties {
    // Results of both operations.
    static constexpr int done = 0;
    static constexpr int no_data = 1;
    static constexpr int pending = 2;  // never given here: no cache tells "still being made"

    // Reads the desktop's properties of `path` into `properties` and its
    // thumbnail stream into `picture`. Always no_data here, outputs unchanged.
    static int read(const std::string& path, prop::set& properties, pix::image& picture);

    // The cached thumbnail of `path` (normal size first, then large), as
    // PNG bytes in `picture`: done, or no_data, `picture` unchanged, when the
    // file or a valid cache entry is missing, the entry is over 16 MiB or
    // is no complete picture.
    static int thumbnail(const std::string& path, pix::image& picture);

    // "file://" and `path` (absolute) with every byte other than the ASCII
    // letters, digits and "!$&'()*+,-./:=@_~" written as "%XX" (upper-case
    // hex), as desktop file managers name files in the cache.
    static std::string file_uri(const std::string& path);

    // The cache entry of `uri` in the cache folder `size_folder` (such as
    // ".../thumbnails/normal").
    static std::string cache_entry(const std::string& size_folder, const std::string& uri);
};

}  // namespace prop
