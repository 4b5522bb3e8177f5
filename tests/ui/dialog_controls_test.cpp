// tests/ui/dialog_controls_test.cpp: the dialog host, its simple controls
// and the pop-up, driven offscreen: measuring, placing, closing by
// buttons and keys, scrolling, and the message box's modal run.
#include "foundation/app_context.h"
#include "render/text_layout.h"
#include "ui/busy.h"
#include "ui/choices.h"
#include "ui/close.h"
#include "ui/control_host.h"
#include "ui/help.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/title.h"
#include "ui/toolbar.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

namespace {

// Builds dialogs in memory and checks what the host and its controls make of them. Controls are
// made as shared pointers against a host and handed over with show_controls, which lays them out
// and opens the dialog; the tests then read bounds, widget geometry, the result and the close
// event. Input is sent straight to widgets as Qt events or clicks, so most tests need no running
// event loop. The modal message box is the exception, as it blocks until something closes it.
// Expected text heights are taken from ui::measure_text instead of fixed numbers, so they follow
// the font in use.
const std::string long_text =
    "A message long enough to wrap over several lines at every width that a dialog offers, so that "
    "the measured height depends on the width it was given and on nothing else at all.";

// A control of a fixed size, for stacking.
class block final : public ui::control_base {
public:
    explicit block(pix::sizei size) : m_size(size) {}
    // The offered width is ignored, so a block can be wider than the place it is stacked in; the
    // Title test uses this with a 400 wide child in a width of 300.
    pix::sizei measure(const ui::measure_context&, int) override { return m_size; }

private:
    pix::sizei m_size;
};

// Delivers the key synchronously to the given widget, whether or not its window is active. A
// widget that ignores the key lets Qt pass it on to its parents, which is how a key sent to a
// focused button can still reach the dialog. No release follows.
void press(QWidget* target, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

// The label takes the offered width held between 100 and 500, and wraps its text at that clamped
// width, not at the offered one: 60 is measured as 100 and 800 as 500. The height is that of the
// wrapped text plus 16.
TEST(Label, WidthIsClampedAndHeightFollowsTheWrappedText)
{
    ui::control_host host;
    const ui::measure_context context;
    struct label_case {
        int offered, width;
    };
    for (const auto& c : std::vector<label_case>{{60, 100}, {100, 100}, {344, 344}, {500, 500}, {800, 500}}) {
        ui::Label label(host, long_text);
        const pix::sizei size = label.measure(context, c.offered);
        EXPECT_EQ(size.cx, c.width) << c.offered;
        EXPECT_EQ(size.cy, ui::measure_text(long_text, 0, ui::align_wrap, c.width).cy + 16) << c.offered;
    }
    // Empty text adds no height, so only the 16 of padding is left, while the width still follows
    // the offer.
    ui::Label empty(host, "");
    EXPECT_EQ(empty.measure(context, 300), (pix::sizei{300, 16}));
    // Help keeps the same limits of 100 and 500 as Label.
    ui::Help narrow(host, "Help"), wide(host, "Help");
    EXPECT_EQ(narrow.measure(context, 80).cx, 100);
    EXPECT_EQ(wide.measure(context, 900).cx, 500);
}

// A Title stacks its children below its text with a gap of 8 before each of them. A hidden child
// loses its height but not its gap, unlike a hidden control directly in the host, which loses
// both.
TEST(Title, HiddenChildrenTakeNoHeightButKeepTheirGap)
{
    ui::control_host host;
    const ui::measure_context context;
    auto title = std::make_shared<ui::Title>(host, "Section", true);
    // The title text wraps in the offered width less 48, here 252, so the expected height has to
    // be measured at that width.
    const pix::sizei text = ui::measure_text("Section", 1, ui::align_wrap, 300 - 48);
    auto hidden = std::make_shared<block>(pix::sizei{50, 30});
    hidden->set_visible(false);
    title->children = {hidden};
    EXPECT_EQ(title->measure(context, 300), (pix::sizei{text.cx + 48, text.cy + 8}));

    auto shown = std::make_shared<block>(pix::sizei{400, 20});
    title->children = {hidden, shown};
    // The width comes from the child: 400 plus an indent of 8. The height is the text, the visible
    // 20, and two gaps of 8, one of them the hidden child's.
    EXPECT_EQ(title->measure(context, 300), (pix::sizei{408, text.cy + 20 + 8 + 8}));
    // The bottom of 500 is more than needed on purpose: the title cuts its own bounds to the text
    // line and places the children itself.
    title->set_bounds({8, 8, 308, 500});
    EXPECT_EQ(title->bounds(), (pix::recti{8, 8, 308, 8 + text.cy})) << "the title line alone";
    // The hidden child gets an empty rectangle where it would have started: 8 for the title's top,
    // the text, then its gap of 8. The next child starts one more gap down, at 24 plus the text.
    EXPECT_EQ(hidden->bounds(), (pix::recti{16, 16 + text.cy, 16, 16 + text.cy}));
    EXPECT_EQ(shown->bounds(), (pix::recti{16, 24 + text.cy, 416, 44 + text.cy})) << "the hidden child's gap counts";
}

// The host starts at 8 from the top, gives each visible control the width less 8 on both sides,
// and leaves 4 after it. An empty list is therefore 8 high, and one Close of 48 makes 8 + 48 + 4 =
// 60.
TEST(Host, EmptyAndStackedContentAndTheClosePlace)
{
    ui::control_host host;
    host.show_controls({}, 360);
    EXPECT_EQ(host.content_height(), 8);
    EXPECT_EQ(host.paint_offset(), QPoint(0, 0));

    auto close = std::make_shared<ui::Close>(host);
    auto hidden = std::make_shared<block>(pix::sizei{100, 100});
    hidden->set_visible(false);
    host.show_controls({hidden, close}, 360);
    // The hidden block ahead of it takes no room at all, so the Close still begins at the top
    // margin of 8.
    EXPECT_EQ(close->bounds(), (pix::recti{8, 8, 352, 56}));
    EXPECT_EQ(host.content_height(), 60);
    EXPECT_EQ(close->button()->geometry(), QRect(130, 24, 100, 32)) << "100 wide, centred, 16 below the top";
    EXPECT_TRUE(close->button()->isVisibleTo(&host));
    // Offscreen platforms may not activate the window, and without activation hasFocus is false,
    // so the focus is checked only when the host is active.
    EXPECT_TRUE(close->button()->hasFocus() || !host.isActiveWindow()) << "the first button takes the focus";

    close->set_visible(false);
    EXPECT_TRUE(close->button()->isVisibleTo(&host)) << "set_visible alone changes nothing";
    // Visibility is applied to the button's widget and to the content height in the layout pass,
    // so a caller that changes it must call relayout afterwards.
    host.relayout();
    EXPECT_FALSE(close->button()->isVisibleTo(&host)) << "a hidden control still hides its window";
    EXPECT_EQ(host.content_height(), 8);
}

// A Close made without an action carries id_cancel. The ids id_ok, id_cancel and id_abort end the
// dialog when they arrive as a click: the result becomes the id and the close event is set.
TEST(Host, ButtonIdsCloseWithTheirResultAndOtherNotificationsDoNot)
{
    ui::control_host host;
    auto close = std::make_shared<ui::Close>(host);
    host.show_controls({close}, 360);
    EXPECT_EQ(close->id(), ui::id_cancel);

    // command returns true here although the dialog stays open, so its return value does not tell
    // whether the dialog closed; the result and the event do.
    EXPECT_TRUE(host.command(ui::id_cancel, ui::command_focused));
    EXPECT_EQ(host.result(), ui::result_open) << "a focus notification does not close";
    EXPECT_FALSE(host.is_closed());
    EXPECT_FALSE(host.close_event().try_wait());

    static_cast<QPushButton*>(close->button())->click();
    EXPECT_EQ(host.result(), ui::id_cancel);
    EXPECT_TRUE(host.is_closed());
    EXPECT_TRUE(host.close_event().try_wait()) << "the close event is set";

    for (const int id : {ui::id_ok, ui::id_abort}) {
        // Opening again must undo both the result and the event. On the second pass nothing has
        // waited for the event of the id_ok close, so the false below is the work of
        // show_controls.
        host.show_controls({}, 360);
        EXPECT_EQ(host.result(), ui::result_open) << "show_controls opens again";
        EXPECT_FALSE(host.close_event().try_wait());
        // The list is empty here, so the id alone closes the dialog; no button with that id has to
        // exist.
        host.command(id, ui::command_clicked);
        EXPECT_EQ(host.result(), id);
    }
}

// A Close given an action gets an id of its own from 1000 up, clear of the ids that end a dialog.
// That is why a click on it runs the action and leaves the host open.
TEST(Host, ClosesWithActionsTakeTheirOwnIdsAndRunTheirOwnAction)
{
    ui::control_host host;
    std::vector<int> ran;
    auto first = std::make_shared<ui::Close>(host, [&] { ran.push_back(1); }, "&One");
    auto second = std::make_shared<ui::Close>(host, [&] { ran.push_back(2); }, "&Two");
    EXPECT_NE(first->id(), second->id());
    EXPECT_GE(first->id(), 1000);
    host.show_controls({first, second}, 360);
    static_cast<QPushButton*>(second->button())->click();
    static_cast<QPushButton*>(first->button())->click();
    // The second button was clicked first, so the order 2, 1 shows that each id leads to its own
    // action.
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
    EXPECT_FALSE(host.is_closed()) << "an action does not close the dialog";

    // The argument is the host's own list, so it is being replaced while it is read. A button
    // pointer taken before show_controls must not be used after it, since the widget is gone.
    host.show_controls(host.controls(), 360);
    EXPECT_EQ(first->button(), nullptr) << "replacing the list with itself destroys the windows first";

    // Binding needs a shared pointer to the control, and one on the stack has no owner, so bind
    // throws. Create controls with make_shared before they are shown.
    ui::Close unowned(host);
    EXPECT_THROW(unowned.bind(host), std::bad_weak_ptr);
}

// The page is the host's height of 400. One wheel step of 120 moves the content by 60, and the
// offset stays between 0 and the content height less the page.
TEST(Host, WheelScrollsHalfTheDeltaWithinTheContent)
{
    ui::control_host host;
    host.resize(300, 400);
    host.show();
    ui::control_list blocks;
    for (int i = 0; i < 10; ++i)
        blocks.push_back(std::make_shared<block>(pix::sizei{100, 96}));
    host.show_controls(blocks, 300);
    // Eight at the top, then ten blocks of 96 with 4 after each: 8 + 10 * 100 = 1008.
    ASSERT_EQ(host.content_height(), 1008);
    const auto wheel = [&](int delta) {
        // The delta goes in as the angle delta, with an empty pixel delta. A negative value turns
        // the wheel towards the user and raises the offset.
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&host, &event);
    };
    wheel(-120);
    EXPECT_EQ(host.scroll_offset(), 60);
    EXPECT_EQ(host.paint_offset().y(), 60);
    // This would move by 120 from an offset of 60, so it has to stop at 0.
    wheel(240);
    EXPECT_EQ(host.scroll_offset(), 0) << "never above the top";
    // Twenty steps ask for 1200, well past the limit of 608.
    for (int i = 0; i < 20; ++i)
        wheel(-120);
    EXPECT_EQ(host.scroll_offset(), 1008 - 400) << "never beyond the end";

    // Block 5 starts at 8 + 5 * 100 = 508, so the offset becomes 476, inside the limit of 608.
    // Bounds are in content coordinates and do not move with the scrolling.
    host.scroll_to_control(*blocks[5]);
    EXPECT_EQ(host.scroll_offset(), blocks[5]->bounds().top - 32) << "32 below the top of the page";
    // There is no relayout here, so the block still has its old bounds; its hidden state alone
    // must stop the scroll.
    blocks[2]->set_visible(false);
    host.scroll_to_control(*blocks[2]);
    EXPECT_EQ(host.scroll_offset(), blocks[5]->bounds().top - 32) << "a hidden control is not scrolled to";
    const auto stranger = std::make_shared<block>(pix::sizei{100, 96});
    host.scroll_to_control(*stranger);
    EXPECT_EQ(host.scroll_offset(), blocks[5]->bounds().top - 32) << "nor one of another list";

    // With 8 + 388 + 4 the content is exactly the page of 400, which leaves a scroll range of 0.
    host.show_controls({std::make_shared<block>(pix::sizei{100, 388})}, 300);
    ASSERT_EQ(host.content_height(), 400);
    wheel(-120);
    EXPECT_EQ(host.scroll_offset(), 0) << "content equal to the page does not scroll";
}

// Each case opens its own pop-up over the same main window and sends one key. Escape gives 2
// wherever the focus is. Enter clicks a focused push button, and otherwise confirms with 1, also
// on a radio button or check box, whose choice must not change.
TEST(Popup, EscapeEnterAndKeyHandlers)
{
    const te::app_context context{std::make_unique<platform::null_secret_backend>()};
    QWidget main_window;
    main_window.resize(800, 600);
    main_window.show();
    enum focused { none, close_button, radio_button, check_box };
    struct key_case {
        const char* what;
        focused with;
        int key;
        int result;
    };
    for (const auto& c : std::vector<key_case>{
             {"Escape closes with 2", none, Qt::Key_Escape, 2},
             {"Escape with a button focused", close_button, Qt::Key_Escape, 2},
             {"Escape with a radio button focused", radio_button, Qt::Key_Escape, 2},
             {"Enter clicks the focused Close", close_button, Qt::Key_Return, 2},
             {"Enter without a button confirms", none, Qt::Key_Return, 1},
             {"keypad Enter likewise", none, Qt::Key_Enter, 1},
             {"Enter on a radio button confirms", radio_button, Qt::Key_Return, 1},
             {"Enter on a check box confirms", check_box, Qt::Key_Return, 1},
         }) {
        // The pop-up lives for one pass of the loop; its end enables the main window again, which
        // is checked after the last case.
        ui::messge_popup popup(context, &main_window);
        bool chosen = true;
        ui::control_list controls{std::make_shared<ui::Label>(popup.host(), "Text")};
        if (c.with == close_button)
            controls.push_back(std::make_shared<ui::Close>(popup.host()));
        if (c.with == radio_button || c.with == check_box)
            controls.push_back(std::make_shared<ui::Check>(popup.host(), "Choice", chosen, c.with == radio_button, false));
        popup.show_controls(controls, 360);
        EXPECT_FALSE(main_window.isEnabled()) << c.what;
        // The focused child gets the key as it would from the keyboard. With only a label there is
        // no focused widget, and the pop-up takes the key directly.
        press(popup.focusWidget() ? popup.focusWidget() : &popup, c.key);
        EXPECT_TRUE(popup.host().is_closed()) << c.what;
        EXPECT_EQ(popup.host().result(), c.result) << c.what;
        EXPECT_TRUE(chosen) << c.what << ": the choice stays as it was";
    }
    EXPECT_TRUE(main_window.isEnabled());

    ui::messge_popup popup(context, &main_window);
    popup.show_controls({std::make_shared<ui::Label>(popup.host(), "Text")}, 360);
    // Handlers are asked before the default keys; returning true uses the key up, so this Return
    // does not reach the confirming step.
    popup.host().add_key_handler([](const QKeyEvent& key) { return key.key() == Qt::Key_Return; });
    press(&popup, Qt::Key_Return);
    EXPECT_FALSE(popup.host().is_closed()) << "a key handler that takes the key keeps the dialog open";
}

// The pop-up takes its height from the content plus 4, so there is nothing to scroll. The close
// box belongs to the pop-up and not to the list passed in, and has to be found by its object name.
TEST(Popup, IsAsTallAsItsContentAndTheCloseBoxCancels)
{
    const te::app_context context{std::make_unique<platform::null_secret_backend>()};
    ui::messge_popup popup(context);
    popup.show_controls({std::make_shared<ui::Title>(popup.host(), 7, "Title"),
                         std::make_shared<ui::Label>(popup.host(), long_text),
                         std::make_shared<ui::Busy>(popup.host(), 3, "Working")},
                        400);
    EXPECT_EQ(popup.width(), 400);
    EXPECT_EQ(popup.height(), popup.host().content_height() + 4);
    EXPECT_EQ(popup.host().paint_offset(), QPoint(0, 0)) << "a pop-up never scrolls";
    auto* box = popup.host().findChild<ui::toolbar*>(QStringLiteral("TSVR_CLOSEBOX"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisibleTo(&popup));
    // Its left edge is the width of 400 less the box's 24 and the margin of 8, so 368.
    EXPECT_EQ(box->geometry(), QRect(400 - 24 - 8, 8, 24, 24)) << "8 from the top-right corner";
    const QPointF middle(12, 12);
    // The toolbar is worked with a real press and release at its middle, both sent to the same
    // widget. The release names the left button but reports no button as still held, as Qt does.
    QMouseEvent press(QEvent::MouseButtonPress, middle, box->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, box->mapToGlobal(middle), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
    EXPECT_EQ(popup.host().result(), ui::id_cancel);
}

// The window manager frames a pop-up after it is shown and the toolkit can
// keep an old place for its window (seen: the screen's corner while the
// pop-up stands centred). The pointer tells the true place: the screen
// point of a press on a control, or of the pointer moving over the pop-up,
// is the window system's. The combo's list must then open under the combo
// there, by a click on its arrow or by the keyboard.
TEST(Popup, AComboOpensItsListUnderItWhereThePointerShowsThePopUpStands)
{
    enum way { press_on_arrow, move_then_keys };
    // Each way needs a fresh pop-up, because the first pointer event already puts the known place
    // right.
    for (const way how : {press_on_arrow, move_then_keys}) {
        SCOPED_TRACE(how == press_on_arrow ? "a press on the arrow" : "a pointer move, then Alt+Down");
        const te::app_context context{std::make_unique<platform::null_secret_backend>()};
        QWidget main_window;
        main_window.resize(800, 600);
        main_window.show();
        ui::messge_popup popup(context, &main_window);
        std::string genre;
        auto combo =
            std::make_shared<ui::Combo>(popup.host(), "Genre", genre, std::vector<std::string>{"Blues", "Rock"});
        popup.show_controls({combo, std::make_shared<ui::Close>(popup.host())}, 360);
        QComboBox* box = combo->window();
        ASSERT_NE(box, nullptr);
        // This must be read before the position is falsified below, as all later expectations are
        // built on it.
        const QPoint true_place = popup.windowHandle()->position();
        // If the pop-up really stood at 0, 0, the false position would equal the true one and the
        // test would prove nothing.
        ASSERT_NE(true_place, QPoint(0, 0)) << "the pop-up is centred on the main window";
        const QPoint box_in_popup = box->mapTo(&popup, QPoint(0, 0));
        // The toolkit's stale record of where the pop-up's window is.
        popup.windowHandle()->setPosition(0, 0);
        // Lets the widgets take in the false position before any pointer event arrives.
        QApplication::processEvents();
        if (how == press_on_arrow) {
            // A point 6 in from the right edge at half height, which lies on the combo's arrow.
            const QPointF arrow(box->width() - 6, box->height() / 2);
            // The local point and the screen point disagree with the recorded window position;
            // that difference is what tells the pop-up where it really stands.
            QMouseEvent press(QEvent::MouseButtonPress, arrow, QPointF(true_place + box_in_popup) + arrow,
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        } else {
            const QPointF inside(20, 20);
            QMouseEvent move(QEvent::MouseMove, inside, QPointF(true_place) + inside, Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            // The move goes to the native window and not to the combo, so it can correct the place
            // without opening the list. Alt+Down, which carries no position, then opens it.
            QApplication::sendEvent(popup.windowHandle(), &move);
            QKeyEvent keys(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
            QApplication::sendEvent(box, &keys);
        }
        // The view sits inside a top-level container of its own, whose geometry is in screen
        // coordinates and can be compared with the combo's true place.
        QWidget* list = box->view()->window();
        ASSERT_TRUE(list->isVisible());
        const QRect under(true_place + box_in_popup, box->size());
        EXPECT_EQ(list->geometry().left(), under.left()) << "the list is aligned with the combo where the user sees it";
        // A style may lay the list over the combo or just below it, so the top is allowed anywhere
        // from the combo's top to 4 past its bottom.
        EXPECT_GE(list->geometry().top(), under.top());
        EXPECT_LE(list->geometry().top(), under.bottom() + 4);
        EXPECT_EQ(box->mapToGlobal(QPoint(0, 0)), under.topLeft()) << "the pop-up's place is known again";
        box->hidePopup();
    }
}

// The timers Qt keeps for `object`.
int dialog_timers_of(QObject& object)
{
    // Only timers registered on the object itself are counted, not those of its children, and only
    // in the calling thread's dispatcher.
    return static_cast<int>(QAbstractEventDispatcher::instance()->registeredTimers(&object).size());
}

// One pop-up goes through three lists, so the count must rise when a Busy arrives and fall again
// when the list is replaced, without the pop-up being closed.
TEST(ControlHost, SetsATimerOnlyWhileAControlAsksForOne)
{
    const te::app_context context{std::make_unique<platform::null_secret_backend>()};
    ui::messge_popup popup(context);
    popup.show_controls({std::make_shared<ui::Label>(popup.host(), "Nothing moves here")}, 360);
    EXPECT_EQ(dialog_timers_of(popup.host()), 0) << "an idle dialog never wakes";

    popup.show_controls({std::make_shared<ui::Busy>(popup.host(), 3, "Working")}, 360);
    EXPECT_EQ(dialog_timers_of(popup.host()), 1) << "the busy bar moves on the timer";

    popup.show_controls({std::make_shared<ui::Label>(popup.host(), "Done")}, 360);
    EXPECT_EQ(dialog_timers_of(popup.host()), 0) << "its timer goes with it";
}

// message_box runs its own event loop and returns only after the dialog is closed, so the click
// that closes it has to be queued beforehand.
TEST(MessageBox, ReturnsAfterCloseAndReenablesTheMainWindow)
{
    const te::app_context context{std::make_unique<platform::null_secret_backend>()};
    QWidget main_window;
    main_window.resize(800, 600);
    auto* drawing = new QWidget(&main_window);
    drawing->setObjectName(QStringLiteral("TSVR_RENDER"));
    drawing->setFocusPolicy(Qt::StrongFocus);
    main_window.show();
    bool disabled_while_open = false;
    bool clicked = false;
    // A zero timer fires once message_box is processing events, when the dialog is already up. The
    // captured locals outlive it, since the call returns only after the click.
    QTimer::singleShot(0, [&] {
        disabled_while_open = !main_window.isEnabled();
        // The pop-up is created inside message_box, so the test has no pointer to it and looks
        // through the top-level widgets; the cast passes over the main window.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* popup = dynamic_cast<ui::messge_popup*>(top);
            if (!popup || !popup->isVisible())
                continue;
            // The button's text includes its mnemonic sign, so the comparison must include it too.
            for (auto* button : popup->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("&Close")) {
                    button->click();
                    clicked = true;
                }
        }
    });
    ui::message_box(context, &main_window, "Could not save", "The disk is full.");
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(disabled_while_open);
    EXPECT_TRUE(main_window.isEnabled());
    // focusWidget remembers the focus inside the window even while the window is not active, so
    // this holds offscreen.
    EXPECT_EQ(main_window.focusWidget(), drawing) << "the drawing window has the keyboard again";
}

}  // namespace
