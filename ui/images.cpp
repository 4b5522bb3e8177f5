// ui/images.cpp: the picture preview control.
#include "ui/images.h"

#include "media/codecs.h"
#include "media/surface_transform.h"
#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/text_layout.h"
#include "ui/ui_elements.h"

#include <algorithm>

namespace ui {

namespace {

// Shows decoded thumbnails with a text on a coloured band. bind() decodes the pictures into
// thumbnails, which draw() needs; measure() looks only at whether there are pictures. draw() then
// has place_images split the bounds between mosaic and text according to the number of thumbnails.
constexpr int image_thumbnail_side = 256;
constexpr int band_overhang = 32;  // the band reaches across the dialog's margins

}  // namespace

images_rects place_images(int count, bool has_text, const pix::recti& r, int text_height)
{
    // These defaults serve when text or pictures are missing: the one present gets the full width
    // less 16 on each side.
    images_rects out{{r.left + 16, r.top + 16, r.right - 16, r.bottom - 16}, {r.left + 16, r.top, r.right - 16, r.bottom}};
    if (!has_text || count == 0)
        return out;
    const int side = r.height();
    if (count == 1) {
        out.pictures.right = r.left + side;
        // One picture takes a square at the left and the text is centred in the rest: in 400 x 180
        // the text is 400 - 180 - 24 = 196 wide, from 192 to 388.
        const int w = r.width() - side - 24;
        const int left = (r.right + r.left + side) / 2 - w / 2;
        out.text = {left, r.top, left + w, r.bottom};
        return out;
    }
    out.text = {r.left + 16, r.bottom - text_height - 4, r.right, r.bottom};
    // Ends 8 above the text: at height 180 with a text 20 high, the pictures stop at 148 and the
    // text starts at 156.
    out.pictures.bottom = r.bottom - text_height - 12;
    return out;
}

Images::Images(control_host&, const pix::image& picture, std::string text) : m_text(std::move(text))
{
    // An incomplete picture is left out, which makes this a control with text only.
    if (picture.is_complete())
        m_images.push_back(picture);
}

Images::Images(control_host&, std::vector<pix::image> pictures, std::string text)
    : m_images(std::move(pictures)), m_text(std::move(text))
{
}

void Images::bind(control_host&)
{
    pix::codecs set;
    // Emptied first so that a second bind does not double the thumbnails.
    m_thumbnails.clear();
    for (const pix::image& picture : m_images) {
        // Fitted into the square, then turned as the photo is seen (a
        // photo straight from its file carries its EXIF orientation).
        const pix::sizei size{static_cast<int>(picture.width()), static_cast<int>(picture.height())};
        const pix::sizei box{image_thumbnail_side, image_thumbnail_side};
        m_thumbnails.push_back(pix::upright(
            set.decode_surface_from_image(picture, pix::sizei::scale_to_fit(size, box, /*keep_small=*/false)),
            set.picture_orientation(picture)));
    }
    // Sorted after turning, so the heights compared are those seen; thumbnails of equal height
    // keep their given order.
    std::stable_sort(m_thumbnails.begin(), m_thumbnails.end(),
                     [](const pix::surface& a, const pix::surface& b) { return a.height > b.height; });
}

pix::sizei Images::measure(const measure_context&, int available)
{
    // The height follows the width up to 180: 200 offered gives 168, and from 212 on it stays at
    // 180.
    if (!m_images.empty())
        return {available, std::min(available - 32, 180)};
    return {available, measure_text(m_text, 0, align_wrap, available - 16).cy + 16};
}

void Images::draw(draw_context& context, QPoint offset)
{
    const pix::recti r = offset_rect(m_bounds, offset);
    context.painter().fillRect(QRect(r.left - band_overhang, r.top, r.width() + 2 * band_overhang, r.height()),
                               qcolor_from_colorref(theme_color(15)));
    const int count = static_cast<int>(m_thumbnails.size());
    // Measured only for two or more pictures, since place_images uses the text height in that case
    // alone.
    const int text_height =
        count >= 2 && !m_text.empty() ? measure_text(m_text, 0, align_wrap_center, r.width() - 32).cy : 0;
    const images_rects place = place_images(count, !m_text.empty(), r, text_height);
    draw_picture_mosaic(context, m_thumbnails, place.pictures);
    context.draw_text(m_text, place.text, 0, align_wrap_center, theme_color(8));
}

}  // namespace ui
