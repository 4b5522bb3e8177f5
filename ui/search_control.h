// ui/search_control.h: the auto-complete entry of dialogs: an edit field
// (bound to the caller's text, which it holds on every change) over an
// always-visible list of highlighted suggestion lines from a source
// (ui/suggestion_source.h: folders, places or programs). Typing asks the
// source to search; its lines arrive later through the user-interface
// queue. Up and Down move the list's selection from any control of the
// dialog (wrapping at the ends). Choosing a line (keys, click) writes a
// folder into the edit without a new search, or hands any other line to
// its source, which then also has the first line of new results selected
// and the dialog's OK button enabled exactly while a line is selected. The
// source says whether a click confirms the dialog (a folder entry: any
// double click). The list scrolls with the wheel (60 pixels a notch) and
// with a thumb dragged in its right 32 pixels. User-interface thread only.
#pragma once

#include "foundation/text_parts.h"
#include "ui/control_base.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLineEdit;

namespace ui {

class DialogEdit;
class suggestion_source_i;

class list_window final : public QWidget {
public:
    // An empty list under `host` choosing into `edit`.
    list_window(control_host& host, std::shared_ptr<suggestion_source_i> source, DialogEdit* edit);

    // Takes the source's lines: nothing selected or hovered, scrolled to
    // the top; for a source that takes its lines itself, then the first
    // line selected and OK enabled exactly while one is.
    void results_changed();
    // Makes line `index` (-1 none) the selected one; a line fills the edit
    // or goes to the source, and is scrolled into view.
    void select(int index);
    // Up (step <= 0) or down, wrapping; nothing on an empty list.
    void move_selection(int step);
    // Scrolls to `offset`, kept within the content.
    void scroll_to(int offset);
    // The line at `point` (widget pixels), edges belonging to the upper
    // line; -1 for none.
    int find_item(QPoint point) const;

    // The source's preferred number of lines and the margins.
    int preferred_height() const;
    // True while the list writes the edit itself.
    bool updating() const { return m_updating > 0; }

    const std::vector<te::text_parts>& lines() const { return m_lines; }
    const std::vector<pix::recti>& line_bounds() const { return m_bounds; }
    int selected() const { return m_selected; }
    int hover() const { return m_hover; }
    int scroll_offset() const { return m_scroll; }
    int content_height() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void layout();
    void make_visible(int index);
    void set_hover(int index);
    // Selects the line at `at` (or none) and lets the source say whether
    // the click confirms the dialog.
    void click(QPoint at, bool double_click);
    void enable_ok(bool on);

    control_host& m_host;
    std::shared_ptr<suggestion_source_i> m_source;
    QPointer<DialogEdit> m_edit;
    std::vector<te::text_parts> m_lines;
    std::vector<pix::recti> m_bounds;
    int m_selected = -1;
    int m_hover = -1;
    int m_updating = 0;
    int m_scroll = 0;
    int m_content = 0;
    int m_drag_start_y = 0;
    int m_drag_start_scroll = 0;
    bool m_over_strip = false;
    bool m_dragging = false;
};

class search_control final : public control_base, public std::enable_shared_from_this<search_control> {
public:
    // `value` (the initial and the final text) must outlive the control.
    search_control(control_host& host, std::string& value, std::shared_ptr<suggestion_source_i> source);

    // Registers the change and key handlers, lets the source prepare and
    // runs the first search. Throws std::bad_weak_ptr when not owned by a
    // shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void destroy_windows() override;
    // Width: as offered; height: the list's preferred height plus 48.
    pix::sizei measure(const measure_context& context, int available) override;
    // The edit in the top 40 pixels, the list from 48 down.
    void position_windows(const measure_context& context, window_pos& batch) override;

    QLineEdit* edit() const;
    list_window* list() const { return m_list; }

private:
    void search();

    std::string& m_value;
    std::shared_ptr<suggestion_source_i> m_source;
    QPointer<DialogEdit> m_edit;
    QPointer<list_window> m_list;
};

}  // namespace ui
