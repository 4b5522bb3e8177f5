// views/navigation_panel.h: the navigation panel at the left of the main
// window (object name "TSVR_NAV"): the sections of views/
// navigation_sections.h under their headings, each entry with its icon,
// text and count, the entry of the current search marked and the one under
// the pointer lit. A click opens the entry's search (or runs its action).
//
// Counts come from a worker after every rebuild and are filled in as they
// arrive; the rebuild itself counts nothing. The content scrolls with the
// wheel (half a notch's delta in pixels) only when it is taller than the
// panel; otherwise the wheel is left to the window. The section kind
// chosen last is remembered across view changes. User-interface thread
// only.
#pragma once

#include "views/navigation_sections.h"
#include "views/view_base.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace ui {
class ui_elements;
}

namespace te {

class navigation_panel final : public QWidget {
public:
    // What the panel asks of the browsing state and the run.
    struct hooks {
        std::function<navigation_inputs()> inputs;       // what to list
        std::function<search_t()> current;                // the current search
        std::function<void(const search_t&)> open;        // a click on an entry without its own action
        std::function<void(std::function<void()>)> queue_async;
        std::function<void(std::function<void()>)> queue_ui;
        std::function<item_summary(const search_t&)> count;  // on a worker
        std::function<std::vector<navigation_link>()> links;  // the shown page's sections
    };

    navigation_panel(QWidget* parent, hooks with);

    // Lists the sections of `kind` (none: nothing; any other kind is also
    // remembered) for the view `view_mode`; the about and settings pages
    // list their heading and one entry per link of the shown page, whose
    // click runs the link. Marks the current entry, lays out and
    // starts the counts.
    void populate(int view_mode, navigation_kind kind);
    // The same with the remembered kind (folders at first).
    void populate(int view_mode) { populate(view_mode, m_kind); }
    navigation_kind kind() const { return m_kind; }

    // Marks the entries of the current search again.
    void update_current();
    // Counts every counted entry on a worker; each count is filled in on
    // this thread when it arrives.
    void refresh_summaries();

    // Places the headings and entries for the panel's width.
    void layout();

    const std::vector<navigation_section>& sections() const { return m_sections; }
    int scroll_offset() const { return m_scroll; }
    int content_height() const { return m_content; }
    // The entry at `point` (panel pixels); null over no entry.
    std::shared_ptr<navigation_item> entry_at(QPoint point) const;
    // The hover tooltip of the entry at `point` (panel pixels): appends its
    // tooltip icon with its heading, its counts (folders included) and its
    // tooltip lines to `out` and gives the entry's rectangle in panel
    // pixels, where the balloon points. None, `out` untouched, over no
    // entry or over one without a heading (the page links).
    [[nodiscard]] std::optional<QRect> tooltip_at(ui::ui_elements& out, QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scroll_to(int offset);
    void draw_entry(QPainter& painter, const navigation_item& entry, const pix::recti& r);

    hooks m_hooks;
    navigation_kind m_kind = navigation_kind::folders;
    std::vector<navigation_section> m_sections;
    std::shared_ptr<navigation_item> m_hover;
    int m_scroll = 0;
    int m_content = 0;
};

}  // namespace te
