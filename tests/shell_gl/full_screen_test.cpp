// tests/shell_gl/full_screen_test.cpp: full screen of the main window on a
// real X server (Xvfb, the xcb platform) with a window manager that honours
// it (the test's own on a bare server, else the desktop's): the window
// system's full-screen state, the whole screen, and the exact place and
// size back after the second toggle and after Escape.
#include "shell/app_frame.h"
#include "shell/frame_content.h"
#include "shell/frame_hooks.h"
#include "shell/run_services.h"
#include "shell/view_state.h"

#include "media/audio_output.h"
#include "platform/removable_volumes.h"
#include "platform/virtual_keys.h"
#include "shell/settings_values.h"
#include "shell/version_check.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "test_window_manager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

namespace {

// Runs the event loop until `done` holds or `ms` milliseconds passed.
bool full_screen_pump(const std::function<bool()>& done, int ms = 10'000)
{
    const QDeadlineTimer limit(ms);
    QTimer beat;
    beat.start(20);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// "x,y wxh", for messages.
std::string place_text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

TEST(FullScreenOnX, TwiceRestoresThePlaceAndSizeAndEscapeLeavesIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (runs under Xvfb)";
    const test_support::test_window_manager manager;
    ASSERT_TRUE(manager.failure().empty()) << manager.failure();
    test_support::temp_folder home;
    test_support::scoped_env env;
    env.set("HOME", home.path().c_str());
    env.set("XDG_CONFIG_HOME", (home / "config").c_str());
    env.set("XDG_RUNTIME_DIR", home.path().c_str());
    std::filesystem::create_directory(home / "data");
    const std::string photos = home / "photos";
    std::filesystem::create_directory(photos);
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings values;
    te::fake_audio_output audio;
    platform::null_removable_volumes volumes;
    te::null_update_service updates;
    te::frame_content content{{context, values, audio, volumes, te::folder_path(home / "data")}, /*seed=*/7};

    te::app_frame frame({context, values, content.run(), content.hooks(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    frame.setGeometry(60, 50, 700, 420);
    ASSERT_TRUE(full_screen_pump([&] { return frame.isVisible(); }));
    full_screen_pump([&] { return frame.geometry() == QRect(60, 50, 700, 420); });
    const QRect before = frame.geometry();

    EXPECT_TRUE(content.hooks().on_special_key(platform::vk::f11));
    EXPECT_TRUE(content.state().window().full_screen());
    EXPECT_TRUE(frame.isFullScreen());
    const QRect screen = frame.screen()->geometry();
    EXPECT_TRUE(full_screen_pump([&] { return frame.geometry() == screen; }))
        << "it covers the screen, not " << place_text(frame.geometry());

    EXPECT_TRUE(content.hooks().on_special_key(platform::vk::f11));
    EXPECT_FALSE(frame.isFullScreen());
    EXPECT_TRUE(full_screen_pump([&] { return frame.geometry() == before; }))
        << "back at " << place_text(frame.geometry());

    EXPECT_TRUE(content.hooks().on_special_key(platform::vk::f11));
    EXPECT_TRUE(content.hooks().on_special_key(platform::vk::escape)) << "Escape leaves full screen";
    EXPECT_FALSE(frame.isFullScreen());
    EXPECT_TRUE(full_screen_pump([&] { return frame.geometry() == before; })) << place_text(frame.geometry());
    frame.close();
}

}  // namespace
