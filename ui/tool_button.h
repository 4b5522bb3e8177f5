// ui/tool_button.h: a flat button of the small toolbars inside dialog
// controls (a folder field's browse button, a cloud account's add or
// remove button, the words of a word row): an icon of the small list
// and/or a text, painted as the program's toolbar buttons are, and the
// flow that wraps a row of them. User-interface thread only, except
// flow_buttons (pure).
#pragma once

#include "media/geometry.h"

#include <QAbstractButton>

#include <string>
#include <vector>

namespace ui {

class tool_button final : public QAbstractButton {
public:
    // A hidden child of `parent` showing small icon `image` (-2 for none)
    // and `text` (UTF-8, may be empty); clicks emit clicked().
    tool_button(QWidget* parent, int image, std::string text);

    void set_image(int image);
    int image() const { return m_image; }
    const std::string& text_utf8() const { return m_text; }

    // The size the button wants: the text's width (font kind 0) plus 14,
    // plus 22 with an icon; the font height of kind 0 plus 8, at least 24.
    pix::sizei preferred_size() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_image;
    std::string m_text;
};

// Rectangles for buttons of `sizes` placed left to right from (0, 0) and
// wrapped to a new line when the next one would end beyond `width` (a
// button wider than `width` stands alone on its line); a line is as tall as
// its tallest button.
std::vector<pix::recti> flow_buttons(const std::vector<pix::sizei>& sizes, int width);

}  // namespace ui
