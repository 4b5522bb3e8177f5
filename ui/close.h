// ui/close.h: the push button that closes a dialog (control id 2, result
// 2) or, made with an action, runs the action under a fresh control id.
// The button is 100 wide, centred, 16 below the top of its 48-pixel row.
// User-interface thread only.
#pragma once

#include "ui/control_base.h"

#include <QPointer>

#include <functional>
#include <string>

namespace ui {

class Close : public control_base, public std::enable_shared_from_this<Close> {
public:
    // A plain Close: id 2, `caption` (UTF-8; "&Close" by default).
    explicit Close(control_host& host, const std::string& caption = "&Close");
    // A Close that runs `action` when clicked, under the host's next id.
    Close(control_host& host, std::function<void()> action, const std::string& caption);

    // Registers the button's face and, with an action, its command
    // handler. Throws std::bad_weak_ptr when not owned by a shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void destroy_windows() override;
    pix::sizei measure(const measure_context& context, int available) override;
    void position_windows(const measure_context& context, window_pos& batch) override;

    int id() const { return m_id; }
    QWidget* button() const;

private:
    QPointer<QWidget> m_button;
    std::function<void()> m_action;
    int m_id;
};

}  // namespace ui
