// What the main window shows of the commands: menus as QMenus that carry
// their ids and set their states as they open, and the rich tooltips.
#include "browsing/browsing_fixture.h"
#include "catalogue/folder_item.h"
#include "commands/command_fixture.h"
#include "commands/command_texts.h"
#include "commands/command_tooltip.h"
#include "commands/menu_layout.h"
#include "commands/qt_menu.h"
#include "foundation/program_version.h"
#include "render/command_ids.h"
#include "render/icon_numbers.h"
#include "shell/settings_values.h"
#include "support/temp_folder.h"
#include "ui/menu_style.h"
#include "ui/ui_elements.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using commands_test::counting_command;

// The action of `id` among `menu`'s direct actions; null when absent.
QAction* find_action(QMenu& menu, int id)
{
    // Only the menu's own actions are looked at, not those of its sub-menus, so an id that sits
    // deeper comes back as null; find_anywhere is the search that goes down.
    for (QAction* action : menu.actions())
        if (te::action_id(action) == id)
            return action;
    return nullptr;
}

}  // namespace

// Opening is played by emitting aboutToShow by hand, first on the menu and then on its "Navigate"
// sub-menu, so the states can be read before, between and after the two.
TEST(QtMenus, ActionsCarryIdsAndStatesFollowTheCommandsAsTheMenuOpens)
{
    commands_test::dispatch d;
    // The test binds a command to 40512 alone, so that item has to come out enabled and checked,
    // while 40184 and 40006 are expected to go disabled.
    d.commands.set_command(40512, std::make_shared<counting_command>(true));
    te::taken_mnemonics taken;
    const auto menu = te::make_qt_menu(te::build_menu(100, taken), d.commands, /*update_state=*/true, nullptr);
    const auto actions = menu->actions();
    // An ASSERT, since the lines below index up to actions[4] and a shorter menu has to end the
    // test here.
    ASSERT_GE(actions.size(), 5);
    EXPECT_EQ(te::action_id(actions[0]), 40512);
    EXPECT_TRUE(actions[3]->isSeparator());
    ASSERT_NE(actions[4]->menu(), nullptr);
    EXPECT_EQ(te::action_id(actions[4]), 10004);  // "Navigate" at position 4
    EXPECT_EQ(actions[4]->text(), "&Navigate");

    QMenu& navigate = *actions[4]->menu();
    QAction* back = find_action(navigate, 40006);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEnabled()) << "states are set when a menu opens, not before";
    // Qt sends this signal just before a menu is shown; emitting it here updates the states
    // without putting a menu on the screen.
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[0]->isChecked());
    // 40184 has to be a direct item of menu 100 for this line, as find_action does not enter
    // sub-menus.
    EXPECT_FALSE(find_action(*menu, 40184)->isEnabled()) << "no command bound";
    EXPECT_TRUE(back->isEnabled()) << "a sub-menu sets its own states as it opens";
    // Has to come after the check above: `back` may only change with its own menu's signal, not
    // with the parent's.
    Q_EMIT navigate.aboutToShow();
    EXPECT_FALSE(back->isEnabled());
}

// Two menus are opened with no command bound by the test. The first is made with update_state
// false and has to stay enabled throughout; the second has hand-made entries and update_state
// true, so one entry keeps its own state and the other follows its missing command.
TEST(QtMenus, TheTestMenuKeepsItsStatesAndRunTimeEntriesKeepTheirs)
{
    commands_test::dispatch d;
    te::taken_mnemonics taken;
    const auto test = te::make_qt_menu(te::build_menu(218, taken), d.commands, /*update_state=*/false, nullptr);
    Q_EMIT test->aboutToShow();
    for (QAction* action : test->actions())
        EXPECT_TRUE(action->isEnabled()) << te::action_id(action);

    te::menu_entry built;
    // The two flags are enabled and checked. 2950 is given as disabled and checked and stays so
    // after opening; 40184 is given as enabled, yet ends up disabled because nothing is bound to
    // it.
    built.children = {{2950, "built", false, true, {}}, {40184, "bound to nothing", true, false, {}}};
    const auto runtime = te::make_qt_menu(built, d.commands, /*update_state=*/true, nullptr);
    Q_EMIT runtime->aboutToShow();
    EXPECT_FALSE(runtime->actions()[0]->isEnabled());
    EXPECT_TRUE(runtime->actions()[0]->isChecked());
    EXPECT_FALSE(runtime->actions()[1]->isEnabled());
}

// The action of `id` in `menu` or its sub-menus; null when absent.
QAction* find_anywhere(QMenu& menu, int id)
{
    // Depth first in menu order: an action is compared before the items of the next one, and the
    // first match ends the search.
    for (QAction* action : menu.actions()) {
        // An action that opens a sub-menu is never the result, even when its id matches:
        // "Navigate" with 10004 would be passed over here, though find_action returns it.
        if (te::action_id(action) == id && !action->menu())
            return action;
        // Only a hit returns from here; a null from the sub-menu lets the loop go on to the next
        // action.
        if (action->menu())
            if (QAction* found = find_anywhere(*action->menu(), id))
                return found;
    }
    return nullptr;
}

// The main, context and tool menus give each item its command's icon,
// which the menu style paints; an item without an icon has none.
TEST(QtMenus, ItemsCarryTheIconsOfTheirCommands)
{
    commands_test::dispatch d;
    // Each row is a menu, a command id in it and the icon number expected on its action, with -1
    // for no icon.
    const struct {
        int menu;
        int id;
        int icon;
    } cases[] = {
        {100, 40467, 24},  // Import
        {100, 40183, 49},  // Refresh
        {100, 40010, 21},  // New Folder
        {100, 40536, 57},  // Search
        {100, 40549, -1},  // Exit
        {179, 40010, 21},  {179, 40183, 49},
        {209, 40010, -1},  // not in the tools menu
        {209, 40084, te::command_icon(40084)},
        {40002, 40512, te::command_icon(40512)},
    };
    // Guards the row that takes its expected value from command_icon(40084): a negative number
    // there would let the row pass even with the item absent.
    EXPECT_GE(te::command_icon(40084), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "menu " << c.menu << ", id " << c.id);
        // New for each row, so the mnemonics taken by one menu cannot affect the building of the
        // next.
        te::taken_mnemonics taken;
        const auto menu = te::make_qt_menu(te::build_menu(c.menu, taken), d.commands, true, nullptr);
        QAction* action = find_anywhere(*menu, c.id);
        // A row with -1 passes in two ways: the item is absent, as 40010 is from menu 209, or it
        // is present and menu_icon gives -1 below.
        if (c.icon < 0 && !action)
            continue;
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(ui::menu_icon(*action), c.icon);
    }
}

namespace {

// The texts of `out`'s text entries, in order.
std::vector<std::string> texts_of(const ui::ui_elements& out)
{
    std::vector<std::string> texts;
    // The cast gives null for entries of another kind, such as icons, so the result can be shorter
    // than `entries`.
    for (const ui::ui_element& entry : out.entries)
        if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(entry.view.get()))
            texts.push_back(text->text());
    return texts;
}

}  // namespace

// One world is switched from windowed to full screen, and a tooltip is built from nothing in each
// state. Its three entries are icon, title and keys line, of which texts_of gives the last two.
TEST(CommandTooltips, FullScreenFollowsTheState)
{
    browsing_test::browsing world;
    for (const bool full : {false, true}) {
        world.state.window().set_full_screen(full);
        ui::ui_elements out;
        te::command_tooltip(out, world.state, 40184);
        // An ASSERT, because entries[2] is read below.
        ASSERT_EQ(out.entries.size(), 3u);
        EXPECT_EQ(out.entries[0].flags, 2) << "the icon keeps the title on its line";
        const std::vector<std::string> expected =
            full ? std::vector<std::string>{"Exit fullscreen", "Escape"} : std::vector<std::string>{"Show fullscreen", "Space"};
        EXPECT_EQ(texts_of(out), expected);
        EXPECT_EQ(out.entries[2].flags, 0x208) << "the keys line comes last, on its own line";
    }
}

// The repeat button's tooltip lists the three modes and ticks the one in
// force, so the button's state can be read before it is clicked.
TEST(CommandTooltips, RepeatTicksTheModeInForce)
{
    browsing_test::browsing world;
    const struct {
        std::int32_t mode;
        const char* ticked;
    } cases[] = {
        {1, "When one media item plays to the end, start playing the next automatically"},
        {2, "Repeat play single media item"},
        {0, "Don't repeat or auto play"},
        {7, "Don't repeat or auto play"},  // a value the advance does not know: off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        world.options.auto_play = c.mode;
        ui::ui_elements out;
        te::command_tooltip(out, world.state, te::command_id::repeat_toggle);
        std::vector<std::string> ticked;
        // Written as i + 1 < size() because size() - 1 would wrap to a huge number for an empty
        // tooltip.
        for (std::size_t i = 0; i + 1 < out.entries.size(); ++i) {
            const auto* icon = dynamic_cast<const ui::ui_element_icon_view*>(out.entries[i].view.get());
            const auto* text = dynamic_cast<const ui::ui_element_text_view*>(out.entries[i + 1].view.get());
            // A tick counts only when a text follows it directly, which ties the tick to the mode
            // named beside it.
            if (icon && text && icon->icon() == te::icon::tick)
                ticked.push_back(text->text());
        }
        // Comparing the whole list also fails when a second mode is ticked or none is.
        EXPECT_EQ(ticked, std::vector<std::string>{c.ticked});
        const std::vector<std::string> texts = texts_of(out);
        // The line is there once whether or not it is ticked: in mode 1 it has to show without a
        // tick.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Repeat play single media item"), 1);
    }
}

// The same command is asked twice: first with two photos and no folder, where both counts would be
// equal, then with a folder whose contents make them differ.
TEST(CommandTooltips, ListedCountsWithSubFolderCountsOnlyWhenTheyDiffer)
{
    browsing_test::browsing world;
    te::item_set listed;
    listed.files = {browsing_test::make_file("a.jpg"), browsing_test::make_file("b.jpg")};
    world.state.selection().show(listed, te::search_t{});
    ui::ui_elements out;
    te::command_tooltip(out, world.state, 2048);
    std::vector<std::string> texts = texts_of(out);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Listed");
    EXPECT_EQ(texts.back(), "Click for view options");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "photos"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Including sub folders:"), 0);

    te::listed_folder trip;
    trip.folder = te::folder_path("/pictures/Trip");
    auto folder = std::make_shared<te::folder_item>(trip);
    // The folder's totals are set by hand, so nothing has to exist at the path: three videos that
    // the listing itself does not hold.
    folder->summary.videos = 3;
    folder->summary.items = 3;
    listed.folders = {folder};
    world.state.selection().show(listed, te::search_t{});
    // A second, empty tooltip keeps the first one's texts out of the counts below.
    ui::ui_elements deeper;
    te::command_tooltip(deeper, world.state, 2048);
    texts = texts_of(deeper);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Including sub folders:"), 1);
    // The two listed files are photos, so "videos" can only come from the part that includes sub
    // folders.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "videos"), 1);
    EXPECT_EQ(texts.back(), "Click for view options");
}

TEST(CommandTooltips, PreviousItemNamesTheMediaItemBeforeTheFocus)
{
    browsing_test::browsing world;
    te::item_set listed;
    listed.files = {browsing_test::make_file("first.jpg"), browsing_test::make_file("second.jpg")};
    world.state.selection().show(listed, te::search_t{});
    // The focus goes to the second file, so that there is an item before it to name.
    world.state.selection().select(listed.files[1], /*toggle=*/false, /*extend=*/false);
    ui::ui_elements out;
    te::command_tooltip(out, world.state, 40473);
    const std::vector<std::string> expected{"Previous item", "first.jpg", "Left arrow"};
    EXPECT_EQ(texts_of(out), expected);
    EXPECT_EQ(out.entries.back().flags, 0x208);
}

// The help paragraphs that depend on the state: the update button tells
// both versions, Back and Forward the search they go to (nothing past the
// history's ends), Download only speaks over a cloud item.
TEST(CommandTooltips, UpdateHistoryAndDownloadExplainWhereTheyLead)
{
    browsing_test::browsing world;
    // Holds the world by reference, so each call describes the state of that moment; the checks
    // below depend on the order of the steps between them.
    const auto help_of = [&world](int id) {
        ui::ui_elements out;
        te::command_tooltip(out, world.state, id);
        // The help paragraph: the texts between the title and the keys line.
        const std::string title = te::command_text(id).remove('&').section('\t', 0, 0).toStdString();
        std::vector<std::string> texts;
        for (const ui::ui_element& entry : out.entries) {
            const auto* text = dynamic_cast<const ui::ui_element_text_view*>(entry.view.get());
            // The keys line is known by its flags 0x208. The title is dropped only while nothing
            // has been kept, so a later paragraph with the same words would stay.
            if (text && entry.flags != 0x208 && !(texts.empty() && text->text() == title))
                texts.push_back(text->text());
        }
        return texts;
    };
    using texts = std::vector<std::string>;

    world.options.change_texts([](te::settings::texts& t) { t.available_version = "121.20"; });
    EXPECT_EQ(help_of(te::command_id::upgrade),
              (texts{"Update available", "Version 121.20 of Tessavorin is available.",
                     std::string("You are currently using version ") + te::program_version + "."}));

    // Has to be asked before the first navigation below, while there is nowhere to go back to.
    EXPECT_EQ(help_of(te::command_id::browse_back), texts{}) << "no history";
    test_support::temp_folder sea, beach;
    const auto folder = [](const test_support::temp_folder& f) {
        te::search_t made;
        made.selectors.push_back(te::item_selector{te::folder_path(f.path())});
        return made;
    };
    // Each navigation is run to its end before the next one starts, so the history holds `sea` and
    // then `beach`, with `beach` as the current place.
    ASSERT_TRUE(world.state.navigation().navigate(folder(sea)));
    world.async.run_all();
    ASSERT_TRUE(world.state.navigation().navigate(folder(beach)));
    world.async.run_all();
    EXPECT_EQ(help_of(te::command_id::browse_back), texts{sea.path()});
    EXPECT_EQ(help_of(te::command_id::browse_forward), texts{}) << "nothing after the last";
    // One step back makes `sea` current, which swaps the two answers: Back now has nothing and
    // Forward leads to `beach`.
    ASSERT_TRUE(world.state.navigation().browse_back());
    world.async.run_all();
    EXPECT_EQ(help_of(te::command_id::browse_back), texts{}) << "nothing before the first";
    EXPECT_EQ(help_of(te::command_id::browse_forward), texts{beach.path()});

    te::item_set listed;
    listed.files = {browsing_test::make_file("local.jpg"), browsing_test::make_file("online.jpg")};
    // Only the second file is marked as a cloud item, so moving the selection from one to the
    // other is what brings the paragraph.
    listed.files[1]->origin = te::origin_cloud_listing;
    world.state.selection().show(listed, te::search_t{});
    world.state.selection().select(listed.files[0], /*toggle=*/false, /*extend=*/false);
    EXPECT_EQ(help_of(te::command_id::download), texts{});
    world.state.selection().select(listed.files[1], /*toggle=*/false, /*extend=*/false);
    EXPECT_EQ(help_of(te::command_id::download),
              texts{"A preview of an item in the cloud is currently being displayed. Download original item."});
}
