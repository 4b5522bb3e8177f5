// ui/tool_button.cpp: the flat toolbar button of dialog controls.
#include "ui/tool_button.h"

#include "render/button_painting.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"

#include <QPainter>

#include <algorithm>
#include <climits>

namespace ui {

namespace {

// Paints a flat button that reports its own wanted size, and computes how a row of such sizes
// wraps into lines. Clicks, focus and the pressed state come from QAbstractButton; paintEvent
// copies the current state into a toolbar_button and leaves the look to draw_toolbar_button.
// flow_buttons works on plain sizes and touches no widget.
constexpr int tool_no_image = -2;
constexpr int text_padding = 14;
constexpr int icon_room = 22;

}  // namespace

tool_button::tool_button(QWidget* parent, int image, std::string text)
    : QAbstractButton(parent), m_image(image), m_text(std::move(text))
{
    // Makes Qt repaint when the pointer enters or leaves; without it the hot look taken from
    // underMouse could go stale.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setFont(get_font(0));
    setText(QString::fromStdString(m_text));
    hide();
}

void tool_button::set_image(int image)
{
    if (image == m_image)
        return;
    m_image = image;
    update();
}

pix::sizei tool_button::preferred_size() const
{
    int width = m_text.empty() ? 0 : measure_text(m_text, 0, align_left, INT_MAX / 2).cx;
    width += text_padding + (m_image == tool_no_image ? 0 : icon_room);
    return {width, std::max(24, get_font_height(0) + 8)};
}

void tool_button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    toolbar_button button;
    button.text = m_text;
    button.image = m_image;
    button.enabled = isEnabled();
    button.pressed = isDown();
    button.hot = underMouse();
    button.focused_hot = hasFocus();
    draw_toolbar_button(painter, {0, 0, width(), height()}, button, /*dark=*/false, font());
}

std::vector<pix::recti> flow_buttons(const std::vector<pix::sizei>& sizes, int width)
{
    std::vector<pix::recti> rects;
    rects.reserve(sizes.size());
    int x = 0;
    int line_top = 0;
    int line_height = 0;
    for (const pix::sizei size : sizes) {
        // With width 100 and buttons 60, 30 and 20 wide, the third would end at 110 and moves to
        // the next line. The test x > 0 keeps an overwide button from leaving an empty line above
        // it.
        if (x > 0 && x + size.cx > width) {
            line_top += line_height;
            x = 0;
            line_height = 0;
        }
        rects.push_back({x, line_top, x + size.cx, line_top + size.cy});
        x += size.cx;
        line_height = std::max(line_height, size.cy);
    }
    return rects;
}

}  // namespace ui
