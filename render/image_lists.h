// render/image_lists.h: the program's two icon lists. Every icon the program
// draws (on the canvas, on buttons, in menus and elements) is an index into
// them; index n shows the same picture in the 16-pixel and in the 32-pixel
// list, and in a 64-pixel list that stands in for the 32-pixel one on a
// screen of twice the pixel density. The strips are PNG resources made by resources/make-art.
// Made once on first use (safe against a concurrent first call) and kept
// until the process ends; use on the user-interface thread.
#pragma once

#include <QImage>

namespace ui {

class image_list {
public:
    // Cuts `strip` (icons side by side, each `icon_size` square) into icons.
    image_list(QImage strip, int icon_size);

    int icon_size() const { return m_icon_size; }
    // The number of icons in the list.
    int count() const { return m_count; }
    // Icon `index` as a premultiplied ARGB32 picture of icon_size x icon_size;
    // a null image when the index is outside the list.
    QImage icon(int index) const;

private:
    QImage m_strip;
    int m_icon_size;
    int m_count;
};

// The 16-pixel list.
const image_list& small_icons();

// The 32-pixel list.
const image_list& large_icons();

// The list whose icons are `device_pixels` square: 16, 32 or 64; the
// nearest of them for other sizes.
const image_list& icons_of_size(int device_pixels);

}  // namespace ui
