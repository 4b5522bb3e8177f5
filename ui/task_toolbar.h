// ui/task_toolbar.h: a dialog row holding a centred toolbar of 32-pixel
// icon buttons (38 x 38 each) whose clicks go to the host as commands of
// their ids, where the dialog's owner registered handlers.
// User-interface thread only.
#pragma once

#include "ui/control_base.h"
#include "ui/toolbar.h"

#include <QPointer>

#include <vector>

namespace ui {

class task_toolbar : public control_base, public std::enable_shared_from_this<task_toolbar> {
public:
    // The toolbar with `buttons`, a child of `host`; takes one id of the
    // host's counter.
    task_toolbar(control_host& host, const std::vector<toolbar_entry>& buttons);

    void enable(bool on) override;
    void destroy_windows() override;
    // {available, 40}.
    pix::sizei measure(const measure_context& context, int available) override;
    // The toolbar at its extent, centred in the bounds.
    void position_windows(const measure_context& context, window_pos& batch) override;

    toolbar* window() const { return m_window; }

private:
    QPointer<toolbar> m_window;
};

}  // namespace ui
