// views/zoom_inset.h: the zoom inset: a small copy of the shown photo in
// the top-left corner of a view, with the part that is off screen
// darkened, shown while the user zooms (opacity 150), hinted at half size
// while the photo is larger than the view (opacity 32), and hidden
// (collapsed to a point) otherwise. Its place glides and its opacity fades
// (animated_rect, item_fade); with animations off both jump. The inset
// never decodes the photo again: it keeps one texture of the encoded
// picture the display holds, fitted into 200 x 200, until the shown item
// changes. User-interface thread only.
#pragma once

#include "catalogue/animated_rect.h"
#include "catalogue/drawable_item.h"
#include "media/geometry.h"
#include "render/texture.h"

namespace pix {
class image;
}

namespace render {
class canvas;
}

namespace te {

// The view the inset sits in.
struct zoom_view {
    pix::sizei size;                // the view's size
    pix::recti rect;                // the view's rectangle
    bool zooming = false;      // the user zooms: the inset covers the whole view size
    bool full_screen = false;  // zooming in full screen puts the inset 32 from the top
};

// The photo the inset shows.
struct zoom_subject {
    bool is_photo = false;          // a photo is shown and the display holds it
    pix::sizei pixel_size;               // its size as shown (turned for orientations 5-8
                                    // while "ShowRotated" is on)
    pix::recti shown;                    // where the display draws it (rounded)
    int orientation = 1;            // EXIF orientation 1-8
    bool show_rotated = true;       // the "ShowRotated" setting
    const pix::image* picture = nullptr;  // its encoded picture; null: none
};

// The room the inset is placed in: the whole view size while zooming,
// else the view rectangle.
pix::recti zoom_area(const zoom_view& view);

// The inset's full rectangle: the picture fitted into a square of a
// quarter of the area's smaller side (80 .. 200), 8 from the area's left
// and 8 from its top (32 while zooming in full screen); each side at
// least 1.
pix::recti zoom_place(const zoom_view& view, pix::sizei pixel_size);

// True when a photo is shown that is wider or taller than the area.
bool can_zoom(const zoom_view& view, const zoom_subject& subject);

// The log place of a failed draw.
inline constexpr char draw_zoom_place[] =
    "void __thiscall view_state::draw_zoom(class render::canvas &,const class recti &,pix::orientation::Val)";

class zoom_inset {
public:
    // Hidden and never placed; the fade's pace and the rectangle's step
    // factor drawn at random.
    zoom_inset();
    // Hidden and never placed, fading at `fade`'s pace and gliding with
    // `rect`'s step factor (for owners that draw them from a seeded
    // generator).
    zoom_inset(const item_fade& fade, const animated_rect& rect) : m_fade(fade), m_rect(rect) {}

    // Sets the fade's target and the rectangle: with `force` or while
    // zooming, opacity 150 at the full place; else, when the photo can be
    // zoomed, opacity 32 at the place's top-left half; else opacity 0 at
    // the place's top-left corner point. With `animate` off both jump.
    void layout(bool force, const zoom_view& view, const zoom_subject& subject, bool animate);

    // While the user zooms with the inset: opacity 210 at `place`.
    void show_zooming(const pix::recti& place, bool animate);

    // True when the photo can be zoomed and `p` lies in the full place
    // (edges included).
    bool hit(pix::pointi p, const zoom_view& view, const zoom_subject& subject) const;

    // One animation tick of the fade and the rectangle; true when either moved.
    bool step();

    // Draws the inset for the visible area (0, 0, view size) unless its
    // rectangle was never placed or is empty. `controls_fade` limits the
    // opacity.
    void render(render::canvas& target, pix::sizei view_size, const zoom_subject& subject, int controls_fade);

    // Draws nothing without the shown picture. Otherwise: a shadow and the
    // frame (2 pixels round the inset, theme colour 11), the picture turned
    // for its orientation (while show_rotated), and the ring between the
    // frame and the part of the picture inside `visible` darkened. The
    // opacity is the smaller of the fade and `controls_fade`. A failure is
    // logged and the frame filled green instead.
    void draw(render::canvas& target, const pix::recti& visible, const zoom_subject& subject, int controls_fade);

    // Drops the texture; the next draw makes it from the shown picture.
    void release_texture() { m_texture.reset(); }

    const item_fade& fade() const { return m_fade; }
    const animated_rect& rect() const { return m_rect; }
    const render::texture& texture() const { return m_texture; }

private:
    void draw_picture(render::canvas& target, const pix::recti& visible, const pix::recti& inset, const pix::recti& frame,
                      const zoom_subject& subject, int alpha);

    item_fade m_fade;
    animated_rect m_rect;
    render::texture m_texture;
};

}  // namespace te
