// ui/images.h: ui::Images, the preview of the pictures a command works on:
// thumbnails (at most 256 pixels a side, decoded when the host binds the
// control, tallest first) in a mosaic on a grey band across the dialog,
// with an optional caption: beside a single picture, under two or more,
// alone when there is no picture. User-interface thread only.
#pragma once

#include "media/surface.h"
#include "metadata/image.h"
#include "ui/control_base.h"

#include <string>
#include <vector>

namespace ui {

// Where an Images control of bounds `r` puts its pictures and its caption.
struct images_rects {
    pix::recti pictures;
    pix::recti text;
};

// The rectangles for `count` pictures: the pictures inset by 16, the text
// across the band; with a caption (`has_text`) and one picture, the picture
// takes a square at the left and the text the rest; with two or more, the
// text (`text_height` high) sits at the bottom, under the pictures.
images_rects place_images(int count, bool has_text, const pix::recti& r, int text_height);

class Images : public control_base, public std::enable_shared_from_this<Images> {
public:
    // One picture, kept only when it is complete (bytes, size and format).
    Images(control_host& host, const pix::image& picture, std::string text);
    // Every picture of `pictures`.
    Images(control_host& host, std::vector<pix::image> pictures, std::string text);

    // Decodes the thumbnails (fitted into 256 x 256) and sorts them by
    // height, tallest first. A picture that does not decode keeps an empty
    // thumbnail, which takes its cell and draws nothing.
    void bind(control_host& host) override;
    // With pictures {available, min(available - 32, 180)}; without, the
    // caption's height at available - 16, plus 16.
    pix::sizei measure(const measure_context& context, int available) override;
    void draw(draw_context& context, QPoint offset) override;

    const std::vector<pix::surface>& thumbnails() const { return m_thumbnails; }
    // The caption beside the pictures.
    const std::string& text() const { return m_text; }

private:
    std::vector<pix::image> m_images;
    std::vector<pix::surface> m_thumbnails;
    std::string m_text;
};

}  // namespace ui
