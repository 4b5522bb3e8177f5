// The commands that act on the browsing state without a dialog: selection,
// flags, sorting, the shown search, history and views, and the steps of
// volume and thumbnail size; each reached through its command id as the
// keys and menus reach it.
#include "browsing/browsing_fixture.h"
#include "catalogue/search.h"
#include "commands/browse_commands.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "render/command_ids.h"
#include "support/temp_folder.h"
#include "views/view_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

namespace id = te::command_id;
using browsing_test::make_file;

// Eight photos a..h listed in one search, nothing selected, the items view
// shown.
class BrowseCommands : public testing::Test {
protected:
    // Each test starts from this listing, which is handed straight to the selection state and
    // never navigated to, so the history is still empty and the search shown is the empty one.
    void SetUp() override
    {
        te::item_set listed;
        for (char c = 'a'; c <= 'h'; ++c) {
            auto file = make_file(std::string(1, c) + ".jpg");
            // Sizes are the letter codes, 97 for a up to 104 for h, so they are all different and
            // ordering by size agrees with ordering by name.
            file->size = static_cast<std::uint64_t>(c);
            // The map and the listing share the same item objects, so a flag a test sets through
            // `files` is what the commands see on the listed item.
            files[c] = file;
            listed.files.push_back(file);
        }
        world.state.navigation().show_view(te::view_mode::items);
        world.state.selection().show(listed, te::search_t{});
    }

    // Runs the command of `command` as the items view's map binds it.
    void run(int command)
    {
        // A new command object is built for each call, so whatever must last between two runs has
        // to live in the state or the options. The result is used unchecked: pass only ids that
        // have a command in map I, since make_command gives null for others, as it does for
        // refresh in map T.
        te::make_command(command, 'I', &items)->invoke(world.state);
    }
    // Neither query runs the command. Tests pass 'F' where they want the answer of the command as
    // map F builds it.
    bool enabled(int command, char map = 'I') { return te::make_command(command, map, &items)->enabled(world.state); }
    bool checked(int command, char map = 'I') { return te::make_command(command, map, &items)->checked(world.state); }

    // Selects exactly the items named by the letters of `names`.
    void select(const std::string& names)
    {
        // Every file is written, not only the named ones, so a letter left out is deselected and
        // an empty string clears the selection.
        for (auto& [c, file] : files)
            file->selected = names.find(c) != std::string::npos;
        // The marks were set directly on the items, so the selection state must gather them again
        // before selected() or a command reads it.
        world.state.selection().update_selection();
    }

    // The letters of the selected items, in display order.
    std::string selected() const
    {
        // The first character of the name is enough, because SetUp names each file by one letter
        // plus ".jpg".
        std::string out;
        for (const auto& file : world.state.selection().selected().files)
            out += file->name.c_str()[0];
        return out;
    }

    // The letters of the listed items, in display order.
    std::string listed_order() const
    {
        // Goes through the groups in order and then the items inside each, so the result is one
        // string however the sort order divides the files.
        std::string out;
        for (const auto& group : world.state.selection().groups())
            for (const auto& item : group->items)
                out += item->name.c_str()[0];
        return out;
    }

    // The order of these members matters: `items` is built from world.state, so `world` must come
    // first, and it is then also destroyed after the view that refers to it.
    browsing_test::browsing world;
    te::null_view items{world.state};
    std::map<char, std::shared_ptr<te::file_item>> files;
};

TEST_F(BrowseCommands, SelectAllNoneInvertAndByFlag)
{
    select("bd");
    run(id::select_invert);
    EXPECT_EQ(selected(), "acefgh");
    run(id::select_all);
    EXPECT_EQ(selected(), "abcdefgh");
    EXPECT_TRUE(enabled(id::select_nothing));
    run(id::select_nothing);
    EXPECT_EQ(selected(), "");
    EXPECT_FALSE(enabled(id::select_nothing)) << "nothing left to clear";

    // The flags go on files outside the selection "ab", and a and b carry none, so a result of
    // "cf" can come only from replacing the selection. Adding to it would give "abcf".
    files['c']->flag = te::flag_delete;
    files['f']->flag = te::flag_delete;
    files['g']->flag = te::flag_action;
    select("ab");
    run(id::select_flagged_delete);
    EXPECT_EQ(selected(), "cf") << "the flagged items replace the selection";
    run(id::select_flagged_action);
    EXPECT_EQ(selected(), "g");
}

TEST_F(BrowseCommands, FlagToggleOnAMixedSelection)
{
    // One file of each kind: a has the action flag, b has none and c has the other flag. The
    // command decides for each file by itself, not once for the whole selection.
    files['a']->flag = te::flag_action;
    files['c']->flag = te::flag_delete;
    select("abc");
    // Only a of the three carries the flag, and the check mark needs all of them to.
    EXPECT_FALSE(checked(id::flag_action, 'F'));
    // Only the difference is tested, so database tasks counted earlier do not matter. Clearing the
    // flag of a is stored just like setting it on b and c, which makes three.
    const int stored_before = world.async.database_tasks;
    run(id::flag_action);
    EXPECT_EQ(files['a']->flag, 0) << "a flagged file loses the flag";
    EXPECT_EQ(files['b']->flag, te::flag_action) << "an unflagged file gains it";
    EXPECT_EQ(files['c']->flag, te::flag_action) << "the other flag is replaced";
    EXPECT_EQ(world.async.database_tasks - stored_before, 3) << "each file's flag is stored";

    // The first run left the action flag on both b and c, so this selection is uniform, and
    // toggling each file clears both.
    select("bc");
    EXPECT_TRUE(checked(id::flag_action, 'F')) << "every selected file carries it";
    run(id::flag_action);
    EXPECT_EQ(files['b']->flag, 0);
    EXPECT_EQ(files['c']->flag, 0);
}

TEST_F(BrowseCommands, ShowFlagsReplacesTheFlagTerm)
{
    // Starting from a rating term lets the test tell a replaced flag term from a search that was
    // started afresh.
    te::search_t start = te::search_t::parse("rating:5");
    ASSERT_TRUE(world.state.navigation().navigate(start));
    run(id::show_flagged_action);
    run(id::show_flagged_delete);
    const auto& terms = world.state.navigation().search().terms;
    // Two flag commands ran, but only the later one's term may remain. The assertion also guards
    // the next line, which dereferences the found term without checking for the end.
    ASSERT_EQ(std::ranges::count(terms, te::term_kind::flag, &te::search_term::kind), 1);
    EXPECT_EQ(std::ranges::find(terms, te::term_kind::flag, &te::search_term::kind)->flag, te::flag_delete);
    EXPECT_EQ(terms.size(), 2u) << "the rating term stays";
}

TEST_F(BrowseCommands, ShuffleReordersEveryTimeOtherOrdersOnlyOnChange)
{
    run(id::sort_shuffle);
    const std::string first = listed_order();
    EXPECT_TRUE(checked(id::sort_shuffle));
    run(id::sort_shuffle);
    const std::string second = listed_order();
    // Eight letters have 40320 possible orders, so two independent shuffles giving the same string
    // would be rare.
    EXPECT_NE(first, "abcdefgh");
    EXPECT_NE(second, first) << "the current order chosen again shuffles again";

    run(id::sort_size);
    EXPECT_TRUE(checked(id::sort_size));
    // The address of the first group serves as its identity: sorting anew would build other
    // groups. It is only compared, never dereferenced, after the second run.
    const auto* groups = world.state.selection().groups().front().get();
    run(id::sort_size);
    EXPECT_EQ(world.state.selection().groups().front().get(), groups)
        << "the current order chosen again does nothing: the groups stay";
    run(id::sort_default);
    EXPECT_EQ(listed_order(), "abcdefgh");
}

TEST_F(BrowseCommands, PagesChosenTwiceLeadBackToTheItems)
{
    const auto views_told = [this] { return world.shell.views.size(); };
    // Views the shell was already told of during SetUp are counted here, so the check looks at
    // growth and not at an absolute number.
    const std::size_t before = views_told();
    run(id::view_items);
    EXPECT_EQ(views_told(), before) << "the items view chosen in the items view does nothing";

    for (const int page : {id::about, id::options}) {
        run(page);
        // The shown view is compared by number, 4 for the about page and 5 for the options page.
        EXPECT_EQ(world.state.navigation().shown_view(), page == id::about ? 4 : 5);
        EXPECT_TRUE(checked(page));
        // The same id again leaves the page, so each pass of the loop ends in the items view,
        // where the next one has to begin.
        run(page);
        EXPECT_EQ(world.state.navigation().shown_view(), te::view_mode::items) << page;
    }

    run(id::show_thumbnails);
    EXPECT_EQ(world.state.navigation().shown_view(), te::view_mode::media);
    run(id::show_thumbnails);
    EXPECT_EQ(world.state.navigation().shown_view(), te::view_mode::items);
}

TEST_F(BrowseCommands, ParentGreyedOnlyInTheItemsViewWithNothingAbove)
{
    EXPECT_FALSE(enabled(id::browse_parent, 'F')) << "the empty search has no parent";
    // The search is still the empty one. The command becomes enabled because outside the items
    // view it only has to lead back there, which needs no parent.
    world.state.navigation().show_view(te::view_mode::about);
    EXPECT_TRUE(enabled(id::browse_parent, 'F'));
    te::make_command(id::browse_parent, 'F')->invoke(world.state);
    EXPECT_EQ(world.state.navigation().shown_view(), te::view_mode::items) << "elsewhere it returns to the items";

    test_support::temp_folder root;
    std::filesystem::create_directories(root / "2024/summer");
    te::search_t summer;
    // The parent comes from the selector's folder: "2024/summer" leads to "2024", and the last
    // part, "summer", is kept as the name to focus.
    summer.selectors.push_back(te::item_selector{te::folder_path(root / "2024/summer")});
    ASSERT_TRUE(world.state.navigation().navigate(summer));
    EXPECT_TRUE(enabled(id::browse_parent, 'F'));
    te::make_command(id::browse_parent, 'F')->invoke(world.state);
    EXPECT_EQ(world.state.navigation().search().selectors.front().folder.str(), root / "2024");
    EXPECT_EQ(world.state.navigation().pending_focus_name(), "summer") << "the folder come from is focused";
}

TEST_F(BrowseCommands, BackAndForwardFollowTheHistory)
{
    EXPECT_FALSE(enabled(id::browse_back, 'F'));
    ASSERT_TRUE(world.state.navigation().navigate(te::search_t::parse("rating:5")));
    // Two steps are needed for back to have a search to return to: from rating:4 it leads to
    // rating:5, and only then is there something to go forward to.
    ASSERT_TRUE(world.state.navigation().navigate(te::search_t::parse("rating:4")));
    EXPECT_TRUE(enabled(id::browse_back, 'F'));
    EXPECT_FALSE(enabled(id::browse_forward, 'F'));
    te::make_command(id::browse_back, 'F')->invoke(world.state);
    // The text is written out from the parsed terms, so the "rating:5" that went in comes back
    // with a capital.
    EXPECT_EQ(world.state.navigation().search().text(), "Rating:5");
    EXPECT_TRUE(enabled(id::browse_forward, 'F'));
}

TEST(VolumeSteps, DownInStepsThenSilentThenBack)
{
    // The steps are 999, 888, 777, 666 and 0. A volume goes to the nearest step strictly below it,
    // so 950 gives 888 and 1200 gives 999; anything from 666 down to 1 gives 0, and 0 starts again
    // at 999.
    const struct {
        int from;
        int to;
    } steps[] = {{1000, 999}, {999, 888}, {888, 777}, {777, 666}, {666, 0}, {0, 999},
                 {950, 888},  {1200, 999}, {500, 0},  {1, 0}};
    for (const auto& step : steps)
        EXPECT_EQ(te::next_volume(step.from), step.to) << step.from;

    browsing_test::browsing world;
    world.options.volume = 1000;
    // One command object serves all six runs, each stepping from the volume the run before left in
    // the options.
    const auto volume = te::make_command(id::volume, 'I');
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        volume->invoke(world.state);
        seen.push_back(world.options.volume);
    }
    EXPECT_EQ(seen, (std::vector<int>{999, 888, 777, 666, 0, 999}));
}

TEST_F(BrowseCommands, ThumbnailSizeStepsAndWrapsAfterTheLargest)
{
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{5, 6}, {6, 7}, {7, 0}, {0, 1}}) {
        // The scale is set before every run, so each pair is checked by itself. 7 is the largest,
        // and the step after it is 0.
        world.options.items_scale = from;
        run(id::toggle_layout_scale);
        EXPECT_EQ(world.options.items_scale, to) << from;
    }
}

TEST_F(BrowseCommands, SwitchesFlipAndRepeatModesCycle)
{
    world.options.show_duplicate_markers = true;
    te::make_command(id::show_duplicate_markers, 'F')->invoke(world.state);
    EXPECT_FALSE(world.options.show_duplicate_markers);
    EXPECT_FALSE(checked(id::show_duplicate_markers, 'F'));

    // The mode is a number in the options, and repeat_toggle takes it from 1 to 2, 0 and back to
    // 1.
    world.options.auto_play = 1;
    std::vector<int> modes;
    for (int i = 0; i < 3; ++i) {
        te::make_command(id::repeat_toggle, 'F')->invoke(world.state);
        modes.push_back(world.options.auto_play);
    }
    EXPECT_EQ(modes, (std::vector<int>{2, 0, 1}));
    // The loop left mode 1, which is the one this command stands for, so choosing it clears the
    // mode to 0. From 0, repeat_one then sets 2.
    te::make_command(id::autoplay_next, 'F')->invoke(world.state);
    EXPECT_EQ(world.options.auto_play, 0) << "the mode chosen again turns it off";
    te::make_command(id::repeat_one, 'F')->invoke(world.state);
    EXPECT_EQ(world.options.auto_play, 2);
}

TEST_F(BrowseCommands, EnterOnAPhotoStartsASlideshowThoughMenusGreyPlay)
{
    select("c");
    // The helper above only sets marks on items; this goes through the state's own select, which
    // also gives the item the focus.
    world.state.selection().select(files['c'], /*toggle=*/false, /*extend=*/false);
    EXPECT_FALSE(enabled(id::play, 'F')) << "no video or audio is shown";
    // invoke does not ask enabled first, so the command acts here although its menu entry would be
    // greyed.
    te::make_command(id::play, 'F')->invoke(world.state);
    EXPECT_TRUE(world.state.media().slideshow());
    EXPECT_TRUE(checked(id::play, 'F'));
    te::make_command(id::play, 'F')->invoke(world.state);
    EXPECT_FALSE(world.state.media().slideshow()) << "the key again stops it";
}

TEST_F(BrowseCommands, NextAndPreviousItemStepTheFocusAndStopTheSlideshow)
{
    // h is the last of the eight, so a single step forward has to wrap, and the step back from a
    // has to wrap the other way.
    world.state.selection().select(files['h'], /*toggle=*/false, /*extend=*/false);
    world.state.media().start_slideshow();
    te::make_command(id::next_item, 'F')->invoke(world.state);
    EXPECT_FALSE(world.state.media().slideshow());
    EXPECT_EQ(world.state.selection().focus(), files['a']) << "past the last it wraps to the first";
    EXPECT_EQ(selected(), "a");
    te::make_command(id::previous_item, 'F')->invoke(world.state);
    EXPECT_EQ(world.state.selection().focus(), files['h']);
}

TEST_F(BrowseCommands, NavigationButtonsListTheirSectionOrShowTheirPage)
{
    EXPECT_TRUE(checked(id::nav_folders, 'F')) << "the panel lists folders";
    te::make_command(id::nav_folders, 'F')->invoke(world.state);
    // The shell records each section it is asked to list; an empty record shows that no request
    // went out.
    EXPECT_TRUE(world.shell.sections.empty()) << "a checked button does nothing";

    te::make_command(id::nav_tags, 'F')->invoke(world.state);
    EXPECT_EQ(world.shell.sections, (std::vector<int>{5}));
    EXPECT_TRUE(checked(id::nav_tags, 'F'));
    EXPECT_FALSE(checked(id::nav_folders, 'F'));

    te::make_command(id::nav_about, 'F')->invoke(world.state);
    EXPECT_EQ(world.state.navigation().shown_view(), te::view_mode::about);
    EXPECT_TRUE(checked(id::nav_about, 'F'));
    // The mark depends on the view as well as on the section: tags was the last section asked for,
    // yet its button is unchecked while a page is shown.
    EXPECT_FALSE(checked(id::nav_tags, 'F')) << "on a page only that page's button is checked";
    te::make_command(id::nav_dates, 'F')->invoke(world.state);
    EXPECT_EQ(world.state.navigation().shown_view(), te::view_mode::items) << "a section leads back to the items";
    // Opening the about page added no entry, so tags (5) is followed directly by dates (2).
    EXPECT_EQ(world.shell.sections, (std::vector<int>{5, 2}));
}

TEST_F(BrowseCommands, AnAudioTrackIsAskedForThoughNothingPlays)
{
    te::make_track_command(2)->invoke(world.state);
    // With nothing open, the wanted track is held on the clock, and the wanted video stream stays
    // at -1.
    EXPECT_EQ(world.clock.wanted_audio_stream, 2);
    EXPECT_EQ(world.clock.wanted_video_stream, -1);
    EXPECT_FALSE(world.state.media().is_open()) << "nothing opened";
}

}  // namespace
