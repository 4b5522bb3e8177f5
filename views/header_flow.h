// views/header_flow.h: places the elements of a group header (texts and
// icons, catalogue/header_elements.h) in lines across a width: each element
// follows the previous one on its line and starts a new line when it does
// not fit, when it carries the new-line flag, or after an element without
// the keep-on-line flag whose text wrapped. A right-aligned element ends
// its line at the right edge. Texts are measured with the element's font
// and alignment at the room left on the line; icons are 16 or 32 pixels
// square. Every element has 2 pixels of padding on each side.
// Pure arithmetic over items_metrics_i; any thread that owns the metrics.
#pragma once

#include "media/geometry.h"

#include <vector>

namespace te {
class header_elements;
}

namespace te {

class items_metrics_i;

struct header_flow {
    static constexpr int padding = 2;

    std::vector<pix::recti> bounds;  // one per element, relative to the origin
    pix::sizei size;                 // the block: widest line, sum of line heights

    // Flows `elements` across `width` pixels (at least 1) from (0, 0).
    static header_flow measure(const header_elements& elements, items_metrics_i& metrics, int width);

    // The bounds moved by (dx, dy).
    void offset(int dx, int dy);
};

}  // namespace te
