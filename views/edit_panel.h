// views/edit_panel.h: the photo editor's side panel: a dialog host with the
// edited item's name, its metadata fields and, for photos, the straighten
// slider, the quarter-turn buttons and seven colour sliders, all bound to
// the edit_state; under it the editor's toolbar strip (edit_view_toolbar)
// of six big buttons. Which rows show depends on the item's kind
// (edit_panel_rows). Every change of a slider reaches the view at once
// (edit_view::edits_changed), so the picture follows it.
//
// The two windows are children of the main window, made on the first
// activation of the editor (build); place() puts the host over the panel's
// rectangle less its bottom 42 pixels and the toolbar strip in them, and
// does nothing before build. Escape anywhere in the panel cancels editing;
// Enter saves and closes, except in a multi-line box that takes line
// breaks (every one but the tag field), where it breaks the line. The
// first field takes the keyboard focus when the panel is built and when it
// shows an item while the focus is outside it. User-interface thread only.
#pragma once

#include "media/geometry.h"

#include <QObject>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace ui {
class control_base;
class control_host;
class log_slider;
class Combo;
class Title;
class toolbar;
class window_pos;
}  // namespace ui

namespace te {

class edit_view;
class spell_checker;
struct edit_state;

// One row of the panel: what it is called (its label, title or kind of
// control) and the item kinds it shows for (bit k: file kind k; every bit:
// always).
struct edit_panel_row {
    const char* name;
    unsigned kinds;
};

// The panel's rows in order.
const std::vector<edit_panel_row>& edit_panel_rows();
// True when `row` shows for an item of file kind `kind`.
bool edit_panel_shows(const edit_panel_row& row, int kind);

// The strip of big buttons under the panel: the toolbar centred on a light
// grey background; a click runs the edit view's command.
class edit_view_toolbar final : public QWidget {
public:
    static constexpr int strip_height = 42;

    edit_view_toolbar(QWidget* parent, edit_view& view);
    ui::toolbar& bar() { return *m_bar; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ui::toolbar* m_bar;
};

class edit_panel final : public QObject {
public:
    // The panel of `view` bound to `state`, its text fields checked with
    // `spelling`; its windows become children of `parent` on build(). All
    // four outlive the panel.
    edit_panel(edit_state& state, edit_view& view, spell_checker& spelling, QWidget* parent);
    ~edit_panel() override;

    // Makes the windows and the controls, once.
    void build();
    bool built() const { return m_host != nullptr; }
    // Shows the rows for an item of `kind` named `name` and every control's
    // bound value; the focus moves to the first input unless it is in the
    // panel already.
    void show_for(const std::string& name, int kind);
    // Every control reads its bound value again.
    void refresh();
    // Places the host and the toolbar strip in `r` (shown or hidden)
    // through `moves`; nothing before build().
    void place(ui::window_pos& moves, const pix::recti& r, bool shown);

    ui::control_host* host() const { return m_host; }
    edit_view_toolbar* toolbar() const { return m_toolbar; }
    // The controls in row order (empty before build()).
    const std::vector<std::shared_ptr<ui::control_base>>& controls() const { return m_controls; }

protected:
    // Escape and Enter in the panel's windows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void make_controls();
    void follow_sliders();

    edit_state& m_state;
    edit_view& m_view;
    spell_checker& m_spelling;
    QWidget* m_parent;
    ui::control_host* m_host = nullptr;
    edit_view_toolbar* m_toolbar = nullptr;
    std::vector<std::shared_ptr<ui::control_base>> m_controls;
    std::shared_ptr<ui::Title> m_name;
    std::shared_ptr<ui::Combo> m_genre;
    std::shared_ptr<ui::log_slider> m_straighten;
    std::vector<std::shared_ptr<ui::log_slider>> m_sliders;
};

}  // namespace te
