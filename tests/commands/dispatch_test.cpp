// Which command an id means, the states menus and toolbars show, and the
// depth counters around a command.
#include "commands/command_fixture.h"

using commands_test::counting_command;
using te::null_view;

TEST(Dispatch, ViewMapShadowsFrameUntilViewSwitch)
{
    commands_test::dispatch d;
    auto frame = std::make_shared<counting_command>();
    auto about = std::make_shared<counting_command>();
    d.commands.set_command(40003, frame);
    null_view about_view(d.world.state);
    null_view edit_view(d.world.state);
    about_view.add_command(40003, about);

    d.commands.set_active_view(&about_view);
    EXPECT_TRUE(d.commands.invoke(40003));
    d.commands.set_active_view(&edit_view);
    EXPECT_TRUE(d.commands.invoke(40003 | 0x10000));  // only the low 16 bits count
    EXPECT_EQ(about->runs, 1);
    EXPECT_EQ(frame->runs, 1);
    EXPECT_FALSE(d.commands.invoke(40183));
}

TEST(Dispatch, InvokeRunsDisabledCommands)
{
    commands_test::dispatch d;
    auto off = std::make_shared<counting_command>(false);
    d.commands.set_command(40020, off);
    EXPECT_FALSE(d.commands.enabled(40020));
    EXPECT_TRUE(d.commands.invoke(40020));
    EXPECT_EQ(off->runs, 1);
}

TEST(Dispatch, AlwaysEnabledIdsOnToolbarsButNotInMenusWithoutCommand)
{
    commands_test::dispatch d;
    d.commands.set_command(40019, std::make_shared<counting_command>(false));
    for (int id : {2048, 2049, 2050, 40572}) {
        EXPECT_TRUE(d.commands.enabled(id)) << id;
        EXPECT_FALSE(d.commands.menu_enabled(id)) << id;
        EXPECT_FALSE(d.commands.checked(id)) << id;
    }
    EXPECT_TRUE(d.commands.enabled(40019));
    EXPECT_FALSE(d.commands.menu_enabled(40019));
    EXPECT_FALSE(d.commands.enabled(40183));
}

// The run's two depths (what keeps the media controls shown and what stops
// a slideshow) are both raised for the command and lowered after a throw;
// another run's never move.
TEST(Dispatch, CountersRaisedDuringCommandAndLoweredAfterThrow)
{
    commands_test::dispatch d;
    commands_test::dispatch other;
    te::job_counters& jobs = d.world.context.jobs;
    te::job_counters& other_jobs = other.world.context.jobs;
    int seen_interaction = 0;
    int seen_command = 0;
    int seen_other = 0;
    d.commands.set_command(40549, std::make_shared<counting_command>(true, [&] {
        seen_interaction = jobs.interaction_depth.load();
        seen_command = jobs.command_depth.load();
        seen_other = other_jobs.interaction_depth.load() + other_jobs.command_depth.load();
        throw std::runtime_error("failed");
    }));
    EXPECT_THROW(d.commands.invoke(40549), std::runtime_error);
    EXPECT_EQ(seen_interaction, 1);
    EXPECT_EQ(seen_command, 1);
    EXPECT_EQ(seen_other, 0) << "each run counts its own commands";
    EXPECT_EQ(jobs.interaction_depth.load(), 0);
    EXPECT_EQ(jobs.command_depth.load(), 0);
}
