/*
 * Places, animates and draws a small copy of a photo with its off-screen part darkened. The free
 * functions work out the area, the full rectangle and whether the photo exceeds the area; layout
 * and show_zooming turn these into targets for the fade and the rectangle, step moves both towards
 * them, and drawing shows whatever state they have reached. The texture is made by the first draw
 * and then kept, so the owner has to call release_texture when the picture changes.
 */
#include "views/zoom_inset.h"

#include "foundation/arithmetic.h"
#include "foundation/error_log.h"
#include "render/canvas.h"
#include "render/theme_colors.h"

#include <algorithm>
#include <exception>

namespace te {
namespace {

constexpr int zoom_opacity = 150;
constexpr int hint_opacity = 32;
constexpr int zooming_opacity = 210;

render::color rgb_of(ui::colorref c, float alpha)
{
    // A colorref keeps red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green
    // 128/255 and blue 1.
    return {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, alpha};
}

// `v` of the picture drawn at `shown` as the same part of `inset`, clamped
// to the inset.
pix::recti map_into(const pix::recti& v, const pix::recti& shown, const pix::recti& inset)
{
    // With `shown` from -100 to 300 and the inset from 8 to 208, the view edge 0 maps to 8 + 100 *
    // 200 / 400 = 58. The clamp matters where the photo is smaller than the view: the view edge
    // then lies outside the photo and would land outside the inset.
    const auto x = [&](int at) {
        return std::clamp(inset.left + mul_div(at - shown.left, inset.width(), shown.width()), inset.left, inset.right);
    };
    const auto y = [&](int at) {
        return std::clamp(inset.top + mul_div(at - shown.top, inset.height(), shown.height()), inset.top, inset.bottom);
    };
    return {x(v.left), y(v.top), x(v.right), y(v.bottom)};
}

void aim(item_fade& fade, int target, bool animate)
{
    fade.target = target;
    if (!animate)
        fade.current = target;
}

}  // namespace

pix::recti zoom_area(const zoom_view& view)
{
    return view.zooming ? pix::recti{0, 0, view.size.cx, view.size.cy} : view.rect;
}

pix::recti zoom_place(const zoom_view& view, pix::sizei pixel_size)
{
    const pix::recti a = zoom_area(view);
    // A 600 x 400 area gives 100; 1200 x 900 gives 225, cut to 200; a smaller side below 320 gives
    // 80.
    const int side = std::clamp(std::min(a.width(), a.height()) / 4, 80, 200);
    const int top = view.zooming && view.full_screen ? 32 : 8;
    // Scale in units of 1/100000; taking the smaller one makes both sides fit. 4000 x 3000 in a
    // square of 200 gives 5000, so 200 x 150. A very flat picture, such as 10000 x 10, would get
    // height 0 without the minimum of 1 below.
    const int scale = std::min(mul_div(side, 100000, pixel_size.cx), mul_div(side, 100000, pixel_size.cy));
    const int width = std::max(1, mul_div(pixel_size.cx, scale, 100000));
    const int height = std::max(1, mul_div(pixel_size.cy, scale, 100000));
    const int left = a.left + 8;
    return {left, a.top + top, left + width, a.top + top + height};
}

bool can_zoom(const zoom_view& view, const zoom_subject& subject)
{
    if (!subject.is_photo)
        return false;
    const pix::recti a = zoom_area(view);
    // One longer side is enough, and an equal size does not count: 1600 x 600 can be zoomed in an
    // area of 1200 x 900, 1200 x 900 cannot.
    return subject.pixel_size.cx > a.width() || subject.pixel_size.cy > a.height();
}

zoom_inset::zoom_inset()
{
    m_fade = {0, 0, fade_period_of(item_random())};
}

void zoom_inset::layout(bool force, const zoom_view& view, const zoom_subject& subject, bool animate)
{
    const pix::recti place = zoom_place(view, subject.pixel_size);
    pix::recti r = place;
    if (force || view.zooming) {
        aim(m_fade, zoom_opacity, animate);
    } else if (can_zoom(view, subject)) {
        aim(m_fade, hint_opacity, animate);
        // Only the right and bottom edges move, so the top-left corner stays put: a place from 8
        // to 208 is hinted from 8 to 108.
        r.right = (place.left + place.right) / 2;
        r.bottom = (place.top + place.bottom) / 2;
    } else {
        aim(m_fade, 0, animate);
        r.right = place.left;
        r.bottom = place.top;
    }
    m_rect.set(r, animate);
}

void zoom_inset::show_zooming(const pix::recti& place, bool animate)
{
    aim(m_fade, zooming_opacity, animate);
    m_rect.set(place, animate);
}

bool zoom_inset::hit(pix::pointi p, const zoom_view& view, const zoom_subject& subject) const
{
    // Tests the full place and not the animated rectangle, so the half-size hint also reacts
    // outside its drawn part: with a place from 8 to 208, a point at 150 hits.
    return can_zoom(view, subject) && zoom_place(view, subject.pixel_size).contains(p);
}

bool zoom_inset::step()
{
    // Both steps run before the results are joined; a direct || would hold the rectangle still
    // while the fade is moving.
    const bool faded = m_fade.step();
    const bool moved = m_rect.step();
    return faded || moved;
}

void zoom_inset::render(render::canvas& target, pix::sizei view_size, const zoom_subject& subject, int controls_fade)
{
    const pix::rectd& current = m_rect.current();
    // The gliding rectangle is kept in doubles, so a tiny remainder counts as empty too. A direct
    // call of draw skips this test.
    if (current.width <= 1e-6 || current.height <= 1e-6)
        return;
    draw(target, {0, 0, view_size.cx, view_size.cy}, subject, controls_fade);
}

void zoom_inset::draw(render::canvas& target, const pix::recti& visible, const zoom_subject& subject, int controls_fade)
{
    const pix::recti inset = m_rect.rounded();
    const int alpha = std::min(controls_fade, m_fade.current);
    const pix::recti frame = inset.grown(2);
    if (!subject.picture)
        return;
    try {
        // When creating the texture throws, m_texture stays empty, so the next draw tries again.
        draw_picture(target, visible, inset, frame, subject, alpha);
    } catch (const std::exception& e) {
        log_exception(draw_zoom_place, e);
        const render::color green{0, 1, 0, alpha / 255.0f};
        target.fill_rect(frame, green, green);
    }
}

void zoom_inset::draw_picture(render::canvas& target, const pix::recti& visible, const pix::recti& inset, const pix::recti& frame,
                              const zoom_subject& subject, int alpha)
{
    const render::color frame_colour = rgb_of(ui::theme_color(11), alpha / 255.0f);
    const render::color shade{0, 0, 0, (alpha / 2) / 255.0f};
    const pix::recti mapped = map_into(visible, subject.shown, inset);
    if (m_texture.is_empty())
        m_texture = target.create_texture(*subject.picture, {200, 200});

    target.draw_shadow(pix::quadd::of_rect(frame), 8, alpha, /*inner_edge=*/false);
    target.draw_shaded_rect(frame, frame_colour);
    // Orientations 2 to 8 become codes 1 to 7, and everything else becomes 0, so the cast below
    // gets only 0 to 7.
    const int code = subject.show_rotated && subject.orientation >= 2 && subject.orientation <= 8
                         ? subject.orientation - 1
                         : 0;
    // The picture's corners re-ordered so that the stored picture shows
    // turned: for orientation 6 the inset's top-left shows the stored
    // bottom-left.
    const pix::quadd corners = pix::quadd::of_size(1, 1).transform(static_cast<pix::orientation::Val>(code));
    target.draw_texture_quad(m_texture, pix::quadd::of_rect(inset), corners, {1, 1, 1, alpha / 255.0f});
    target.draw_frame_gradient(mapped, frame, shade, shade);
}

}  // namespace te
