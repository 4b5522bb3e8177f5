// ui/rating_bar.h: the dialog control of a star rating from 0 to 5: a label
// column, a number box and a row of five stars 58 pixels right of the box's
// left edge. A click on a star writes its number into the box; the box is
// the one place that stores the bound value, clamped to 0..5, and the stars
// follow it. User-interface thread only.
#pragma once

#include "ui/control_base.h"

#include <QPointer>

#include <string>

class QLineEdit;

namespace ui {
class rating_stars;
}

namespace ui {

class DialogEdit;

class rating_bar final : public control_base, public std::enable_shared_from_this<rating_bar> {
public:
    // `value` is owned by the caller and must outlive the control.
    rating_bar(control_host& host, std::string label, int& value);

    // Every change of the box stores its number clamped to 0..5 and shows
    // it in the stars. Throws std::bad_weak_ptr when not owned by a
    // shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void refresh() override;
    void destroy_windows() override;
    // Width: as offered; height: the font height of kind 0 plus 8.
    pix::sizei measure(const measure_context& context, int available) override;
    // With a = the bounds' left (plus the label column): the box at
    // {a, a + 50}, the stars from a + 58 to the right edge.
    void position_windows(const measure_context& context, window_pos& batch) override;
    void draw(draw_context& context, QPoint offset) override;

    QLineEdit* number_box() const;
    ui::rating_stars* stars() const;

private:
    void show_value();

    QPointer<DialogEdit> m_edit;
    QPointer<ui::rating_stars> m_stars;
    std::string m_label;
    int& m_value;
};

}  // namespace ui
