// Menus built as they open: action ids from 2900 in every builder,
// separators that use an id and run nothing, command entries that keep the
// states of the moment they were added, the QMenu they become, and where
// a menu opens beside its button.
#include "views/popup_command_menu.h"

#include "ui/menu_style.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <map>
#include <set>

namespace popup_command_menu_test {

// Checks the menu model that is filled as a menu opens: the ids it gives out, which entries run,
// and the QMenu built from it. The fake command table answers from sets a test can change after an
// entry was added, which shows whether the entry kept its earlier state, and it counts the runs of
// each id. Placement is checked apart, through a free function that needs only sizes and
// rectangles.
class fake_commands final : public te::popup_commands_i {
public:
    std::set<int> enabled_ids;
    std::set<int> checked_ids;
    std::map<int, int> runs;
    bool enabled(int id) const override { return enabled_ids.contains(id); }
    bool checked(int id) const override { return checked_ids.contains(id); }
    bool invoke(int id) override
    {
        ++runs[id];
        return true;
    }
    int icon(int id) const override { return id == 40607 ? 19 : -1; }
};

TEST(PopupCommandMenu, ActionIdsStartAt2900InEveryBuilderAndSeparatorsUseOne)
{
    // The second round builds a fresh menu and expects 2900 again, so an id counter that lived on
    // between menus would fail here.
    for (int round = 0; round < 2; ++round) {
        int ran = 0;
        te::popup_command_menu menu;
        menu.add_action("first", [&] { ++ran; });
        menu.add_separator();
        menu.add_action("second", [&] { ran += 10; }, /*enabled=*/false);
        ASSERT_EQ(menu.entries().size(), 3u);
        EXPECT_EQ(menu.entries()[0].id, 2900);
        EXPECT_EQ(menu.entries()[1].id, 2901);
        EXPECT_TRUE(menu.entries()[1].text.empty());
        EXPECT_EQ(menu.entries()[2].id, 2902);
        EXPECT_FALSE(menu.entries()[2].enabled);
        EXPECT_FALSE(menu.run(2901)) << "a separator runs nothing";
        EXPECT_FALSE(menu.run(0));
        EXPECT_FALSE(menu.run(2999));
        // Running goes by the id and does not look at the enabled flag: the disabled entry adds
        // 10, then the first adds 1, which makes the 11 below.
        EXPECT_TRUE(menu.run(2902));
        EXPECT_TRUE(menu.run(2900));
        EXPECT_EQ(ran, 11);
    }
}

TEST(PopupCommandMenu, CommandEntriesKeepTheStatesOfTheMomentTheyWereAdded)
{
    fake_commands commands;
    commands.enabled_ids = {40607};
    commands.checked_ids = {40607};
    te::popup_command_menu menu;
    menu.add_command("Markers", commands, 40607);
    menu.add_command("Flatten", commands, 40171);
    // From here the table contradicts what it said when the entries were added; the entries and
    // the QMenu made later must still give the old answers.
    commands.enabled_ids = {40171};
    commands.checked_ids.clear();
    ASSERT_EQ(menu.entries().size(), 2u);
    EXPECT_EQ(menu.entries()[0].id, 40607);
    EXPECT_TRUE(menu.entries()[0].enabled);
    EXPECT_TRUE(menu.entries()[0].checked);
    EXPECT_FALSE(menu.entries()[1].enabled);

    const auto shown = menu.make_menu(nullptr);
    const auto actions = shown->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[1]->isEnabled()) << "a disabled command cannot be chosen";
    EXPECT_EQ(actions[1]->data().toInt(), 40171);
    EXPECT_EQ(ui::menu_icon(*actions[0]), 19) << "a command entry shows its command's icon";
    EXPECT_EQ(ui::menu_icon(*actions[1]), -1);

    EXPECT_TRUE(menu.run(40607));
    EXPECT_EQ(commands.runs[40607], 1) << "a command entry runs through the table";
}

TEST(PopupCommandMenu, QtMenuShowsSeparatorsAndFreeTextAsIs)
{
    te::popup_command_menu menu;
    menu.add_separator();
    menu.add_action("with Fish & Chips", [] {});
    menu.add_separator();
    const auto shown = menu.make_menu(nullptr);
    const auto actions = shown->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[0]->isSeparator());
    // Qt reads a single ampersand in an action's text as a mnemonic mark, so it is doubled to show
    // as one. The id below is 2901 because the leading separator used 2900.
    EXPECT_EQ(actions[1]->text(), "with Fish && Chips");
    EXPECT_EQ(actions[1]->data().toInt(), 2901);

    te::popup_command_menu separators_only;
    separators_only.add_separator();
    separators_only.add_separator();
    const auto only = separators_only.make_menu(nullptr);
    for (const QAction* action : only->actions())
        EXPECT_TRUE(action->isSeparator());
}

TEST(PopupCommandMenu, OpensBelowItsButtonOrAboveWhenBelowHasNoRoom)
{
    const QRect screen(0, 0, 1600, 1000);
    const QSize menu(200, 300);
    // A button at the top: below it, left or right edges aligned.
    EXPECT_EQ(te::popup_position(menu, QRect(100, 10, 40, 30), false, screen), QPoint(100, 40));
    // With right edges aligned x is 300 + 40 - 200 = 140. For the button at 960, a menu below
    // would end at 960 + 30 + 300 = 1290, past 1000, so it starts at 960 - 300 = 660.
    EXPECT_EQ(te::popup_position(menu, QRect(300, 10, 40, 30), true, screen), QPoint(140, 40));
    // A button at the bottom: above it.
    EXPECT_EQ(te::popup_position(menu, QRect(1000, 960, 40, 30), true, screen), QPoint(840, 660));
    // Kept inside the screen sideways.
    EXPECT_EQ(te::popup_position(menu, QRect(10, 10, 40, 30), true, screen), QPoint(0, 40));
    // From 1500 the menu would reach 1700, so it moves back to 1600 - 200 = 1400; the case above
    // would begin at -150 and moves to 0.
    EXPECT_EQ(te::popup_position(menu, QRect(1500, 10, 40, 30), false, screen), QPoint(1400, 40));
}

}  // namespace popup_command_menu_test
