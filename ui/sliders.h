// ui/sliders.h: a trackbar paired with a number box, both writing the
// bound value at once: Slider (a whole number in a linear range; the box
// stores every digit typed, unclamped) and log_slider (a real number on a
// squared scale of positions -100..100, shown with two decimals, so values
// near zero get most of the travel). Moving the trackbar rewrites the box;
// typing in the box moves the trackbar. The bound values are owned by the
// caller and must outlive the control. User-interface thread only.
#pragma once

#include "ui/control_base.h"

#include <QPointer>

#include <string>

class QLineEdit;
class QSlider;

namespace ui {

class DialogEdit;

class Slider final : public control_base, public std::enable_shared_from_this<Slider> {
public:
    Slider(control_host& host, int& value, int minimum, int maximum);

    // Throws std::bad_weak_ptr when not owned by a shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void destroy_windows() override;
    // Width: the offered width clamped to 200..500; height: the font
    // height of kind 0 plus 8.
    pix::sizei measure(const measure_context& context, int available) override;
    // The trackbar up to 84 from the right edge, the box in the last 76.
    void position_windows(const measure_context& context, window_pos& batch) override;

    QSlider* trackbar() const;
    QLineEdit* number_box() const;

private:
    void show_number();

    QPointer<QSlider> m_trackbar;
    QPointer<DialogEdit> m_edit;
    int& m_value;
};

class log_slider final : public control_base, public std::enable_shared_from_this<log_slider> {
public:
    // `minimum` is the value at the left end, `maximum` at the right end
    // (the position of a typed value is found from `maximum` for both
    // signs, so ranges are symmetric).
    log_slider(control_host& host, std::string label, double& value, double minimum, double maximum);

    // True while the thumb is being dragged; read by owners that react to
    // moves, to tell a drag in progress from a finished move.
    bool tracking = false;

    // Throws std::bad_weak_ptr when not owned by a shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    // Moves the trackbar to the value, then rewrites the box.
    void refresh() override;
    void destroy_windows() override;
    // Width: as offered; height: the font height of kind 0 plus 8.
    pix::sizei measure(const measure_context& context, int available) override;
    // The trackbar from the left (70 in with a label) to 66 from the right
    // edge, the box in the last 62.
    void position_windows(const measure_context& context, window_pos& batch) override;
    // The label right-aligned in the 70-pixel column.
    void draw(draw_context& context, QPoint offset) override;

    QSlider* trackbar() const;
    QLineEdit* number_box() const;
    // Takes the number in the box as the value and moves the trackbar to
    // it. The box's own change does the same, but Qt tells of a typed edit
    // before it tells of the change: an owner reacting to the typing reads
    // the value through this first.
    void read_box();
    const std::string& label() const { return m_label; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

private:
    void on_scroll(bool dragging);
    void show_position();
    void show_number();

    QPointer<QSlider> m_trackbar;
    QPointer<DialogEdit> m_edit;
    std::string m_label;
    double& m_value;
    double m_minimum;
    double m_maximum;
};

}  // namespace ui
