// ui/rating_stars.h: the row of five stars of the rating control. It shows
// a rating, previews the rating under the pointer while the pointer is over
// it and, on a click, writes the clicked star's number into the number box
// (the box's change handler stores the value). User-interface thread only.
#pragma once

#include <QWidget>

class QLineEdit;

namespace ui {

class rating_stars final : public QWidget {
public:
    // Stars showing no rating; a click writes into `number_box`, which must
    // outlive this row.
    explicit rating_stars(QLineEdit* number_box, QWidget* parent = nullptr);

    // The rating shown when the pointer is not over the row; repaints when
    // it changes.
    void set_rating(int rating);
    int rating() const { return m_rating; }

    // How many stars are filled now (the hovered star while the pointer is
    // over the row).
    int filled() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLineEdit* m_number_box;
    bool m_hover = false;
    int m_rating = -1;
    int m_hover_rating = -1;
};

}  // namespace ui
