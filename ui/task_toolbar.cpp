// ui/task_toolbar.cpp: the toolbar row of the dialogs.
#include "ui/task_toolbar.h"

#include "ui/control_host.h"
#include "ui/window_pos.h"

namespace ui {

namespace {

constexpr pix::sizei task_button_size{38, 38};

}  // namespace

task_toolbar::task_toolbar(control_host& host, const std::vector<toolbar_entry>& buttons)
    : m_window(new toolbar(&host, /*large_icons=*/true, task_button_size))
{
    host.next_control_id();
    m_window->add_buttons(buttons);
    m_window->hide();
    // The handler watches the host without owning it, so a click that arrives after the host is
    // gone does nothing.
    QPointer<control_host> target(&host);
    m_window->set_command_handler([target](int command) {
        if (target)
            target->command(command, command_clicked);
    });
}

void task_toolbar::enable(bool on)
{
    if (m_window)
        m_window->setEnabled(on);
}

void task_toolbar::destroy_windows()
{
    // Deleting the toolbar clears m_window, so a second call deletes null and the other methods
    // skip their work.
    delete m_window.data();
}

pix::sizei task_toolbar::measure(const measure_context&, int available)
{
    // Claims the whole offered width, which lets position_windows centre the toolbar in the row.
    return {available, 40};
}

void task_toolbar::position_windows(const measure_context&, window_pos& batch)
{
    if (!m_window)
        return;
    const pix::sizei size = measure_toolbar(*m_window);
    // With bounds from 0 to 500 and a toolbar 100 wide, left is 250 - 50 = 200.
    const int left = (m_bounds.left + m_bounds.right) / 2 - size.cx / 2;
    const int top = (m_bounds.top + m_bounds.bottom) / 2 - size.cy / 2;
    batch.move(m_window, {left, top, left + size.cx, top + size.cy}, m_visible);
}

}  // namespace ui
