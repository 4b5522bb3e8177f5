// ui/dialog_edit.cpp: the dialog controls' single-line edit and the label
// column.
#include "ui/dialog_edit.h"

#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"
#include "ui/control_base.h"

#include <QEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace ui {

namespace {

constexpr int side_margin = 4;
constexpr int multi_line_margin = 8;
// Narrower than `label_column_width` (100), which leaves 8 pixels between a long label and the
// input.
constexpr int label_text_width = 92;

}  // namespace

pix::recti edit_text_rect(pix::sizei size, int font_height, bool multi_line)
{
    const int line = font_height + 2;
    // With a height of 30 and a font height of 14, the line is 16 and the margin 7, so the text
    // runs from 7 to 23.
    const int margin = multi_line ? multi_line_margin : (size.cy - line) / 2;
    return {side_margin, margin, size.cx - side_margin, size.cy - margin};
}

colorref edit_frame_color(bool enabled)
{
    const colorref window = theme_color(12);
    return enabled ? window : add_to_channels(window, -66);
}

DialogEdit::DialogEdit(QWidget* parent, const std::string& text) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("TSVR_CEDIT"));
    setFont(get_font(0));
    setFrame(false);
    setText(QString::fromStdString(text));
    // setText leaves the cursor at the end, which would scroll a long text; at 0 its beginning
    // shows.
    setCursorPosition(0);
    QPalette colours = palette();
    // This sets the colour for all palette groups, the disabled one included, so changeEvent has
    // to replace it when the enabled state changes.
    colours.setColor(QPalette::Base, qcolor_from_colorref(edit_frame_color(true)));
    setPalette(colours);
    // An explicitly hidden child stays hidden when its parent is shown, until it is shown itself.
    hide();
}

void DialogEdit::resizeEvent(QResizeEvent* event)
{
    // The rectangle is turned into margins, each a distance from its own edge. The vertical ones
    // are kept from going negative when the edit is lower than its text line.
    const pix::recti text = edit_text_rect({width(), height()}, measure_font_height(font()), false);
    // The line edit adds a pixel or two of its own around the text line.
    setTextMargins(text.left, std::max(0, text.top - 2), width() - text.right,
                   std::max(0, height() - text.bottom - 2));
    QLineEdit::resizeEvent(event);
}

void DialogEdit::changeEvent(QEvent* event)
{
    // Setting the palette sends a palette change and not another enabled change, so this does not
    // call itself again.
    if (event->type() == QEvent::EnabledChange) {
        QPalette colours = palette();
        colours.setColor(QPalette::Base, qcolor_from_colorref(edit_frame_color(isEnabled())));
        setPalette(colours);
    }
    QLineEdit::changeEvent(event);
}

void DialogEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    const QColor accent = qcolor_from_colorref(theme_color(10));
    painter.setPen(accent);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel larger than the size given. At width 100 the
    // outer ring covers columns 0 and 99 and the inner one 1 and 98, which makes the frame two
    // pixels thick inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.drawRect(1, 1, width() - 3, height() - 3);
}

void accept_digits_only(QLineEdit* edit)
{
    // The empty text matches too, so the user can clear the edit. The validator is a child of
    // `edit` and is deleted with it.
    if (edit)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

int input_left(const pix::recti& bounds, const std::string& label)
{
    return bounds.left + (label.empty() ? 0 : label_column_width);
}

void draw_label(draw_context& context, const pix::recti& bounds, QPoint offset, const std::string& label)
{
    if (label.empty())
        return;
    const pix::recti r = offset_rect(bounds, offset);
    context.draw_text(label, {r.left, r.top, r.left + label_text_width, r.bottom}, 0, align_left, theme_color(8));
}

}  // namespace ui
