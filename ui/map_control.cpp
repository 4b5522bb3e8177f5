// ui/map_control.cpp: the map control, its page maker and its fallback text.
#include "ui/map_control.h"

#include "render/paint_helpers.h"
#include "render/text_layout.h"
#include "render/theme_colors.h"
#include "ui/control_host.h"
#include "ui/window_pos.h"

#include <QWidget>

namespace ui {
namespace {

// Places a map page's child window in a dialog and steers it with scripts, or paints a fallback
// text when there is no page. make_map_page decides whether a page exists, and the control keeps
// that answer for its life. show_place and show_location ask m_position for a script and run it
// only when one comes back, so repeating the current place costs nothing.
constexpr int map_height = 200;

}  // namespace

std::unique_ptr<map_page_i> make_map_page(map_pages_i* pages, control_host& host, const te::map_service& service)
{
    if (!pages || !service.usable())
        return nullptr;
    return pages->make(&host, service);
}

map_control::map_control(std::unique_ptr<map_page_i> page, double latitude, double longitude)
    : m_page(std::move(page))
{
    // Can run straight after creation, because the page holds scripts until its map exists.
    if (m_page)
        m_page->run_script(te::default_location_script(latitude, longitude));
}

map_control::~map_control()
{
    destroy_windows();
}

void map_control::show_place(const std::string& place_id)
{
    if (!m_page)
        return;
    if (const auto script = m_position.show_place(place_id))
        m_page->run_script(*script);
}

void map_control::show_location(double latitude, double longitude)
{
    if (!m_page)
        return;
    if (const auto script = m_position.show_location(latitude, longitude))
        m_page->run_script(*script);
}

void map_control::enable(bool on)
{
    if (m_page)
        enable_window(m_page->window(), on);
}

void map_control::destroy_windows()
{
    // The page object outlives its window and then reports null; deleting null does nothing, so
    // the destructor may repeat this call.
    if (m_page)
        delete m_page->window();
}

pix::sizei map_control::measure(const measure_context&, int available)
{
    return {available, map_height};
}

void map_control::position_windows(const measure_context&, window_pos& batch)
{
    // The window can already be gone while m_page remains, hence both checks.
    if (m_page && m_page->window())
        batch.move(m_page->window(), m_bounds, m_visible);
}

void map_control::draw(draw_context& context, QPoint offset)
{
    // The page's own window covers these bounds, so only the fallback is painted here.
    if (m_page)
        return;
    const pix::recti r = offset_rect(m_bounds, offset);
    const pix::sizei text = measure_text(map_unavailable_text, 0, align_wrap, r.width());
    const int x = (r.left + r.right) / 2 - text.cx / 2;
    const int y = (r.top + r.bottom) / 2 - text.cy / 2;
    context.draw_text(map_unavailable_text, {x, y, x + text.cx, y + text.cy}, 0, align_wrap, theme_color(8));
}

}  // namespace ui
