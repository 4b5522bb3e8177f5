// tests/views/view_base_test.cpp: a view built on view_base, driven through
// the render window as the user drives it: which events reach the view,
// which reach the tool holding the pointer, and what a view that
// overrides almost nothing does. Offscreen platform, no OpenGL.
#include "views/view_base.h"

#include "render/render_window.h"
#include "views/view_tool.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <string>
#include <vector>

namespace {

// Writes a point as "x,y", so {50, 40} becomes "50,40" and a logged call can be compared with a
// plain string.
std::string at(pix::pointi p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Counts the repaint requests.
class counting_host final : public te::null_view_host {
public:
    void request_repaint() override { ++repaints; }
    int repaints = 0;
};

// A splitter-like tool that logs its calls.
class logging_tool final : public te::view_tool {
public:
    explicit logging_tool(std::vector<std::string>& log) : m_log(log) {}
    void begin(pix::pointi p, te::key_state keys) override
    {
        // The base call must stay beside the log entry: a test reads start_point() after the
        // press, and nothing in this class sets it.
        view_tool::begin(p, keys);
        m_log.push_back("tool begin " + at(p));
    }
    te::cursor_kind cursor() const override { return te::cursor_kind::size_we; }
    void drag(pix::pointi p) override { m_log.push_back("tool drag " + at(p)); }
    void end(pix::pointi p, te::key_state) override { m_log.push_back("tool end " + at(p)); }
    void cancel() override { m_log.push_back("tool cancel"); }

private:
    // Refers to the owning view's list, so tool and view calls land in one sequence and a test can
    // check their order across both.
    std::vector<std::string>& m_log;
};

// Logs what reaches it; presses left of x = 100 start its tool; takes
// copies when they are offered.
class logging_view final : public te::view_base {
public:
    using view_base::view_base;
    void activate(const pix::recti&) override {}
    void deactivate() override {}
    // Draws nothing and only keeps the pointer it was given, so a test can tell which tool, if
    // any, held the pointer at the last paint.
    void render(render::canvas&, te::view_tool* captured) override { rendered_with = captured; }
    // The limit is exclusive: x = 99 gives the tool, x = 100 gives null and leaves the press to
    // the view.
    te::view_tool* tool_at(pix::pointi p) override { return p.x < 100 ? &tool : nullptr; }
    te::cursor_kind cursor_at(pix::pointi) override { return te::cursor_kind::hand; }
    // Returns true for every key, so the result of key_down tells whether the key got this far or
    // was refused earlier for want of focus.
    bool on_key_down(int key, te::key_state keys) override
    {
        log.push_back("key " + std::to_string(key) + (keys.shift ? " shift" : ""));
        return true;
    }
    void on_mouse_down(pix::pointi p, te::key_state keys) override
    {
        log.push_back("down " + at(p) + (keys.control ? " ctrl" : ""));
    }
    void on_mouse_up(pix::pointi p, te::key_state) override { log.push_back("up " + at(p)); }
    void on_mouse_move(pix::pointi p, te::key_state) override { log.push_back("move " + at(p)); }
    void on_double_click(pix::pointi p, te::key_state) override { log.push_back("double " + at(p)); }
    int drag_enter(const QMimeData&, te::key_state, pix::pointi p, int offered) override
    {
        log.push_back("enter " + at(p));
        // Masks the offer down to copy: copy and move offered together give copy, while move alone
        // gives 0, which refuses the drop.
        return offered & te::drop_copy;
    }

    // Declared before the tool, which holds a reference to it, so the list is constructed first
    // and destroyed last.
    std::vector<std::string> log;
    logging_tool tool{log};
    te::view_tool* rendered_with = nullptr;
};

// Overrides only what every view must.
class bare_view final : public te::view_base {
public:
    using view_base::view_base;
    void activate(const pix::recti&) override {}
    void deactivate() override {}
    void render(render::canvas&, te::view_tool*) override {}
};

// Puts a view into a real render window and feeds that window synthetic Qt events. Delivery is
// synchronous, so a test can check the view's log straight after each call without running an
// event loop.
class ViewInput : public testing::Test {
protected:
    ViewInput() : m_window(m_state, m_animate, render::opengl_probe::answered(false), /*use_gpu=*/true)
    {
        m_window.resize(400, 300);
    }

    void show(te::view_base& view) { m_window.set_view(&view.window_view()); }

    void mouse(QEvent::Type type, QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A release reports no button held, since the button is already up by then. Other types,
        // plain moves included, report the left button as held, so what a move does here depends
        // on the earlier press and not on its button state.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, m_window.mapToGlobal(p), Qt::LeftButton, held, modifiers);
        QApplication::sendEvent(&m_window, &event);
    }

    // Sends the key straight to the window, bypassing Qt's choice of focus widget; what decides
    // whether the view gets it is the focus set through window_view().
    void key(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, qt_key, modifiers);
        QApplication::sendEvent(&m_window, &event);
    }

    // This and the animation flag stand before the window because members are initialised in
    // declaration order and the window's constructor is given both.
    render::null_window_state m_state;
    std::atomic<bool> m_animate{true};
    render::render_window m_window;
    counting_host m_host;
};

TEST_F(ViewInput, ToolHoldsThePointerFromPressToRelease)
{
    logging_view view(m_host);
    show(view);
    mouse(QEvent::MouseButtonPress, {50, 40});
    EXPECT_EQ(m_window.cursor().shape(), Qt::SizeHorCursor) << "the tool's cursor";
    EXPECT_EQ(view.tool.start_point(), (pix::pointi{50, 40}));
    mouse(QEvent::MouseMove, {250, 40});  // outside the tool's area: still the tool's
    m_window.paint_frame();
    EXPECT_EQ(view.rendered_with, &view.tool) << "the view draws knowing its captured tool";
    mouse(QEvent::MouseButtonRelease, {250, 45});
    mouse(QEvent::MouseMove, {260, 45});
    m_window.paint_frame();
    // The release ended the capture, so this paint passes null and overwrites the tool pointer
    // stored by the earlier one.
    EXPECT_EQ(view.rendered_with, nullptr);
    EXPECT_EQ(view.log, (std::vector<std::string>{"tool begin 50,40", "tool drag 250,40", "tool end 250,45",
                                                  "move 260,45"}))
        << "no view move while captured, and no mouse-up for a press the view never had";
}

TEST_F(ViewInput, DoubleClickCancelsTheToolInsteadOfReachingTheView)
{
    logging_view view(m_host);
    show(view);
    mouse(QEvent::MouseButtonPress, {50, 40});
    mouse(QEvent::MouseButtonDblClick, {50, 40});
    // Adds no entry: the tool was already cancelled, and the view never had a press that this
    // release could complete.
    mouse(QEvent::MouseButtonRelease, {50, 40});
    mouse(QEvent::MouseButtonDblClick, {200, 40});  // no tool now: the view's
    EXPECT_EQ(view.log, (std::vector<std::string>{"tool begin 50,40", "tool cancel", "double 200,40"}));
}

// One press allows one release. The release before the press and the second one after it are both
// dropped, leaving a single down and up pair.
TEST_F(ViewInput, ReleaseReachesTheViewOnlyAfterItsOwnPress)
{
    logging_view view(m_host);
    show(view);
    mouse(QEvent::MouseButtonRelease, {200, 40});
    mouse(QEvent::MouseButtonPress, {200, 40}, Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, {210, 40});
    mouse(QEvent::MouseButtonRelease, {220, 40});
    EXPECT_EQ(view.log, (std::vector<std::string>{"down 200,40 ctrl", "up 210,40"}));
}

TEST_F(ViewInput, KeysReachTheViewOnlyWhileFocused)
{
    logging_view view(m_host);
    show(view);
    key(Qt::Key_Down);
    // Calls the view directly, without the window, to show that the focus check also covers this
    // second route.
    EXPECT_FALSE(view.key_down(0x28, {})) << "the frame's offer is refused too";
    EXPECT_TRUE(view.log.empty());

    view.window_view().set_focus(true);
    EXPECT_TRUE(view.has_focus());
    EXPECT_EQ(m_host.repaints, 1) << "a focus change repaints";
    // The window translates the Qt key before handing it on: Key_Down arrives as 40, the same code
    // as the 0x28 passed directly above.
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(view.key_down(0x0D, {}));

    view.window_view().set_focus(false);
    key(Qt::Key_Up);
    EXPECT_EQ(view.log, (std::vector<std::string>{"key 40 shift", "key 13"}));
}

TEST_F(ViewInput, ViewChoosesCursorAndDropEffect)
{
    logging_view view(m_host);
    show(view);
    mouse(QEvent::MouseMove, {200, 40});
    EXPECT_EQ(m_window.cursor().shape(), Qt::PointingHandCursor);
    mouse(QEvent::MouseMove, {20, 40});
    EXPECT_EQ(m_window.cursor().shape(), Qt::SizeHorCursor) << "over a tool: the tool's cursor";

    QMimeData data;
    QDragEnterEvent enter(QPoint(120, 30), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    // With only a move on offer the view's mask yields 0, so the event stays unaccepted.
    QDragEnterEvent move_only(QPoint(120, 30), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_window, &move_only);
    EXPECT_FALSE(move_only.isAccepted());
}

TEST_F(ViewInput, BareViewIgnoresEverythingAndShowsTheArrow)
{
    bare_view view(m_host);
    show(view);
    mouse(QEvent::MouseMove, {20, 20});
    mouse(QEvent::MouseButtonPress, {20, 20});
    mouse(QEvent::MouseButtonRelease, {20, 20});
    mouse(QEvent::MouseButtonDblClick, {20, 20});
    // Focus is given first so that the refusal below comes from the default key handler and not
    // from the focus check.
    view.window_view().set_focus(true);
    key(Qt::Key_Return);
    EXPECT_FALSE(view.key_down(0x0D, {}));
    EXPECT_EQ(m_window.cursor().shape(), Qt::ArrowCursor);

    QMimeData data;
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_window, &enter);
    EXPECT_FALSE(enter.isAccepted()) << "drops are refused by default";
    EXPECT_EQ(view.context_menu_id({20, 20}), 0);
    EXPECT_FALSE(view.prompt_unsaved_changes());
    EXPECT_TRUE(view.uses_render_window());
}

}  // namespace
