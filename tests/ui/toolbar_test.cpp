// tests/ui/toolbar_test.cpp: the painted toolbar (button extents, image
// changes that resize, clicks and keys that send commands) and the task
// toolbar row of the dialogs (centred, commands to the host's handlers).
#include "ui/control_host.h"
#include "ui/task_toolbar.h"
#include "ui/toolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Sends one left-button event straight to the widget. sendEvent returns after the handlers have
// run, so a test can check the effects on the next line, and the event can live on the stack.
void mouse(QWidget& target, QEvent::Type type, QPoint at)
{
    const QPointF local(at);
    // Qt's last button argument is the state after the event, so a release reports no button held
    // while a press reports the left one.
    QMouseEvent event(type, local, target.mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// Press and release land on the same point, with no move sent before them; a test that needs
// hovering first must send the move itself.
void click(QWidget& target, QPoint at)
{
    mouse(target, QEvent::MouseButtonPress, at);
    mouse(target, QEvent::MouseButtonRelease, at);
}

// Integer halves: a rectangle from 0 to 24 gives 12, well inside the button.
QPoint centre_of(const pix::recti& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(Toolbar, ExtentIsTheLargestEdgesAndImagesResizeTheButton)
{
    ui::toolbar bar(nullptr, /*large_icons=*/false, {24, 24});
    EXPECT_EQ(ui::measure_toolbar(bar), (pix::sizei{0, 0}));
    bar.add_buttons({{.image = 7, .command = 2}, {.command = 40001, .text = "A long caption"}});
    const pix::recti first = bar.item_rect(0);
    // Both rectangles are copies, so they keep the old measurements when the image changes below.
    const pix::recti second = bar.item_rect(1);
    EXPECT_EQ(first, (pix::recti{0, 0, 24, 24})) << "an icon alone fits the button size";
    EXPECT_EQ(second.left, 24);
    EXPECT_GT(second.width(), 24) << "a text makes its button wider";
    // The width is the right edge of the last button. The height is the larger of the button size
    // and the captioned button's bottom, as a tall font may exceed 24.
    EXPECT_EQ(ui::measure_toolbar(bar), (pix::sizei{second.right, std::max(24, second.bottom)}));

    ui::set_toolbar_button_image(bar, 40001, 57);
    // The button had a caption alone, so a first image widens it by a 16-pixel icon and a 2-pixel
    // gap, 18 in all.
    EXPECT_EQ(bar.item_rect(1).width(), second.width() + 16 + 2) << "the icon and its gap are added";
    EXPECT_EQ(bar.find(40001)->image, 57);
    ui::set_toolbar_button_image(bar, 99999, 3);  // no such button: nothing changes
    EXPECT_EQ(bar.item_rect(1).width(), second.width() + 18);
    // Index 5 is past the two buttons and yields an empty rectangle.
    EXPECT_TRUE(bar.item_rect(5) == pix::recti{});
}

TEST(Toolbar, SeparatorsAndHiddenButtonsTakeNoClicksAndDropDownsReportTheirPlace)
{
    ui::toolbar bar(nullptr, /*large_icons=*/false, {20, 20});
    // Rectangles are asked for by index and buttons changed by command. Index 1 is the separator,
    // 2 the drop-down and 3 the hidden button, which keeps its index while taking no room.
    bar.add_buttons({{.image = 3, .command = 40473},
                     {.separator = true},
                     {.image = 36, .command = 40385, .text = "Open", .drop_down = true},
                     {.image = 79, .command = 2051, .hidden = true},
                     {.image = 45, .command = 40512}});
    std::vector<int> sent;
    std::vector<std::pair<int, QRect>> dropped;
    bar.set_command_handler([&](int id) { sent.push_back(id); });
    bar.set_drop_down_handler([&](int id, const QRect& r) { dropped.emplace_back(id, r); });
    EXPECT_EQ(bar.item_rect(1).width(), 8) << "a separator is a gap";
    EXPECT_EQ(bar.item_rect(3).width(), 0) << "a hidden button takes no room";
    EXPECT_EQ(bar.item_rect(4).left, bar.item_rect(2).right);
    // Two pixels into the 8-pixel gap is inside the separator's rectangle, yet no button is
    // reported there.
    EXPECT_EQ(bar.button_at(QPoint(bar.item_rect(1).left + 2, 5)), -1);

    click(bar, centre_of(bar.item_rect(1)));
    click(bar, centre_of(bar.item_rect(2)));
    EXPECT_TRUE(sent.empty()) << "a drop-down sends no command";
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].first, 40385);
    // The handler gets the place in screen coordinates, ready for a menu to open at; hence the
    // mapping before comparing.
    EXPECT_EQ(dropped[0].second.topLeft(), bar.mapToGlobal(QPoint(bar.item_rect(2).left, 0)));

    // Taken before the button at index 3 is shown, because showing it pushes index 4 to the right.
    const int before = bar.item_rect(4).left;
    EXPECT_TRUE(bar.set_hidden(2051, false));
    EXPECT_GT(bar.item_rect(4).left, before) << "shown again, it takes its room";
    EXPECT_TRUE(bar.set_text(40385, "Open with"));
    EXPECT_EQ(bar.find(40385)->text, "Open with");
    // An id that no button carries is answered with false, where the known ids above gave true.
    EXPECT_FALSE(bar.set_hidden(99, true));
    EXPECT_TRUE(bar.set_enabled(40385, false));
    // The rectangle is asked for again because the longer caption has changed the button's width
    // since the first click.
    click(bar, centre_of(bar.item_rect(2)));
    EXPECT_EQ(dropped.size(), 1u) << "a disabled drop-down opens nothing";
}

// A drop-down's menu holds the pointer while it is open, so the bar hears
// of no leave: once the menu closes, its button is lit only when the
// pointer is back over it.
TEST(Toolbar, ADropDownIsNoLongerLitOnceItsMenuClosesAwayFromIt)
{
    ui::toolbar bar(nullptr, /*large_icons=*/false, {20, 20});
    bar.add_buttons({{.image = 3, .command = 40473}, {.image = 36, .command = 40385, .text = "Tools", .drop_down = true}});
    const QPoint on_tools = centre_of(bar.item_rect(1));
    QPoint closed_at;
    // Stands in for a menu: it moves the real cursor while the click is still being handled, so
    // the bar finds the pointer at closed_at when the handler returns. The point is captured by
    // reference, which lets each pass choose another one.
    bar.set_drop_down_handler([&](int, const QRect&) { QCursor::setPos(bar.mapToGlobal(closed_at)); });

    for (const bool back_over_it : {false, true}) {
        // A point 300 pixels left of and above the bar's origin is outside all its buttons.
        closed_at = back_over_it ? on_tools : QPoint(-300, -300);
        // Lights the button before the click. The second pass needs this again, because the first
        // one ends with nothing lit.
        mouse(bar, QEvent::MouseMove, on_tools);
        ASSERT_EQ(bar.hot(), 1);
        click(bar, on_tools);
        EXPECT_EQ(bar.hot(), back_over_it ? 1 : -1) << (back_over_it ? "closed over it" : "closed elsewhere");
    }
}

TEST(Toolbar, PressAndReleaseOnOneEnabledButtonSendItsCommand)
{
    ui::toolbar bar(nullptr, /*large_icons=*/true, {38, 38});
    bar.add_buttons({{.image = 52, .command = 40514}, {.image = 51, .command = 40515, .enabled = false},
                     {.image = 83, .command = 2052}});
    std::vector<int> sent;
    bar.set_command_handler([&](int command) { sent.push_back(command); });

    click(bar, centre_of(bar.item_rect(0)));
    click(bar, centre_of(bar.item_rect(1)));  // disabled
    // The press and the release hit two different enabled buttons, and neither command may go out;
    // the list checked below holds just the first plain click.
    mouse(bar, QEvent::MouseButtonPress, centre_of(bar.item_rect(0)));
    mouse(bar, QEvent::MouseButtonRelease, centre_of(bar.item_rect(2)));  // moved off before the release
    EXPECT_EQ(sent, std::vector<int>{40514});

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // The keys that follow start from this button, so their expected results depend on the mouse
    // steps above.
    EXPECT_EQ(bar.hot(), 0) << "the pressed button stays hot";
    QApplication::sendEvent(&bar, &left);
    EXPECT_EQ(bar.hot(), 2) << "Left wraps to the last button";
    QApplication::sendEvent(&bar, &right);
    EXPECT_EQ(bar.hot(), 0) << "and Right back to the first";
    // Goes back to index 2, so that Space sends 2052. A second 40514 would not show whether Space
    // follows the hot button or the one last clicked.
    QApplication::sendEvent(&bar, &left);
    QApplication::sendEvent(&bar, &space);
    EXPECT_EQ(sent, (std::vector<int>{40514, 2052}));
}

// Reached with Tab, the toolbar shows where the focus is: its first button
// that can be pressed turns hot (the last with Shift+Tab); a click's focus
// leaves the buttons as the pointer has them.
TEST(Toolbar, TabFocusShowsOnAButtonThatCanBePressed)
{
    ui::toolbar bar(nullptr, /*large_icons=*/false, {24, 24});
    // Unusable entries stand at both ends: Tab must pass the separator and the disabled button to
    // reach index 2, and Shift+Tab must pass the hidden one to reach index 3.
    bar.add_buttons({{.separator = true},
                     {.image = 3, .command = 40473, .enabled = false},
                     {.image = 7, .command = 40001},
                     {.image = 8, .command = 40002},
                     {.image = 9, .command = 40003, .hidden = true}});
    struct row {
        Qt::FocusReason reason;
        int hot;
    };
    for (const row r : {row{Qt::TabFocusReason, 2}, row{Qt::BacktabFocusReason, 3}, row{Qt::MouseFocusReason, -1}}) {
        SCOPED_TRACE(r.reason);
        QFocusEvent in(QEvent::FocusIn, r.reason);
        QApplication::sendEvent(&bar, &in);
        EXPECT_EQ(bar.hot(), r.hot);
        // Losing the focus clears the hot button, so the next row starts from -1 and cannot pass
        // on what this one left behind.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&bar, &out);
        EXPECT_EQ(bar.hot(), -1);
    }
}

TEST(TaskToolbar, CentresItsButtonsAndSendsCommandsToTheHost)
{
    ui::control_host host;
    auto row = std::make_shared<ui::task_toolbar>(
        host, std::vector<ui::toolbar_entry>{{.image = 52, .command = 40514}, {.image = 51, .command = 40515},
                                             {.image = 83, .command = 2052}});
    EXPECT_EQ(host.next_control_id(), 1002) << "the row took one id (the close box holds 1000)";
    int ran = 0;
    host.show_controls({row}, 360);
    host.add_command_handler(40515, [&] { ++ran; });
    // The host is 360 wide with 8 pixels at either side, which leaves 344. The height is the
    // 38-pixel bar with one pixel above and below.
    EXPECT_EQ(row->measure({}, 344), (pix::sizei{344, 40}));
    EXPECT_EQ(ui::measure_toolbar(*row->window()), (pix::sizei{114, 38}));
    // The row runs from 8 to 352, so its middle is 180; half the bar's 114 pixels is 57, which
    // puts its left edge at 123.
    EXPECT_EQ(row->window()->geometry(), QRect((8 + 352) / 2 - 57, 8 + 1, 114, 38)) << "centred in its row";

    click(*row->window(), centre_of(row->window()->item_rect(1)));
    EXPECT_EQ(ran, 1);
    // The command ran its handler without ending the dialog.
    EXPECT_EQ(host.result(), ui::result_open);
}

}  // namespace
