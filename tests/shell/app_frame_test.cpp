// Tests of the main frame (offscreen, no OpenGL): its window and layout,
// its registry served by the event loop, the twelve threads it starts with
// the database opened in the data folder, the close path that joins them
// and saves the settings, the folder watch with its delayed refresh, and
// the idle rule.
#include "shell/app_frame.h"
#include "shell/idle_watch.h"

#include "catalogue/database.h"
#include "foundation/error_log.h"
#include "media/audio_output.h"
#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "render/logo_window.h"
#include "render/render_window.h"
#include "shell/media_release_guard.h"
#include "shell/run_services.h"
#include "shell/settings_values.h"
#include "shell/thread_table.h"
#include "shell/version_check.h"
#include "ui/control_host.h"
#include "ui/message_popup.h"
#include "ui/toolbar.h"
#include "ui/spell_check.h"
#include "ui/ui_elements.h"
#include "ui/window_pos.h"
#include "views/edit_fixtures.h"
#include "views/edit_panel.h"
#include "views/edit_state.h"
#include "views/edit_view.h"
#include "support/dialog_watch.h"
#include "support/event_pump.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QCursor>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace {

struct counting_delegate final : te::frame_delegate {
    int layouts = 0;
    int reopens = 0;
    bool keep_open = false;
    std::vector<te::folder_path> vanished;
    void update_layout() override { ++layouts; }
    void reopen() override { ++reopens; }
    bool keep_open_for_unsaved_changes() override { return keep_open; }
    std::optional<std::string> address() const override { return "/home/u/Pictures"; }
    void folder_vanished(const te::folder_path& folder) override { vanished.push_back(folder); }
    void desktop_changed() override { ++desktop_changes; }
    int desktop_changes = 0;
    void run_command(int id) override { commands.push_back(id); }
    bool on_key(int qt_key, int qt_modifiers) override
    {
        keys.emplace_back(qt_key, qt_modifiers);
        return true;
    }
    std::vector<std::pair<int, int>> keys;
    void show_options_menu(int id, const QRect& button, QWidget*) override { menus.emplace_back(id, button); }
    int context_menu_id(QPoint) override { return 7; }  // every view point has a menu
    void show_context_menu(int menu, QPoint, QWidget*) override { context_menus.push_back(menu); }
    void button_tooltip(ui::ui_elements& out, int id) override
    {
        tooltip_ids.push_back(id);
        if (id != 0)
            out.add_text("Back", 0, 0, 0);
    }
    // The view explains every point with one word; the pointer is wanted
    // while `pointer` is set.
    te::view_tooltip view_tooltip_at(QPoint) override
    {
        te::view_tooltip tip;
        tip.elements.add_text("Photo", 0, 0, 0);
        tip.anchor = tip.hot = {0, 0, 4000, 4000};
        return tip;
    }
    bool pointer_wanted() const override { return pointer; }
    bool pointer = true;
    std::vector<int> commands;
    std::vector<std::pair<int, QRect>> menus;
    std::vector<int> context_menus;
    std::vector<int> tooltip_ids;
};

// One run of the program in a scratch home: settings, data and runtime
// folders of its own, sound to a fake device.
class AppFrame : public testing::Test {
protected:
    AppFrame()
    {
        env.set("HOME", home.path().c_str());
        env.set("XDG_CONFIG_HOME", (home / "config").c_str());
        env.set("XDG_DATA_HOME", (home / "data").c_str());
        env.set("XDG_RUNTIME_DIR", home.path().c_str());
        std::filesystem::create_directory(home / "data");
    }

    // A run (of `run_context`, else the test's) and its frame; `store`
    // null: no settings file.
    struct run {
        run(AppFrame& t, platform::registry* store, te::app_context* run_context = nullptr)
            : context(run_context ? *run_context : t.context),
              services(context, t.values, te::folder_path(t.home / "data"), t.audio, t.volumes),
              frame({context, t.values, services, t.hooks, t.updates, store}, "/start", /*use_opengl=*/false, false)
        {
        }
        te::app_context& context;
        te::run_services services;
        te::app_frame frame;
    };

    void pump_until(const std::function<bool()>& done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    test_support::temp_folder home;
    test_support::scoped_env env;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings values;
    te::fake_audio_output audio;
    platform::null_removable_volumes volumes;
    te::null_update_service updates;
    counting_delegate hooks;
};

TEST_F(AppFrame, StartsTwelveThreadsOpensTheDatabaseAndCloseJoinsThemAll)
{
    run r(*this, nullptr);
    te::app_frame& frame = r.frame;
    EXPECT_EQ(frame.windowTitle(), "Tessavorin");
    EXPECT_EQ(frame.minimumSize(), QSize(640, 320));
    EXPECT_EQ(frame.start_argument(), "/start");
    frame.open();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_GE(frame.width(), 640);
    EXPECT_EQ(frame.thread_count(), te::worker_thread_count);

    // The database thread opens the cache in the data folder; then a worker
    // posts to the user-interface queue, which runs on this thread.
    context.events.database_ready.wait();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(home / "data") / "tessavorin_metadata_cache.db"));
    bool ran = false;
    r.services.async_queue.enqueue([&] { r.services.ui_queue.enqueue([&] { ran = true; }); });
    context.events.layout.set();
    pump_until([&] { return ran && hooks.layouts > 0; });

    hooks.keep_open = true;
    EXPECT_FALSE(frame.close()) << "unsaved changes kept: the window stays";
    EXPECT_FALSE(context.is_closing());

    hooks.keep_open = false;
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(context.is_closing());
    EXPECT_TRUE(context.events.exit.try_wait());
    EXPECT_EQ(frame.thread_count(), 0u) << "every thread joined";
    EXPECT_FALSE(r.services.db.is_open());
}

TEST_F(AppFrame, SavesPlacementAddressAndSettingsAndRestoresThePlacementOnScreen)
{
    {
        platform::registry store;
        run r(*this, &store);
        r.frame.open();
        // The offscreen screen is 800 × 600: the first start's size does not
        // fit and opens maximised; the window is made smaller by hand.
        r.frame.showNormal();
        r.frame.setGeometry(100, 80, 700, 400);
        values.volume = 420;
        r.frame.close();
    }
    platform::registry store;
    EXPECT_EQ(store.read_string(nullptr, "Address"), "/home/u/Pictures");
    EXPECT_EQ(store.read_dword(nullptr, "Volume"), 420u) << "every setting is saved at exit";

    te::app_context second{std::make_unique<platform::null_secret_backend>()};
    run r(*this, &store, &second);
    r.frame.open();
    EXPECT_EQ(r.frame.geometry(), QRect(100, 80, 700, 400));
}

std::string whole_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(AppFrame, ASettingsFileThatCannotBeWrittenAtExitIsLoggedAndKeptAsItWas)
{
    const std::filesystem::path file = std::filesystem::path(home / "config") / "settings.ini";
    std::filesystem::create_directories(file.parent_path());
    {
        platform::registry first(file.string());
        ASSERT_TRUE(first.write_dword(nullptr, "Volume", 100));
        ASSERT_TRUE(first.save());
    }
    const std::string before = whole_file(file);
    {
        platform::registry store(file.string());
        run r(*this, &store);
        r.frame.open();
        values.volume = 420;
        // A folder where the new file would be moved in: the write fails.
        std::filesystem::rename(file, home / "kept.ini");
        std::filesystem::create_directory(file);
        r.frame.close();
        std::filesystem::remove(file);
        std::filesystem::rename(home / "kept.ini", file);
    }
    EXPECT_EQ(whole_file(file), before) << "the file saved before is untouched";
    EXPECT_NE(te::log_stream().text().find("The settings file could not be written"), std::string::npos)
        << "the failed save is told in the log";
}

TEST_F(AppFrame, SettingsTheStoreRefusesAtExitAreToldInTheLog)
{
    home.write("config/Tessavorin", "a file where the settings folder should be");
    const char* const told[] = {"A setting could not be written (IsTester: Permission denied); ",
                                "The settings file could not be written (Permission denied)"};
    const auto times_told = [](const char* line) {
        const std::string log = te::log_stream().text();
        int times = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++times;
        return times;
    };
    const int before[2] = {times_told(told[0]), times_told(told[1])};
    platform::registry store;
    {
        run r(*this, &store);
        r.frame.open();
        r.frame.close();
    }
    EXPECT_GT(times_told(told[0]), before[0]) << "the values' failed writes are told";
    EXPECT_GT(times_told(told[1]), before[1]) << "the file's failed save is told";
}

TEST_F(AppFrame, LaysTheRenderWindowAndLogoOutFromTheTable)
{
    run r(*this, nullptr);
    r.frame.open();
    r.frame.resize(1000, 580);
    QCoreApplication::processEvents();
    const te::frame_layout& table = r.frame.placed();
    EXPECT_EQ(table.panel_width, 180);
    const pix::recti& want = table.render.rect;
    EXPECT_EQ(r.frame.render().geometry(), QRect(want.left, want.top, want.width(), want.height()));
    EXPECT_EQ(r.frame.render().geometry().top(), te::top_strip_height);

    values.show_nav_bar = false;
    r.frame.update_layout();
    EXPECT_EQ(r.frame.render().geometry().left(), 0);
}

TEST_F(AppFrame, AFatalErrorClosedByTheWindowManagerStillClosesTheWindow)
{
    run r(*this, nullptr);
    r.frame.open();
    r.frame.post_fatal_error("Thumbnail database cannot be opened. disk I/O error");
    // The pop-up runs in the modal loop, which keeps serving the queue: a
    // task posted once it shows closes it as the window manager would.
    bool dismissed = false;
    test_support::on_dialog_shown watch([&](QWidget* dialog) {
        r.services.ui_queue.enqueue([&dismissed, dialog] {
            dialog->close();
            dismissed = true;
        });
    });
    // Bounded: a window that stays open must fail the test, not hang it.
    EXPECT_TRUE(test_support::pump_until([&] { return dismissed && !r.frame.isVisible(); }));
    EXPECT_TRUE(dismissed);
    EXPECT_FALSE(r.frame.isVisible()) << "the program ends the normal way";
}

// A left press and release at the centre of button `index` of `bar`.
void frame_click_button(ui::toolbar& bar, int index)
{
    const pix::recti r = bar.item_rect(index);
    const QPointF at((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &release);
}

// The index of the button of `command` on `bar`; -1 when absent.
int frame_button_index(const ui::toolbar& bar, int command)
{
    for (int i = 0; i < bar.button_count(); ++i)
        if (bar.entry(i).command == command)
            return i;
    return -1;
}

// Shows `frame` at `width` x `height` and makes it the active window;
// false where the platform does not activate windows.
bool app_frame_show_active(te::app_frame& frame, int width, int height)
{
    frame.show();
    frame.activateWindow();
    frame.resize(width, height);
    QCoreApplication::processEvents();
    return frame.isActiveWindow();
}

// Rests the pointer on the Back button (40006) of the browse toolbar of `frame`.
void app_frame_point_at_back(te::app_frame& frame)
{
    ui::toolbar& browse = frame.toolbar(te::frame_toolbar::browse);
    const pix::recti back = browse.item_rect(frame_button_index(browse, 40006));
    QCursor::setPos(browse.mapToGlobal(QPoint((back.left + back.right) / 2, (back.top + back.bottom) / 2)));
}

TEST_F(AppFrame, ToolbarButtonsRunTheirCommandsAndDropDownsOpenTheirMenus)
{
    run r(*this, nullptr);
    r.frame.show();
    r.frame.resize(1000, 600);
    QCoreApplication::processEvents();
    ui::toolbar& browse = r.frame.toolbar(te::frame_toolbar::browse);
    ui::toolbar& folder = r.frame.toolbar(te::frame_toolbar::folder);
    ui::toolbar& media = r.frame.toolbar(te::frame_toolbar::media);
    EXPECT_EQ(browse.button_count(), 5);
    EXPECT_EQ(folder.button_count(), 4);
    EXPECT_EQ(media.button_count(), 17);
    EXPECT_EQ(r.frame.toolbar(te::frame_toolbar::view).button_count(), 4);
    EXPECT_TRUE(browse.isVisible());
    EXPECT_TRUE(media.isVisible());
    EXPECT_EQ(media.find(40385)->text, "Open");

    frame_click_button(browse, frame_button_index(browse, 40006));
    EXPECT_EQ(hooks.commands, std::vector<int>{40006});

    frame_click_button(folder, frame_button_index(folder, 2050));
    ASSERT_EQ(hooks.menus.size(), 1u);
    EXPECT_EQ(hooks.menus[0].first, 2050);
    const pix::recti button = folder.item_rect(frame_button_index(folder, 2050));
    EXPECT_EQ(hooks.menus[0].second.topLeft(), folder.mapToGlobal(QPoint(button.left, button.top)));
    EXPECT_EQ(hooks.commands.size(), 1u) << "a drop-down opens its menu instead of sending its command";

    // The refresh greys what the commands disable, then applies its own.
    te::toolbar_refresh refresh;
    refresh.images = {{40512, 42}};
    refresh.enabled = {{40512, true}};
    r.frame.refresh_toolbars(refresh, [](int id) { return id != 40006 && id != 40512; },
                             [](int id) { return id == 40184; });
    EXPECT_FALSE(browse.find(40006)->enabled);
    EXPECT_TRUE(media.find(40512)->enabled);
    EXPECT_EQ(media.find(40512)->image, 42);
    EXPECT_TRUE(media.find(40184)->checked);
    frame_click_button(browse, frame_button_index(browse, 40006));
    EXPECT_EQ(hooks.commands.size(), 1u) << "a disabled button sends nothing";
}

// A multi-line text field that counts the context menus it is asked for
// instead of opening one.
class app_frame_text_field final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        ++menus;
        event->accept();
    }
};

// A right click on a text field (a multi-line one receives it on its
// viewport) opens the field's menu, the spelling suggestions; elsewhere the
// frame's own menu opens.
TEST_F(AppFrame, TextFieldsKeepTheirOwnContextMenu)
{
    run r(*this, nullptr);
    r.frame.open();  // watches the input of every window
    r.frame.resize(1000, 600);
    auto* notes = new app_frame_text_field(&r.frame);  // the frame deletes it
    auto* label = new QLabel(QStringLiteral("label"), &r.frame);
    notes->setGeometry(10, 100, 200, 100);
    label->setGeometry(300, 100, 100, 20);
    notes->show();
    label->show();
    QCoreApplication::processEvents();

    const QPoint inside(5, 5);
    QContextMenuEvent on_notes(QContextMenuEvent::Mouse, inside, notes->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(notes->viewport(), &on_notes);
    EXPECT_EQ(notes->menus, 1);
    EXPECT_TRUE(hooks.context_menus.empty()) << "the frame's menu stays shut";

    QContextMenuEvent on_label(QContextMenuEvent::Mouse, inside, label->mapToGlobal(inside));
    QApplication::sendEvent(label, &on_label);
    EXPECT_EQ(hooks.context_menus.size(), 1u) << "elsewhere the frame's menu opens";
}

// Ctrl+Q and Ctrl+W reach the window's keys also from a text field (the
// search box); other keys, Ctrl+C among them, stay the field's.
TEST_F(AppFrame, QuitAndCloseKeysWorkFromATextField)
{
    run r(*this, nullptr);
    r.frame.open();  // watches the input of every window
    auto* field = new QLineEdit(&r.frame);  // the frame deletes it
    field->show();
    field->setFocus();
    QCoreApplication::processEvents();
    const std::pair<int, int> ctrl_q{Qt::Key_Q, Qt::ControlModifier};
    const std::pair<int, int> ctrl_w{Qt::Key_W, Qt::ControlModifier};
    for (const auto& [key, modifiers] : {ctrl_q, std::pair<int, int>{Qt::Key_C, Qt::ControlModifier},
                                         std::pair<int, int>{Qt::Key_Q, Qt::NoModifier},
                                         std::pair<int, int>{Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier}, ctrl_w}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(field, &press);
    }
    EXPECT_EQ(hooks.keys, (std::vector<std::pair<int, int>>{ctrl_q, ctrl_w}));
}

TEST_F(AppFrame, TextRefreshShowsTheOfferAndTheCounts)
{
    run r(*this, nullptr);
    r.frame.show();
    ui::toolbar& browse = r.frame.toolbar(te::frame_toolbar::browse);
    ui::toolbar& view = r.frame.toolbar(te::frame_toolbar::view);
    EXPECT_TRUE(browse.find(2051)->hidden) << "no offer before the first refresh";
    EXPECT_TRUE(browse.find(40572)->hidden);
    const int narrow = ui::measure_toolbar(browse).cx;
    te::toolbar_texts texts;
    texts.update_shown = true;
    texts.count_text = "3 items (1.5kb)";
    texts.sort_text = "Size";
    r.frame.update_toolbar_texts(texts);
    EXPECT_FALSE(browse.find(2051)->hidden);
    EXPECT_GT(ui::measure_toolbar(browse).cx, narrow);
    EXPECT_EQ(view.find(2048)->text, "3 items (1.5kb)");
    EXPECT_EQ(view.find(2049)->text, "Size");
    EXPECT_EQ(r.frame.placed().browse_toolbar.rect.width(), ui::measure_toolbar(browse).cx);
}

// A font, palette or style change of the desktop reaches the content to
// measure again; before the window opens nothing is measured yet.
TEST_F(AppFrame, ADesktopFontPaletteOrStyleChangeMeasuresAgain)
{
    run r(*this, nullptr);
    QEvent before(QEvent::FontChange);
    QCoreApplication::sendEvent(&r.frame, &before);
    EXPECT_EQ(hooks.desktop_changes, 0);
    r.frame.open();
    const int opened = hooks.desktop_changes;
    for (const QEvent::Type type : {QEvent::FontChange, QEvent::PaletteChange, QEvent::StyleChange}) {
        QEvent change(type);
        QCoreApplication::sendEvent(&r.frame, &change);
    }
    EXPECT_EQ(hooks.desktop_changes, opened + 3);
    r.frame.close();
}

// A left press on a bare part of the window (no child under it) asks the
// window system to move the window; a right press does not.
TEST_F(AppFrame, APressOnABarePartOfTheWindowMovesIt)
{
    run r(*this, nullptr);
    r.frame.open();
    r.frame.resize(1000, 600);
    QPoint bare(-1, -1);
    for (int y = 0; y < r.frame.height() && bare.x() < 0; y += 2)
        for (int x = 0; x < r.frame.width() && bare.x() < 0; x += 2)
            if (!r.frame.childAt(x, y))
                bare = QPoint(x, y);
    ASSERT_GE(bare.x(), 0) << "the frame shows some bare background between its children";
    const QRect drawing = r.frame.render().geometry();
    const QPoint over_child = drawing.center();  // a press the drawing area left to its parent
    for (const auto& [at, button] : {std::pair{bare, Qt::RightButton}, std::pair{over_child, Qt::LeftButton},
                                     std::pair{bare, Qt::LeftButton}}) {
        QMouseEvent press(QEvent::MouseButtonPress, at, r.frame.mapToGlobal(at), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(&r.frame, &press);
    }
    EXPECT_EQ(r.frame.window_moves_asked(), 1) << "only the left press on the bare part";
    r.frame.close();
}

// The logo's plasma is drawn without the GPU: it moves while the drawing
// runs on a software renderer (animations off), and stands still only
// where the desktop asks for reduced motion.
TEST_F(AppFrame, TheLogoMovesUnderASoftwareRendererAndStandsStillForReducedMotion)
{
    context.animate = false;  // what a software renderer decides
    env.set("XDG_CURRENT_DESKTOP", "KDE");  // whose switch Qt's effects setting reports
    const bool effects = QApplication::isEffectEnabled(Qt::UI_General);
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "the desktop allows motion");
        QApplication::setEffectEnabled(Qt::UI_General, !reduced);
        run r(*this, nullptr);
        r.frame.open();
        r.frame.show();
        render::logo_window* logo = nullptr;
        for (QWidget* child : r.frame.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<render::logo_window*>(child))
                logo = found;
        ASSERT_NE(logo, nullptr);
        (void)logo->grab();
        ASSERT_FALSE(logo->frame().isNull());
        for (int i = 0; i < 60; ++i)
            logo->tick();
        const QImage before = logo->frame().copy();
        logo->tick();
        EXPECT_EQ(logo->frame() != before, !reduced) << "the calm plasma moves unless motion is reduced";
        if (!reduced) {
            EXPECT_TRUE(logo->ticking());  // still, it ticks only while the pointer rests on it
        }
        r.frame.close();
    }
    QApplication::setEffectEnabled(Qt::UI_General, effects);
}

TEST_F(AppFrame, AToolbarButtonGetsItsCommandsTooltipInABalloonAtLeast80By36)
{
    run r(*this, nullptr);
    if (!app_frame_show_active(r.frame, 1000, 600))
        GTEST_SKIP() << "the platform does not activate windows";
    app_frame_point_at_back(r.frame);
    if (QApplication::widgetAt(QCursor::pos()) != &r.frame.toolbar(te::frame_toolbar::browse))
        GTEST_SKIP() << "the platform does not place the pointer";
    r.frame.update_tooltip(true);
    EXPECT_EQ(hooks.tooltip_ids, std::vector<int>{40006});
    ASSERT_FALSE(r.frame.tooltip().entries.empty());
    EXPECT_GE(r.frame.tooltip().bounds.width(), 80) << "a single short word";
    EXPECT_GE(r.frame.tooltip().bounds.height(), 36);
    EXPECT_FALSE(r.frame.bubble_shown()) << "not something the view draws";
}

// Once the controls have faded the pointer hides over the drawing, and a
// balloon explaining what the view draws goes with it; none shows while
// the pointer is hidden. The next mouse input shows it at once.
TEST_F(AppFrame, AViewBalloonGoesWhenThePointerHidesAndNoneShowsUntilItIsBack)
{
    run r(*this, nullptr);
    r.frame.open();
    if (!app_frame_show_active(r.frame, 1000, 600))
        GTEST_SKIP() << "the platform does not activate windows";
    render::render_window& drawing = r.frame.render();
    const QPoint middle = drawing.rect().center();
    QCursor::setPos(drawing.mapToGlobal(middle));
    if (QApplication::widgetAt(QCursor::pos()) != &drawing)
        GTEST_SKIP() << "the platform does not place the pointer";
    r.frame.update_tooltip(true);
    ASSERT_TRUE(r.frame.bubble_shown());

    hooks.pointer = false;
    r.frame.on_timer();
    EXPECT_FALSE(drawing.pointer_shown());
    EXPECT_EQ(drawing.cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(r.frame.tooltip().entries.empty()) << "the balloon went with the pointer";
    r.frame.update_tooltip(true);
    EXPECT_TRUE(r.frame.tooltip().entries.empty()) << "no balloon under a hidden pointer";

    hooks.pointer = true;
    const QPoint moved = middle + QPoint(5, 5);
    QMouseEvent move(QEvent::MouseMove, moved, drawing.mapToGlobal(moved), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&drawing, &move);
    EXPECT_TRUE(drawing.pointer_shown()) << "shown by the move itself";
    r.frame.update_tooltip(true);
    EXPECT_TRUE(r.frame.bubble_shown());
    r.frame.close();
}

// The photo editor's buttons explain themselves as the frame's toolbars
// do: resting on one asks for its command's tooltip.
TEST_F(AppFrame, TheEditorsToolbarButtonsGetTheirCommandsTooltips)
{
    run r(*this, nullptr);
    edit_test::edit_view_host view_host;
    edit_test::queued_host edit_host;
    te::edit_state state;
    te::edit_view view{view_host, edit_host, state};
    te::spell_checker spelling;
    te::edit_panel panel{state, view, spelling, &r.frame};
    view.set_panel(&panel);
    panel.build();
    r.frame.set_edit_panel(&panel);
    // Inside the offscreen screen (800 x 600), where the pointer can go.
    if (!app_frame_show_active(r.frame, 800, 600))
        GTEST_SKIP() << "the platform does not activate windows";
    ui::window_pos moves(0, 0);
    panel.place(moves, {400, 60, 780, 560}, true);
    moves.apply();
    QCoreApplication::processEvents();
    ui::toolbar& bar = panel.toolbar()->bar();
    for (const int index : {4, 5}) {
        const pix::recti button = bar.item_rect(index);
        QCursor::setPos(bar.mapToGlobal(QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2)));
        if (QApplication::widgetAt(QCursor::pos()) != &bar)
            GTEST_SKIP() << "the platform does not place the pointer";
        hooks.tooltip_ids.clear();
        r.frame.update_tooltip(true);
        EXPECT_EQ(hooks.tooltip_ids, std::vector<int>{bar.entry(index).command});
        EXPECT_FALSE(r.frame.tooltip().entries.empty());
    }
    EXPECT_EQ(bar.entry(4).command, te::edit_view::save_and_close_id);
    EXPECT_EQ(bar.entry(5).command, te::edit_view::cancel_id);

    // The panel's own button rows (rotate and reset) explain theirs too.
    std::vector<int> asked;
    for (QWidget* child : panel.host()->findChildren<QWidget*>()) {
        auto* row = dynamic_cast<ui::toolbar*>(child);
        if (!row || row->isHidden())
            continue;  // the hidden close button of a pop-up host
        panel.host()->scroll_into_view(row);
        QCoreApplication::processEvents();
        for (int index = 0; index < row->button_count(); ++index) {
            const pix::recti button = row->item_rect(index);
            QCursor::setPos(row->mapToGlobal(QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2)));
            ASSERT_EQ(QApplication::widgetAt(QCursor::pos()), row) << row->entry(index).command;
            hooks.tooltip_ids.clear();
            r.frame.update_tooltip(true);
            EXPECT_EQ(hooks.tooltip_ids, std::vector<int>{row->entry(index).command});
            EXPECT_FALSE(r.frame.tooltip().entries.empty());
            asked.push_back(row->entry(index).command);
        }
    }
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<int>{2052, 2053, 40514, 40515}));
    r.frame.set_edit_panel(nullptr);
    r.frame.close();
}

// A pop-up disables the main window until it goes: no balloon shows over
// the window meanwhile, even where the window manager left the main
// window active.
TEST_F(AppFrame, NoBalloonShowsWhileAPopUpHoldsTheWindow)
{
    run r(*this, nullptr);
    if (!app_frame_show_active(r.frame, 900, 600))
        GTEST_SKIP() << "the platform does not activate windows";
    app_frame_point_at_back(r.frame);
    r.frame.update_tooltip(true);
    if (r.frame.tooltip().entries.empty())
        GTEST_SKIP() << "the platform does not place the pointer";
    {
        ui::messge_popup busy(context, &r.frame);
        busy.show_busy(0, "Working...");
        r.frame.activateWindow();
        QCoreApplication::processEvents();
        r.frame.update_tooltip(true);
        EXPECT_TRUE(r.frame.tooltip().entries.empty()) << "a balloon over a pop-up";
    }
    QCoreApplication::processEvents();
    r.frame.update_tooltip(true);
    EXPECT_FALSE(r.frame.tooltip().entries.empty()) << "the pop-up gone, balloons come back";
    r.frame.close();
}

// A balloon already shown when a pop-up opens (a key ran a command while
// the pointer rested on a button) goes at once: the pointer has not moved,
// so no lookup would ever take it away while the pop-up lives.
TEST_F(AppFrame, ABalloonShownWhenAPopUpOpensGoesWithoutThePointerMoving)
{
    run r(*this, nullptr);
    if (!app_frame_show_active(r.frame, 900, 600))
        GTEST_SKIP() << "the platform does not activate windows";
    app_frame_point_at_back(r.frame);
    const auto show_balloon = [&] {
        r.frame.update_tooltip(true);
        return !r.frame.tooltip().entries.empty();
    };
    if (!show_balloon())
        GTEST_SKIP() << "the platform does not place the pointer";
    {
        ui::messge_popup busy(context, &r.frame);
        busy.show_busy(0, "Working...");
        QCoreApplication::processEvents();
        EXPECT_TRUE(r.frame.tooltip().entries.empty()) << "the program's own pop-up";
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(show_balloon());
    {
        QDialog chooser(&r.frame);
        chooser.setWindowModality(Qt::ApplicationModal);
        chooser.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(r.frame.tooltip().entries.empty()) << "a modal dialog of the toolkit";
    }
    r.frame.close();
}

TEST_F(AppFrame, ABalloonGoesWhenTheWindowLeavesOrEntersFullScreenOrIsResized)
{
    run r(*this, nullptr);
    if (!app_frame_show_active(r.frame, 700, 500))
        GTEST_SKIP() << "the platform does not activate windows";
    // The pointer rests on the back button; the balloon shows for it.
    const auto show_balloon = [&] {
        app_frame_point_at_back(r.frame);
        r.frame.update_tooltip(true);
        return !r.frame.tooltip().entries.empty();
    };
    if (!show_balloon())
        GTEST_SKIP() << "the platform does not place the pointer";
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"full screen", [&] { (void)r.frame.set_full_screen(true); }},
        {"full screen left", [&] { (void)r.frame.set_full_screen(false); }},
        {"resized", [&] { r.frame.resize(760, 540); }},
    };
    for (const auto& [what, change] : changes) {
        ASSERT_TRUE(show_balloon()) << what;
        change();
        QCoreApplication::processEvents();
        // The pointer has not moved: the balloon must not wait for it.
        EXPECT_TRUE(r.frame.tooltip().entries.empty()) << what;
    }
    r.frame.close();
}

// The watch and the timer without worker threads: the window is shown but
// not opened, so no thread signals a reload of its own.
class FolderWatch : public AppFrame {
protected:
    FolderWatch() : r(*this, nullptr)
    {
        std::filesystem::create_directory(shown);
        r.frame.show();
        r.frame.items_changed({te::folder_path(shown)}, /*folders_changed=*/true);
    }

    void touch(const char* name) { std::ofstream(std::filesystem::path(shown) / name) << "x"; }

    // Ticks the timer by hand; true when the last of `ticks` reopened first.
    bool reopens_after(int ticks)
    {
        const int before = hooks.reopens;
        for (int i = 1; i < ticks; ++i)
            r.frame.on_timer();
        if (hooks.reopens != before)
            return false;
        r.frame.on_timer();
        return hooks.reopens == before + 1;
    }

    std::string shown = home / "shown";
    run r;
};

TEST_F(FolderWatch, ANewFileReloadsTheShownSearchAfterTheDelay)
{
    ASSERT_EQ(r.frame.watched_folders().size(), 1u);
    touch("new.jpg");
    pump_until([&] { return r.frame.refresh_countdown() > 0; });
    EXPECT_EQ(r.frame.refresh_countdown(), te::app_frame::refresh_delay_ticks);
    EXPECT_TRUE(reopens_after(te::app_frame::refresh_delay_ticks));
    for (int i = 0; i < 40; ++i)
        r.frame.on_timer();
    EXPECT_EQ(hooks.reopens, 1) << "one change, one reload";
}

TEST_F(FolderWatch, NoReloadWhileAMediaReleaseGuardLives)
{
    std::optional<te::media_release_guard> guard(std::in_place, context);
    touch("changing.jpg");
    pump_until([&] { return r.frame.refresh_countdown() > 0; });
    for (int i = 0; i < 3 * te::app_frame::refresh_delay_ticks; ++i)
        r.frame.on_timer();
    EXPECT_EQ(hooks.reopens, 0);
    EXPECT_EQ(r.frame.refresh_countdown(), te::app_frame::refresh_delay_ticks) << "the delay waits whole";

    guard.reset();
    EXPECT_TRUE(reopens_after(te::app_frame::refresh_delay_ticks));
}

TEST_F(FolderWatch, AVanishedFolderIsDroppedAndReported)
{
    std::filesystem::remove_all(shown);
    pump_until([&] { return !hooks.vanished.empty(); });
    EXPECT_EQ(hooks.vanished, std::vector<te::folder_path>{te::folder_path(shown)});
    EXPECT_TRUE(r.frame.watched_folders().empty());

    // Showing a folder that does not exist watches nothing.
    r.frame.items_changed({te::folder_path(shown)}, true);
    EXPECT_TRUE(r.frame.watched_folders().empty());
}

TEST(IdleWatch, RunsAfterInputBatchesButNotAfterPointerMoves)
{
    int runs = 0;
    bool allowed = true;
    te::idle_watch watch([&] { ++runs; }, [&] { return allowed; });
    QObject target;

    watch.about_to_wait();
    EXPECT_EQ(runs, 1) << "the first pause refreshes";

    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &move);
    QCoreApplication::sendEvent(&target, &move);
    watch.about_to_wait();
    EXPECT_EQ(runs, 1) << "moves only";

    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &move);
    QCoreApplication::sendEvent(&target, &key);
    watch.about_to_wait();
    EXPECT_EQ(runs, 2) << "a key press in the batch";

    QCoreApplication::sendEvent(&target, &key);
    allowed = false;
    watch.about_to_wait();
    allowed = true;
    watch.about_to_wait();
    EXPECT_EQ(runs, 2) << "not while closing; the flag is cleared anyway";
}

}  // namespace
