// tests/shell_gl/full_screen_test.cpp: full screen of the main window on a
// real X server (Xvfb, the xcb platform) with a window manager that honours
// it (the test's own on a bare server, else the desktop's): the window
// system's full-screen state, the whole screen, and the exact place, size
// and maximised state back after the second toggle and after Escape, also
// in a run that starts where the last one, maximised or ended in full
// screen, left the window.
#include "shell/app_frame.h"
#include "shell/frame_content.h"
#include "shell/frame_delegate.h"
#include "shell/run_services.h"
#include "shell/view_state.h"

#include "media/audio_output.h"
#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "platform/virtual_keys.h"
#include "shell/settings_values.h"
#include "shell/version_check.h"
#include "support/event_pump.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "shell/frame_fixtures.h"
#include "test_window_manager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using test_support::pump_until;

// A home of its own for a run, made the current one: settings, runtime,
// data and photos folders under a temporary folder.
struct scratch_home {
    scratch_home()
    {
        env.set("HOME", home.path().c_str());
        env.set("XDG_CONFIG_HOME", (home / "config").c_str());
        env.set("XDG_RUNTIME_DIR", home.path().c_str());
        std::filesystem::create_directory(home / "data");
        std::filesystem::create_directory(home / "photos");
    }
    test_support::temp_folder home;
    test_support::scoped_env env;
};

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
    const scratch_home scratch;
    const test_support::temp_folder& home = scratch.home;
    const std::string photos = home / "photos";
    frame_test::window_parts parts(home);
    te::frame_content& content = parts.content;
    te::app_frame frame(parts.frame_parts(), photos, false, false);
    content.attach(frame);
    frame.open();
    frame.setGeometry(60, 50, 700, 420);
    ASSERT_TRUE(pump_until([&] { return frame.isVisible(); }));
    pump_until([&] { return frame.geometry() == QRect(60, 50, 700, 420); });
    const QRect before = frame.geometry();

    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::f11));
    EXPECT_TRUE(content.state().window().full_screen());
    EXPECT_TRUE(frame.isFullScreen());
    const QRect screen = frame.screen()->geometry();
    EXPECT_TRUE(pump_until([&] { return frame.geometry() == screen; }))
        << "it covers the screen, not " << place_text(frame.geometry());

    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::f11));
    EXPECT_FALSE(frame.isFullScreen());
    EXPECT_TRUE(pump_until([&] { return frame.geometry() == before; }))
        << "back at " << place_text(frame.geometry());

    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::f11));
    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::escape)) << "Escape leaves full screen";
    EXPECT_FALSE(frame.isFullScreen());
    EXPECT_TRUE(pump_until([&] { return frame.geometry() == before; })) << place_text(frame.geometry());
    frame.close();
}

// Where the X server has the window `id` on the root window, as the user
// sees it (Qt's own idea may lag behind moves the window manager makes).
QRect x_place(WId id)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    QRect place;
    const auto window = static_cast<xcb_window_t>(id);
    if (auto* size = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr)) {
        if (auto* at = xcb_translate_coordinates_reply(
                connection, xcb_translate_coordinates(connection, window, size->root, 0, 0), nullptr)) {
            place = QRect(at->dst_x, at->dst_y, size->width, size->height);
            std::free(at);
        }
        std::free(size);
    }
    xcb_disconnect(connection);
    return place;
}

// `with`, its placement and settings read from and saved to `store`.
te::app_frame::parts with_store(te::app_frame::parts with, platform::registry& store)
{
    with.store = &store;
    return with;
}

// A frame of its own over `photos`, opened with OpenGL on (the surface
// that makes the native window anew), its placement read from and saved to
// `store`.
struct opened_frame {
    frame_test::window_parts parts;
    te::frame_content& content = parts.content;
    te::app_frame frame;

    // `place`, when not empty, is asked for as the window shows.
    opened_frame(const test_support::temp_folder& home, platform::registry& store, const QRect& place = {})
        : parts(home), frame(with_store(parts.frame_parts(), store), home / "photos", true, false)
    {
        content.attach(frame);
        frame.open();
        if (!place.isEmpty())
            frame.setGeometry(place);
    }
    ~opened_frame() { frame.close(); }

    bool press(int key) { return content.delegate().on_special_key(key); }
    // True once the window is shown as it was: `place`, maximised or not,
    // not in full screen (the window manager answers in its own time).
    bool shows(const QRect& place, bool maximized)
    {
        return pump_until([&] {
            return !frame.isFullScreen() && frame.isMaximized() == maximized && x_place(frame.winId()) == place;
        });
    }
};

struct way_back_case {
    const char* name;
    bool maximized;  // maximised before full screen, else 700 x 500 at 100, 80
    enum { same_run, after_a_restart, after_a_run_ended_in_full_screen } run;
};

class FullScreenWayBack : public testing::TestWithParam<way_back_case> {};

TEST_P(FullScreenWayBack, F11AndEscapeGiveBackThePlaceSizeAndMaximisedState)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (runs under Xvfb)";
    const way_back_case& c = GetParam();
    const test_support::test_window_manager manager;
    ASSERT_TRUE(manager.failure().empty()) << manager.failure();
    const scratch_home scratch;
    const test_support::temp_folder& home = scratch.home;
    const std::string settings_file = home / "settings.conf";

    auto store = std::make_unique<platform::registry>(settings_file);
    const QRect normal(100, 80, 700, 500);
    auto run = std::make_unique<opened_frame>(home, *store, normal);
    ASSERT_TRUE(run->shows(normal, false)) << place_text(run->frame.geometry());
    if (c.maximized) {
        run->frame.showMaximized();
        ASSERT_TRUE(pump_until([&] { return run->frame.isMaximized() && run->frame.width() > normal.width(); }));
    }
    const QRect before = x_place(run->frame.winId());
    if (c.run != way_back_case::same_run) {
        if (c.run == way_back_case::after_a_run_ended_in_full_screen) {
            EXPECT_TRUE(run->press(platform::vk::f11));
            EXPECT_TRUE(pump_until([&] { return run->frame.isFullScreen(); }));
        }
        run.reset();
        store = std::make_unique<platform::registry>(settings_file);
        run = std::make_unique<opened_frame>(home, *store);
        EXPECT_TRUE(run->shows(before, c.maximized))
            << "the next run starts at " << place_text(x_place(run->frame.winId()))
            << (run->frame.isMaximized() ? " maximised" : "") << (run->frame.isFullScreen() ? " full screen" : "");
        EXPECT_FALSE(run->content.state().window().full_screen());
    }

    for (const int leave : {platform::vk::f11, platform::vk::escape}) {
        EXPECT_TRUE(run->press(platform::vk::f11));
        EXPECT_TRUE(run->frame.isFullScreen());
        const QRect screen = run->frame.screen()->geometry();
        EXPECT_TRUE(pump_until([&] { return x_place(run->frame.winId()) == screen; }))
            << "it covers the screen, not " << place_text(x_place(run->frame.winId()));
        EXPECT_TRUE(run->press(leave)) << (leave == platform::vk::escape ? "Escape" : "F11") << " leaves full screen";
        EXPECT_TRUE(run->shows(before, c.maximized))
            << "back at " << place_text(x_place(run->frame.winId())) << (run->frame.isMaximized() ? " maximised" : "")
            << " after " << (leave == platform::vk::escape ? "Escape" : "F11");
    }
}

const way_back_case way_back_cases[] = {
    {"Normal", false, way_back_case::same_run},
    {"Maximised", true, way_back_case::same_run},
    {"StartedMaximised", true, way_back_case::after_a_restart},
    {"NormalAfterARunEndedInFullScreen", false, way_back_case::after_a_run_ended_in_full_screen},
    {"MaximisedAfterARunEndedInFullScreen", true, way_back_case::after_a_run_ended_in_full_screen},
};

INSTANTIATE_TEST_SUITE_P(Windows, FullScreenWayBack, testing::ValuesIn(way_back_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
