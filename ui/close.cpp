// ui/close.cpp: the closing push button.
#include "ui/close.h"

#include "ui/control_host.h"
#include "ui/host_button.h"
#include "ui/window_pos.h"

namespace ui {

// Makes the button at once, under the cancel id or a fresh one, and bind() later registers its
// face. A command handler is added only when an action was passed, and it holds the control by
// shared_ptr.
Close::Close(control_host& host, const std::string& caption)
    : m_button(new host_button(host, id_cancel, caption)), m_id(id_cancel)
{
}

Close::Close(control_host& host, std::function<void()> action, const std::string& caption)
    : m_action(std::move(action)), m_id(host.next_control_id())
{
    // Made in the body because m_id is declared after m_button and has no value while m_button is
    // initialised.
    m_button = new host_button(host, m_id, caption);
}

QWidget* Close::button() const
{
    return m_button.data();
}

void Close::bind(control_host& host)
{
    auto self = shared_from_this();
    host.set_button_face(m_id, -1, {});
    if (m_action)
        host.add_command_handler(m_id, [self] { self->m_action(); });
}

void Close::enable(bool on)
{
    if (QWidget* window = button())
        window->setEnabled(on);
}

void Close::destroy_windows()
{
    delete m_button.data();
}

pix::sizei Close::measure(const measure_context&, int available)
{
    return {available, 48};
}

void Close::position_windows(const measure_context&, window_pos& batch)
{
    // Bounds from 0 to 400 give x = 150, so the button spans 150 to 250.
    const int x = (m_bounds.left + m_bounds.right) / 2 - 50;
    batch.move(button(), {x, m_bounds.top + 16, x + 100, m_bounds.bottom}, m_visible);
}

}  // namespace ui
