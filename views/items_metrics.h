// views/items_metrics.h: the font facts the items grid is laid out with: a
// font kind's line height and the size a text takes. The layout asks only
// this interface, so it runs headless in tests on fixed metrics; the
// program's metrics come from the fonts the canvas draws with.
// User-interface thread only.
#pragma once

#include "media/geometry.h"

#include <string_view>

namespace te {

class items_metrics_i {
public:
    virtual ~items_metrics_i() = default;

    // The line height (pixels) of font `kind` (0 normal, 1 title, 2 large).
    virtual int font_height(int kind) = 0;

    // The size `text` takes in font `kind` with `alignment` (the alignment
    // codes of render/text_layout.h) at most `width` pixels wide; (0, 0)
    // for an empty text.
    virtual pix::sizei measure_text(std::string_view text, int kind, int alignment, int width) = 0;
};

// The metrics of the program's fonts (ui::measure_text, ui::get_font_height);
// needs a QGuiApplication.
class font_items_metrics final : public items_metrics_i {
public:
    int font_height(int kind) override;
    pix::sizei measure_text(std::string_view text, int kind, int alignment, int width) override;
};

}  // namespace te
