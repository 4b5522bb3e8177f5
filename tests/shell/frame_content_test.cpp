// Tests of the main window with its content (offscreen, no OpenGL): the
// start argument opens its folder in the grid with the file focused, the
// folder is watched, a photo added to it is listed after the refresh delay
// (the timer driven by hand), and keys in the render window reach the grid
// and scroll the focus into view.
#include "shell/frame_content.h"
#include "commands/state_folder_places.h"
#include "ui/control_factories.h"
#include "ui/folder_auto_complete.h"
#include "shell/frame_delegate.h"
#include "shell/run_services.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "views/items_source.h"
#include "views/items_view.h"
#include "views/media_control.h"
#include "views/media_control_parts.h"
#include "views/media_view.h"
#include "shell/window_commands.h"

#include "catalogue/file_item.h"
#include "media/audio_output.h"
#include "media/av_decode.h"
#include "media/av_session.h"
#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "render/canvas.h"
#include "render/command_ids.h"
#include "render/menu_ids.h"
#include "render/recording_backend.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"
#include "render/render_window.h"
#include "render/theme_colors.h"
#include "shell/app_frame.h"
#include "foundation/error_log.h"
#include "platform/virtual_keys.h"
#include "shell/search_edit.h"
#include "shell/settings_values.h"
#include "shell/start_settings.h"
#include "shell/version_check.h"
#include "views/indexing_panels.h"
#include "views/nav_status_bar.h"
#include "views/navigation_panel.h"
#include "views/edit_view.h"
#include "shell/edit_content.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/title.h"
#include "ui/ui_elements.h"
#include "render/paint_helpers.h"
#include "frame_fixtures.h"
#include "support/dialog_watch.h"
#include "support/event_pump.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "ui/control_host.h"
#include "ui/message_popup.h"
#include "ui/host_button.h"
#include "ui/toolbar.h"
#include "views/about_view.h"
#include "views/settings_view.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Whether some vertex of `canvas`'s batches drawn with `shader` right of
// `min_x` (a share of the width) has the colour `c` (0x00BBGGRR); its
// alpha is not compared.
bool draws_colour(const render::canvas& canvas, render::pixel_shader shader, ui::colorref c, float min_x = 0)
{
    const auto near = [](float value, ui::colorref colour, int shift) {
        return std::abs(value - static_cast<float>((colour >> shift) & 0xFF) / 255.0f) < 1e-3f;
    };
    for (const auto& b : canvas.batches()) {
        if (b.shader != shader)
            continue;
        for (const auto& v : b.vertices)
            if (v.x >= min_x && near(v.r, c, 0) && near(v.g, c, 8) && near(v.b, c, 16) && v.a > 0)
                return true;
    }
    return false;
}

class FrameContent : public frame_test::frame_fixture {
protected:
    FrameContent()
    {
        std::filesystem::create_directory(photos);
        for (const char* name : {"a.jpg", "b.jpg"})
            std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg", std::filesystem::path(photos) / name);
    }

    void pump_until(const std::function<bool()>& done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // pump_until with a bound, for a condition that may never come: true
    // when it came within a minute.
    bool pump_at_most(const std::function<bool()>& done)
    {
        return test_support::pump_until(done, 60'000);
    }

    // Sends `key` to the render window as a person's key press would.
    static void press(te::app_frame& frame, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&frame.render(), &event);
    }

    std::size_t listed() { return content.state().selection().items().files.size(); }

    // The player's state, as its thread last set it.
    int player_state() { return content.run().clock.state.load(); }
    bool plays() { return player_state() == te::av_clock::state_playing; }

    // Opens `frame` on a 60 s video in the photos folder (of `files` files
    // with it), selected so that it plays in the grid's side panel; true
    // once it plays.
    bool play_video(te::app_frame& frame, std::size_t files = 3)
    {
        std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/player/long.mkv",
                                   std::filesystem::path(photos) / "long.mkv");
        content.attach(frame);
        frame.open();
        pump_until([&] { return listed() == files && content.state().selection().focus(); });
        content.state().selection().select(content.state().selection().focus(), false, false);
        // The player's thread plays first; the browsing state learns of it
        // through the user-interface queue.
        return pump_at_most([&] { return plays() && content.state().media().plays(); });
    }

    // Opens `frame` with the window's commands and its focused photo (of
    // `files` listed) in the viewer; the commands, which must outlive
    // their use through the frame.
    std::unique_ptr<te::window_commands_i> open_in_viewer(te::app_frame& frame, std::size_t files = 2)
    {
        content.attach(frame);
        auto commands = te::make_window_commands(content.state(), content.items());
        content.set_commands(commands.get());
        frame.open();
        pump_until([&] { return listed() == files && content.state().selection().focus(); });
        content.state().selection().focus()->open(content.state().actions());
        return commands;
    }

    // `n` more photos in the photos folder: a grid several pages tall.
    void add_photos(int n)
    {
        for (int i = 0; i < n; ++i)
            std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg",
                                       std::filesystem::path(photos) / ("p" + std::to_string(i) + ".jpg"));
    }
};

TEST_F(FrameContent, OpensTheStartFolderInTheGridAndListsANewFileAfterTheDelay)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/b.jpg", false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    EXPECT_EQ(content.state().navigation().shown_view(), te::view_mode::items);
    ASSERT_TRUE(content.state().selection().focus());
    EXPECT_STREQ(content.state().selection().focus()->name.c_str(), "b.jpg") << "the file of the start argument is focused";
    EXPECT_EQ(frame.watched_folders(), std::vector<te::folder_path>{te::folder_path(photos)});
    EXPECT_EQ(content.delegate().address(), photos);

    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg", std::filesystem::path(photos) / "c.jpg");
    pump_until([&] { return frame.refresh_countdown() > 0; });
    for (int i = 0; i < te::app_frame::refresh_delay_ticks; ++i)
        frame.on_timer();
    pump_until([&] { return listed() == 3; });
    // The new file is being indexed: a reader still inside it may outlive
    // the close's grace, so the close is not asked to have joined every
    // thread here; the frame's end joins what it left.
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(context.is_closing());
}

// The first indexing pass waits for the window's first items; the grid's
// first list lets it begin.
TEST_F(FrameContent, TheFirstItemsShownLetTheFirstIndexingPassBegin)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    EXPECT_FALSE(context.events.first_items.try_wait());
    frame.open();
    pump_until([&] { return listed() == 2; });
    EXPECT_TRUE(context.events.first_items.try_wait());
    frame.close();
}

TEST_F(FrameContent, ShownFilesTheIndexLacksAreReadForTheirTitles)
{
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/media/id3v24.mp3", std::filesystem::path(photos) / "song.mp3");
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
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
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/b.jpg", false, false);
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

// Right after the window opens, before any click, the keys go to the grid:
// Home focuses the first item, which the side panel then shows, and Enter
// keeps it shown.
TEST_F(FrameContent, AtStartTheFirstKeysReachTheGrid)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    EXPECT_EQ(frame.focusWidget(), &frame.render()) << "the grid holds the keyboard before the items are listed";
    pump_until([&] { return listed() == 2; });
    QWidget* keys = frame.focusWidget();
    ASSERT_NE(keys, nullptr);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(keys, &home);
    ASSERT_TRUE(content.state().selection().focus()) << "Home reached the grid";
    EXPECT_STREQ(content.state().selection().focus()->name.c_str(), "a.jpg");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.focusWidget(), &enter);
    EXPECT_EQ(content.state().media().shown_name(), "a.jpg");
    frame.close();
}

// A first start greets with the welcome page; leaving it by Enter (which
// presses its "OK") or by a click on "OK", the next keys reach the grid:
// Home focuses the first photo, Right the next one (not the navigation
// panel's next tab), Enter opens it.
class FirstStart : public FrameContent, public testing::WithParamInterface<bool> {};

TEST_P(FirstStart, TheWelcomePageLeavesTheKeysToTheGrid)
{
    const bool by_enter = GetParam();
    te::start_settings start;
    start.first_run = true;
    start.welcome = true;
    te::app_frame frame({context, values, content.run(), content.delegate(), updates, nullptr, start}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    ASSERT_EQ(content.state().navigation().shown_view(), te::view_mode::about);
    QWidget* page = frame.focusWidget();
    ASSERT_NE(page, nullptr);
    if (by_enter) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &enter);
    } else {
        ui::host_button* ok = nullptr;
        for (ui::host_button* button : page->findChildren<ui::host_button*>())
            if (button->caption() == "OK" && button->isVisible() && !ok)
                ok = button;
        ASSERT_NE(ok, nullptr);
        ok->setFocus(Qt::MouseFocusReason);  // as the press of a click does
        ok->click();
    }
    ASSERT_EQ(content.state().navigation().shown_view(), te::view_mode::items) << "OK returns to the grid";
    EXPECT_EQ(frame.focusWidget(), &frame.render()) << "the grid holds the keyboard";

    const auto key = [&](Qt::Key k) {
        QWidget* keys = frame.focusWidget();
        ASSERT_NE(keys, nullptr);
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(keys, &event);
    };
    key(Qt::Key_Home);
    ASSERT_TRUE(content.state().selection().focus()) << "Home reached the grid";
    EXPECT_STREQ(content.state().selection().focus()->name.c_str(), "a.jpg");
    key(Qt::Key_Right);
    EXPECT_STREQ(content.state().selection().focus()->name.c_str(), "b.jpg") << "Right reached the grid";
    key(Qt::Key_Return);
    EXPECT_EQ(content.state().media().shown_name(), "b.jpg");
    frame.close();
}

INSTANTIATE_TEST_SUITE_P(LeftBy, FirstStart, testing::Bool(),
                         [](const auto& info) { return info.param ? "Enter" : "ClickOnOK"; });

// A later start reads "First" from the settings file: while it is still set
// (the version check never sent it) the welcome page greets the start
// again; once cleared the start opens on the grid.
TEST_F(FrameContent, TheWelcomePageFollowsTheStoredFirstSetting)
{
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "First=1" : "First=0");
        {
            platform::registry earlier;
            ASSERT_TRUE(earlier.write_dword(nullptr, "First", first ? 1 : 0));
            ASSERT_TRUE(earlier.save());
        }
        platform::registry store;
        ASSERT_FALSE(store.created()) << "a second start";
        te::app_context own{std::make_unique<platform::null_secret_backend>()};
        te::settings loaded;
        const te::start_settings start = te::load_start_settings(store, loaded, own.secrets, volumes);
        te::frame_content run{{own, values, audio, volumes, te::folder_path(home / "data"),
                               te::folder_path(home / "cache")}, /*seed=*/7};
        te::app_frame frame({own, values, run.run(), run.delegate(), updates, nullptr, start}, photos, false, false);
        run.attach(frame);
        frame.open();
        pump_until([&] { return run.state().selection().items().files.size() == 2; });
        EXPECT_EQ(run.state().navigation().shown_view(), first ? te::view_mode::about : te::view_mode::items);
        frame.close();
    }
}

// The header's toggle lays its group out again at once: one detail row per
// item across the grid, each with its columns measured.
TEST_F(FrameContent, TheGroupToggleLaysTheGroupOutAsDetailRows)
{
    // Files that make no thumbnail: once the grid has come to rest, nothing
    // but the toggle's own request lays it out again.
    const std::string junk = home / "junk";
    std::filesystem::create_directory(junk);
    for (int i = 0; i < 4; ++i)
        home.write("junk/bad" + std::to_string(i) + ".jpg", "not a picture " + std::to_string(i));
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, junk, false, false);
    content.attach(frame);
    frame.open();
    frame.resize(1000, 600);
    pump_until([&] { return listed() == 4; });
    ASSERT_TRUE(pump_at_most([&] { return !frame.timers_running() && context.jobs.running_jobs == 0; }));
    const te::items_layout& grid = content.items().grid();
    ASSERT_EQ(grid.groups().size(), 1u);
    const std::shared_ptr<te::item_break> group = grid.groups()[0].group;
    ASSERT_EQ(group->display_mode, te::display_thumbnails);
    std::function<void()> toggle;
    for (const auto& element : group->elements.elements())
        if (element.kind == te::header_element::type::icon && element.icon == te::item_icon::display_toggle)
            toggle = element.click;
    ASSERT_TRUE(toggle);
    toggle();
    const auto detail_rows = [&] {
        const te::group_place& place = grid.groups()[0];
        return std::all_of(place.cells.begin(), place.cells.end(), [&](const te::item_cell& cell) {
            return cell.bounds.left == grid.area().left + te::grid_spacing &&
                   cell.bounds.right == grid.area().right - te::grid_spacing;
        });
    };
    EXPECT_TRUE(pump_at_most(detail_rows)) << "laid out as rows after the layout request";
    EXPECT_GT(grid.groups()[0].columns.widths[te::detail_columns::name], 0) << "the names have their column";
    frame.close();
}

TEST_F(FrameContent, APhotoOpensInTheViewerStepsWithTheArrowsAndEscapeReturnsToTheGridOnIt)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/a.jpg", false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2 && content.state().selection().focus(); });
    const std::shared_ptr<te::drawable_item> first = content.state().selection().focus();
    first->open(content.state().actions());
    EXPECT_TRUE(content.viewer_shown());
    EXPECT_EQ(content.state().navigation().shown_view(), te::view_mode::media);
    EXPECT_FALSE(content.panel().elements().entries.empty()) << "the shown photo's lines";

    QFocusEvent focus_in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&frame.render(), &focus_in);
    press(frame, Qt::Key_Right);
    ASSERT_TRUE(content.state().selection().focus());
    EXPECT_STREQ(content.state().selection().focus()->name.c_str(), "b.jpg");

    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::escape));
    EXPECT_TRUE(content.items_shown());
    EXPECT_STREQ(content.state().selection().focus()->name.c_str(), "b.jpg") << "back on the item stepped to";
    frame.close();
}

TEST_F(FrameContent, TheViewerAnswersWithItsOwnCommands)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/a.jpg", false, false);
    const auto commands = open_in_viewer(frame);
    ASSERT_TRUE(content.viewer_shown());

    EXPECT_TRUE(commands->enabled(te::command_id::delete_items)) << "bound in the viewer's map";
    EXPECT_TRUE(commands->enabled(te::command_id::rotate_clockwise));
    EXPECT_FALSE(commands->enabled(te::command_id::new_folder)) << "the grid's alone";
    EXPECT_TRUE(commands->enabled(te::command_id::full_screen)) << "the frame's still answer";
    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::escape));
    EXPECT_TRUE(commands->enabled(te::command_id::new_folder)) << "the grid's map is back";
    content.set_commands(nullptr);
    frame.close();
}

TEST_F(FrameContent, TheShownViewFollowsTheWindowsNewSize)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/a.jpg", false, false);
    content.attach(frame);
    frame.open();
    frame.setGeometry(60, 50, 700, 420);
    pump_until([&] { return listed() == 2 && content.state().selection().focus(); });
    content.state().selection().focus()->open(content.state().actions());
    ASSERT_TRUE(content.viewer_shown());
    // The viewer's size against the render window's placed rectangle.
    const auto viewer_fits = [&] {
        const pix::recti& placed = frame.placed().render.rect;
        const pix::sizei size = content.viewer().size();
        return size.cx == placed.width() && size.cy == placed.height();
    };
    EXPECT_TRUE(viewer_fits());

    frame.resize(1100, 760);  // as the window system does after full screen is asked for
    QCoreApplication::processEvents();
    ASSERT_EQ(frame.width(), 1100);
    EXPECT_GT(content.viewer().size().cx, 700);
    EXPECT_TRUE(viewer_fits()) << "the viewer lays itself out over the whole new size";
    frame.close();
}

TEST_F(FrameContent, PageDownScrollsTheNewFocusIntoView)
{
    add_photos(120);
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/a.jpg", false, false);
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
    te::app_frame frame({context, values, content.run(), content.delegate(), updates, nullptr, start}, "", false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    const std::shared_ptr<te::drawable_item> focus = content.state().selection().focus();
    ASSERT_TRUE(focus);
    EXPECT_EQ(content.state().media().shown_item(), focus) << "the side panel shows the focused first photo";
    ASSERT_EQ(content.state().selection().selected().files.size(), 1u) << "no file is named: the first is chosen";
    EXPECT_EQ(content.state().selection().selected().files[0], focus) << "what is shown is what the commands act on";
    frame.close();
}

// After a navigation the grid takes the arrow keys at once: a list of
// folders has its first folder focused (a folder list once took no arrow
// key until a click), Down moves the selection from it, and Enter opens
// the folder it reached with its first photo focused.
TEST_F(FrameContent, AfterANavigationTheArrowKeysMoveAtOnce)
{
    const std::filesystem::path albums = home / "albums";
    for (int i = 0; i < 30; ++i) {
        const std::filesystem::path album = albums / ("album" + std::to_string(i));
        std::filesystem::create_directories(album);
        std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg", album / "a.jpg");
    }
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, albums.string(), false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return content.state().selection().items().folders.size() == 30; });
    QFocusEvent focus_in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&frame.render(), &focus_in);
    const std::shared_ptr<te::drawable_item> first = content.state().selection().focus();
    ASSERT_TRUE(first) << "the new list's first item has the focus";
    EXPECT_TRUE(first->is_folder);
    EXPECT_TRUE(content.state().selection().selected().folders.empty()) << "and nothing is selected";

    press(frame, Qt::Key_Down);
    const std::shared_ptr<te::drawable_item> below = content.state().selection().focus();
    ASSERT_NE(below, first) << "Down moves from the focused folder";
    EXPECT_TRUE(below->selected);
    EXPECT_GE(below->place.rounded().top, first->place.rounded().bottom) << "a row below";

    press(frame, Qt::Key_Return);
    pump_until([&] { return listed() == 1; });
    ASSERT_TRUE(content.state().selection().focus());
    EXPECT_STREQ(content.state().selection().focus()->name.c_str(), "a.jpg");
    frame.close();
}

TEST_F(FrameContent, AViewThatDoesNotExistIsNeverShown)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    content.state().show_view(te::view_mode::tests);
    EXPECT_EQ(content.state().navigation().shown_view(), te::view_mode::items);
    EXPECT_TRUE(content.items_shown());

    te::indexing_control& bar = *content.items().indexing_bar();
    const auto& entries = bar.elements().entries;
    const auto links = std::count_if(entries.begin(), entries.end(), [](const auto& e) { return bool(e.on_click); });
    EXPECT_EQ(links, 2) << "\"Please index later\" and the link to the settings page, which exists";
    frame.close();
}

TEST_F(FrameContent, ThePagesListTheirSectionsAndEscapeReturnsToTheItems)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    const auto entries_of = [&](const char* title) {
        const auto& sections = content.navigation()->sections();
        EXPECT_EQ(sections.size(), 1u);
        EXPECT_STREQ(sections.empty() ? "" : sections[0].title, title);
        return sections.empty() ? 0u : sections[0].entries.size();
    };
    for (int round = 0; round < 2; ++round) {  // a second visit adds no links
        content.state().show_view(te::view_mode::about);
        EXPECT_FALSE(content.delegate().view_uses_render());
        EXPECT_EQ(entries_of("About"), 4u);
        content.state().show_view(te::view_mode::settings);
        EXPECT_EQ(entries_of("Settings"), 10u);
    }
    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::escape));
    EXPECT_TRUE(content.items_shown());
    EXPECT_TRUE(content.delegate().view_uses_render());
    frame.close();
}

TEST_F(FrameContent, EscapeStopsASlideshowAndTheBackKeyGoesBack)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    te::media_display& media = content.state().media();
    media.start_slideshow();
    press(frame, Qt::Key_Escape);
    EXPECT_FALSE(media.slideshow());

    ASSERT_TRUE(content.open_argument(home.path()));
    pump_until([&] { return listed() == 0; });
    press(frame, Qt::Key_Back);
    pump_until([&] { return listed() == 2; });
    EXPECT_EQ(content.state().navigation().search().selectors.front().folder, te::folder_path(photos));
    EXPECT_EQ(content.state().navigation().shown_view(), te::view_mode::items);
    frame.close();
}

TEST_F(FrameContent, AFirstStartWithoutPicturesShowsTheHomeFolder)
{
    // The fresh home has no Pictures folder and nothing saved; an argument
    // that names nothing falls through.
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, home / "missing.jpg", false, false);
    content.attach(frame);
    test_support::on_dialog_shown close_the_notice(
        [&](QWidget* dialog) { content.run().ui_queue.enqueue([dialog] { dialog->close(); }); });
    frame.open();
    ASSERT_TRUE(pump_at_most([&] { return content.state().selection().items().find_by_name("photos") != nullptr; }))
        << "shown: " << content.state().navigation().search().text();
    EXPECT_EQ(content.state().navigation().search().selectors.front().folder, te::folder_path(home.path()));
    frame.close();
}

TEST_F(FrameContent, AShownFolderThatVanishesSaysSo)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    EXPECT_EQ(content.empty_text(), "Empty");
    std::filesystem::rename(photos, home / "moved");
    ASSERT_TRUE(pump_at_most([&] { return listed() == 0; })) << "the watch saw the folder go";
    EXPECT_EQ(content.empty_text(), "The folder " + photos + " no longer exists.");

    // Back to it once it is there again: the text is plain again.
    std::filesystem::rename(home / "moved", photos);
    content.delegate().reopen();
    pump_until([&] { return listed() == 2; });
    EXPECT_EQ(content.empty_text(), "Empty");
    frame.close();
}

TEST_F(FrameContent, PlaybackKeepsTheScreenSaverOffUntilPausedOrClosed)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    te::media_display& media = content.state().media();
    te::av_media_info sound;
    sound.has_audio = true;
    media.set_info(sound);
    media.clock().state = te::av_clock::state_playing;
    content.reactions().media_state_changed();
    EXPECT_FALSE(frame.screen_saver.allowed()) << "playing";
    media.clock().state = te::av_clock::state_paused;
    content.reactions().media_state_changed();
    EXPECT_TRUE(frame.screen_saver.allowed()) << "paused";
    media.clock().state = te::av_clock::state_playing;
    content.reactions().media_state_changed();
    ASSERT_FALSE(frame.screen_saver.allowed());
    frame.close();
    EXPECT_TRUE(frame.screen_saver.allowed()) << "released at exit";
    media.clock().state = te::av_clock::state_closed;
}

TEST_F(FrameContent, AnIdleWindowRunsNoTimer)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    EXPECT_TRUE(pump_at_most([&] { return !frame.timers_running(); }))
        << "loaded and idle: no frame timer wakes the program (only the logo's plasma moves)";
    // Input wakes them; with nothing to do they stop again.
    press(frame, Qt::Key_Right);
    EXPECT_TRUE(frame.timers_running());
    EXPECT_TRUE(pump_at_most([&] { return !frame.timers_running(); }));
    frame.close();
}

// The timers Qt keeps for `object`.
int timers_of(QObject& object)
{
    return static_cast<int>(QAbstractEventDispatcher::instance()->registeredTimers(&object).size());
}

// A page at rest wakes nothing, neither while shown nor after; the settings
// page's item count still follows an indexing pass that adds a photo.
TEST_F(FrameContent, AShownPageWakesNoTimerAndTheSettingsCountFollowsAPass)
{
    values.change_texts([&](te::settings::texts& texts) { texts.index_paths = {photos}; });
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    ASSERT_TRUE(pump_at_most([&] { return !frame.timers_running() && content.run().index.stored_count() == 2; }));
    for (const int page : {te::view_mode::about, te::view_mode::settings}) {
        content.state().show_view(page);
        ui::control_host* host = page == te::view_mode::about ? content.about_page()->page()
                                                                : content.settings_page()->page();
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(pump_at_most([&] { return !frame.timers_running() && timers_of(*host) == 0; }))
            << "page " << page << " shown and idle";
    }
    const te::settings_view& settings = *content.settings_page();
    EXPECT_NE(settings.index_text().find("contains 2 items"), std::string::npos) << settings.index_text();

    add_photos(1);
    content.reactions().request_indexing();
    EXPECT_TRUE(pump_at_most([&] { return settings.index_text().find("contains 3 items") != std::string::npos; }))
        << settings.index_text();
    EXPECT_TRUE(pump_at_most([&] { return !frame.timers_running(); })) << "at rest again after the pass";

    content.state().show_view(te::view_mode::items);
    EXPECT_TRUE(pump_at_most([&] { return !frame.timers_running(); })) << "back on the grid";
    frame.close();
}

// Files that look like photos but hold no picture get no thumbnail; the
// grid of them must still come to rest, with no timer left waking it.
TEST_F(FrameContent, AGridOfUnreadablePhotosComesToRest)
{
    const std::string junk = home / "junk";
    std::filesystem::create_directory(junk);
    for (int i = 0; i < 30; ++i)
        home.write("junk/bad" + std::to_string(i) + ".jpg", "not a picture " + std::to_string(i));
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, junk, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 30; });
    EXPECT_TRUE(pump_at_most([&] { return !frame.timers_running() && context.jobs.running_jobs == 0; }))
        << "unreadable photos keep the window awake";
    frame.close();
}

TEST_F(FrameContent, TheIndexingBarShowsWhileAPassRunsThoughTheWindowWasIdle)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    ASSERT_TRUE(pump_at_most([&] { return !frame.timers_running() && context.jobs.indexing_count == 0; }));
    // A pass begins as the indexing thread begins one: the count, then the
    // layout event.
    context.jobs.indexing_count = 1;
    context.events.layout.set();
    EXPECT_TRUE(pump_at_most([&] { return content.state().fade(te::view_fade::panel) == 255; }));
    context.jobs.indexing_count = 0;
    context.events.refresh.set();
    EXPECT_TRUE(pump_at_most([&] { return content.state().fade(te::view_fade::panel) == 0; }));
    frame.close();
}

TEST_F(FrameContent, AnotherStartsArgumentOpensHere)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, home.path(), false, false);
    content.attach(frame);
    std::vector<std::string> told;
    content.set_notice([&told](const std::string& text) { told.push_back(text); });
    frame.open();
    EXPECT_FALSE(content.open_argument(home / "missing"));
    EXPECT_FALSE(content.open_argument(""));
    ASSERT_TRUE(content.open_argument(photos + "/b.jpg"));
    pump_until([&] { return listed() == 2 && content.state().selection().focus(); });
    EXPECT_STREQ(content.state().selection().focus()->name.c_str(), "b.jpg");
    // Handed over by another start: a path that names nothing is said, and
    // the window stays where it is; an empty one says nothing.
    content.open_or_tell(home / "gone.jpg");
    content.open_or_tell("");
    content.open_or_tell(photos);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Cannot open \"" + (home / "gone.jpg") + "\": there is no such file or folder.");
    frame.close();
}

// The texts of the pop-up `dialog` shows, "|" after each, and its Close.
QString popup_texts(QWidget* dialog, QPushButton** close)
{
    QString texts;
    auto* popup = dynamic_cast<ui::messge_popup*>(dialog);
    if (!popup)
        return texts;
    for (const std::shared_ptr<ui::control_base>& control : popup->host().controls()) {
        if (const auto* title = dynamic_cast<const ui::Title*>(control.get()))
            texts += QString::fromStdString(title->text()) + "|";
        else if (const auto* label = dynamic_cast<const ui::Label*>(control.get()))
            texts += QString::fromStdString(label->text()) + "|";
    }
    for (QPushButton* button : popup->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Close"))
            *close = button;
    return texts;
}

TEST_F(FrameContent, ADatabaseThatCannotBeOpenedEndsTheProgramOnceThePopUpIsClosed)
{
    // A data folder that is a file: no database can be made there, whoever
    // runs the test.
    const std::string not_a_folder = home.write("data-file", "x");
    te::frame_content broken{{context, values, audio, volumes, te::folder_path(not_a_folder),
                               te::folder_path(home / "cache")}, /*seed=*/7};
    te::app_frame frame({context, values, broken.run(), broken.delegate(), updates}, photos, false, false);
    broken.attach(frame);
    QString shown;
    bool window_disabled = false;
    bool closed = false;
    test_support::on_dialog_shown watch([&](QWidget* dialog) {
        // Read and closed from the pop-up's own loop, once it is laid out.
        broken.run().ui_queue.enqueue([&, dialog] {
            QPushButton* close = nullptr;
            shown = popup_texts(dialog, &close);
            window_disabled = !frame.isEnabled();
            if (close) {
                close->click();
                closed = true;
            } else {
                dialog->close();  // whatever it is, it must not hold the test
            }
        });
    });
    frame.open();
    // Bounded: a window that stays open must fail the test, not hang it.
    EXPECT_TRUE(pump_at_most([&] { return closed && !frame.isVisible(); }));
    ASSERT_TRUE(closed) << "the pop-up has its Close";
    const QString lead = "Tessavorin ERROR|Tessavorin has a serious problem and cannot continue.|"
                         "Thumbnail database cannot be opened. ";
    EXPECT_TRUE(shown.startsWith(lead)) << shown.toStdString();
    EXPECT_GT(shown.size(), lead.size() + 1) << "the system's reason follows: " << shown.toStdString();
    EXPECT_TRUE(window_disabled) << "the window waits under the pop-up";
    EXPECT_FALSE(frame.isVisible()) << "Close closes the window the normal way";
    EXPECT_TRUE(context.is_closing()) << "the run's threads are told to end";
}

TEST_F(FrameContent, TheGridTakesTheSettingsSavedByTheLastRun)
{
    {
        te::settings last_run;
        last_run.items_scale = 2;
        last_run.item_splitter = 3000;
        last_run.highlight_large_items = false;
        last_run.show_sidecar_markers = false;
        platform::registry store;
        (void)last_run.save(store, context.secrets, 0);
    }
    EXPECT_TRUE(content.items().settings().markers.highlight_large) << "on by default, as the settings are";
    const platform::registry store;
    values.load(store, context.secrets, 0);
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    const te::items_view_settings& applied = content.items().settings();
    EXPECT_EQ(applied.items_scale, 2);
    EXPECT_EQ(applied.item_splitter, 3000);
    EXPECT_FALSE(applied.markers.highlight_large);
    EXPECT_FALSE(applied.markers.sidecars);
    EXPECT_TRUE(applied.markers.duplicates);
    EXPECT_EQ(content.items().grid().last_inputs().items_scale, 2) << "laid out with them";
    frame.close();
}

TEST_F(FrameContent, AltLeftGoesBackAndHomeShowsTheFirstHeading)
{
    add_photos(120);
    const std::string other = home / "other";
    std::filesystem::create_directory(other);
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg", std::filesystem::path(other) / "x.jpg");
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/b.jpg", false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 122 && content.state().selection().focus(); });
    QFocusEvent focus_in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&frame.render(), &focus_in);
    press(frame, Qt::Key_End);
    ASSERT_GT(content.items().grid().scroll_y(), 0);
    press(frame, Qt::Key_Home);
    EXPECT_EQ(content.items().grid().scroll_y(), 0) << "the first group's heading shows above its first item";

    ASSERT_TRUE(content.state().navigation().navigate(te::search_t::parse(other)));
    pump_until([&] { return listed() == 1; });
    press(frame, Qt::Key_Left, Qt::AltModifier);
    ASSERT_EQ(content.state().navigation().search().text(), photos) << "back to the photos";
    pump_until([&] { return listed() == 122; });
    ASSERT_TRUE(content.state().selection().focus());
    EXPECT_STREQ(content.state().selection().focus()->name.c_str(), "a.jpg") << "the file selected when the folder was left";
    frame.close();
}

TEST_F(FrameContent, AFolderBeingLoadedShowsSearchingAndOnlyItsEmptyAnswerShowsEmpty)
{
    const std::string empty = home / "empty";
    std::filesystem::create_directory(empty);
    render::canvas canvas;
    canvas.create_device(std::make_unique<render::recording_backend>(/*software=*/true), /*use_gpu=*/true);
    canvas.resize(800, 600);
    // A timer tick, the animation ticks until the fades rest, one frame.
    const auto draw = [&] {
        content.delegate().timer_tick();
        for (int i = 0; i < 100; ++i)
            content.delegate().animation_tick();
        canvas.begin_paint(0);
        content.items().render(canvas, nullptr);
    };
    constexpr ui::colorref notice_yellow = 0x22DDEE;
    constexpr float grid_side = 0.5f;  // right of the border: the indexing bar is yellow too
    const ui::colorref light_text = ui::theme_color(7);

    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, empty, false, false);
    content.attach(frame);
    frame.open();  // the load is in flight until its answer is handled here
    draw();
    EXPECT_TRUE(draws_colour(canvas, render::pixel_shader::colour, notice_yellow, grid_side)) << "Searching... shows";
    // Text lines come from the fonts' line atlases, through the texture shader.
    EXPECT_FALSE(draws_colour(canvas, render::pixel_shader::texture, light_text)) << "not Empty before the answer";

    // Answered, and no reload (a folder watch event, say) in flight.
    pump_until([&] { return content.state().navigation().answered() && !content.state().navigation().searching(); });
    draw();
    EXPECT_FALSE(draws_colour(canvas, render::pixel_shader::colour, notice_yellow, grid_side));
    EXPECT_TRUE(draws_colour(canvas, render::pixel_shader::texture, light_text)) << "Empty, readable on the dark ground";
    frame.close();
}

TEST_F(FrameContent, TheSearchBoxGoesWhereTypedAndTheRecentListsComeBack)
{
    const std::string other = home / "other";
    std::filesystem::create_directory(other);
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg", std::filesystem::path(other) / "x.jpg");
    {
        platform::registry store;
        te::start_settings start;
        start.first_run = true;
        start.welcome = true;
        start.recent_folders = {te::folder_path(photos)};
        te::app_frame frame({context, values, content.run(), content.delegate(), updates, &store, start}, photos, false, false);
        content.attach(frame);
        frame.open();
        pump_until([&] { return listed() == 2; });
        EXPECT_EQ(content.state().navigation().shown_view(), te::view_mode::about)
            << "the about page greets a first start";
        content.state().show_view(te::view_mode::items);
        te::search_edit* box = frame.search_box();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        const pix::recti placed = frame.placed().search.rect;
        EXPECT_EQ(box->geometry(), QRect(placed.left, placed.top, placed.width(), placed.height()));
        EXPECT_EQ(box->text().toStdString(), photos) << "the box shows the current search";

        frame.activateWindow();
        box->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        box->setText(QString::fromStdString(other));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        pump_until([&] { return listed() == 1; });
        EXPECT_EQ(content.state().navigation().search().text(), other);
        EXPECT_FALSE(box->hasFocus()) << "Enter hands the focus to the view";

        // A file's path opens its folder through the real browsing state,
        // not a word search for the path that finds nothing.
        box->setFocus();
        QCoreApplication::processEvents();
        box->setText(QString::fromStdString(other + "/x.jpg"));
        QCoreApplication::sendEvent(box, &enter);
        EXPECT_TRUE(pump_at_most([&] { return listed() == 1 && !content.state().navigation().searching(); }));
        EXPECT_EQ(content.state().navigation().search().text(), other);
        EXPECT_EQ(listed(), 1);
        frame.close();
    }
    platform::registry store;
    EXPECT_EQ(store.read_string(nullptr, "RecentsFolders"), "\"" + photos + "\"");
    EXPECT_EQ(store.read_string(nullptr, "Address"), other) << "the last search comes back at the next start";

    te::app_context second{std::make_unique<platform::null_secret_backend>()};
    te::frame_content again{{second, values, audio, volumes, te::folder_path(home / "data"),
                             te::folder_path(home / "cache")}, /*seed=*/7};
    te::app_frame frame({second, values, again.run(), again.delegate(), updates, &store, {}}, "", false, false);
    again.attach(frame);
    frame.open();
    ASSERT_EQ(again.state().recents().recent_folders.entries().size(), 1u);
    EXPECT_EQ(again.state().recents().recent_folders.entries().front().str(), photos);
    frame.close();
}

}  // namespace

namespace {

TEST_F(FrameContent, AMissingStartPathOpensTheSavedAddressAndSaysWhy)
{
    te::start_settings start;
    start.address = photos;
    const std::string missing = home / "no such folder";
    te::app_frame frame({context, values, content.run(), content.delegate(), updates, nullptr, start}, missing, false, false);
    content.attach(frame);
    int notices = 0;
    test_support::on_dialog_shown close_the_notice([&](QWidget* dialog) {
        ++notices;
        content.run().ui_queue.enqueue([dialog] { dialog->close(); });
    });
    frame.open();
    EXPECT_TRUE(pump_at_most([&] { return listed() == 2 && notices == 1; }))
        << "the window says that the path names nothing, in the program's message box";
    EXPECT_EQ(content.state().navigation().search().text(), photos);
    EXPECT_NE(te::log_stream().text().find(missing), std::string::npos) << "the log names the path that was not found";
    frame.close();
}

// The texts of the text elements of `tip`, in order.
std::vector<std::string> navigation_tip_texts(const ui::ui_elements& tip)
{
    std::vector<std::string> texts;
    for (const ui::ui_element& e : tip.entries)
        if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(e.view.get()))
            texts.push_back(text->text());
    return texts;
}

// Hovering an entry of `panel` shows its heading, then its counts (of the
// listed folder `folder`, whose heading is `path`); a page link and the
// room below every entry show none.
void expect_navigation_tips(te::navigation_panel& panel, const te::navigation_item& folder, const std::string& path)
{
    ui::ui_elements tip;
    const QPoint on_folder(folder.bounds.left + 4, folder.bounds.top + 2 - panel.scroll_offset());
    const std::optional<QRect> anchor = panel.tooltip_at(tip, on_folder);
    ASSERT_TRUE(anchor);
    const std::vector<std::string> texts = navigation_tip_texts(tip);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), path) << "the heading is the full path";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "photos"), texts.end()) << "the photo count follows";
    EXPECT_TRUE(anchor->contains(on_folder));
    ui::ui_elements none;
    EXPECT_FALSE(panel.tooltip_at(none, QPoint(2, panel.height() + 50))) << "below every entry";
    panel.populate(te::view_mode::about);
    if (!panel.sections().front().entries.empty()) {
        const auto link = panel.sections().front().entries.front();
        EXPECT_FALSE(panel.tooltip_at(none, QPoint(link->bounds.left + 4, link->bounds.top + 2)));
    }
    EXPECT_TRUE(none.entries.empty());
    panel.populate(te::view_mode::items);
}

TEST_F(FrameContent, TheNavigationPanelListsSectionsAndAClickGoesThere)
{
    values.change_texts([&](te::settings::texts& texts) { texts.index_paths = {photos}; });
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    frame.resize(900, 600);
    pump_until([&] { return listed() == 2; });
    te::navigation_panel* panel = content.navigation();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry().left(), 0) << "at the left";
    ASSERT_FALSE(panel->sections().empty());
    EXPECT_STREQ(panel->sections().front().title, "Folders");
    std::shared_ptr<te::navigation_item> folder;
    for (const auto& entry : panel->sections().front().entries)
        if (entry->heading == photos)
            folder = entry;
    ASSERT_TRUE(folder) << "the indexed folder is listed";
    EXPECT_EQ(folder->text, "photos");
    EXPECT_TRUE(folder->current) << "the shown folder is marked";
    EXPECT_TRUE(pump_at_most([&] { return folder->summary.items == 2; })) << "its count arrives";

    // Hovering an entry: its heading, then its counts; a page link has none.
    expect_navigation_tips(*panel, *folder, photos);

    // The strip's buttons are window commands.
    const auto commands = te::make_window_commands(content.state(), content.items());
    content.set_commands(commands.get());
    ui::toolbar& buttons = content.navigation_strip()->buttons();
    const QPoint second = ui::to_qrect(buttons.item_rect(1)).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, second, buttons.mapToGlobal(second), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&buttons, &click);
    }
    EXPECT_EQ(panel->kind(), te::navigation_kind::tags) << "the second button shows the tags";
    EXPECT_TRUE(buttons.find(te::nav_command::tags)->checked);
    EXPECT_FALSE(buttons.find(te::nav_command::folders)->checked);

    panel->populate(te::view_mode::items, te::navigation_kind::dates);
    const auto year = panel->sections()[1].entries.front();
    const QPoint at(year->bounds.left + 10, year->bounds.top + 2 - panel->scroll_offset());
    QMouseEvent release(QEvent::MouseButtonRelease, at, panel->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &release);
    EXPECT_EQ(content.state().navigation().search().text(), year->search.text()) << "a click goes to the year";
    content.set_commands(nullptr);
    frame.close();
}

// What a text size change moves in the main window: the first heading's
// height and its font's, the height of the entry of `folder` and its text's
// (one line at any size), the second heading's top, the font pixel sizes
// of the address box, the four toolbars and the panel's strip, and the
// height of the toolbar with texts.
struct font_change_measures {
    int heading = 0, heading_text = 0, entry = 0, entry_text = 0, second_heading_top = 0;
    std::vector<int> font_pixels;
    int text_toolbar_height = 0;
};

font_change_measures font_change_measure(te::app_frame& frame, const te::navigation_panel& panel,
                                         te::nav_status_bar& strip, const std::string& folder)
{
    font_change_measures m;
    const te::navigation_section& first = panel.sections().front();
    m.heading = first.bounds.height();
    m.heading_text = ui::get_font_height(1);
    m.second_heading_top = panel.sections()[1].bounds.top;
    for (const auto& entry : first.entries)
        if (entry->heading == folder) {
            m.entry = entry->bounds.height();
            m.entry_text = ui::measure_text(entry->text, 0, ui::align_wrap, 10'000).cy;
        }
    m.font_pixels.push_back(frame.search_box()->font().pixelSize());
    for (const te::frame_toolbar which :
         {te::frame_toolbar::browse, te::frame_toolbar::folder, te::frame_toolbar::media, te::frame_toolbar::view})
        m.font_pixels.push_back(frame.toolbar(which).font().pixelSize());
    m.font_pixels.push_back(strip.buttons().font().pixelSize());
    m.text_toolbar_height = frame.toolbar(te::frame_toolbar::view).height();
    return m;
}

// "Large font" reaches the frame's own windows, not only the drawing area:
// the navigation panel's lines are spaced for the larger text (else it
// overlaps), and the address box and every toolbar (the panel's strip
// too) draw with the new font; "Medium font" brings all of it back.
TEST_F(FrameContent, AFontSizeChangeReachesThePanelTheAddressBoxAndTheToolbars)
{
    values.change_texts([&](te::settings::texts& texts) { texts.index_paths = {photos}; });
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    const auto commands = te::make_window_commands(content.state(), content.items());
    content.set_commands(commands.get());
    frame.open();
    frame.resize(900, 600);
    pump_until([&] { return listed() == 2; });
    te::navigation_panel* panel = content.navigation();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(frame.search_box(), nullptr);
    ASSERT_GE(panel->sections().size(), 2u);

    const auto measure = [&] { return font_change_measure(frame, *panel, *content.navigation_strip(), photos); };
    const font_change_measures medium = measure();
    ASSERT_GT(medium.entry, 0) << "the indexed folder is listed";
    EXPECT_EQ(medium.font_pixels, std::vector<int>(6, 16));

    ASSERT_TRUE(commands->invoke(te::command_id::font_large));
    const font_change_measures large = measure();
    EXPECT_EQ(large.font_pixels, std::vector<int>(6, 21)) << "the address box, the toolbars and the strip";
    EXPECT_GT(large.heading_text, medium.heading_text);
    EXPECT_EQ(large.heading - medium.heading, large.heading_text - medium.heading_text)
        << "the headings are spaced for the larger text";
    EXPECT_EQ(large.entry - medium.entry, large.entry_text - medium.entry_text) << "so are the entries";
    EXPECT_GT(large.second_heading_top, medium.second_heading_top) << "the sections move apart";
    EXPECT_GT(large.text_toolbar_height, medium.text_toolbar_height) << "the toolbars grow for their text";

    ASSERT_TRUE(commands->invoke(te::command_id::font_medium));
    const font_change_measures back = measure();
    EXPECT_EQ(back.font_pixels, medium.font_pixels);
    EXPECT_EQ(back.heading, medium.heading);
    EXPECT_EQ(back.entry, medium.entry);
    EXPECT_EQ(back.text_toolbar_height, medium.text_toolbar_height) << "and shrink again";
    content.set_commands(nullptr);
    frame.close();
}

// The settings page's hardware decoding switch (with "UseGpu") reaches the
// player's next open: on, the video decodes on the device, or, where none
// answers (as here), in software after the log says so; off, or with the
// GPU off, the device is never asked for.
TEST_F(FrameContent, TheHardwareDecodingSettingReachesThePlayersNextOpen)
{
    const std::string video = (std::filesystem::path(photos) / "long.mkv").string();
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/player/long.mkv", video);
    const struct {
        bool hardware, gpu, asked;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("hardware ") + (c.hardware ? "on" : "off") + ", GPU " + (c.gpu ? "on" : "off"));
        values.use_d3d11va = c.hardware;
        values.use_gpu = c.gpu;
        te::av_player& player = content.run().player;
        const std::string before = te::log_stream().text();
        ASSERT_TRUE(player.open(te::file_path(video), 0, false));
        const std::string after = te::log_stream().text();
        const bool logged = after.find(te::no_hw_device_line, std::min(before.size(), after.size())) != std::string::npos;
        const bool on_device = player.session()->video_on_hardware();
        EXPECT_EQ(logged || on_device, c.asked);
        player.close();
    }
}

TEST_F(FrameContent, FullScreenTwiceRestoresTheWindowAndEscapeLeavesIt)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    // The 800 x 600 test screen cannot hold the first start's size, which
    // therefore opens maximised: this test starts from a smaller window.
    frame.showNormal();
    frame.setGeometry(60, 50, 700, 420);
    pump_until([&] { return listed() == 2; });
    const QRect before = frame.geometry();
    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::f11));
    EXPECT_TRUE(content.state().window().full_screen());
    EXPECT_TRUE(frame.isFullScreen());
    EXPECT_TRUE(content.reactions().toggle_full_screen()) << "it was full screen before";
    EXPECT_FALSE(frame.isFullScreen());
    EXPECT_EQ(frame.geometry(), before) << "the place and size come back";
    EXPECT_EQ(content.state().navigation().shown_view(), te::view_mode::items);

    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::browser_home));
    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::escape)) << "Escape leaves full screen first";
    EXPECT_FALSE(content.state().window().full_screen());
    EXPECT_EQ(frame.geometry(), before);
    EXPECT_FALSE(content.delegate().on_special_key(platform::vk::escape)) << "then there is nothing left to end";
    frame.close();
}

TEST_F(FrameContent, VolumeKeysStepTheVolume)
{
    const struct {
        int from;
        int key;
        int to;
    } cases[] = {
        {999, platform::vk::volume_up, 1000}, {0, platform::vk::volume_up, 666},
        {700, platform::vk::volume_down, 666}, {0, platform::vk::volume_down, 0},
    };
    for (const auto& c : cases) {
        values.volume = c.from;
        EXPECT_TRUE(content.delegate().on_special_key(c.key));
        EXPECT_EQ(values.volume.load(), c.to) << c.from;
    }
    values.volume = 500;
    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::volume_mute));
    EXPECT_EQ(content.run().clock.volume.load(), 0);
    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::volume_mute));
    EXPECT_EQ(content.run().clock.volume.load(), 500) << "unmuted: the setting's volume";
}

// The keys that stop and toggle playback reach the player; the photo
// editor stops what plays behind it, and a click on its picture plays it.
TEST_F(FrameContent, APlayingVideoStopsOnEscapeTheStopKeyAndTheEditorAndThePlayKeysToggleIt)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/long.mkv", false, false);
    ASSERT_TRUE(play_video(frame)) << "the selected video plays in the side panel";

    press(frame, Qt::Key_Escape);
    EXPECT_TRUE(pump_at_most([&] { return player_state() == te::av_clock::state_paused; })) << "Escape in the grid";
    EXPECT_TRUE(content.items_shown());
    EXPECT_FALSE(content.delegate().on_special_key(platform::vk::escape)) << "nothing left for Escape to end";

    for (const Qt::Key play : {Qt::Key_MediaPlay, Qt::Key_MediaTogglePlayPause}) {
        press(frame, play);
        EXPECT_TRUE(pump_at_most([&] { return plays(); })) << play;
        press(frame, play == Qt::Key_MediaPlay ? Qt::Key_MediaStop : Qt::Key_Stop);
        EXPECT_TRUE(pump_at_most([&] { return !plays(); })) << play;
    }
    press(frame, Qt::Key_MediaPause);
    ASSERT_TRUE(pump_at_most([&] { return plays(); })) << "the pause key toggles too";

    content.state().navigation().show_view(te::view_mode::edit);
    EXPECT_TRUE(pump_at_most([&] { return player_state() == te::av_clock::state_paused; }))
        << "the editor stops what played behind it";
    content.editor().view().on_mouse_down({10, 10}, {});
    EXPECT_TRUE(pump_at_most([&] { return plays(); })) << "a click in the editor plays the open video";
    content.editor().view().on_mouse_down({10, 10}, {});
    EXPECT_TRUE(pump_at_most([&] { return !plays(); })) << "and pauses it";
    frame.close();
}

// A key's pause or play takes effect on the player's thread after the
// toolbar's idle refresh: the play button ("pause" 42 while playing, "play"
// 45 otherwise) and the screen saver follow the player when it gets there,
// also when the video, alone in its folder, plays to its end.
TEST_F(FrameContent, ThePlayButtonAndTheScreenSaverFollowAPauseOrPlayKeyAndTheEnd)
{
    for (const char* name : {"a.jpg", "b.jpg"})
        std::filesystem::remove(std::filesystem::path(photos) / name);
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/long.mkv", false, false);
    ASSERT_TRUE(play_video(frame, 1));
    const auto play_image = [&] { return frame.toolbar(te::frame_toolbar::media).find(te::command_id::play)->image; };
    ASSERT_TRUE(pump_at_most([&] { return play_image() == 42; })) << "pause shown while playing";

    const struct {
        Qt::Key key;
        int image;
        bool screen_saver;
    } steps[] = {
        {Qt::Key_Escape, 45, true},
        {Qt::Key_MediaTogglePlayPause, 42, false},
        {Qt::Key_MediaTogglePlayPause, 45, true},
        {Qt::Key_MediaPlay, 42, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        press(frame, step.key);
        EXPECT_TRUE(pump_at_most([&] { return (step.image == 42) == plays(); }));
        EXPECT_TRUE(pump_at_most([&] { return play_image() == step.image; }))
            << "the button shows " << play_image();
        EXPECT_EQ(frame.screen_saver.allowed(), step.screen_saver);
    }

    // Near the end; at the end it pauses at the start and the slideshow,
    // which has no other item to go to, ends: both play buttons offer play.
    content.run().player.post_command([](te::av_player& player) { player.seek(59.0, false); });
    ASSERT_TRUE(pump_at_most([&] { return player_state() == te::av_clock::state_paused; })) << "the end";
    const te::media_display& media = content.state().media();
    EXPECT_TRUE(pump_at_most([&] { return play_image() == 45; })) << "the button shows " << play_image();
    EXPECT_FALSE(te::shows_pause(media.slideshow(), media.is_open(), media.plays())) << "the side panel's button";
    EXPECT_FALSE(media.slideshow());
    EXPECT_STREQ(media.shown_name().c_str(), "long.mkv");
    EXPECT_TRUE(frame.screen_saver.allowed());
    frame.close();
}

// While the editor saves, the player lets go of the file; afterwards the
// item is opened again where it stood, playing as it played.
TEST_F(FrameContent, TheEditorsSaveGuardReleasesTheShownVideoAndOpensItAgain)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/long.mkv", false, false);
    ASSERT_TRUE(play_video(frame));
    std::shared_ptr<void> guard = content.editor().release_file();
    // The release waits a bounded time; on a loaded machine the player may
    // finish letting go just after.
    EXPECT_TRUE(pump_at_most([&] { return player_state() == te::av_clock::state_closed; }))
        << "the player let go of the file";
    EXPECT_EQ(context.jobs.media_release_guards.load(), 1);
    guard.reset();
    EXPECT_EQ(context.jobs.media_release_guards.load(), 0);
    EXPECT_TRUE(pump_at_most([&] { return plays(); })) << "opened again, playing";
    frame.close();
}

// A file that cannot be read shows the placeholder of its kind in the
// editor, as the grid does.
TEST_F(FrameContent, TheEditorShowsThePlaceholderForABrokenPhoto)
{
    const std::string broken = photos + "/broken.jpg";
    std::ofstream(broken, std::ios::binary) << std::string("\xFF\xD8\xFF\xE0" "broken", 10);
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, broken, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 3 && content.state().selection().focus(); });
    content.state().selection().select(content.state().selection().focus(), false, false);
    content.state().navigation().show_view(te::view_mode::edit);
    const te::edit_view& editor = content.editor().view();
    EXPECT_STREQ(editor.file().name().c_str(), "broken.jpg");
    EXPECT_EQ(editor.placeholder_kind(), 1) << "the photo placeholder";
    EXPECT_TRUE(editor.picture().is_complete()) << "a picture shows, not nothing";
    EXPECT_FALSE(editor.photo_loaded()) << "no crop tools on a placeholder";
    frame.close();
}

// Full screen with nothing selected shows the first media item.
TEST_F(FrameContent, FullScreenWithNothingSelectedShowsTheFirstMediaItem)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    content.state().selection().select_items({}, /*extend=*/false);  // "Select none"
    ASSERT_TRUE(content.state().selection().selected().files.empty());
    EXPECT_TRUE(content.delegate().on_special_key(platform::vk::f11));
    ASSERT_EQ(content.state().selection().selected().files.size(), 1u);
    EXPECT_STREQ(content.state().selection().selected().files.front()->name.c_str(), "a.jpg");
    EXPECT_EQ(content.state().navigation().shown_view(), te::view_mode::media);
    EXPECT_TRUE(content.reactions().toggle_full_screen());
    frame.close();
}

// A drive mounted or unmounted is listed or dropped in the navigation panel.
TEST_F(FrameContent, AMountChangeListsTheDrivesAnew)
{
    const std::string card = home / "card";
    std::filesystem::create_directory(card);
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    frame.open();
    pump_until([&] { return listed() == 2; });
    const auto lists_card = [&] {
        for (const te::navigation_section& section : content.navigation()->sections())
            for (const auto& entry : section.entries)
                for (const te::item_selector& selector : entry->search.selectors)
                    if (selector.folder == te::folder_path(card))
                        return true;
        return false;
    };
    EXPECT_FALSE(lists_card());
    volumes.mounted.push_back({card, "CARD"});
    content.delegate().devices_changed();
    EXPECT_TRUE(lists_card()) << "the plugged card is listed";
    volumes.mounted.clear();
    content.delegate().devices_changed();
    EXPECT_FALSE(lists_card()) << "and dropped once unmounted";
    frame.close();
}

// The Copy/Move destination entry takes its root locations from the
// window's own navigation: the file system root and a plugged card reach
// its suggestions through the browsing state's shell.
TEST_F(FrameContent, TheCopyMoveFolderEntryOffersTheWindowsRootLocations)
{
    const std::string card = home / "card";
    std::filesystem::create_directory(card);
    volumes.mounted.push_back({card, "CARD"});
    te::state_folder_places places(content.state());
    const std::vector<std::string> roots = places.root_folders();
    EXPECT_NE(std::find(roots.begin(), roots.end(), "/"), roots.end());
    EXPECT_NE(std::find(roots.begin(), roots.end(), card), roots.end()) << "the mounted card";

    const auto source = ui::make_folder_auto_complete(places, {});
    source->prepare();
    source->search("", [] {});
    std::vector<std::string> offered;
    for (const te::text_parts& line : source->results())
        offered.push_back(line.visible_text());
    EXPECT_NE(std::find(offered.begin(), offered.end(), card), offered.end()) << "offered with nothing typed";
}

// "Previous folder or search" says where it leads: from a first sub-folder,
// its parent.
TEST_F(FrameContent, TheFolderStepButtonsSayWhereTheyLead)
{
    const std::string parent = home / "trip";
    for (const char* name : {"sub1", "sub2"})
        std::filesystem::create_directories(std::filesystem::path(parent) / name);
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, parent + "/sub1", false, false);
    content.attach(frame);
    const std::unique_ptr<te::window_commands_i> commands = te::make_window_commands(content.state(), content.items());
    content.set_commands(commands.get());
    frame.open();
    const auto tip_text = [&](int id) {
        ui::ui_elements tip;
        content.delegate().button_tooltip(tip, id);
        std::string text;
        for (const ui::ui_element& e : tip.entries)
            if (const auto* line = dynamic_cast<const ui::ui_element_text_view*>(e.view.get()))
                text += line->text() + "|";
        return text;
    };
    EXPECT_NE(tip_text(te::command_id::previous_folder).find("|" + parent + "|"), std::string::npos)
        << tip_text(te::command_id::previous_folder);
    EXPECT_NE(tip_text(te::command_id::next_folder).find("|" + parent + "/sub2|"), std::string::npos)
        << tip_text(te::command_id::next_folder);
    content.set_commands(nullptr);
    frame.close();
}

// Resting on each button of the strip under the navigation panel shows its
// balloon: the button's icon, then its help paragraph.
TEST_F(FrameContent, EachNavigationStripButtonExplainsItselfInABalloon)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos, false, false);
    content.attach(frame);
    const std::unique_ptr<te::window_commands_i> commands = te::make_window_commands(content.state(), content.items());
    content.set_commands(commands.get());
    frame.open();
    frame.resize(900, 600);
    frame.activateWindow();
    pump_until([&] { return listed() == 2; });
    QCoreApplication::processEvents();
    if (!frame.isActiveWindow())
        GTEST_SKIP() << "the platform does not activate windows";
    ui::toolbar& buttons = content.navigation_strip()->buttons();
    ASSERT_TRUE(buttons.isVisible());
    const struct {
        int command;
        int icon;
        const char* help;
    } cases[] = {
        {40175, 70, "Show the navigation panel with common tags"},
        {40176, 25, "Show the navigation panel with common folders, searches and favorites"},
        {40177, 72, "Show the navigation panel with common dates"},
        {40178, 29, "Show the navigation panel with common locations"},
        {40179, 99, "Show the navigation panel with common artists"},
        {40180, 40, "Show options and settings"},
        {40181, 86, "Show help and about information"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.help);
        int index = -1;
        for (int i = 0; i < buttons.button_count(); ++i)
            if (buttons.entry(i).command == c.command)
                index = i;
        ASSERT_GE(index, 0) << "the strip has the button";
        QCursor::setPos(buttons.mapToGlobal(ui::to_qrect(buttons.item_rect(index)).center()));
        if (QApplication::widgetAt(QCursor::pos()) != &buttons)
            GTEST_SKIP() << "the platform does not place the pointer";
        frame.update_tooltip(true);
        const ui::ui_elements& tip = frame.tooltip();
        const std::vector<std::string> texts = navigation_tip_texts(tip);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.help), texts.end()) << "the help paragraph";
        int icon_before_help = -1;
        for (const ui::ui_element& e : tip.entries) {
            if (const auto* icon = dynamic_cast<const ui::ui_element_icon_view*>(e.view.get()))
                icon_before_help = icon->icon();
            const auto* text = dynamic_cast<const ui::ui_element_text_view*>(e.view.get());
            if (text && text->text() == c.help)
                break;
        }
        EXPECT_EQ(icon_before_help, c.icon) << "the paragraph is led by its icon";
    }
    content.set_commands(nullptr);
    frame.close();
}

// Copy while a video is open puts the frame at the playback position on the
// clipboard beside the file.
TEST_F(FrameContent, CopyWhileAVideoPlaysPutsItsFrameOnTheClipboard)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/long.mkv", false, false);
    const std::unique_ptr<te::window_commands_i> commands = te::make_window_commands(content.state(), content.items());
    content.set_commands(commands.get());
    ASSERT_TRUE(play_video(frame));
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(commands->invoke(te::command_id::copy));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasUrls()) << "the file at once";
    ASSERT_TRUE(pump_at_most([] { return QGuiApplication::clipboard()->mimeData()->hasImage(); }))
        << "then the frame beside it";
    const QImage frame_picture = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    EXPECT_EQ(frame_picture.size(), QSize(64, 48));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasUrls()) << "the file stays";
    content.set_commands(nullptr);
    frame.close();
}

}  // namespace

namespace {

// The grid's sort order is saved with the recent lists and read back at the
// next start, so a grid sorted by date opens sorted by date.
TEST_F(FrameContent, TheSortOrderIsKeptForTheNextRun)
{
    const std::string file = home / "config/kept.conf";
    const te::search_t& search = content.state().navigation().search();
    {
        platform::registry store(file);
        content.state().selection().set_order(te::sort_order::date_created, search);
        content.delegate().save_recents(store);
        ASSERT_TRUE(store.save());
    }
    content.state().selection().set_order(te::sort_order::standard, search);
    {
        platform::registry store(file);
        content.delegate().load_recents(store);
    }
    EXPECT_EQ(content.state().selection().order(), te::sort_order::date_created);

    // A number that is no sort order leaves the order as it is.
    content.state().selection().set_order(te::sort_order::standard, search);
    {
        platform::registry store(file);
        ASSERT_TRUE(store.write_int(nullptr, "SortOrder", 42));
        content.delegate().load_recents(store);
    }
    EXPECT_EQ(content.state().selection().order(), te::sort_order::standard);
}

// The balloon over the viewer's "previous item" arrow names the item before
// the focus; a step to another item (the arrow clicked, a key, the
// slideshow) while the pointer rests there makes it anew for the new focus.
TEST_F(FrameContent, TheViewersArrowBalloonNamesTheItemBeforeTheNewFocus)
{
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg",
                               std::filesystem::path(photos) / "c.jpg");
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/a.jpg", false, false);
    content.attach(frame);
    const auto commands = te::make_window_commands(content.state(), content.items());
    content.set_commands(commands.get());
    frame.open();
    frame.activateWindow();
    pump_until([&] { return listed() == 3 && content.state().selection().focus(); });
    content.state().selection().focus()->open(content.state().actions());
    ASSERT_TRUE(content.viewer_shown());
    QFocusEvent focus_in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&frame.render(), &focus_in);
    press(frame, Qt::Key_Right);
    ASSERT_STREQ(content.state().selection().focus()->name.c_str(), "b.jpg");
    QCoreApplication::processEvents();
    if (!frame.isActiveWindow())
        GTEST_SKIP() << "the platform does not activate windows";

    const int middle = frame.render().height() / 2;
    QPoint arrow(-1, middle);
    for (int x = 0; x < frame.render().width() / 4 && arrow.x() < 0; x += 4)
        if (!content.delegate().view_tooltip_at({x, middle}).empty())
            arrow.setX(x);
    ASSERT_GE(arrow.x(), 0) << "the previous item's arrow at the left edge";
    QCursor::setPos(frame.render().mapToGlobal(arrow));
    if (QApplication::widgetAt(QCursor::pos()) == nullptr)
        GTEST_SKIP() << "the platform does not place the pointer";
    frame.update_tooltip(true);
    ASSERT_TRUE(frame.bubble_shown());
    const std::vector<std::string> before = navigation_tip_texts(frame.tooltip());
    EXPECT_NE(std::find(before.begin(), before.end(), "a.jpg"), before.end());

    press(frame, Qt::Key_Right);
    ASSERT_STREQ(content.state().selection().focus()->name.c_str(), "c.jpg");
    const std::vector<std::string> after = navigation_tip_texts(frame.tooltip());
    EXPECT_NE(std::find(after.begin(), after.end(), "b.jpg"), after.end()) << "the item now before the focus";
    EXPECT_EQ(std::find(after.begin(), after.end(), "a.jpg"), after.end());
    content.set_commands(nullptr);
    frame.close();
}

}  // namespace

namespace {

// Runs `open`, which opens something modal; inside its first loop runs
// `inside` once, then closes every menu and dialog that opens until `open`
// returns (a command may show its dialog only after a loop of its own, such
// as Import's look for drives).
void run_closing_what_opens(const std::function<void()>& open, const std::function<void()>& inside)
{
    bool ran = false;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!ran) {
            ran = true;
            inside();
        }
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<ui::messge_popup*>(window); dialog && dialog->isVisible())
                dialog->host().close_dialog();
    });
    closer.start();
    open();
}

// A slideshow goes on to the next photo while a tool bar's menu is open (it
// holds only the pointer and the controls), and ends when its delay passes
// while a context menu or a command's dialog is open.
TEST_F(FrameContent, ASlideshowGoesOnUnderAToolbarMenuAndEndsUnderAContextMenuOrACommand)
{
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, photos + "/a.jpg", false, false);
    const auto commands = open_in_viewer(frame);
    ASSERT_TRUE(content.viewer_shown());
    values.slideshow_delay = 1;
    values.auto_play = 1;
    te::media_display& media = content.state().media();
    struct seen {
        std::string shown;
        bool runs = false;
        int controls = 0;
    };
    // Starts the slideshow on a.jpg, opens something modal with `open` and,
    // inside its loop, ticks up to twice the delay, stopping at the first
    // step (the frame's own timer may have ticked already: a second step
    // would wrap round the two photos back to a.jpg), then closes what is
    // open.
    const auto ticked_under = [&](const std::function<void()>& open) {
        content.state().selection().select(content.state().selection().items().files[0], false, false);
        media.start_slideshow();
        seen out;
        run_closing_what_opens(open, [&] {
            const auto shown = [&] { return std::string(media.shown_item() ? media.shown_item()->name.c_str() : ""); };
            for (int tick = 0; tick < 2 * 8 + 1 && shown() == "a.jpg"; ++tick)
                content.delegate().timer_tick();
            out.shown = shown();
            out.runs = media.slideshow();
            out.controls = context.jobs.interaction_depth.load();
        });
        media.stop_slideshow();
        return out;
    };
    const QRect button(frame.geometry().topLeft() + QPoint(40, 10), QSize(24, 24));

    const seen under_menu = ticked_under([&] { commands->show_options_menu(te::command_id::sort_menu, button, &frame); });
    EXPECT_EQ(under_menu.shown, "b.jpg") << "the slideshow went on under the tool bar's menu";
    EXPECT_TRUE(under_menu.runs);
    EXPECT_EQ(under_menu.controls, 1) << "the menu keeps the controls shown";

    const seen under_context =
        ticked_under([&] { commands->show_context_menu(te::menu_id::media, button.center(), &frame); });
    EXPECT_EQ(under_context.shown, "a.jpg") << "a context menu ends the slideshow";
    EXPECT_FALSE(under_context.runs);

    const seen under_command = ticked_under([&] { ASSERT_TRUE(commands->invoke(te::command_id::import_items)); });
    EXPECT_EQ(under_command.shown, "a.jpg") << "a command's dialog ends the slideshow";
    EXPECT_FALSE(under_command.runs);
    EXPECT_EQ(context.jobs.interaction_depth.load() + context.jobs.command_depth.load(), 0);
    content.set_commands(nullptr);
    frame.close();
}

}  // namespace
