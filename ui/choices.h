// ui/choices.h: the dialog controls for picking a value, each bound to a
// value the dialog's caller owns (which must outlive the control) and
// writing it on every change of its widgets: Combo (a text chosen from a
// list or typed; the value is the text, never an index), Date (a date and
// a time of day; a date that is not plausible shows both pickers blank) and
// Check (a check box or radio button, painted by the host with an optional
// icon and detail line, optionally with a nested control that is enabled
// exactly while it is checked). Labelled controls keep the 100-pixel label
// column. User-interface thread only.
#pragma once

#include "foundation/date.h"
#include "ui/control_base.h"

#include <QPointer>

#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QTimeEdit;

namespace ui {

class Combo final : public control_base, public std::enable_shared_from_this<Combo> {
public:
    // An editable list of `items` (UTF-8) showing `value`.
    Combo(control_host& host, std::string label, std::string& value, const std::vector<std::string>& items);

    // Stores the shown text on every typed change and every choice. Throws
    // std::bad_weak_ptr when not owned by a shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void refresh() override;
    void destroy_windows() override;
    // Width: as offered; height: the list's own height plus 8.
    pix::sizei measure(const measure_context& context, int available) override;
    void position_windows(const measure_context& context, window_pos& batch) override;
    void draw(draw_context& context, QPoint offset) override;

    QComboBox* window() const;
    // Appends the texts of `items` the list does not hold yet; the shown
    // text stays.
    void add_items(const std::vector<std::string>& items);

private:
    std::string& m_value;
    QPointer<QComboBox> m_window;
    std::string m_label;
};

class Date final : public control_base, public std::enable_shared_from_this<Date> {
public:
    Date(control_host& host, std::string label, te::date_t& value);

    // Any edit of either picker stores the picked day at the picked time of
    // day. Throws std::bad_weak_ptr when not owned by a shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    // Shows the value (no time-zone conversion); both pickers blank when
    // the value is not plausible (te::date_t::is_valid).
    void refresh() override;
    void destroy_windows() override;
    // Width: as offered; height: the font height of kind 0 plus 8.
    pix::sizei measure(const measure_context& context, int available) override;
    // The date in the left half after the label column, the time in the
    // right half, 8 apart.
    void position_windows(const measure_context& context, window_pos& batch) override;
    void draw(draw_context& context, QPoint offset) override;

    QDateEdit* date_window() const;
    QTimeEdit* time_window() const;

private:
    void store();

    te::date_t& m_value;
    QPointer<QDateEdit> m_date;
    QPointer<QTimeEdit> m_time;
    std::string m_label;
};

class Check final : public control_base, public std::enable_shared_from_this<Check> {
public:
    // A check box, or a radio button of the host's one group, with `text`
    // (UTF-8); `side_by_side` puts the nested control right of the box.
    Check(control_host& host, const std::string& text, bool& value, bool radio, bool side_by_side);
    Check(control_host& host, const std::string& text, bool& value) : Check(host, text, value, false, false) {}
    // The same with icon `icon` of the large list on the face.
    Check(control_host& host, int icon, const std::string& text, bool& value, bool radio);

    // Set by the dialog before the host binds the control: the control
    // enabled while the box is checked, and a second line of text.
    std::shared_ptr<control_base> nested;
    std::string detail;

    // Registers the face, stores the checked state on every change (a
    // radio button that another one unchecks stores false) and binds the
    // nested control, enabled with the value. Throws std::bad_weak_ptr
    // when not owned by a shared_ptr.
    void bind(control_host& host) override;
    // The nested control first, then the box.
    void enable(bool on) override;
    void destroy_windows() override;
    // Side by side: {offered, the taller of the box measured within 166
    // and the nested control within offered - 166}. Otherwise the box
    // within the offered width clamped to 200..500 and under it, 8 below,
    // the nested control within offered - 64, indented 32 on both sides.
    pix::sizei measure(const measure_context& context, int available) override;
    // Places the nested control (side by side: from left + 166, the box's
    // own right becoming left + 166).
    void set_bounds(const pix::recti& r) override;
    void position_windows(const measure_context& context, window_pos& batch) override;
    void draw(draw_context& context, QPoint offset) override;

    QAbstractButton* window() const;

private:
    void store(bool checked);

    QPointer<QAbstractButton> m_window;
    bool& m_value;
    bool m_radio;
    bool m_side_by_side;
    int m_measured_width = 0;
    pix::sizei m_face;
    pix::sizei m_nested_size;
    int m_icon = -1;
    std::string m_text;
};

}  // namespace ui
