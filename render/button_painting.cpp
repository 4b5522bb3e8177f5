// render/button_painting.cpp: dialog, toolbar and menu buttons.
#include "render/button_painting.h"

#include "render/colors.h"
#include "render/command_ids.h"
#include "render/icon_numbers.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"

#include <QFontMetrics>

namespace ui {
namespace {

// Paints dialog buttons, toolbar buttons and menu items purely from the state passed in, keeping
// nothing between calls. Each painter lays down a background, then a frame, then icon and text, so
// later steps cover earlier ones, and the state that picks the background often picks the text
// colour too. measure_button and draw_host_button rely on the same indents and must change
// together. Toolbar and menu share tint_for_command for the background of checked entries.
constexpr colorref dark_base = 0x111111;
constexpr colorref dark_raised = 0x222222;
constexpr colorref disabled_text = 0x808080;

void fill(QPainter& p, const pix::recti& r, colorref c)
{
    p.fillRect(to_qrect(r), qcolor_from_colorref(c));
}

// A one-pixel frame just inside `r`.
void frame(QPainter& p, const pix::recti& r, colorref c)
{
    p.save();
    p.setPen(qcolor_from_colorref(c));
    p.setBrush(Qt::NoBrush);
    // Qt draws the right and bottom lines of an outline one pixel beyond the given size, so a
    // width of 10 is passed as 9 to stay inside.
    p.drawRect(r.left, r.top, r.width() - 1, r.height() - 1);
    p.restore();
}

// The flat 16 x 16 box of a check box or radio button at (x, y).
void draw_mark_box(QPainter& p, int x, int y, bool radio, bool checked, bool inactive)
{
    p.save();
    // Only the round box needs smoothing; the square one keeps crisp edges. The setting holds for
    // the mark drawn below as well.
    p.setRenderHint(QPainter::Antialiasing, radio);
    p.setPen(qcolor_from_colorref(theme_color(14)));
    p.setBrush(qcolor_from_colorref(inactive ? theme_color(0) : 0xFFFFFF));
    // With the one-pixel pen centred on its path, 15 from a half-pixel start covers exactly 16
    // pixels: half a pixel of pen lies outside the path on either side.
    const QRectF box(x + 0.5, y + 0.5, 15, 15);
    radio ? p.drawEllipse(box) : p.drawRect(box);
    if (checked) {
        p.setBrush(qcolor_from_colorref(theme_color(14)));
        if (radio) {
            // The dot shares the box's centre: 4.5 + 7 / 2 = 8, as 0.5 + 15 / 2 = 8.
            p.drawEllipse(QRectF(x + 4.5, y + 4.5, 7, 7));
        } else {
            QPen pen(qcolor_from_colorref(theme_color(14)), 2);
            p.setPen(pen);
            p.drawPolyline(QPolygonF({{x + 3.5, y + 8.0}, {x + 6.5, y + 11.0}, {x + 12.5, y + 4.5}}));
        }
    }
    p.restore();
}

bool is_mark(button_kind kind)
{
    return kind == button_kind::check_box || kind == button_kind::radio;
}

// The gradient face with its 3-D border of a push button whose top colour is `top`.
void draw_push_face(QPainter& p, const pix::recti& r, colorref top)
{
    const colorref bottom = contrast_step(top, 32);
    gradient_fill_vertical(p, r, top, bottom);
    p.save();
    // The top and left edges are a darker shade of the gradient's start, the right and bottom
    // edges of its end. The second pair is drawn last and so owns the two corners that both pairs
    // touch.
    p.setPen(qcolor_from_colorref(add_to_channels(top, -32)));
    p.drawLine(r.left, r.top, r.right - 1, r.top);
    p.drawLine(r.left, r.top, r.left, r.bottom - 1);
    p.setPen(qcolor_from_colorref(add_to_channels(bottom, -32)));
    p.drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
    p.drawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    p.restore();
}

}  // namespace

colorref tint_for_command(int command, colorref colour)
{
    switch (command) {
    case te::command_id::show_duplicate_markers:
    case te::command_id::flag_delete: return average(colour, theme_color(5));
    case te::command_id::show_sidecar_markers: return average(colour, theme_color(6));
    case te::command_id::highlight_large_items:
    case te::command_id::flag_action: return average(colour, theme_color(2));
    default: return colour;
    }
}

pix::sizei measure_button(button_kind kind, const std::string& text, int icon, const std::string& detail,
                     int available)
{
    // These are the margins draw_host_button leaves: a mark's text starts at 32 and ends 8 before
    // the right edge, which makes 40, and a push button has 8 on either side. An icon moves the
    // text by another 40.
    int e = is_mark(kind) ? 40 : 16;
    if (icon >= 0)
        e += 40;
    pix::sizei size;
    int text_height = 0;
    int detail_height = 0;
    if (detail.empty()) {
        const pix::sizei t = measure_text(text, 0, align_wrap, available - e);
        // A push button without icon whose text measures 100 x 15 comes out as 16 + 100 + 1 = 117
        // wide and 15 + 16 = 31 high.
        size.cx = e + t.cx + 1;
        text_height = t.cy;
    } else {
        const pix::sizei caption = measure_text(text, 1, align_wrap, available - e);
        // The detail is wrapped in what the caption leaves over, so the caption has to be measured
        // first.
        const int e2 = e + caption.cx + 16;
        const pix::sizei d = measure_text(detail, 0, align_wrap, available - e2);
        size.cx = e2 + d.cx;
        text_height = caption.cy;
        detail_height = d.cy;
    }
    // The 56 gives the 32-pixel icon 12 pixels above and below; taller text makes the button grow
    // beyond that.
    size.cy = std::max({icon >= 0 ? 56 : 0, detail_height + 16, text_height + 16});
    return size;
}

void draw_host_button(QPainter& p, const pix::recti& r, button_kind kind, const button_state& state,
                      const std::string& text, int icon, const std::string& detail, colorref background)
{
    // text_left moves right as the mark box and the icon take their space; whatever remains up to
    // text_right is the room for text.
    int text_left = r.left + 8;
    const int text_right = r.right - 8;
    if (is_mark(kind)) {
        // Nothing is filled behind a check box or radio button, so the dialog's background has to
        // be in place already. Being pressed shows only in the colour of its box.
        draw_mark_box(p, r.left + 8, (r.top + r.bottom) / 2 - 8, kind == button_kind::radio, state.checked,
                      state.selected);
        text_left = r.left + 32;
    } else if (state.selected) {
        fill(p, r, theme_color(10));
    } else {
        // A disabled default button gets the face of an ordinary one, so it does not stand out as
        // the default.
        const colorref mix = kind == button_kind::default_push && !state.disabled ? theme_color(10) : theme_color(0);
        draw_push_face(p, r, average(background, mix));
    }

    // The pointer outranks focus and pressing in the choice of frame. Whether there is a frame
    // also decides the text colour below.
    bool framed = true;
    if (state.hot)
        frame(p, r, theme_color(9));
    else if (state.focused || state.selected)
        frame(p, r, contrast_step(theme_color(10), 48));
    else
        framed = false;

    colorref text_colour = framed ? theme_color(4) : theme_color(14);
    // Averaging with the background dims the text by half, whichever colour was chosen above.
    if (state.selected || state.disabled)
        text_colour = average(background, text_colour);

    if (icon >= 0) {
        draw_icon(p, icon, text_left, (r.top + r.bottom - 32) / 2, /*small=*/false, false, false);
        text_left += 40;
    }
    const int room = text_right - text_left;
    if (!detail.empty()) {
        // The caption wraps at half of the room, for example 150 of 300, so that a long one leaves
        // space for the detail beside it.
        const pix::sizei caption = measure_text(text, 1, align_wrap, room / 2);
        const int caption_top = r.top + (r.height() - caption.cy) / 2;
        draw_text(p, text, {text_left, caption_top, text_right, caption_top + caption.cy}, 1, align_wrap,
                  text_colour);
        const int detail_left = text_left + caption.cx + 16;
        const pix::sizei d = measure_text(detail, 0, align_wrap, text_right - detail_left);
        const int detail_top = r.top + (r.height() - d.cy) / 2;
        draw_text(p, detail, {detail_left, detail_top, text_right, detail_top + d.cy}, 0, align_wrap, text_colour);
        return;
    }
    // The caption wraps as measure_button measured it: a check box's lines
    // start beside the box, a push button's are centred; the block is
    // centred vertically.
    const int alignment = is_mark(kind) ? align_wrap : align_wrap_center;
    const int height = measure_text(text, 0, align_wrap, room).cy;
    const int top = r.top + (r.height() - height) / 2;
    draw_text(p, text, {text_left, top, text_right, top + height}, 0, alignment, text_colour);
}

colorref draw_toolbar_button(QPainter& p, const pix::recti& r, const toolbar_button& b, bool dark, const QFont& font)
{
    const colorref text_active = dark ? theme_color(7) : theme_color(4);
    const colorref text_idle = dark ? theme_color(7) : theme_color(14);
    const colorref base = dark ? dark_base : theme_color(11);
    const colorref hot_back = dark ? dark_raised : theme_color(9);
    const colorref pressed_back = dark ? dark_raised : theme_color(10);

    // The first state that applies wins, in the order disabled, pressed, focused hot, hot,
    // checked. The three framed states also switch to the active text colour, while a checked
    // button keeps the idle one. A button in none of these states, or a disabled one, is not
    // filled, so the toolbar shows through.
    colorref text_colour = text_idle;
    const auto fill_framed = [&](colorref c) {
        fill(p, r, c);
        frame(p, r, contrast_step(c, 48));
        text_colour = text_active;
    };
    if (!b.enabled)
        text_colour = disabled_text;
    else if (b.pressed)
        fill_framed(pressed_back);
    else if (b.focused_hot)
        fill_framed(average(base, pressed_back));
    else if (b.hot)
        fill_framed(hot_back);
    else if (b.checked)
        fill(p, r, tint_for_command(b.command, contrast_step(base, 48)));

    const bool has_text = !b.text.empty();
    // A negative image number means no icon, and no space is kept for one.
    const bool has_icon = b.image != -2 && b.image >= 0;
    const int gap = has_text && has_icon ? 2 : 0;
    const QFontMetrics metrics(font);
    const int text_width = has_text ? metrics.horizontalAdvance(QString::fromStdString(b.text)) : 0;
    const int icon_size = has_icon ? (b.large_icon ? 32 : 16) : 0;
    const int total = icon_size + text_width + gap;
    int x = r.left + (r.width() - total) / 2;
    if (has_icon) {
        draw_icon(p, b.image, x, r.top + (r.height() - icon_size) / 2, /*small=*/!b.large_icon, !b.enabled, dark);
        // When icon and text do not fit, the text starts 2 pixels over the icon's right edge. With
        // a 16-pixel icon and text of 60 in a width of 70, the total is 78, so x starts 4 left of
        // the button and the text 14 after that instead of 18.
        x += total <= r.width() ? icon_size + gap : icon_size - 2;
    }
    if (has_text) {
        p.save();
        p.setFont(font);
        p.setPen(qcolor_from_colorref(text_colour));
        p.setClipRect(to_qrect(r));
        p.drawText(QRect(x, r.top, r.right - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   QString::fromStdString(b.text));
        p.restore();
    }
    return text_colour;
}

void draw_menu_item(QPainter& p, const pix::recti& r, const menu_item& item)
{
    // A separator ignores the other flags, so it always gets the plain background and never a
    // tick.
    const bool greyed = !item.separator && item.greyed;
    const bool selected = !item.separator && item.selected;
    const bool checked = !item.separator && item.checked;
    int icon = item.icon;
    if (selected) {
        fill(p, r, theme_color(10));
        frame(p, r, contrast_step(theme_color(10), 48));
    } else if (checked) {
        fill(p, r, tint_for_command(item.command, add_to_channels(theme_color(16), -32)));
    } else {
        fill(p, r, theme_color(16));
    }
    // A checked item with an icon of its own keeps it and shows its state by the tinted
    // background. When the item is also selected, the selection colour replaces that tint, but the
    // tick remains.
    if (checked && icon < 0)
        icon = te::icon::tick;
    if (item.separator) {
        const int middle = (r.top + r.bottom) / 2;
        // The line is two pixels high: in an item from 0 to 10 the middle is 5, and rows 4 and 5
        // are filled.
        fill(p, {r.left + 2, middle - 1, r.right - 2, middle + 1}, contrast_step(theme_color(16), 64));
        return;
    }
    // The icon sits in a 22-pixel cell centred in the item, 3 pixels in from its top: 3 + 16 + 3 =
    // 22.
    if (icon >= 0)
        draw_icon(p, icon, r.left + 3, r.top + (r.height() - 22) / 2 + 3, /*small=*/true, greyed, false);
    // Grey outranks selection. Only the low 16 bits of the command are compared, so -1 counts like
    // 0xFFFF, and such an item keeps its normal text colour when selected.
    colorref text_colour = theme_color(14);
    if (greyed)
        text_colour = contrast_step(theme_color(16), 100);
    else if (selected && (item.command & 0xFFFF) != 0xFFFF)
        text_colour = theme_color(4);
    const QRect text_rect(r.left + 25, r.top, r.width() - 25 - 22, r.height());
    // "Copy\tCtrl+C" is cut at 4 into "Copy" on the left and "Ctrl+C" on the right of the same
    // rectangle. Without a tab, find gives npos and substr then returns the whole text.
    const std::size_t tab = item.text.find('\t');
    p.save();
    p.setFont(get_font(0));
    p.setPen(qcolor_from_colorref(text_colour));
    p.drawText(text_rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QString::fromStdString(item.text.substr(0, tab)));
    if (tab != std::string::npos)
        p.drawText(text_rect, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine,
                   QString::fromStdString(item.text.substr(tab + 1)));
    p.restore();
}

}  // namespace ui
