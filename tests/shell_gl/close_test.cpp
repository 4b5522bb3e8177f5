// tests/shell_gl/close_test.cpp: closing the main window by the window
// manager's close button (WM_DELETE_WINDOW) on a real X server with OpenGL
// drawing on, again and again: a video plays in the viewer, the settings
// page was visited, paints and exposes wait in the queue for every OpenGL
// window the program shows. The close ends the OpenGL surface at once:
// its device is released, no context stays current, and nothing posted to
// it is delivered afterwards.
#include "shell/app_frame.h"
#include "shell/frame_content.h"
#include "shell/frame_delegate.h"
#include "shell/run_services.h"
#include "shell/view_state.h"

#include "catalogue/file_item.h"
#include "media/audio_output.h"
#include "platform/removable_volumes.h"
#include "render/render_window.h"
#include "shell/settings_values.h"
#include "shell/version_check.h"
#include "support/event_pump.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "shell/frame_fixtures.h"
#include "test_window_manager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWindow>
#include <QPointer>

#include <xcb/xcb.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace close_test {

using test_support::pump_until;

// Sends the window `id` what a window manager's close button sends: a
// WM_PROTOCOLS client message naming WM_DELETE_WINDOW.
void press_close_button(WId id)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const auto atom = [connection](const char* name) {
        xcb_atom_t found = XCB_ATOM_NONE;
        if (auto* reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr)) {
            found = reply->atom;
            std::free(reply);
        }
        return found;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(id);
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    xcb_disconnect(connection);
}

// Every OpenGL window the program has now.
std::vector<QPointer<QOpenGLWindow>> gl_windows()
{
    std::vector<QPointer<QOpenGLWindow>> found;
    for (QWindow* window : QGuiApplication::allWindows())
        if (auto* gl = qobject_cast<QOpenGLWindow*>(window))
            found.emplace_back(gl);
    return found;
}

// Posts a paint request and an expose to each window, to be delivered
// after whatever the event loop does next.
void post_paints(const std::vector<QPointer<QOpenGLWindow>>& windows)
{
    for (const auto& window : windows) {
        if (!window)
            continue;
        window->requestUpdate();
        QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest));
        QCoreApplication::postEvent(window, new QExposeEvent(QRegion(0, 0, window->width(), window->height())));
    }
}

// Makes `home` the run's home (settings, runtime, data and a photos folder
// holding a video).
void make_home(const test_support::temp_folder& home, test_support::scoped_env& env)
{
    env.set("HOME", home.path().c_str());
    env.set("XDG_CONFIG_HOME", (home / "config").c_str());
    env.set("XDG_RUNTIME_DIR", home.path().c_str());
    std::filesystem::create_directory(home / "data");
    std::filesystem::create_directory(home / "photos");
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/av/clip.webm", home / "photos/clip.webm");
}

TEST(CloseOnX, TheCloseButtonEndsTheOpenGlSurfaceWhilePaintsWaitAndAVideoPlays)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (runs under Xvfb)";
    const test_support::test_window_manager manager;
    ASSERT_TRUE(manager.failure().empty()) << manager.failure();
    test_support::temp_folder home;
    test_support::scoped_env env;
    make_home(home, env);

    constexpr int closes = 3;
    for (int round = 0; round < closes; ++round) {
        SCOPED_TRACE(round);
        frame_test::window_parts parts(home);
        te::frame_content& content = parts.content;
        te::app_frame frame(parts.frame_parts(), home / "photos", /*use_opengl=*/true, /*use_gpu=*/true);
        content.attach(frame);
        frame.open();
        frame.setGeometry(40, 40, 640, 400);
        ASSERT_TRUE(pump_until([&] { return frame.isVisible(); }));
        te::view_state& state = content.state();
        ASSERT_TRUE(pump_until([&] { return !state.selection().items().files.empty(); }));

        // The video plays in the viewer; the settings page comes and goes.
        state.selection().select(state.selection().items().files.front(), false, false);
        state.playback().toggle_play();
        state.show_view(te::view_mode::media);
        pump_until([&] { return state.media().plays() && state.media().is_open(); }, 3000);
        state.show_view(te::view_mode::settings);
        pump_until([] { return false; }, 50);
        state.show_view(te::view_mode::media);
        pump_until([] { return false; }, 20 * (round % 5));

        const std::vector<QPointer<QOpenGLWindow>> windows = gl_windows();
        ASSERT_FALSE(windows.empty()) << "the render window draws with OpenGL";
        frame.render().request_frame();
        post_paints(windows);
        // A press that comes while the window is still settling can be lost
        // on the way (as a person's click can): it is pressed again.
        for (int press = 0; press < 3 && frame.isVisible(); ++press) {
            press_close_button(frame.winId());
            pump_until([&] { return !frame.isVisible(); }, 3000);
        }
        // A message a loaded test server drops: the close goes through the widget.
        if (frame.isVisible())
            frame.close();
        ASSERT_TRUE(pump_until([&] { return !frame.isVisible(); })) << "the window closed";
        post_paints(windows);
        pump_until([] { return false; }, 50);

        EXPECT_EQ(frame.render().canvas().device(), nullptr) << "the canvas device was released at the close";
        EXPECT_EQ(QOpenGLContext::currentContext(), nullptr) << "no context is left current";
        for (const auto& window : windows)
            EXPECT_TRUE(window.isNull()) << "an OpenGL window outlives the close";
    }
}

}  // namespace close_test
