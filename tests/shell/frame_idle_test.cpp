// Tests of the main window at rest and under a pop-up (offscreen, no
// OpenGL; the render window's canvas records its frames): after the idle
// time the pointer hides over the render window and the controls fade,
// also over a still photo in full screen, and the window then sleeps; the
// next move shows the pointer at once. A pop-up dims the drawing and its
// close lights it again; full-screen media sits on the dark strip; a new
// folder is saved as the start place at once; Back and Forward past the
// ends of the history beep (tests/browsing).
#include "shell/app_frame.h"
#include "shell/frame_content.h"
#include "shell/frame_delegate.h"
#include "shell/run_services.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

#include "media/audio_output.h"
#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "platform/virtual_keys.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "render/render_window.h"
#include "shell/settings_values.h"
#include "shell/version_check.h"
#include "frame_fixtures.h"
#include "support/event_pump.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "ui/message_popup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

using test_support::pump_until;

// The idle time (5 s) with room for a loaded machine.
constexpr int idle_wait_ms = 20'000;

// The highest alpha of the vertices at the canvas's top-left corner drawn
// with `shader` in the grey `level` (0 black, 1 white); `none` when no
// such vertex is drawn.
float corner_alpha(const render::canvas& canvas, render::pixel_shader shader, float level, float none)
{
    float found = none;
    for (const auto& b : canvas.batches()) {
        if (b.shader != shader)
            continue;
        for (const auto& v : b.vertices)
            if (v.r == level && v.g == level && v.b == level && v.x == 0 && v.y == 0)
                found = std::max(found, v.a);
    }
    return found;
}

// The darkest black wash over the whole canvas, as its alpha (0: none).
float dim_alpha(const render::canvas& canvas)
{
    return corner_alpha(canvas, render::pixel_shader::colour, 0, 0);
}

// The opacity of the edge shadow at the canvas's top-left corner (its
// white texture vertex there), 0..1; -1 when none is drawn.
float edge_shadow(const render::canvas& canvas)
{
    return corner_alpha(canvas, render::pixel_shader::texture, 1, -1);
}

class FrameIdle : public frame_test::frame_fixture {
protected:
    FrameIdle()
    {
        std::filesystem::create_directories(std::filesystem::path(photos) / "inner");
        for (const char* name : {"a.jpg", "b.jpg", "inner/c.jpg"})
            std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg",
                                       std::filesystem::path(photos) / name);
    }

    // Opens `frame` on the photos folder and waits for its items.
    void open(te::app_frame& frame)
    {
        content.attach(frame);
        frame.open();
        ASSERT_TRUE(pump_until([&] { return listed() == 3; }));
    }

    std::size_t listed()
    {
        const te::item_set& items = content.state().selection().items();
        return items.folders.size() + items.files.size();
    }

    // The render window's canvas records what it draws (the frame has no
    // OpenGL surface here).
    render::canvas& recording_canvas(te::app_frame& frame)
    {
        render::canvas& canvas = frame.render().canvas();
        canvas.create_device(std::make_unique<render::recording_backend>(/*software=*/true), /*use_gpu=*/true);
        canvas.resize(400, 300);
        return canvas;
    }

    int fade(te::view_fade which) { return content.state().fade(which); }

    // A person's move of the mouse over the render window to `at`.
    static void move_to(te::app_frame& frame, QPoint at)
    {
        QMouseEvent event(QEvent::MouseMove, at, frame.render().mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&frame.render(), &event);
    }
};

// A still photo full screen: nothing plays, yet after the idle time the
// controls fade, the pointer hides and the edge shadow goes with them;
// then no timer runs. The next move brings the pointer back at once.
TEST_F(FrameIdle, OverAStillPhotoThePointerAndControlsHideAfterTheIdleTimeAndTheWindowSleeps)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    open(frame);
    render::canvas& canvas = recording_canvas(frame);
    ASSERT_TRUE(content.delegate().on_special_key(platform::vk::f11));
    ASSERT_EQ(content.state().navigation().shown_view(), te::view_mode::media);
    ASSERT_TRUE(content.state().window().full_screen());
    move_to(frame, {20, 20});
    ASSERT_TRUE(pump_until([&] { return fade(te::view_fade::controls) == 255 && fade(te::view_fade::items) == 255; }));
    frame.render().paint_frame();
    EXPECT_FLOAT_EQ(edge_shadow(canvas), 1.0f) << "the edge shadow shows with the controls";

    EXPECT_TRUE(pump_until([&] { return !frame.render().pointer_shown(); }, idle_wait_ms)) << "the pointer stays";
    EXPECT_EQ(frame.render().cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(pump_until([&] { return fade(te::view_fade::controls) == 0 && !frame.timers_running(); },
                           idle_wait_ms))
        << "controls " << fade(te::view_fade::controls) << ", timers running " << frame.timers_running();
    frame.render().paint_frame();
    EXPECT_FLOAT_EQ(edge_shadow(canvas), 0.0f) << "the edge shadow fades with the controls";

    move_to(frame, {20, 20});
    EXPECT_FALSE(frame.render().pointer_shown()) << "a move that goes nowhere is no input";
    EXPECT_EQ(content.state().fades().get(te::view_fade::controls).target, 0)
        << "a move that goes nowhere brings no controls back";
    move_to(frame, {30, 25});
    EXPECT_TRUE(frame.render().pointer_shown()) << "shown on the move itself, not a tick later";
    EXPECT_NE(frame.render().cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(content.state().fades().get(te::view_fade::controls).target, 255);
    EXPECT_TRUE(frame.timers_running());
    frame.close();
}

// While a pop-up has disabled the window the drawing is washed with black
// at 200/255; closing it lights the drawing again.
TEST_F(FrameIdle, APopupDimsTheDrawingAndItsCloseLightsItAgain)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    open(frame);
    render::canvas& canvas = recording_canvas(frame);
    ASSERT_TRUE(pump_until([&] { return !frame.timers_running(); }, idle_wait_ms));
    frame.render().paint_frame();
    EXPECT_EQ(dim_alpha(canvas), 0.0f);

    auto popup = std::make_unique<ui::messge_popup>(context, &frame);
    ASSERT_FALSE(frame.isEnabled());
    EXPECT_TRUE(pump_until([&] { return fade(te::view_fade::dim) == 200; })) << fade(te::view_fade::dim);
    frame.render().paint_frame();
    EXPECT_NEAR(dim_alpha(canvas), 200 / 255.0f, 1e-4f);
    EXPECT_TRUE(frame.render().pointer_shown()) << "the pointer shows while a pop-up is up";

    popup.reset();
    EXPECT_TRUE(pump_until([&] { return fade(te::view_fade::dim) == 0; })) << fade(te::view_fade::dim);
    frame.render().paint_frame();
    EXPECT_EQ(dim_alpha(canvas), 0.0f);
    frame.close();
}

// Without animations (a software renderer) a fade's aim jumps at once and
// no animation tick follows: the tick that aims the dimming or the
// controls asks for the frame itself, and only when an aim changed.
TEST_F(FrameIdle, WithoutAnimationsTheTickThatDimsOrLightsAsksForAFrame)
{
    context.animate = false;
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    open(frame);
    ASSERT_TRUE(pump_until([&] { return !frame.timers_running(); }, idle_wait_ms));
    platform::event& repaint = context.events.repaint;
    const auto tick_asks_for_a_frame = [&] {
        (void)repaint.try_wait();
        content.delegate().timer_tick();
        return repaint.try_wait();
    };
    EXPECT_FALSE(tick_asks_for_a_frame()) << "nothing changed";

    auto popup = std::make_unique<ui::messge_popup>(context, &frame);
    EXPECT_TRUE(tick_asks_for_a_frame());
    EXPECT_EQ(fade(te::view_fade::dim), 200);
    EXPECT_FALSE(tick_asks_for_a_frame()) << "dimmed already";
    popup.reset();
    EXPECT_TRUE(tick_asks_for_a_frame());
    EXPECT_EQ(fade(te::view_fade::dim), 0);
    frame.close();
}

// Full-screen media sits on the dark strip (theme slot 13: the bottom
// strip's free part is drawn so), the window otherwise on the light one
// (slot 11).
TEST_F(FrameIdle, FullScreenMediaSitsOnTheDarkStrip)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    open(frame);
    const QColor light(170, 170, 170), dark(51, 51, 51);
    EXPECT_EQ(frame.palette().color(QPalette::Window), light);
    ASSERT_TRUE(content.delegate().on_special_key(platform::vk::f11));
    ASSERT_TRUE(content.state().window().full_screen());
    EXPECT_EQ(frame.palette().color(QPalette::Window), dark);
    const QImage shot = frame.grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, shot.height() - 3), dark) << "the bottom strip's left end";
    ASSERT_TRUE(content.delegate().on_special_key(platform::vk::f11));
    ASSERT_FALSE(content.state().window().full_screen());
    EXPECT_EQ(frame.palette().color(QPalette::Window), light);
    frame.close();
}

// Where the user went is in the settings file as soon as the shown folder
// changes, not only at the close: a killed run starts the next one there.
// The other settings wait for the close.
TEST_F(FrameIdle, ANewFolderIsWrittenAsTheStartPlaceAtOnceWithoutTheOtherSettings)
{
    platform::registry store;
    te::app_frame frame({context, values, content.run(), content.delegate(), updates, &store}, photos, false, false);
    open(frame);
    values.volume = 321;
    content.state().recents().recent_folders.add(te::folder_path(home / "copied-to"));
    const std::string inner = photos + "/inner";
    ASSERT_TRUE(content.state().navigation().navigate(te::search_t::parse(inner)));
    ASSERT_TRUE(pump_until([&] { return listed() == 1; }));

    const platform::registry written;  // what a new run reads
    EXPECT_EQ(written.read_string(nullptr, "Address"), inner);
    EXPECT_NE(written.read_string(nullptr, "RecentsFolders").value_or("").find("copied-to"), std::string::npos)
        << "the recent lists are written with it";
    EXPECT_NE(written.read_dword(nullptr, "Volume"), std::optional<std::uint32_t>(321)) << "settings wait for the close";
    frame.close();
}

}  // namespace
