// tests/render/render_window_test.cpp: how the render window hands input to
// the view and the tool, and what it paints without OpenGL. Runs on the
// offscreen platform; the window is made without OpenGL.
#include "render/render_window.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include <string>
#include <vector>

namespace {

// A tool that logs its calls.
class logging_tool final : public render::window_tool_i {
public:
    // Keeps a reference to the caller's log, so the log must outlive the tool. Sharing one log
    // with the view puts the calls of both in a single order that the tests can compare.
    explicit logging_tool(std::vector<std::string>& log) : m_log(log) {}
    void begin(QPoint, render::key_modifiers) override { m_log.push_back("tool begin"); }
    QCursor cursor() const override { return Qt::CrossCursor; }
    void render(render::canvas&) override {}
    void drag(QPoint) override { m_log.push_back("tool drag"); }
    void end(QPoint, render::key_modifiers) override { m_log.push_back("tool end"); }
    void cancel() override { m_log.push_back("tool cancel"); }

private:
    std::vector<std::string>& m_log;
};

// A view that logs its calls; presses left of x = 100 start its tool.
class logging_view final : public render::null_window_view {
public:
    // The edge itself belongs to the view: x = 99 gives the tool and x = 100 gives none.
    render::window_tool_i* tool_at(QPoint p) override { return p.x() < 100 ? &tool : nullptr; }
    void on_mouse_down(QPoint, render::key_modifiers) override { log.push_back("down"); }
    void on_mouse_up(QPoint, render::key_modifiers) override { log.push_back("up"); }
    void on_double_click(QPoint, render::key_modifiers) override { log.push_back("double"); }
    void on_mouse_move(QPoint, render::key_modifiers) override { log.push_back("move"); }
    void on_mouse_leave() override { log.push_back("leave"); }
    void on_mouse_wheel(QPoint, int delta, render::key_modifiers m) override
    {
        log.push_back("wheel " + std::to_string(delta) + (m.control ? " ctrl" : ""));
    }
    void on_key_down(int key, render::key_modifiers) override { log.push_back("key " + std::to_string(key)); }
    void on_xbutton_up(int button, render::key_modifiers) override { log.push_back("x" + std::to_string(button)); }
    void on_command(int id, int code) override
    {
        // Both numbers are written in decimal, so a code of 0x300 shows as 768 in the log.
        log.push_back("command " + std::to_string(id) + " " + std::to_string(code));
    }
    Qt::DropAction drag_enter(const QMimeData& data, render::key_modifiers, QPoint point,
                              Qt::DropActions offered) override
    {
        log.push_back("enter " + data.text().toStdString() + " at " + std::to_string(point.x()));
        // Accepts nothing but a copy. A drag that offers a move alone gets IgnoreAction, though
        // its entry is still logged.
        return offered.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
    }

    // Must stay above tool: members are set up in the order they are declared, and tool takes a
    // reference to this log.
    std::vector<std::string> log;
    logging_tool tool{log};
};

class RenderWindow : public testing::Test {
protected:
    // The probe answers that there is no OpenGL, which wins over use_gpu being true, so the window
    // falls back to painting without it.
    RenderWindow() : m_window(m_state, m_animate, render::opengl_probe::answered(false), /*use_gpu=*/true)
    {
        m_window.resize(400, 300);
        m_window.set_view(&m_view);
    }

    // Sends the event straight to the window and returns once it has been handled, so the log can
    // be checked on the next line. A release reports no button held; every other type reports the
    // given button as held, even a move with no press before it.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, m_window.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&m_window, &event);
    }

    // The angle is in Qt's units, where one notch of a common wheel is 120; a positive angle turns
    // away from the user.
    void wheel(int notch_angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, notch_angle), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&m_window, &event);
    }

    void key(int qt_key)
    {
        QKeyEvent event(QEvent::KeyPress, qt_key, Qt::NoModifier);
        QApplication::sendEvent(&m_window, &event);
    }

    render::null_window_state m_state;
    std::atomic<bool> m_animate{true};
    logging_view m_view;
    // Declared last, so it is built after the state, flag and view it works with and destroyed
    // before them.
    render::render_window m_window;
};

TEST_F(RenderWindow, WheelNotchesReachTheViewHalved)
{
    wheel(120);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"wheel 60", "wheel -60 ctrl"}));
}

// A pop-up disables the main window and with it the drawing window, whose
// view then hears no more of the pointer until it is enabled again: what
// the pointer lit (an item drawn enlarged, a lit button) goes as though the
// pointer had left, rather than stay beside the pop-up.
TEST_F(RenderWindow, DisablingTheWindowIsALeaveForTheView)
{
    QWidget frame;
    // Disabling a widget disables its children, so the frame stands in for the main window. The
    // move at x = 200 is outside the tool's area and goes to the view.
    m_window.setParent(&frame);
    mouse(QEvent::MouseMove, {200, 50});
    frame.setEnabled(false);
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"move", "leave"}));
    frame.setEnabled(true);
    EXPECT_EQ(m_view.log.size(), 2u) << "enabling lights nothing: the next move does";
    // Must come before frame goes out of scope: a QWidget deletes its children, and m_window is a
    // member of the fixture, not an object made with new.
    m_window.setParent(nullptr);
}

// Hidden, the pointer is a blank cursor that moves over a tool's place do
// not replace; shown again it is the arrow until a move chooses the cursor
// of its place.
TEST_F(RenderWindow, AHiddenPointerStaysBlankOverToolsUntilShownAgain)
{
    mouse(QEvent::MouseMove, {50, 50});
    ASSERT_EQ(m_window.cursor().shape(), Qt::CrossCursor) << "the tool's cursor over its place";
    m_window.set_pointer_shown(false);
    EXPECT_FALSE(m_window.pointer_shown());
    EXPECT_EQ(m_window.cursor().shape(), Qt::BlankCursor);
    // The point is still inside the tool's area, so choosing a cursor here would bring the cross
    // back.
    mouse(QEvent::MouseMove, {60, 50});
    EXPECT_EQ(m_window.cursor().shape(), Qt::BlankCursor) << "a move while hidden chooses no cursor";
    m_window.set_pointer_shown(true);
    EXPECT_EQ(m_window.cursor().shape(), Qt::ArrowCursor);
    mouse(QEvent::MouseMove, {70, 50});
    EXPECT_EQ(m_window.cursor().shape(), Qt::CrossCursor);
}

TEST_F(RenderWindow, ToolHoldsThePointerUntilRelease)
{
    mouse(QEvent::MouseButtonPress, {50, 50});
    mouse(QEvent::MouseMove, {200, 50});  // goes to the tool though outside its area
    mouse(QEvent::MouseButtonRelease, {200, 50});
    mouse(QEvent::MouseMove, {200, 60});
    // The press picks the receiver for the whole gesture. The view hears neither down nor up, and
    // gets the pointer back with the first move after the release.
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"tool begin", "tool drag", "tool end", "move"}));
}

TEST_F(RenderWindow, DoubleClickCancelsTheToolAndSkipsTheView)
{
    mouse(QEvent::MouseButtonPress, {50, 50});
    mouse(QEvent::MouseButtonDblClick, {50, 50});
    // The cancel has already let go of the tool, and the view was not told of a press, so this
    // release goes to nobody.
    mouse(QEvent::MouseButtonRelease, {50, 50});
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"tool begin", "tool cancel"}));
}

TEST_F(RenderWindow, ReleaseReachesTheViewOnlyAfterItsPress)
{
    mouse(QEvent::MouseButtonRelease, {200, 50});  // the press happened elsewhere
    EXPECT_TRUE(m_view.log.empty());
    mouse(QEvent::MouseButtonPress, {200, 50});
    mouse(QEvent::MouseButtonRelease, {200, 50});
    // The first release used up the press, so this second one is dropped. The double click after
    // it needs no press and is passed on.
    mouse(QEvent::MouseButtonRelease, {200, 50});
    mouse(QEvent::MouseButtonDblClick, {200, 50});
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"down", "up", "double"}));
}

TEST_F(RenderWindow, ExtraButtonsReportTheirNumber)
{
    // Unlike the left button, the extra buttons are reported on release without a press before it.
    mouse(QEvent::MouseButtonRelease, {200, 50}, Qt::BackButton);
    mouse(QEvent::MouseButtonRelease, {200, 50}, Qt::ForwardButton);
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"x1", "x2"}));
}

TEST_F(RenderWindow, ChildCommandsReachTheViewAndChildrenTakeTheDialogColours)
{
    m_window.command(1005, 0);
    m_window.command(1005, 0x300);
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"command 1005 0", "command 1005 768"}));

    // The edit is a child of the window, which deletes it. The colours are checked right after it
    // is made, so they must be in place without a show or a pass of the event loop.
    auto* edit = new QLineEdit(&m_window);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0xAA, 0xAA, 0xAA)) << "edits too: theme colour 11";
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(0x22, 0x22, 0x22));
}

TEST_F(RenderWindow, KeysNeedTheViewsFocusAndArriveAsVirtualKeys)
{
    key(Qt::Key_Left);
    EXPECT_TRUE(m_view.log.empty());
    m_view.set_focus(true);
    key(Qt::Key_Left);
    key(Qt::Key_A);
    key(Qt::Key_F5);
    // The codes are Windows virtual keys, not Qt's: 37 is the left arrow, 65 is A and 116 is F5.
    // The first press, sent before the view had focus, is missing from the log.
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"key 37", "key 65", "key 116"}));
}

TEST_F(RenderWindow, DragsReachTheViewWhichChoosesTheAction)
{
    QMimeData data;
    data.setText(QStringLiteral("photo"));
    // The event keeps a pointer to data and does not own it, so data has to live until both events
    // are sent.
    QDragEnterEvent copy(QPoint(120, 40), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_window, &copy);
    EXPECT_TRUE(copy.isAccepted());
    EXPECT_EQ(copy.dropAction(), Qt::CopyAction);

    QDragEnterEvent move_only(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_window, &move_only);
    EXPECT_FALSE(move_only.isAccepted()) << "the view refused it";
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"enter photo at 120", "enter photo at 5"}));
}

TEST_F(RenderWindow, WithoutOpenGlPaintsTheExplanation)
{
    EXPECT_FALSE(m_window.draws_with_gpu());
    // grab() paints the window into a pixmap without showing it on a screen.
    const QImage shot = m_window.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(400, 300));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0x77, 0x77, 0x77));
    int dark = 0;
    // Both start at the opposite end, so the first dark pixel sets them both. If there were none,
    // bottom - top would be -300 and the check on the height would fail.
    int top = 300, bottom = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (qGray(shot.pixel(x, y)) < 60) {
                ++dark;
                top = std::min(top, y), bottom = std::max(bottom, y);
                // The ground is 0x77, grey 119, so pixels below 60 belong to the text. All of them
                // must keep a margin of 32 on the left and right.
                EXPECT_GE(x, 32);
                EXPECT_LT(x, 400 - 32);
            }
    EXPECT_GT(dark, 300) << "the text is drawn";
    EXPECT_GT(bottom - top, 2 * 24) << "wrapped over several lines";
    EXPECT_NEAR((top + bottom) / 2, 150, 20) << "the block is centred";
}

struct extent_case {
    int width, height, extent;
};

TEST(Vignette, ExtentFollowsTheSmallerSide)
{
    // The extent is half the smaller side, rounded down, and at most 96. 400 x 191 gives 191 / 2 =
    // 95 and 192 just reaches the limit; 1920 x 1080 would give 540 and is held at 96. 150 x 600
    // shows that the width can be the side that decides.
    const extent_case cases[] = {
        {400, 150, 75}, {100, 150, 50}, {400, 191, 95}, {400, 192, 96}, {150, 600, 75}, {1920, 1080, 96},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render::vignette_extent(c.width, c.height), c.extent) << c.width << " x " << c.height;
}

}  // namespace
