// Navigation and the load of a search: the database thread's flag read, the
// worker's query over the real item index and the apply on the
// user-interface thread, played out step by step through staged queues;
// the newest load winning a race; focus names waiting for their item; the
// history driving back and forward.
#include "browsing_fixture.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class Navigation : public testing::Test {
protected:
    Navigation()
    {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            first.write(name, "not really a picture");
        second.write("x.jpg", "not really a picture");
    }

    static te::search_t folder(const test_support::temp_folder& f)
    {
        te::search_t made;
        made.selectors.push_back(te::item_selector{te::folder_path(f.path())});
        return made;
    }

    // The listed names in display order.
    std::string listed() const
    {
        std::string out;
        for (const auto& group : b.state.selection().groups())
            for (const auto& item : group->items)
                out += (out.empty() ? "" : ",") + std::string(item->name.c_str());
        return out;
    }

    std::shared_ptr<te::drawable_item> item(const char* name) const
    {
        return b.state.selection().items().find_by_name(name);
    }

    static std::string name_of(const std::shared_ptr<te::drawable_item>& item)
    {
        return item ? item->name.c_str() : "-";
    }

    test_support::temp_folder first;
    test_support::temp_folder second;
    browsing_test::browsing b;
};

TEST_F(Navigation, LoadsOnTheWorkerAndAppliesOnTheUserInterfaceThread)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    EXPECT_EQ(b.shell.views, std::vector<int>{te::view_mode::items});
    EXPECT_EQ(b.state.navigation().shown_view(), te::view_mode::items);
    EXPECT_EQ(b.state.navigation().history().entries().size(), 1u);
    EXPECT_EQ(b.state.fades().get(te::view_fade::searching).target, 255);
    ASSERT_EQ(b.async.flag_reads.size(), 1u);  // stage 0: the database thread reads the flags
    EXPECT_TRUE(b.async.workers.empty());

    b.async.answer_flag_reads();
    b.async.run_ui();  // flags stage: hands the query to a worker
    ASSERT_EQ(b.async.workers.size(), 1u);
    b.async.run_worker(0);  // query stage: the result travels back
    EXPECT_EQ(listed(), "");  // the worker never touches the list
    ASSERT_EQ(b.async.ui.size(), 1u);

    b.async.run_ui();  // apply stage
    EXPECT_EQ(listed(), "a.jpg,b.jpg,c.jpg");
    EXPECT_EQ(b.state.fades().get(te::view_fade::searching).target, 0);
    EXPECT_EQ(b.state.selection().summary().photos, 3);
    ASSERT_EQ(b.state.selection().groups().size(), 1u);
    EXPECT_EQ(b.state.selection().groups()[0]->items.size(), 3u);
    EXPECT_EQ(b.shell.items_shown, std::vector<std::string>{first.path()});
    EXPECT_EQ(b.shell.resets, std::vector<bool>{true});
    EXPECT_TRUE(b.state.navigation().take_result_changed());
    EXPECT_EQ(b.state.navigation().queries_running(), 0);
}

// Which of the two loads' stages run first: the first load's query ends
// after the second's, or its result waits on the user-interface queue
// while the second load begins.
TEST_F(Navigation, OfTwoQuickNavigationsOnlyTheSecondIsShownWhenTheFirstEndsLast)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.answer_flag_reads();
    b.async.run_ui();
    ASSERT_TRUE(b.state.navigation().navigate(folder(second)));
    b.async.answer_flag_reads();
    b.async.run_ui();
    ASSERT_EQ(b.async.workers.size(), 2u);
    b.async.run_worker(1);  // the second query ends first
    b.async.run_worker(0);  // the first ends last: its generation moved on
    b.async.run_ui();
    EXPECT_EQ(listed(), "x.jpg");
    EXPECT_EQ(b.shell.items_shown, std::vector<std::string>{second.path()});
}

TEST_F(Navigation, AResultWaitingWhileANewerLoadBeginsIsDropped)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.answer_flag_reads();
    b.async.run_ui();
    b.async.run_worker(0);  // the first result waits on the queue
    ASSERT_EQ(b.async.ui.size(), 1u);
    ASSERT_TRUE(b.state.navigation().navigate(folder(second)));
    b.async.run_all();
    EXPECT_EQ(listed(), "x.jpg");
    EXPECT_EQ(b.shell.items_shown, std::vector<std::string>{second.path()});
}

TEST_F(Navigation, AMissingFolderOrAFileChangesNothing)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    const auto views = b.shell.views;
    for (const std::string& missing : {first / "gone", first / "a.jpg"}) {
        SCOPED_TRACE(missing);
        te::search_t target;
        target.selectors.push_back(te::item_selector{te::folder_path(missing)});
        EXPECT_FALSE(b.state.navigation().navigate(target));
        EXPECT_EQ(b.state.navigation().search().text(), first.path());
        EXPECT_EQ(b.state.navigation().history().entries().size(), 1u);
        EXPECT_TRUE(b.async.flag_reads.empty());
        EXPECT_EQ(listed(), "a.jpg,b.jpg,c.jpg");
        EXPECT_EQ(b.shell.views, views);
    }
}

TEST_F(Navigation, AViewThatRefusesToBeLeftKeepsEverything)
{
    b.shell.refuse_to_leave = true;
    EXPECT_FALSE(b.state.navigation().navigate(folder(first)));
    EXPECT_EQ(b.state.navigation().shown_view(), 0);
    EXPECT_TRUE(b.state.navigation().history().entries().empty());
    EXPECT_TRUE(b.async.flag_reads.empty());
}

TEST_F(Navigation, TheSameSearchAgainReloadsWithoutHistoryOrStoppingTheSlideshow)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    b.state.media().start_slideshow();
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    EXPECT_TRUE(b.state.media().slideshow());
    EXPECT_EQ(b.state.navigation().history().entries().size(), 1u);
    EXPECT_EQ(b.shell.resets, (std::vector<bool>{true, false}));  // a reload keeps the scroll place
}

TEST_F(Navigation, AReloadReusesTheListedObjectsAndKeepsFocusAndSelection)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    const auto a = item("a.jpg");
    const auto bee = item("b.jpg");
    const auto c = item("c.jpg");
    b.state.selection().select(bee, false, false);
    std::filesystem::rename(first / "c.jpg", first / "d.jpg");

    b.state.navigation().reopen();
    b.async.run_all();
    EXPECT_EQ(listed(), "a.jpg,b.jpg,d.jpg");
    EXPECT_EQ(item("a.jpg"), a);
    EXPECT_EQ(item("b.jpg"), bee);
    EXPECT_NE(item("d.jpg"), c);
    EXPECT_EQ(b.state.selection().focus(), bee);
    EXPECT_TRUE(bee->selected);
    ASSERT_EQ(b.state.selection().selected().files.size(), 1u);
    EXPECT_EQ(b.state.selection().selected().files[0], bee);
}

TEST_F(Navigation, ARangeKeepsItsStartWhileReloadsComeIn)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    b.state.selection().select(item("a.jpg"), false, false);
    b.state.selection().select(item("b.jpg"), false, /*extend=*/true);
    b.state.navigation().reopen();  // thumbnails arrived: the list is loaded again
    b.async.run_all();
    EXPECT_EQ(name_of(b.state.selection().anchor()), "a.jpg");

    b.state.selection().select(item("c.jpg"), false, /*extend=*/true);
    EXPECT_EQ(b.state.selection().selected().files.size(), 3u) << "the range still starts at a.jpg";

    std::filesystem::remove(first / "a.jpg");
    b.state.navigation().reopen();
    b.async.run_all();
    EXPECT_EQ(b.state.selection().anchor(), nullptr) << "an anchor no longer listed is dropped";
}

TEST_F(Navigation, AReloadChangesShownItemsOnlyInTheApplyStage)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    const auto a = std::dynamic_pointer_cast<te::file_item>(item("a.jpg"));
    ASSERT_TRUE(a);
    const std::uint64_t old_size = a->size;
    first.write("a.jpg", "a picture that grew since it was listed");

    b.state.navigation().reopen();
    b.async.answer_flag_reads({{first / "a.jpg", te::flag_delete}});
    b.async.run_ui();
    ASSERT_EQ(b.async.workers.size(), 1u);
    b.async.run_worker(0);  // the query finds the shown item again
    EXPECT_EQ(a->size, old_size) << "the worker wrote an item the view may be drawing";
    EXPECT_EQ(a->properties.get_size(), old_size);
    EXPECT_EQ(a->flag, 0);

    b.async.run_ui();  // apply stage
    EXPECT_EQ(item("a.jpg"), a);
    EXPECT_EQ(a->size, 39u);
    EXPECT_EQ(a->properties.get_size(), 39u);
    EXPECT_EQ(a->flag, te::flag_delete);
}

// A new list puts the keyboard's focus on its first item (folders first)
// and selects nothing: the keys move from there at once (a list of folders
// once took no arrow key until a click). Play starts on that first photo,
// not after it, as it did while nothing had the focus; a reload leaves
// the focus where the keys moved it.
// A new list focuses its first item so that the keys move at once; a
// folder there stays unselected, a photo is selected too (the side panel
// shows it).
TEST_F(Navigation, ANewListFocusesItsFirstItemAndSelectsItOnlyWhenItIsShown)
{
    test_support::temp_folder albums;
    albums.write("2019/x.jpg", "x");
    albums.write("2020/y.jpg", "y");
    ASSERT_TRUE(b.state.navigation().navigate(folder(albums)));
    b.async.run_all();
    ASSERT_EQ(listed(), "2019,2020");
    EXPECT_EQ(name_of(b.state.selection().focus()), "2019");
    EXPECT_TRUE(b.state.selection().selected().folders.empty());

    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    EXPECT_EQ(name_of(b.state.selection().focus()), "a.jpg");
    ASSERT_EQ(b.state.selection().selected().files.size(), 1u);
    EXPECT_EQ(name_of(b.state.selection().selected().files[0]), "a.jpg");
    EXPECT_TRUE(b.state.selection().focus_unvisited()) << "still nobody's choice";
    b.state.selection().select(item("b.jpg"), /*toggle=*/true, false);
    b.state.selection().select(item("b.jpg"), /*toggle=*/true, false);  // the focus moved, b.jpg not selected
    b.state.navigation().reopen();
    b.async.run_all();
    EXPECT_EQ(name_of(b.state.selection().focus()), "b.jpg") << "a reload keeps the focus";

    b.state.navigation().show_view(te::view_mode::items);
    const auto fresh = [&] {
        ASSERT_TRUE(b.state.navigation().navigate(folder(second)));
        b.async.run_all();
        ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
        b.async.run_all();
    };
    fresh();
    b.state.playback().toggle_play();
    EXPECT_EQ(name_of(b.state.media().shown_item()), "a.jpg") << "play starts on the focused first photo";
    b.state.playback().stop_playing();
    fresh();
    b.state.selection().select_next();
    EXPECT_EQ(name_of(b.state.media().shown_item()), "b.jpg") << "\"Next item\" goes on from the photo shown";
    fresh();
    item("a.jpg")->selected = false;  // "Select none": the focus stays, nothing is shown
    b.state.selection().update_selection();
    ASSERT_EQ(name_of(b.state.media().shown_item()), "-");
    b.state.selection().select_next();
    EXPECT_EQ(name_of(b.state.media().shown_item()), "a.jpg") << "the first photo, not shown, is the next";
}

// The media display (the grid's side panel) shows the photo a new list
// focused, which is selected as though the user had clicked it; it lets go
// of it when it is no longer selected, and a list whose first item is a
// folder shows nothing.
TEST_F(Navigation, TheDisplayShowsTheFirstPhotoANewListFocuses)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    EXPECT_EQ(name_of(b.state.media().shown_item()), "a.jpg") << "the side panel shows the focused photo";
    EXPECT_EQ(b.state.media().elements().size(), 1U);

    ASSERT_TRUE(b.state.navigation().navigate(folder(second)));
    b.async.run_all();
    EXPECT_EQ(name_of(b.state.media().shown_item()), "x.jpg") << "the next list's first photo takes its place";

    b.state.selection().select(item("x.jpg"), /*toggle=*/true, false);
    EXPECT_EQ(name_of(b.state.media().shown_item()), "-") << "the display shows only what is selected";
    EXPECT_TRUE(b.state.media().elements().empty());

    test_support::temp_folder albums;
    albums.write("2019/x.jpg", "x");
    albums.write("z.jpg", "z");
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    ASSERT_TRUE(b.state.navigation().navigate(folder(albums)));
    b.async.run_all();
    ASSERT_EQ(name_of(b.state.selection().focus()), "2019");
    EXPECT_EQ(name_of(b.state.media().shown_item()), "-") << "a focused folder is not shown";
    EXPECT_TRUE(b.state.media().elements().empty());
}

TEST_F(Navigation, AFocusNameWaitsForAResultThatHoldsIt)
{
    ASSERT_TRUE(b.state.navigation().open_path(te::file_path(te::folder_path(first.path()), "e.jpg")));
    b.async.run_all();
    EXPECT_EQ(b.state.navigation().pending_focus_name(), "e.jpg");  // not listed yet: still pending
    EXPECT_EQ(name_of(b.state.selection().focus()), "a.jpg") << "meanwhile the keys start at the first item";

    first.write("e.jpg", "new");
    b.state.navigation().reopen();
    b.async.run_all();
    EXPECT_EQ(b.state.navigation().pending_focus_name(), "");
    EXPECT_EQ(name_of(b.state.selection().focus()), "e.jpg");
    ASSERT_EQ(b.state.selection().selected().files.size(), 1u);
    EXPECT_EQ(name_of(b.state.selection().selected().files[0]), "e.jpg");
}

TEST_F(Navigation, AFocusNameMatchesExactlyFirstThenIgnoringCase)
{
    first.write("IMG.JPG", "upper");
    first.write("img.jpg", "lower");
    for (const char* wanted : {"img.jpg", "IMG.JPG"}) {
        SCOPED_TRACE(wanted);
        ASSERT_TRUE(b.state.navigation().open_path(te::file_path(te::folder_path(first.path()), wanted)));
        b.async.run_all();
        EXPECT_EQ(name_of(b.state.selection().focus()), wanted);
    }
    ASSERT_TRUE(b.state.navigation().open_path(te::file_path(te::folder_path(first.path()), "B.jpg")));
    b.async.run_all();
    EXPECT_EQ(name_of(b.state.selection().focus()), "b.jpg");
}

TEST_F(Navigation, BackAndForwardRestoreTheListAndTheItemShownWhenLeft)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    b.state.media().set_shown_item(std::static_pointer_cast<te::file_item>(item("b.jpg")));
    ASSERT_TRUE(b.state.navigation().navigate(folder(second)));
    b.async.run_all();
    b.state.media().set_shown_item(std::static_pointer_cast<te::file_item>(item("x.jpg")));

    ASSERT_TRUE(b.state.navigation().browse_back());
    b.async.run_all();
    EXPECT_EQ(listed(), "a.jpg,b.jpg,c.jpg");
    EXPECT_EQ(name_of(b.state.selection().focus()), "b.jpg");
    EXPECT_TRUE(item("b.jpg")->selected);
    EXPECT_EQ(b.state.navigation().history().entries().size(), 2u);  // stepping adds no entry
    EXPECT_FALSE(b.state.navigation().browse_back());             // nothing before the first

    ASSERT_TRUE(b.state.navigation().browse_forward());
    b.async.run_all();
    EXPECT_EQ(listed(), "x.jpg");
    EXPECT_EQ(name_of(b.state.selection().focus()), "x.jpg");
    EXPECT_FALSE(b.state.navigation().browse_forward());
}

// Back with nothing before, or Forward with nothing after, sounds the
// warning and changes nothing; a step that goes somewhere is silent.
TEST_F(Navigation, AStepPastEitherEndOfTheHistoryBeepsAndChangesNothing)
{
    struct step {
        const char* what;
        bool forward;
        bool goes;
    };
    const auto take = [&](const step& s) {
        return s.forward ? b.state.navigation().browse_forward() : b.state.navigation().browse_back();
    };
    const step on_empty[] = {{"back, empty", false, false}, {"forward, empty", true, false}};
    for (const step& s : on_empty) {
        const int beeps = b.shell.beeps;
        EXPECT_FALSE(take(s)) << s.what;
        EXPECT_EQ(b.shell.beeps, beeps + 1) << s.what;
        EXPECT_EQ(b.state.navigation().history().position(), -1) << s.what;
    }
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    ASSERT_TRUE(b.state.navigation().navigate(folder(second)));
    b.async.run_all();
    const step steps[] = {{"forward on the last", true, false},
                          {"back to the first", false, true},
                          {"back on the first", false, false},
                          {"forward to the last", true, true},
                          {"forward on the last again", true, false}};
    for (const step& s : steps) {
        const int beeps = b.shell.beeps;
        const int position = b.state.navigation().history().position();
        EXPECT_EQ(take(s), s.goes) << s.what;
        b.async.run_all();
        EXPECT_EQ(b.shell.beeps, beeps + (s.goes ? 0 : 1)) << s.what;
        EXPECT_EQ(b.state.navigation().history().position(), position + (s.goes ? (s.forward ? 1 : -1) : 0)) << s.what;
    }
}

TEST_F(Navigation, BackFocusesTheFileSelectedWhenTheFolderWasLeft)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    b.state.selection().select(item("c.jpg"), false, false);
    EXPECT_EQ(name_of(b.state.media().shown_item()), "c.jpg") << "a single selected file is the shown item";
    b.state.selection().select(item("a.jpg"), false, /*extend=*/true);
    EXPECT_EQ(b.state.media().shown_item(), nullptr) << "several selected: no single shown item";
    b.state.selection().select(item("c.jpg"), false, false);

    ASSERT_TRUE(b.state.navigation().navigate(folder(second)));
    b.async.run_all();
    ASSERT_TRUE(b.state.navigation().browse_back());
    b.async.run_all();
    EXPECT_EQ(name_of(b.state.selection().focus()), "c.jpg");
    EXPECT_EQ(name_of(b.state.media().shown_item()), "c.jpg");
}

// A folder opened from a list of folders is never a shown item: Back
// comes to the row it was opened from (the focus), not the first row.
TEST_F(Navigation, BackFocusesTheFolderThatWasOpened)
{
    test_support::temp_folder albums;
    for (const char* photo : {"2019/x.jpg", "2020/y.jpg", "2021/z.jpg"})
        albums.write(photo, "not really a picture");
    ASSERT_TRUE(b.state.navigation().navigate(folder(albums)));
    b.async.run_all();
    ASSERT_EQ(listed(), "2019,2020,2021");
    b.state.selection().select(item("2020"), false, false);  // the arrow key down to the second row
    te::search_t inside;
    inside.selectors.push_back(te::item_selector{te::folder_path(albums / "2020")});
    ASSERT_TRUE(b.state.navigation().navigate(inside));  // Enter on it
    b.async.run_all();
    ASSERT_EQ(listed(), "y.jpg");

    ASSERT_TRUE(b.state.navigation().browse_back());
    b.async.run_all();
    ASSERT_EQ(listed(), "2019,2020,2021");
    EXPECT_EQ(name_of(b.state.selection().focus()), "2020");
    EXPECT_TRUE(item("2020")->selected);

    // Forward and back again without moving: the list's own focus on its
    // first row records nothing, so the row opened stays the one restored.
    ASSERT_TRUE(b.state.navigation().browse_forward());
    b.async.run_all();
    ASSERT_TRUE(b.state.navigation().browse_back());
    b.async.run_all();
    EXPECT_EQ(name_of(b.state.selection().focus()), "2020");
}

TEST_F(Navigation, GoingBackToAFolderThatVanishedChangesNothing)
{
    test_support::temp_folder doomed;
    te::search_t gone;
    gone.selectors.push_back(te::item_selector{te::folder_path(doomed.path() + "/later")});
    std::filesystem::create_directory(doomed / "later");
    ASSERT_TRUE(b.state.navigation().navigate(gone));
    b.async.run_all();
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.run_all();
    std::filesystem::remove(doomed / "later");
    // A focus name waits: its file is not listed and the load not run.
    ASSERT_TRUE(b.state.navigation().open_path(te::file_path(te::folder_path(first.path()), "wanted.jpg")));

    EXPECT_FALSE(b.state.navigation().browse_back());
    EXPECT_EQ(b.state.navigation().history().position(), 1);
    EXPECT_EQ(b.state.navigation().pending_focus_name(), "wanted.jpg");
    EXPECT_EQ(b.state.navigation().search().text(), first.path());
    EXPECT_EQ(listed(), "a.jpg,b.jpg,c.jpg");

    EXPECT_FALSE(b.state.navigation().open_path(te::file_path(te::folder_path(doomed / "later"), "x.jpg")));
    EXPECT_EQ(b.state.navigation().pending_focus_name(), "wanted.jpg");
}

TEST_F(Navigation, AQueryRunningAtExitPostsNothing)
{
    ASSERT_TRUE(b.state.navigation().navigate(folder(first)));
    b.async.answer_flag_reads();
    b.async.run_ui();
    b.context.begin_closing();
    b.async.run_worker(0);
    EXPECT_TRUE(b.async.ui.empty());
    EXPECT_EQ(listed(), "");
    EXPECT_EQ(b.state.fades().get(te::view_fade::searching).target, 255);  // stays until a load applies
}

}  // namespace
