// The command table and its registration into the maps.
#include "commands/browse_commands.h"
#include "commands/command_fixture.h"
#include "commands/command_registration.h"
#include "commands/command_table.h"
#include "foundation/crash_record.h"
#include "render/command_ids.h"
#include "shell/crash_handler.h"
#include "shell/crash_reports.h"
#include "file_commands_fixture.h"
#include "support/temp_folder.h"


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
    // The test view's one binding, F5, is its own command (bound by the view).
    const std::map<char, int> expected{{'I', 59}, {'M', 30}, {'A', 3}, {'S', 3}, {'T', 0}};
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
    EXPECT_EQ(tests.find_command(40183), nullptr) << "F5 of the test view is the view's own";
    EXPECT_EQ(te::make_command(te::command_id::refresh, 'T'), nullptr);
}

TEST(CommandTable, BindingAMapKeepsTheViewsOwnCommand)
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

// Every row of the table has a command of its own in each of its maps,
// except the test view's F5 (the view binds it).
TEST(CommandTable, EveryRowIsBoundToACommand)
{
    for (const te::command_row& row : te::command_rows())
        for (const char* map = row.maps; *map; ++map) {
            if (*map == 'T' && row.id == 40183)
                continue;
            commands_test::dispatch d;
            null_view view(d.world.state);
            EXPECT_NE(te::make_command(row.id, *map, &view), nullptr) << row.id << " " << row.command << " in " << *map;
        }
}

// "Test crash report" from the frame's table writes a record as a crash
// would, the program goes on, and the next start finds it to offer.
TEST(CommandTable, TestCrashReportWritesARecordTheNextStartOffers)
{
    test_support::temp_folder home;
    const std::string records = home / "crash_records";
    commands_test::dispatch d;
    te::register_frame_commands(d.commands);
    EXPECT_TRUE(d.commands.menu_enabled(40587));
    file_commands_test::scripted_loop loop([](ui::messge_popup&) { return 0; });
    const ui::modal_loop_scope installed(d.world.context, loop);
    {
        const te::crash_handler handler(d.world.context, te::folder_path::from_text(records.c_str()),
                                        te::file_path(home / "crashed.txt"));
        ASSERT_TRUE(handler.installed());
        EXPECT_TRUE(d.commands.invoke(40587));
    }
    ASSERT_EQ(loop.shown.size(), 1u);
    EXPECT_NE(loop.shown[0].find("test crash record was written"), std::string::npos) << loop.shown[0];
    const auto crashes = te::find_crash_records(te::folder_path::from_text(records.c_str()));
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0].record.signal, te::test_crash_signal);
    EXPECT_FALSE(crashes[0].record.backtrace.empty());
    const std::string text = te::crash_report_text(crashes[0].record, te::current_user_privacy());
    EXPECT_NE(text.find("Signal: none (a test report)"), std::string::npos) << text;

    EXPECT_TRUE(d.commands.invoke(40587)) << "no handler runs now";
    ASSERT_EQ(loop.shown.size(), 2u);
    EXPECT_NE(loop.shown[1].find("could not be written"), std::string::npos) << loop.shown[1];
}
