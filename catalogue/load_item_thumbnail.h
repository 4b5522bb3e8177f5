// catalogue/load_item_thumbnail.h: one file made into an item at once, with
// what the index stores for it, a thumbnail and signature decoded now, and
// stored back into the index: for a file that must be shown with its
// picture before the indexer reaches it. Decodes the file, so it runs on a
// worker thread, never on the user-interface thread.
#pragma once

#include "catalogue/file_item.h"
#include "media/geometry.h"

#include <memory>

namespace pix {
class codecs;
}

namespace te {

class item_index_state;

// The side of the square the program fits its thumbnails into (pixels),
// unless the settings give another.
inline constexpr int default_thumbnail_side = 300;

// A new item for the file at `path`: its listing facts, then the
// properties and signature the index stores under its key; for a local
// file a thumbnail decoded now at `size` (aspect kept) whose properties are
// merged in (prop::set::merge: Size, Modified and FileName stay the
// listing's), and, for a photo or video, the signature of the thumbnail's
// centred square (other kinds get none). The item is then stored in the
// index (update_item). An empty pointer when the file's attributes cannot
// be read; a file that does not decode (or is listed as having crashed the
// program) keeps the stored signature, gets no thumbnail and is still
// stored. `reader` serves this thread only.
[[nodiscard]] std::shared_ptr<file_item> load_item_thumbnail(
    const file_path& path, item_index_state& index, pix::codecs& reader,
    pix::sizei size = {default_thumbnail_side, default_thumbnail_side});

}  // namespace te
