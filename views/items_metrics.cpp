/*
 * Forwards both font measurements unchanged to the ui text functions; it keeps no state and caches
 * nothing of its own.
 */
#include "views/items_metrics.h"

#include "render/resource_cache.h"
#include "render/text_layout.h"

namespace te {

int font_items_metrics::font_height(int kind)
{
    return ui::get_font_height(kind);
}

pix::sizei font_items_metrics::measure_text(std::string_view text, int kind, int alignment, int width)
{
    return ui::measure_text(text, kind, alignment, width);
}

}  // namespace te
