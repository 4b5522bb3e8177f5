// views/page_view.h: the base of the views that show a scrolling page of
// dialog controls instead of drawing on the canvas (the about page and the
// settings page). The page lives in its own host widget, a child of the
// window the frame names, made and filled on the first activation and kept
// (hidden, not destroyed) when the view is left. Its section titles are the
// view's navigation links. Escape on the page returns to the thumbnail
// grid; other keys go to the page's controls. User-interface thread only.
#pragma once

#include "views/view_base.h"

#include <QPointer>

#include <vector>

class QWidget;

namespace ui {
class control_host;
}

namespace te {

class page_view : public view_base {
public:
    // The page's host widget will be a child of `parent` (may be null until
    // set_parent; it must outlive the view's page).
    page_view(view_host_i& host, QWidget* parent);
    ~page_view() override;

    // The window the page is made in at the first activation.
    void set_parent(QWidget* parent) { m_parent = parent; }

    std::vector<navigation_link> navigation_links() override { return m_links; }
    // Builds the page the first time, then refreshed(), shows the host at
    // `view_rect`, focuses and lays it out, and asks for a repaint.
    void activate(const pix::recti& view_rect) override;
    // Hides the host.
    void deactivate() override;
    // Escape: handled (true) after returning to the grid; other keys: false.
    bool on_key_down(int key, key_state keys) override;
    void layout(const ui::measure_context& context) override;
    void on_resize(const ui::measure_context& context, ui::window_pos& moves, const pix::recti& view_rect) override;

    // The page's host; null before the first activation.
    ui::control_host* page() const;
    bool built() const { return !m_page.isNull(); }

protected:
    // Fills the host with the page and `links` (emptied before) with one
    // link per section.
    virtual void build(ui::control_host& page, std::vector<navigation_link>& links) = 0;
    // Called on every activation after the page exists, before it shows.
    virtual void refreshed() {}

private:
    QWidget* m_parent;
    QPointer<ui::control_host> m_page;
    std::vector<navigation_link> m_links;
};

}  // namespace te
