// Selection and focus of the browsing state: the click rules, selecting a
// list of items, the derived selection, and stepping through media items.
#include "browsing_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using browsing_test::make_file;

// A list of five photos a-e (one group, in name order), then an audio file,
// then a text file (the group of other files); listed by a reload, so that
// nothing is focused or selected yet.
class Selection : public testing::Test {
protected:
    // Keeps one shared pointer per file both in the list given to show() and in the map, because
    // select() matches by object: a second make_file() with the same name would not be found.
    void SetUp() override
    {
        te::item_set listed;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "song.mp3", "notes.txt"}) {
            auto file = make_file(name);
            // The key is the name up to its first dot, so "song.mp3" is found as "song" and the
            // photos by a single letter.
            items[std::string(name).substr(0, std::string(name).find('.'))] = file;
            listed.files.push_back(file);
        }
        b.state.selection().show(listed, te::search_t{}, nullptr, /*navigated=*/false);
    }

    // Uses at() so that a misspelt name in a case table throws instead of inserting a null item,
    // as operator[] would.
    void click(const std::string& name, bool toggle, bool extend)
    {
        b.state.selection().select(items.at(name), toggle, extend);
    }

    // The names (without extension) of the selection, in its order.
    std::string selected() const
    {
        // Keeps the first letter of each name, so "song.mp3" adds "s". The seven names start with
        // different letters; a new file in SetUp has to keep that, or two items could not be told
        // apart here.
        std::string out;
        for (const auto& file : b.state.selection().selected().files)
            out += std::string(file->name.c_str()).substr(0, 1);
        return out;
    }

    // The name of `item` without extension; "-" for none.
    static std::string short_name(const std::shared_ptr<te::drawable_item>& item)
    {
        // Null becomes "-", which lets the tables state "no item" as plain text. No listed file
        // may therefore be named "-".
        return item ? std::string(item->name.c_str()).substr(0, std::string(item->name.c_str()).find('.')) : "-";
    }

    browsing_test::browsing b;
    // The listed objects by short name. Tests set flags and pass pointers through this map, and
    // reach the very items that the groups hold.
    std::map<std::string, std::shared_ptr<te::file_item>> items;
};

// One click: `toggle` stands for Ctrl held and `extend` for Shift held, as the case titles use
// them; both may be true.
struct click_step {
    const char* name;
    bool toggle;
    bool extend;
};

// A sequence of clicks on a fresh list and the state expected after the last one; the states in
// between are not checked.
struct click_case {
    const char* title;
    std::vector<click_step> clicks;
    const char* selected;  // first letters, display order
    const char* focus;
    const char* anchor;    // "-" for none
};

// For example ShiftAfterCtrlDeselectRangesFromIt: b, then Shift d gives bcd; Ctrl c takes c out
// and makes it the anchor, leaving bd; Shift e replaces that with the range from the anchor, cde,
// so b drops out. With Ctrl and Shift together the range is added instead: a and c selected, then
// e, gives acde. A plain click leaves no anchor, and a Shift click after it ranges from the focus,
// which then becomes the anchor.
const click_case click_cases[] = {
    {"PlainClickSelectsOnlyIt", {{"b", false, false}, {"c", false, false}}, "c", "c", "-"},
    {"ShiftRangeForward", {{"b", false, false}, {"e", false, true}}, "bcde", "e", "b"},
    {"ShiftRangeBackward", {{"e", false, false}, {"b", false, true}}, "bcde", "b", "e"},
    {"ShiftRangeReplacesTheLastRange", {{"a", false, false}, {"e", false, true}, {"c", false, true}}, "abc", "c", "a"},
    {"ShiftTwiceKeepsTheRange", {{"b", false, false}, {"d", false, true}, {"d", false, true}}, "bcd", "d", "b"},
    {"ShiftOnTheFocusedItemSelectsOnlyIt", {{"a", false, false}, {"c", true, false}, {"c", false, true}}, "c", "c",
     "c"},
    {"CtrlFlipsAndAnchors", {{"b", false, false}, {"d", false, true}, {"c", true, false}}, "bd", "c", "c"},
    {"ShiftAfterCtrlDeselectRangesFromIt",
     {{"b", false, false}, {"d", false, true}, {"c", true, false}, {"e", false, true}}, "cde", "e", "c"},
    {"CtrlShiftKeepsTheOthers", {{"a", false, false}, {"c", true, false}, {"e", true, true}}, "acde", "e", "c"},
    {"PlainClickOnTheAnchorFocusesIt", {{"a", false, false}, {"c", false, true}, {"a", false, false}}, "a", "a", "-"},
    {"ShiftWithoutFocusIsAPlainClick", {{"d", false, true}}, "d", "d", "-"},
    {"CtrlTwiceDeselects", {{"b", true, false}, {"b", true, false}}, "", "b", "b"},
};

class ClickRules : public Selection, public testing::WithParamInterface<click_case> {};

// After the clicks, each item's own flag is compared with the derived selection. The cases click
// photos, whose keys have one letter, so the size check demands that "song" and "notes" stay
// unselected.
TEST_P(ClickRules, SelectFocusAndAnchor)
{
    const click_case& c = GetParam();
    for (const click_step& step : c.clicks)
        click(step.name, step.toggle, step.extend);
    EXPECT_EQ(selected(), c.selected);
    EXPECT_EQ(short_name(b.state.selection().focus()), c.focus);
    EXPECT_EQ(short_name(b.state.selection().anchor()), c.anchor);
    // The flags and the derived selection agree.
    for (const auto& [name, item] : items)
        EXPECT_EQ(item->selected, selected().find(name.substr(0, 1)) != std::string::npos && name.size() == 1)
            << name;
}

// The title becomes part of the test's name, so GoogleTest needs it unique within the table and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Clicks, ClickRules, testing::ValuesIn(click_cases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(Selection, ClickTellsTheShellOnlyWhatChanged)
{
    // The counts are absolute, so this also relies on SetUp's reload having reported neither a
    // focus nor a selection change.
    click("b", false, false);
    EXPECT_EQ(b.shell.focus_changes, 1);
    EXPECT_EQ(b.shell.selection_changes, 1);
    click("b", false, false);  // the same click again: nothing new
    EXPECT_EQ(b.shell.focus_changes, 1);
    EXPECT_EQ(b.shell.selection_changes, 1);
}

TEST_F(Selection, ClickOnAnUnlistedItemDoesNothing)
{
    click("b", false, false);
    b.state.selection().select(make_file("b.jpg"), false, false);  // same name, another object
    EXPECT_EQ(selected(), "b");
    EXPECT_EQ(short_name(b.state.selection().focus()), "b");
}

// Writing the flag tells nobody. update_selection() derives the list from the flags and reports a
// difference, hence the counts 1, 1 and 2 over three calls.
TEST_F(Selection, UpdateSelectionIsSilentWhenNothingChanged)
{
    items["c"]->selected = true;
    b.state.selection().update_selection();
    EXPECT_EQ(b.shell.selection_changes, 1);
    b.state.selection().update_selection();
    EXPECT_EQ(b.shell.selection_changes, 1);
    items["c"]->selected = false;
    b.state.selection().update_selection();
    EXPECT_EQ(b.shell.selection_changes, 2);
    EXPECT_TRUE(b.state.selection().selected().files.empty());
}

TEST_F(Selection, UpdateSelectionIgnoresItemsOutsideTheGroups)
{
    auto stray = make_file("z.jpg");  // in no group
    stray->selected = true;
    b.state.selection().update_selection();
    EXPECT_TRUE(b.state.selection().selected().files.empty());
}

TEST_F(Selection, SelectItemsReplacesOrExtendsAndFocusesTheFirst)
{
    click("a", false, false);
    // Passed as d, c: the selection comes back in display order, "cd", while the focus follows the
    // order of the argument and lands on d.
    b.state.selection().select_items({items["d"], items["c"]}, /*extend=*/false);
    EXPECT_EQ(selected(), "cd");
    EXPECT_EQ(short_name(b.state.selection().focus()), "d");
    EXPECT_EQ(b.state.selection().anchor(), nullptr);

    b.state.selection().select_items({items["a"]}, /*extend=*/true);
    EXPECT_EQ(selected(), "acd");
    EXPECT_EQ(short_name(b.state.selection().focus()), "a");

    b.state.selection().select_items({}, /*extend=*/false);  // an empty list clears focus and selection
    EXPECT_EQ(selected(), "");
    EXPECT_EQ(b.state.selection().focus(), nullptr);
}

// An item reaches its group through lock(), so the link does not own the group; the test compares
// pointers, not contents.
TEST_F(Selection, GroupsLinkTheirItems)
{
    for (const auto& group : b.state.selection().groups())
        for (const auto& item : group->items)
            EXPECT_EQ(item->group.lock(), group);
    EXPECT_EQ(b.state.selection().groups().size(), 3u);  // photos, audio, other files
}

struct step_case {
    const char* title;
    const char* from;  // "-" none
    bool forward;
    const char* expected;
};

// The media items form one ring across the groups: a b c d e song. The text file is no stop on it,
// so stepping forward from "notes" runs off the end and wraps to a.
const step_case step_cases[] = {
    {"Forward", "b", true, "c"},
    {"Backward", "b", false, "a"},
    {"ForwardIntoAnotherGroup", "e", true, "song"},
    {"ForwardFromTheLastWraps", "song", true, "a"},
    {"BackwardFromTheFirstWraps", "a", false, "song"},
    {"OtherKindsAreSkipped", "notes", true, "a"},
    {"NoItemStartsAtTheFirst", "-", true, "a"},
    {"NoItemBackwardsStartsAtTheLast", "-", false, "song"},
};

class NextItem : public Selection, public testing::WithParamInterface<step_case> {};

TEST_P(NextItem, StepsThroughMediaItems)
{
    const step_case& c = GetParam();
    // A raw pointer is enough here, since the fixture's map keeps the item alive for the call.
    const te::drawable_item* from = std::string(c.from) == "-" ? nullptr : items.at(c.from).get();
    EXPECT_EQ(short_name(b.state.selection().next_item(from, c.forward)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, NextItem, testing::ValuesIn(step_cases),
                         [](const auto& info) { return std::string(info.param.title); });

// The wrapping search has to end with null when no item qualifies, even though the item it starts
// from is listed.
TEST_F(Selection, NextItemOfAListWithoutMediaIsEmpty)
{
    te::item_set listed;
    listed.files = {items["notes"]};
    b.state.selection().show(listed, te::search_t{});
    EXPECT_EQ(b.state.selection().next_item(items["notes"].get(), true), nullptr);
}

TEST_F(Selection, SelectNextAndPreviousMoveThePlainSelection)
{
    click("e", false, false);
    // From e this goes to the audio file ("s"), then wraps to a; stepping back from a wraps to the
    // audio file again. Each step leaves exactly one item selected.
    b.state.selection().select_next();
    EXPECT_EQ(selected(), "s");
    b.state.selection().select_next();
    EXPECT_EQ(selected(), "a");
    b.state.selection().select_previous();
    EXPECT_EQ(selected(), "s");
}

TEST_F(Selection, NextUnselectedItemLooksAfterTheFocusThenFromTheStart)
{
    click("c", false, false);
    // Leaves a and b as the free items. The two toggles that follow move the focus to d without
    // changing which items are selected in the end.
    b.state.selection().select_items({items["c"], items["d"], items["e"], items["song"], items["notes"]}, false);
    b.state.selection().select(items["d"], /*toggle=*/true, false);  // focus d, d deselected
    b.state.selection().select(items["d"], /*toggle=*/true, false);  // d selected again, focus stays d
    EXPECT_EQ(short_name(b.state.selection().next_unselected_item()), "a");  // nothing after d is free: wrap
    b.state.selection().select(items["notes"], /*toggle=*/true, false);  // notes free, focus notes
    b.state.selection().select(items["b"], /*toggle=*/true, false);       // b selected, focus b
    // Both a and notes are free now. Looking after the focus b passes the selected c, d, e and
    // song and finds notes before it would wrap to a. Unlike next_item(), this search does stop at
    // the text file.
    EXPECT_EQ(short_name(b.state.selection().next_unselected_item()), "notes");
    b.state.selection().select_items(b.state.selection().items().items(), false);
    EXPECT_EQ(b.state.selection().next_unselected_item(), nullptr);
}

}  // namespace
