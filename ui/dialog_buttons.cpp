// ui/dialog_buttons.cpp: the rows of closing push buttons.
#include "ui/dialog_buttons.h"

#include "ui/control_host.h"
#include "ui/host_button.h"
#include "ui/window_pos.h"

namespace ui {

namespace {

constexpr int save_id = 1;
constexpr int dont_save_id = 3;

}  // namespace

std::array<pix::recti, 2> ok_cancel_rects(const pix::recti& r)
{
    // Each button first takes its half of the row less 4 at the middle, and only its outer edge is
    // pulled in when that is wider than 100. For a row from 0 to 300 the middle is 150: OK shrinks
    // from 0..146 to 46..146 and Cancel from 154..300 to 154..254.
    const int middle = (r.left + r.right) / 2;
    pix::recti ok{r.left, r.top + 16, middle - 4, r.bottom};
    pix::recti cancel{middle + 4, r.top + 16, r.right, r.bottom};
    if (ok.width() > 100)
        ok.left = middle - 104;
    if (cancel.width() > 100)
        cancel.right = middle + 104;
    return {ok, cancel};
}

std::array<pix::recti, 3> save_button_rects(const pix::recti& r, int s)
{
    // The outer columns are measured from the two ends, so the middle one takes what the division
    // drops. With a row from 0 to 301 and `s` 4, `third` is 100 and the buttons span 4..96,
    // 104..197 and 205..297.
    const int third = (r.right - r.left) / 3;
    return {pix::recti{r.left + s, r.top + s, r.left + third - s, r.bottom - s},
            pix::recti{r.left + third + s, r.top + s, r.right - third - s, r.bottom - s},
            pix::recti{r.right - third + s, r.top + s, r.right - s, r.bottom - s}};
}

OkCancel::OkCancel(control_host& host, const std::string& caption)
    : m_ok(new host_button(host, id_ok, caption, button_kind::default_push)),
      m_cancel(new host_button(host, id_cancel, "&Cancel"))
{
}

void OkCancel::bind(control_host& host)
{
    host.set_button_face(id_ok, -1, {});
    host.set_button_face(id_cancel, -1, {});
}

void OkCancel::enable(bool on)
{
    enable_window(m_ok, on);
    enable_window(m_cancel, on);
}

void OkCancel::destroy_windows()
{
    // A QPointer becomes null once its widget is gone, so a second call, or one after the widget
    // was deleted elsewhere, deletes null and does nothing.
    delete m_ok.data();
    delete m_cancel.data();
}

pix::sizei OkCancel::measure(const measure_context&, int available)
{
    // ok_cancel_rects leaves the top 16 free, so a row of 48 gives buttons 32 high.
    return {available, 48};
}

void OkCancel::position_windows(const measure_context&, window_pos& batch)
{
    const auto rects = ok_cancel_rects(m_bounds);
    batch.move(m_ok, rects[0], m_visible);
    batch.move(m_cancel, rects[1], m_visible);
}

save_buttons::save_buttons(control_host& host)
    : m_buttons{new host_button(host, save_id, "&Save", button_kind::default_push),
                new host_button(host, dont_save_id, "&Dont Save"), new host_button(host, id_cancel, "&Cancel")}
{
}

void save_buttons::bind(control_host& host)
{
    for (const int id : {save_id, dont_save_id, id_cancel})
        host.set_button_face(id, -1, {});
}

void save_buttons::enable(bool on)
{
    for (const auto& button : m_buttons)
        enable_window(button, on);
}

void save_buttons::destroy_windows()
{
    for (const auto& button : m_buttons)
        delete button.data();
}

pix::sizei save_buttons::measure(const measure_context&, int available)
{
    return {available, 64};
}

void save_buttons::position_windows(const measure_context& context, window_pos& batch)
{
    const auto rects = save_button_rects(m_bounds, context.spacing);
    // Pairs by index: the order of `m_buttons` in the constructor must match the column order of
    // save_button_rects.
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        batch.move(m_buttons[i], rects[i], m_visible);
}

}  // namespace ui
