// catalogue/load_item_thumbnail.cpp: reading one file for display at once.
#include "catalogue/load_item_thumbnail.h"

#include "catalogue/item_index_state.h"
#include "media/codecs.h"
#include "platform/file_system.h"

#include <algorithm>

namespace te {

namespace {

// The signature of the centred square of a decoded picture of 32-bit pixels.
image_signature signature_of(const pix::surface& picture)
{
    // The square's side is the shorter edge, so the square fits inside the picture either way up.
    const int side = std::min(picture.width, picture.height);
    // Half the surplus is skipped on each axis, at 4 bytes per pixel. A picture of 300 by 200 has
    // side 200 and starts at row 0, 50 pixels or 200 bytes into the row.
    const std::uint8_t* first = picture.row((picture.height - side) / 2) + (picture.width - side) / 2 * 4;
    return pix::calc_signature(first, side, picture.stride);
}

}  // namespace

std::shared_ptr<file_item> load_item_thumbnail(const file_path& path, item_index_state& index, pix::codecs& reader,
                                               pix::sizei size)
{
    if (path.name().empty())
        return nullptr;
    const auto info = platform::file_attributes_ex(path.str());
    if (!info)
        return nullptr;
    auto item = std::make_shared<file_item>(listing_of(path, *info));
    prop::set properties = item->properties;
    image_signature signature;
    // Name, modified time and size form the key together, so a row stored before the file was
    // changed in time or size is not picked up.
    if (const auto stored =
            index.find_stored_row(item_row_key{item->name, item->modified, static_cast<std::int64_t>(item->size)})) {
        properties.merge(stored->properties);
        signature = stored->signature;
    }
    pix::image thumbnail;
    crash_file_list& crashes = index.context().crash_files;
    if (item->origin == origin_local && !crashes.contains(path)) {
        // Lives to the end of this block, so it spans the decoding, the conversion to an image and
        // the signature.
        const crash_file_list::scope reading(crashes, path);
        prop::set read;
        if (const auto fitted = reader.thumbnail(path, read, size)) {
            const pix::surface& picture = *fitted;
            thumbnail = reader.surface_to_image(picture);
            const bool has_area = picture.width > 0 && picture.height > 0;
            // A decoded file drops the stored signature even when it gets no new one. The area
            // test keeps signature_of from running on a square of side 0.
            signature = is_pictured_kind(item->kind) && has_area ? signature_of(picture) : image_signature{};
            properties.merge(read);
        }
    }
    item->set_properties(properties);
    item->set_thumbnail(thumbnail, item->modified);
    item->signature = signature;
    // Comes last, so that the index receives the merged properties, the thumbnail and the final
    // signature.
    index.update_item(*item);
    return item;
}

}  // namespace te
