// tests/shell_gl/search_list_test.cpp: the search box's suggestion list as
// the X server shows it. The canvas draws into a native window of its own
// inside the render window, and X stacks native windows above whatever the
// main window paints itself: a list painted only into the main window's
// buffer reaches the screen beside the canvas and nowhere over it. The
// screen's pixels (the root window, read back from the X server) must show
// the list where it lies over the render window, and the canvas below it: a
// native window of the render window's own would hide the canvas's.
#include "shell/app_frame.h"
#include "shell/frame_content.h"
#include "shell/frame_delegate.h"
#include "shell/run_services.h"
#include "shell/search_edit.h"

#include "media/audio_output.h"
#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "render/render_window.h"
#include "shell/settings_values.h"
#include "shell/version_check.h"
#include "support/event_pump.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "ui/list_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using test_support::pump_until;

// The share of pixels of `a` whose colour differs from `b`'s by more than
// a rounding of the two paints (same size, 32-bit).
double differing_share(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48)
                ++differing;
        }
    return static_cast<double>(differing) / (a.width() * a.height());
}

// The screen's pixels in `area` (global pixels), as the X server shows them.
QImage screen_at(QScreen& screen, const QRect& area)
{
    return screen.grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A main window with OpenGL on, shown at 40, 40 over a folder of four
// sub-folders, in a home of its own.
struct shown_frame {
    test_support::temp_folder home;
    test_support::scoped_env env;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings values;
    te::fake_audio_output audio;
    platform::null_removable_volumes volumes;
    te::null_update_service updates;
    std::unique_ptr<te::frame_content> content;
    std::unique_ptr<te::app_frame> frame;

    shown_frame()
    {
        env.set("HOME", home.path().c_str());
        env.set("XDG_CONFIG_HOME", (home / "config").c_str());
        env.set("XDG_RUNTIME_DIR", home.path().c_str());
        for (const char* folder : {"data", "photos", "photos/beach", "photos/city", "photos/garden", "photos/snow"})
            std::filesystem::create_directory(home / folder);
        content = std::make_unique<te::frame_content>(
            te::frame_content::parts{context, values, audio, volumes, te::folder_path(home / "data"),
                                        te::folder_path(home / "cache")},
            /*seed=*/7);
        frame = std::make_unique<te::app_frame>(
            te::app_frame::parts{context, values, content->run(), content->delegate(), updates}, home / "photos",
            /*use_opengl=*/true, /*use_gpu=*/false);
        content->attach(*frame);
        frame->open();
        frame->setGeometry(40, 40, 900, 600);
    }
    ~shown_frame() { frame->close(); }
};

TEST(SearchListOnX, ShowsOverTheCanvasOnScreenAndLeavesTheCanvasBesideIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (runs under Xvfb)";
    shown_frame shown;
    te::app_frame& frame = *shown.frame;
    ASSERT_TRUE(pump_until([&] { return frame.isVisible() && frame.geometry() == QRect(40, 40, 900, 600); }));
    pump_until([] { return false; }, 500);  // the canvas's first frames
    te::search_edit& box = *frame.search_box();
    frame.activateWindow();
    box.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(pump_until([&] { return box.list() != nullptr; })) << "the focused box makes its list";
    box.setText(QString::fromStdString(shown.home / "photos") + '/');
    ASSERT_TRUE(pump_until([&] { return box.list() && box.list()->isVisible() && box.list()->lines().size() >= 4; }))
        << "the sub-folders are offered";
    ui::list_window& list = *box.list();
    pump_until([] { return false; }, 500);  // painted and flushed to the screen

    const QRect list_on_screen(list.mapToGlobal(QPoint(0, 0)), list.size());
    const QRect canvas_on_screen(frame.render().mapToGlobal(QPoint(0, 0)), frame.render().size());
    const QRect over = list_on_screen.intersected(canvas_on_screen);
    ASSERT_FALSE(over.isEmpty()) << "the list hangs over the render window";
    const QImage painted = list.grab(QRect(over.topLeft() - list_on_screen.topLeft(), over.size()))
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(differing_share(screen_at(*frame.screen(), over), painted), 0.05)
        << "the screen shows the canvas where the list lies over it";

    // Under the list the screen still shows the canvas's frame.
    const QRect below(canvas_on_screen.x(), list_on_screen.bottom() + 1, canvas_on_screen.width(),
                      canvas_on_screen.bottom() - list_on_screen.bottom());
    ASSERT_GT(below.height(), 100);
    const auto canvas_below = [&] {
        return frame.render()
            .grab_frame()
            .copy(QRect(below.topLeft() - canvas_on_screen.topLeft(), below.size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_TRUE(pump_until([&] { return differing_share(screen_at(*frame.screen(), below), canvas_below()) < 0.05; },
                          3'000))
        << "the canvas is on screen below the list, not the window's background over it: "
        << differing_share(screen_at(*frame.screen(), below), canvas_below());
}

}  // namespace
