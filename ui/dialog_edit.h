// ui/dialog_edit.h: the single-line edit of the dialog controls (object
// name "TSVR_CEDIT"): its text sits 4 pixels in from the left and right and
// one line is centred vertically; the frame around the text is painted in
// the window colour (66 darker per channel while disabled), with a
// two-pixel accent frame while it has the focus. Also the label column
// that labelled controls keep at their left. User-interface thread only.
#pragma once

#include "media/geometry.h"
#include "render/theme_colors.h"

#include <QLineEdit>
#include <QPoint>

#include <string>

namespace ui {

class draw_context;

// The text rectangle of an edit `size` big whose text line is
// `font_height` + 2 high: 4 in at the left and right; 8 in at the top and
// bottom when `multi_line`, else (height - (font_height + 2)) / 2, which
// centres one line.
pix::recti edit_text_rect(pix::sizei size, int font_height, bool multi_line);

// The colour of an edit's frame: theme colour 12, less 66 per channel
// (clamped at 0) while disabled.
colorref edit_frame_color(bool enabled);

class DialogEdit : public QLineEdit {
public:
    // A hidden child of `parent` in the font of kind 0, showing `text`
    // (UTF-8).
    DialogEdit(QWidget* parent, const std::string& text);

    // The whole text, UTF-8.
    std::string text_utf8() const { return text().toStdString(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// Lets the user type (or paste) decimal digits only into `edit`; texts set
// by the program are shown as they are.
void accept_digits_only(QLineEdit* edit);

// The width of the label column of a labelled control.
inline constexpr int label_column_width = 100;

// The left edge of a labelled control's child widgets: the bounds' left,
// plus the label column when `label` is not empty.
int input_left(const pix::recti& bounds, const std::string& label);

// `label` in the label column of `bounds` less `offset` ({left, top,
// left + 92, bottom}, font kind 0, left-aligned and vertically centred, the
// dialog text colour); nothing for an empty label.
void draw_label(draw_context& context, const pix::recti& bounds, QPoint offset, const std::string& label);

}  // namespace ui
