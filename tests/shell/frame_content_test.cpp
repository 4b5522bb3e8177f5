// Tests of the main window with its content (offscreen, no OpenGL): the
// start argument opens its folder in the grid with the file focused, the
// folder is watched, a photo added to it is listed after the refresh delay
// (the timer driven by hand), and keys in the render window reach the grid
// and scroll the focus into view.
#include "shell/frame_content.h"

#include "catalogue/file_item.h"
#include "media/audio_output.h"
#include "platform/removable_volumes.h"
#include "render/render_window.h"
#include "shell/app_frame.h"
#include "shell/settings_values.h"
#include "shell/version_check.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <filesystem>

namespace {

class FrameContent : public testing::Test {
protected:
    FrameContent()
    {
        env.set("HOME", home.path().c_str());
        env.set("XDG_CONFIG_HOME", (home / "config").c_str());
        env.set("XDG_RUNTIME_DIR", home.path().c_str());
        std::filesystem::create_directory(home / "data");
        std::filesystem::create_directory(photos);
        for (const char* name : {"a.jpg", "b.jpg"})
            std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg", std::filesystem::path(photos) / name);
    }

    void pump_until(const std::function<bool()>& done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    std::size_t listed() { return content.state().selection().items().files.size(); }

    test_support::temp_folder home;
    test_support::scoped_env env;
    std::string photos = home / "photos";
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings values;
    fake_audio_output audio;
    platform::null_removable_volumes volumes;
    te::null_update_service updates;
    te::frame_content content{{context, values, audio, volumes, te::folder_path(home / "data")}, /*seed=*/7};
};

TEST_F(FrameContent, OpensTheStartFolderInTheGridAndListsANewFileAfterTheDelay)
{
    te::app_frame frame({context, values, content.run(), content, updates}, photos + "/b.jpg", false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    EXPECT_EQ(content.state().navigation().shown_view(), te::view_mode::items);
    ASSERT_TRUE(content.state().selection().focus());
    EXPECT_STREQ(content.state().selection().focus()->name.c_str(), "b.jpg") << "the file of the start argument is focused";
    EXPECT_EQ(frame.watched_folders(), std::vector<te::folder_path>{te::folder_path(photos)});
    std::string address;
    EXPECT_TRUE(content.address(address));
    EXPECT_EQ(address, photos);

    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg", std::filesystem::path(photos) / "c.jpg");
    pump_until([&] { return frame.refresh_countdown() > 0; });
    for (int i = 0; i < te::app_frame::refresh_delay_ticks; ++i)
        frame.on_timer();
    pump_until([&] { return listed() == 3; });
    frame.close();
    EXPECT_EQ(frame.thread_count(), 0u);
}

TEST_F(FrameContent, ShownFilesTheIndexLacksAreReadForTheirTitles)
{
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/media/id3v24.mp3", std::filesystem::path(photos) / "song.mp3");
    te::app_frame frame({context, values, content.run(), content, updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 3; });
    const std::shared_ptr<te::drawable_item> song = content.state().selection().items().find_by_name("song.mp3");
    ASSERT_TRUE(song);
    const auto& file = static_cast<const te::file_item&>(*song);
    pump_until([&] { return file.properties.get_text(prop::title, nullptr) != nullptr; });
    EXPECT_STREQ(file.properties.get_text(prop::title, ""), "Grüße");
    frame.close();
}

TEST_F(FrameContent, ArrowKeysInTheRenderWindowMoveTheFocus)
{
    te::app_frame frame({context, values, content.run(), content, updates}, photos + "/b.jpg", false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2 && content.state().selection().focus(); });
    QFocusEvent focus_in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&frame.render(), &focus_in);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame.render(), &left);
    ASSERT_TRUE(content.state().selection().focus());
    EXPECT_STREQ(content.state().selection().focus()->name.c_str(), "a.jpg");
    frame.close();
}

TEST_F(FrameContent, PageDownScrollsTheNewFocusIntoView)
{
    // Enough photos that the grid is several pages tall.
    for (int i = 0; i < 120; ++i)
        std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg",
                                   std::filesystem::path(photos) / ("p" + std::to_string(i) + ".jpg"));
    te::app_frame frame({context, values, content.run(), content, updates}, photos + "/a.jpg", false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 122 && content.state().selection().focus(); });
    const te::items_layout& grid = content.items().grid();
    ASSERT_TRUE(grid.needs_scroll());
    QFocusEvent focus_in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&frame.render(), &focus_in);
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Down}) {
        const std::shared_ptr<te::drawable_item> before = content.state().selection().focus();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame.render(), &press);
        ASSERT_TRUE(content.state().selection().focus());
        ASSERT_NE(content.state().selection().focus(), before) << "the key moves the focus";
        EXPECT_GT(grid.scroll_y(), 0);
        EXPECT_EQ(grid.scroll_to_show(content.state().selection().focus()->place.rounded()), grid.scroll_y())
            << "key " << key << ": the focused item is shown whole";
    }
    frame.close();
}

TEST_F(FrameContent, WithoutAStartArgumentTheSavedAddressOpens)
{
    te::start_settings start;
    start.address = photos;
    te::app_frame frame({context, values, content.run(), content, updates, nullptr, start}, "", false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    EXPECT_FALSE(content.state().selection().focus());
    frame.close();
}

}  // namespace
