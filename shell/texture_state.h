// shell/texture_state.h: one element of the media display: the picture of
// an item (its thumbnail or a placeholder standing in, later its full
// picture), with the size it stands for, its orientation and its place on
// the view. Shared (std::shared_ptr) so that posted work may outlive the
// display's list. User-interface thread.
#pragma once

#include "catalogue/animated_rect.h"
#include "media/geometry.h"
#include "metadata/image.h"
#include "catalogue/drawable_item.h"

#include <cstdint>
#include <memory>

namespace te {

class file_item;

struct texture_state {
    pix::image picture;                 // the encoded picture shown
    pix::sizei full_size;                    // the size it stands for; 0 × 0 unknown
    std::int32_t orientation = 1;       // EXIF orientation 1-8
    item_fade fade{255, 255, 349};      // opacity 0-255
    animated_rect rectangle;            // its place on the view
    std::shared_ptr<file_item> item;    // empty for placeholders and the visualisation
    bool visualisation = false;         // the place where the sound's spectrum is drawn
    bool placeholder = false;           // the picture is a placeholder or a stand-in thumbnail
};

}  // namespace te
