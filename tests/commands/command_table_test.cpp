// The command table, its registration into the maps and the placeholders.
#include "commands/browse_commands.h"
#include "commands/command_fixture.h"
#include "commands/command_registration.h"
#include "commands/command_table.h"
#include "commands/not_built_command.h"

#include <map>

using te::null_view;

namespace {

// The number of ids the registration binds in map `map`.
int bound_count(char map, te::view_host_i& host)
{
    null_view view(host);
    te::register_view_commands(map, view);
    int count = 0;
    for (int id = 0; id < 0x10000; ++id)
        count += view.find_command(id) != nullptr;
    return count;
}

}  // namespace

TEST(CommandTable, BindingCountsPerMap)
{
    commands_test::dispatch d;
    const std::map<char, int> expected{{'I', 59}, {'M', 30}, {'A', 3}, {'S', 3}, {'T', 1}};
    for (const auto& [map, count] : expected)
        EXPECT_EQ(bound_count(map, d.world.state), count) << map;

    te::register_frame_commands(d.commands);
    EXPECT_EQ(d.commands.frame_commands().size(), 42u + 64 + 64);
    EXPECT_NE(d.commands.find(2763), nullptr);
    EXPECT_NE(d.commands.find(2863), nullptr);
    EXPECT_EQ(d.commands.find(2764), nullptr);  // beyond the 64th track
    EXPECT_EQ(d.commands.find(2864), nullptr);  // beyond the 64th device
}

TEST(CommandTable, RowsAreOrderedAndFindable)
{
    const auto rows = te::command_rows();
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(rows[i - 1].id, rows[i].id);
    ASSERT_NE(te::find_command_row(40546), nullptr);
    EXPECT_STREQ(te::find_command_row(40546)->text, "Copy");
    EXPECT_EQ(te::find_command_row(40547 + 1)->id, 40548);
    EXPECT_EQ(te::find_command_row(40004), nullptr);
}

TEST(CommandTable, EachMapGetsItsOwnObjectAndTestViewRunsTests)
{
    commands_test::dispatch d;
    null_view items(d.world.state);
    null_view media(d.world.state);
    null_view tests(d.world.state);
    te::register_view_commands('I', items);
    te::register_view_commands('M', media);
    te::register_view_commands('T', tests);
    EXPECT_NE(items.find_command(40183), media.find_command(40183));
    auto run_tests = std::dynamic_pointer_cast<te::not_built_command>(tests.find_command(40183));
    ASSERT_NE(run_tests, nullptr);
    EXPECT_EQ(run_tests->name(), "run_tests_command");
}

TEST(CommandTable, BindingAMapKeepsTheViewsOwnCommandOverAPlaceholder)
{
    commands_test::dispatch d;
    null_view tests(d.world.state);
    const auto own = te::make_select_all_command();  // any built command stands in for the view's own
    tests.add_command(40183, own);
    te::register_view_commands('T', tests);
    EXPECT_EQ(tests.find_command(40183), own) << "F5 still reaches the view's own command";

    null_view items(d.world.state);
    items.add_command(40183, own);
    te::register_view_commands('I', items);
    EXPECT_NE(items.find_command(40183), own) << "a built command of the table does replace it";
}

TEST(CommandTable, PlaceholdersAreGreyedAndSayNotBuilt)
{
    commands_test::dispatch d;
    te::register_frame_commands(d.commands);
    null_view about(d.world.state);
    te::register_view_commands('A', about);
    d.commands.set_active_view(&about);
    // F5 in the about view: bound in no map of the moment.
    EXPECT_FALSE(d.commands.invoke(40183));
    EXPECT_FALSE(d.commands.menu_enabled(40183));
    EXPECT_TRUE(d.commands.invoke(40587));
    EXPECT_FALSE(d.commands.menu_enabled(40587));
    EXPECT_EQ(d.commands.find(40587)->tooltip(d.world.state), "crash_command (main window) is not built yet");
}
