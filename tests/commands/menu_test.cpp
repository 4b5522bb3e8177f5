// Menus as data and the state pass over them.
#include "commands/command_fixture.h"
#include "commands/command_registration.h"
#include "commands/menu_layout.h"

namespace {

// The entry of `id` anywhere in `menu`; null when absent.
const te::menu_entry* find_entry(const te::menu_entry& menu, int id)
{
    // Pre-order walk: an entry is compared before its children are searched, and `menu` itself is
    // not compared. The result points into `menu`, so it is good only while that menu lives and
    // its children stay unchanged.
    for (const auto& item : menu.children) {
        if (item.id == id)
            return &item;
        if (const auto* found = find_entry(item, id))
            return found;
    }
    return nullptr;
}

}  // namespace

TEST(Menus, LayoutsShowTheirFirstSubMenuWithTitleIds)
{
    EXPECT_EQ(te::menu_ids(), (std::vector<int>{100, 179, 208, 209, 218, 219, 40002}));
    te::taken_mnemonics taken;
    const auto main = te::build_menu(100, taken);
    ASSERT_GE(main.children.size(), 5u);
    EXPECT_EQ(main.children[0].id, 40512);
    EXPECT_TRUE(main.children[3].separator());
    EXPECT_EQ(main.children[4].id, 10004);  // "Navigate" at position 4
    EXPECT_EQ(main.children[4].text, "&Navigate");
    EXPECT_EQ(main.children[4].children.size(), 7u);
    EXPECT_EQ(main.children.back().id, 40549);
    const auto* copy = find_entry(main, 40546);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->text.endsWith("\tCtrl+C OR Ctrl+Insert"));
    // 1 is not among the ids listed above; such an id gives an entry without children, not a
    // failure.
    EXPECT_TRUE(te::build_menu(1, taken).children.empty());
}

TEST(Menus, StatePassGreysUnboundTicksCheckedAndKeepsRuntimeEntries)
{
    commands_test::dispatch d;
    d.commands.set_command(40512, std::make_shared<commands_test::counting_command>(true));
    d.commands.set_command(40184, std::make_shared<commands_test::counting_command>(false));
    te::menu_entry menu;
    // The fields run id, text, enabled, ticked, children. 2050 and 2950 both have no command, so
    // they tell the greyed entries from the runtime ones.
    menu.children = {{40512}, {40184}, {2050}, {2950, "built", true, true}, {}, {10001, "Sub", true, false, {{40536}}}};
    te::update_menu_state(menu, d.commands);
    EXPECT_TRUE(menu.children[0].enabled);
    EXPECT_TRUE(menu.children[0].checked);
    EXPECT_FALSE(menu.children[1].enabled);
    EXPECT_FALSE(menu.children[2].enabled);  // always enabled on toolbars only
    EXPECT_TRUE(menu.children[3].enabled);
    EXPECT_TRUE(menu.children[3].checked);
    // 40536 has no command and sits one level down, so the pass has to enter sub-menus to grey it.
    EXPECT_FALSE(menu.children[5].children[0].enabled);
}
