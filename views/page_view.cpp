// views/page_view.cpp: the page host of the about and settings views.
#include "views/page_view.h"

#include "platform/virtual_keys.h"
#include "ui/control_host.h"
#include "ui/window_pos.h"
#include "views/page_sections.h"

#include <QKeyEvent>

#include <functional>
#include <utility>

namespace te {
namespace {

// The host of a page: Escape goes to the view, other keys to the controls'
// handlers, then to the widget.
class page_host final : public ui::control_host {
public:
    page_host(QWidget* parent, std::function<bool(int)> key) : ui::control_host(parent), m_key(std::move(key)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The view's handler is asked first, so Escape leaves the page even if a control would
        // also take it. The key is translated because on_key_down compares with platform::vk
        // codes.
        if (m_key(platform::virtual_key(event->key())) || dispatch_key(*event)) {
            event->accept();
            return;
        }
        ui::control_host::keyPressEvent(event);
    }

private:
    std::function<bool(int)> m_key;
};

// QRect takes a width and a height, not a right and bottom edge: {10, 20, 110, 70} becomes 100 x
// 50 at (10, 20).
QRect qt_rect(const pix::recti& r)
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

page_view::page_view(view_host_i& host, QWidget* parent) : view_base(host), m_parent(parent)
{
    m_uses_render_window = false;
}

page_view::~page_view()
{
    // The host's key handler captures this view, so the host must not outlive it. If the parent
    // window has already destroyed the host, the QPointer is null and the delete does nothing.
    m_links.clear();
    delete m_page.data();
}

ui::control_host* page_view::page() const
{
    return m_page.data();
}

void page_view::activate(const pix::recti& view_rect)
{
    // Also true when the parent destroyed the host since the last activation; the page is then
    // built again, with its links emptied first.
    if (!m_page) {
        auto* page = new page_host(m_parent, [this](int key) { return on_key_down(key, {}); });
        page->setObjectName(QStringLiteral("TSVR_HOST"));
        page->setGeometry(qt_rect(view_rect));
        // Stored before build(), so page() and built() already answer for the new host while the
        // derived view fills it.
        m_page = page;
        m_links.clear();
        build(*page, m_links);
    }
    refreshed();
    // Needed on later activations too, since the kept host still has the rectangle it had when it
    // was left.
    m_page->setGeometry(qt_rect(view_rect));
    m_page->show();
    m_page->raise();
    m_page->setFocus(Qt::OtherFocusReason);
    m_page->relayout();
    m_page->update();
    m_has_focus = true;
    m_host.request_repaint();
}

void page_view::deactivate()
{
    if (m_page)
        m_page->hide();
    m_has_focus = false;
}

bool page_view::on_key_down(int key, key_state)
{
    if (key != platform::vk::escape)
        return false;
    return_to_items(m_host);
    return true;
}

void page_view::layout(const ui::measure_context&)
{
    m_host.request_repaint();
}

void page_view::on_resize(const ui::measure_context&, ui::window_pos& moves, const pix::recti& view_rect)
{
    // Before the first activation there is no host to move; activate() will place it.
    if (m_page)
        moves.move_keep_visibility(m_page.data(), view_rect);
    m_host.request_repaint();
}

}  // namespace te
