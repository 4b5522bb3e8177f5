// shell/search_edit.h: the search box of the main window's top strip
// (object name "TSVR_EDIT"): a one-line entry in a rounded frame, with an
// optional 16-pixel icon, where the user types a search or a folder path.
//
// While it has the keyboard focus a list of suggestions (ui::list_window
// over shell/search_auto_complete.h) hangs below it: a child of the main
// window laid over its other children, made when the box gains the focus
// and destroyed when it loses it, so it never takes the focus. It has a
// native window of its own (a child window of the main window's), raised
// as it shows: the canvas's native window would hide a list painted into
// the main window's buffer. Its rectangle: 8 pixels in from the box's
// sides, from the box's bottom down by the list's height (320 before there
// is a list): as tall as its lines, but never past the main window's
// bottom edge, which would cut it (it scrolls instead).
//
// Input while focused: typing asks for suggestions (text the list writes
// itself does not); Enter goes to the selected line, else to the typed
// text, read relative to the current search, and hands the focus back;
// Escape closes the list, hands the focus back and shows the current
// search's text again; Up and Down step through the lines, wrapping (Up
// with nothing selected picks the last). Focusing selects all the text and
// shows the suggestions for nothing typed. User-interface thread only.
#pragma once

#include "media/geometry.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

namespace ui {
class list_window;
}

namespace te {

class search_auto_complete;

// What the box asks of the main window.
struct search_box_hooks {
    // Hands the keyboard focus to the view (the render window).
    std::function<void()> focus_view;
    // The current search as text, which the box shows when not typed in.
    std::function<std::string()> current_text;
};

class search_edit final : public QLineEdit {
public:
    // The list's height before there is a list, and its spacing S (the
    // gap above, between and below lines).
    static constexpr int default_list_height = 320;
    static constexpr int list_spacing = 4;
    // The list's inset from the box's sides; the icon's extra left inset.
    static constexpr int list_inset = 8;
    static constexpr int icon_inset = 22;

    // An empty box, a child of `frame` (which also holds its list), that
    // looks its suggestions up in `source`.
    search_edit(QWidget& frame, std::shared_ptr<search_auto_complete> source, search_box_hooks hooks);
    ~search_edit() override;

    // The icon of the 16-pixel strip shown at the left (-1: none); a change
    // reflows the text.
    void set_icon(int index);
    int icon() const { return m_icon; }

    // Shows `text` unless the user is typing in the box (it has the focus).
    void show_search_text(const std::string& text);

    // The list's rectangle in the main window's pixels.
    pix::recti list_rect() const;
    // The list; null while the box has not the focus.
    ui::list_window* list() const;

    // A key while the box has the focus and its list exists: true when it
    // was handled (Enter, Escape, Up, Down).
    bool on_search_key(int key);

    // Takes the source's latest lines into the list: shown below the box
    // at their height when there is one, hidden when there is none.
    void show_results();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // A new font (the text size changed) centres its line again.
    void changeEvent(QEvent* event) override;

private:
    void text_typed();
    void enter();
    void escape();
    void place_list();
    // The list's height: its lines with their spacing, cut to the room
    // between the box and the main window's bottom edge.
    int list_height() const;
    void set_margins();

    QWidget& m_frame;
    std::shared_ptr<search_auto_complete> m_source;
    search_box_hooks m_hooks;
    QPointer<ui::list_window> m_list;
    int m_icon = -1;
};

}  // namespace te
