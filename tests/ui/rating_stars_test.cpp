// tests/ui/rating_stars_test.cpp: the star row previews under the pointer
// and writes clicks into its number box.
#include "ui/rating_stars.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

using ui::rating_stars;

void send_mouse(rating_stars& stars, QEvent::Type type, int x)
{
    const QPointF local(x, 8);
    QMouseEvent event(type, local, stars.mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&stars, &event);
}

TEST(RatingStars, PreviewsTheHoveredStarUntilThePointerLeaves)
{
    QLineEdit box;
    rating_stars stars(&box);
    stars.resize(120, 20);
    stars.set_rating(3);
    EXPECT_EQ(stars.filled(), 3);
    send_mouse(stars, QEvent::MouseMove, 4 * 18 + 5);
    EXPECT_EQ(stars.filled(), 5);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&stars, &leave);
    EXPECT_EQ(stars.filled(), 3);
}

// A rating of 3 shows three filled stars, then two hollow outlines: the
// centre of a lit star is ink, the centre of an unlit one is background.
TEST(RatingStars, LitStarsAreFilledAndTheRestHollow)
{
    QLineEdit box;
    rating_stars stars(&box);
    stars.resize(120, 20);
    stars.set_rating(3);
    const QImage shot = stars.grab().toImage();
    const QRgb background = shot.pixel(shot.width() - 1, 0);
    const int y = (stars.height() - 16) / 2 + 8;
    for (int i = 0; i < 5; ++i) {
        const QRgb centre = shot.pixel(1 + i * 18 + 8, y);
        if (i < 3)
            EXPECT_NE(centre, background) << "star " << i << " is lit";
        else
            EXPECT_EQ(centre, background) << "star " << i << " is an outline";
    }
}

TEST(RatingStars, ClicksWriteTheStarNumberIntoTheBox)
{
    QLineEdit box;
    rating_stars stars(&box);
    stars.resize(200, 20);
    const struct {
        int x;
        const char* box_text;
    } cases[] = {{0, "1"}, {17, "1"}, {36, "3"}, {5 * 18 + 2, "6"}};
    for (const auto& c : cases) {
        send_mouse(stars, QEvent::MouseButtonRelease, c.x);
        EXPECT_EQ(box.text(), c.box_text) << c.x;
    }
}

}  // namespace
