// ui/map_control.cpp: the map control and its fallback text.
#include "ui/map_control.h"

#include "render/paint_helpers.h"
#include "render/text_layout.h"
#include "render/theme_colors.h"

namespace ui {
namespace {

constexpr int map_height = 200;

}  // namespace

map_control::map_control(control_host&, script_runner run, double latitude, double longitude)
    : m_run(std::move(run))
{
    if (m_run)
        m_run(te::default_location_script(latitude, longitude));
}

void map_control::show_place(const std::string& place_id)
{
    if (!m_run)
        return;
    if (const auto script = m_position.show_place(place_id))
        m_run(*script);
}

void map_control::show_location(double latitude, double longitude)
{
    if (!m_run)
        return;
    if (const auto script = m_position.show_location(latitude, longitude))
        m_run(*script);
}

pix::sizei map_control::measure(const measure_context&, int available)
{
    return {available, map_height};
}

void map_control::draw(draw_context& context, QPoint offset)
{
    if (m_run)
        return;
    const pix::recti r = offset_rect(m_bounds, offset);
    const pix::sizei text = measure_text(map_unavailable_text, 0, align_wrap, r.width());
    const int x = (r.left + r.right) / 2 - text.cx / 2;
    const int y = (r.top + r.bottom) / 2 - text.cy / 2;
    context.draw_text(map_unavailable_text, {x, y, x + text.cx, y + text.cy}, 0, align_wrap, theme_color(8));
}

}  // namespace ui
