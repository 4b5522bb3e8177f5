// ui/dialog_buttons.h: the rows of push buttons that end a dialog: OkCancel
// (a confirming button with id 1 and "&Cancel" with id 2, at most 100 wide
// each, 8 apart around the middle, 16 below the row's top) and
// save_buttons ("&Save" 1, "&Dont Save" 3, "&Cancel" 2, three equal
// thirds). The host closes the dialog with the clicked id.
// User-interface thread only.
#pragma once

#include "ui/control_base.h"

#include <QPointer>

#include <array>
#include <string>

namespace ui {

// The OK and Cancel rectangles in row `r`.
std::array<pix::recti, 2> ok_cancel_rects(const pix::recti& r);
// The Save, Don't Save and Cancel rectangles in row `r`, `spacing` inset.
std::array<pix::recti, 3> save_button_rects(const pix::recti& r, int spacing);

class OkCancel : public control_base, public std::enable_shared_from_this<OkCancel> {
public:
    // `caption` of the confirming button (UTF-8, e.g. "&Delete").
    OkCancel(control_host& host, const std::string& caption);

    void bind(control_host& host) override;
    void enable(bool on) override;
    void destroy_windows() override;
    pix::sizei measure(const measure_context& context, int available) override;
    void position_windows(const measure_context& context, window_pos& batch) override;

    QWidget* ok_button() const { return m_ok; }
    QWidget* cancel_button() const { return m_cancel; }

private:
    QPointer<QWidget> m_ok;
    QPointer<QWidget> m_cancel;
};

class save_buttons : public control_base, public std::enable_shared_from_this<save_buttons> {
public:
    explicit save_buttons(control_host& host);

    void bind(control_host& host) override;
    void enable(bool on) override;
    void destroy_windows() override;
    pix::sizei measure(const measure_context& context, int available) override;
    void position_windows(const measure_context& context, window_pos& batch) override;

private:
    std::array<QPointer<QWidget>, 3> m_buttons;  // save, don't save, cancel
};

}  // namespace ui
