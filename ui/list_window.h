// ui/list_window.h: the auto-complete list under a text entry: highlighted
// suggestion lines (te::text_parts) from a source
// (ui/suggestion_source.h), a hovered and a selected line, scrolled by the
// wheel (half a notch's delta in pixels; the hovered line is then the one
// under the pointer) and by a thumb dragged in its right 32 pixels. Selecting a line writes it into the entry without a new
// search (a source that fills the entry) or hands it to its source; a
// click selects and reports to the source, which says whether it confirms.
// The list never takes the keyboard focus. What confirming and a change of
// selection mean is the owner's (a dialog's OK button; nothing for the
// search box). User-interface thread only.
#pragma once

#include "foundation/text_parts.h"
#include "media/geometry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;

namespace ui {

class suggestion_source_i;

// What the list's owner does beyond the entry.
struct list_hooks {
    // A click the source says confirms (a dialog's OK).
    std::function<void()> confirm;
    // After new results of a source that takes its lines itself: whether
    // a line is selected now.
    std::function<void(bool selected)> selection_changed;
};

class list_window final : public QWidget {
public:
    // An empty, hidden list, a child of `parent`, choosing into `edit`.
    list_window(QWidget& parent, std::shared_ptr<suggestion_source_i> source, QLineEdit* edit, list_hooks hooks);

    // Takes the source's lines: nothing selected or hovered, scrolled to
    // the top; for a source that takes its lines itself, then the first
    // line selected and the owner told whether one is.
    void results_changed();
    // No lines, nothing hovered or selected, hidden.
    void clear();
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

    std::shared_ptr<suggestion_source_i> m_source;
    QPointer<QLineEdit> m_edit;
    list_hooks m_hooks;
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

}  // namespace ui
