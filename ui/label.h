// ui/label.h: a wrapped text in a dialog, 100 to 500 pixels wide, painted
// vertically centred in its bounds in the dialog text colour, over an
// optional background colour. User-interface thread only.
#pragma once

#include "render/theme_colors.h"
#include "ui/control_base.h"

#include <string>
#include <utility>

namespace ui {

class Label : public control_base, public std::enable_shared_from_this<Label> {
public:
    // `text` (UTF-8) in font kind `kind` (0 normal, 1 larger, 2 largest).
    Label(control_host& host, std::string text, int kind = 0);

    // Width: the offered width clamped to 100..500; height: the text
    // wrapped at that width plus the margin above and below.
    pix::sizei measure(const measure_context& context, int available) override;
    void draw(draw_context& context, QPoint offset) override;

    // A colour (0x00BBGGRR) filled under the text; no_background for none.
    static constexpr colorref no_background = 0xFFFFFFFF;
    void set_background(colorref colour) { m_background = colour; }

    const std::string& text() const { return m_text; }
    // Replaces the text (the host lays out again on relayout()).
    void set_text(std::string text) { m_text = std::move(text); }

private:
    std::string m_text;
    int m_kind;
    colorref m_background = no_background;
};

}  // namespace ui
