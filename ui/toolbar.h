// ui/toolbar.h: the program's toolbars: a row of buttons, each an icon of
// the 16- or 32-pixel list and an optional text, painted by
// draw_toolbar_button in the light or the dark variant. The pointer makes
// a button hot; a press and a release on the same enabled button send its
// command; with the keyboard focus, Left and Right move the hot button and
// Space or Enter sends its command. Buttons sit side by side from (0, 0),
// each as wide as the button size or its content plus 6, whichever is
// larger; a separator is a gap of 8 that is never hot, and a hidden
// button takes no room. A drop-down button reports its press (with its
// rectangle on the screen) to the drop-down handler instead of sending its
// command. User-interface thread only.
#pragma once

#include "media/geometry.h"
#include "render/button_painting.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace ui {

// One button as the toolbar is given it.
struct toolbar_entry {
    int image = -2;  // -2: no image
    int command = 0;
    bool enabled = true;
    bool checked = false;
    std::string text{};
    bool separator = false;
    bool hidden = false;
    bool drop_down = false;
};

class toolbar : public QWidget {
public:
    // An empty toolbar with icons of the 32-pixel list when `large_icons`,
    // else of the 16-pixel list, and buttons at least `button_size`.
    toolbar(QWidget* parent, bool large_icons, pix::sizei button_size);

    // Appends `entries` and lays the buttons out again.
    void add_buttons(const std::vector<toolbar_entry>& entries);
    // Receives the command of a clicked button.
    void set_command_handler(std::function<void(int)> handler) { m_on_command = std::move(handler); }
    // Receives the command and the screen rectangle of a pressed
    // drop-down button.
    void set_drop_down_handler(std::function<void(int, const QRect&)> handler)
    {
        m_on_drop_down = std::move(handler);
    }
    // The dark variant (the main frame's dark display) or the light one.
    void set_dark(bool dark);
    // Buttons at least `button_size` from now on (the text size changed);
    // lays the buttons out again.
    void set_button_size(pix::sizei button_size);

    int button_count() const { return static_cast<int>(m_buttons.size()); }
    // Button `index` (0 <= index < button_count()).
    const toolbar_entry& entry(int index) const { return m_buttons[static_cast<std::size_t>(index)].entry; }
    // The rectangle of button `index` in the toolbar; empty outside the list.
    pix::recti item_rect(int index) const;
    // The button of `command`; nullptr when there is none.
    const toolbar_entry* find(int command) const;
    // Changes the image, the checked or the enabled state of the button of
    // `command` (the image lays the buttons out again). False when no button
    // has that command.
    bool set_image(int command, int image);
    bool set_checked(int command, bool checked);
    bool set_enabled(int command, bool enabled);
    // Changes the text or the visibility of the button of `command` (both
    // lay the buttons out again); false when no button has that command.
    bool set_text(int command, const std::string& text);
    bool set_hidden(int command, bool hidden);
    // The index of the button under `point` (toolbar pixels); -1 over no
    // button, a separator or a hidden button.
    int button_at(QPoint point) const;
    // The hot button (under the pointer or chosen by the keys); -1 for none.
    int hot() const { return m_hot; }

protected:
    // A new font lays the buttons out again for its text.
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Reached by Tab (or Shift+Tab), the first (or last) button that can be
    // pressed turns hot, so that the focus shows on it.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct button {
        toolbar_entry entry;
        pix::recti rect;
    };
    void lay_out();
    void set_hot(int index);
    void send(int index);
    void drop_down(int index);
    button* find_button(int command);
    // Applies `apply` to the entry of `command` and repaints; false when no
    // button has that command.
    template <class Change>
    [[nodiscard]] bool change(int command, Change&& apply);

    bool m_large;
    pix::sizei m_button_size;
    bool m_dark = false;
    std::vector<button> m_buttons;
    int m_hot = -1;
    int m_pressed = -1;
    std::function<void(int)> m_on_command;
    std::function<void(int, const QRect&)> m_on_drop_down;
};

// The extent of `bar`'s buttons: the largest right edge and the largest
// bottom edge of their rectangles ({0, 0} without buttons).
pix::sizei measure_toolbar(const toolbar& bar);

// Gives the button of `command` the image `image` and lays the buttons out
// again; nothing when no button has that command.
void set_toolbar_button_image(toolbar& bar, int command, int image);

}  // namespace ui
