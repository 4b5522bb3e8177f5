// tests/views/items_input_test.cpp: the grid's press zones, border and
// strip arithmetic, the thumbnail-size wheel and the up/down probes.
#include "views/items_input.h"

#include "catalogue/file_item.h"
#include "catalogue/item_set.h"

#include <gtest/gtest.h>

namespace {

struct tool_case {
    const char* name;
    te::press_facts facts;
    te::items_tool tool;
};

// The border sits at 300 in a view 1000 wide, so a smaller x falls in the side panel and a larger
// one in the grid. Flags keep their defaults, so a case raises only the one it names.
te::press_facts at(int x, int y = 100)
{
    te::press_facts f;
    f.point = {x, y};
    f.split = 300;
    f.view_width = 1000;
    return f;
}

// Takes the facts by value and returns the changed copy; the pointer to member lets one helper
// raise whichever flag a case is about.
te::press_facts with(te::press_facts f, bool te::press_facts::*flag)
{
    f.*flag = true;
    return f;
}

// Where zones overlap, a case fixes which is asked first: at 302 the press is both near the border
// and on a panel, and the border wins; at 300 the zoom inset beats the border. The strip starts at
// 1000 - 20 = 980, so 979 still drags.
const tool_case tool_cases[] = {
    {"BorderWithinFiveEvenOverAnItem", at(305), te::items_tool::splitter},
    {"BorderFromTheLeft", at(295), te::items_tool::splitter},
    {"SixAwayIsTheGrid", at(306), te::items_tool::drag},
    {"RightmostTwentyScrollsEvenWhenNothingScrolls", at(980), te::items_tool::scroll},
    {"JustLeftOfTheStripDrags", at(979), te::items_tool::drag},
    {"ZoomInsetComesFirst", with(at(300), &te::press_facts::on_zoom), te::items_tool::zoom},
    {"BorderBeforeAPanel", with(at(302), &te::press_facts::on_panel), te::items_tool::splitter},
    {"PanelLinkIsAButton", with(at(100), &te::press_facts::on_panel), te::items_tool::button},
    {"HeaderBandIsAButton", with(at(500), &te::press_facts::on_header), te::items_tool::button},
    {"ScrubberInTheSidePanel", with(at(100), &te::press_facts::on_scrubber), te::items_tool::scrubber},
    {"SidePanelElsewhereNothing", at(100), te::items_tool::none},
};

class ToolChoice : public testing::TestWithParam<tool_case> {};

TEST_P(ToolChoice, FirstMatchWins)
{
    EXPECT_EQ(te::choose_tool(GetParam().facts), GetParam().tool);
}

// Case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores and no duplicates within a suite.
INSTANTIATE_TEST_SUITE_P(Presses, ToolChoice, testing::ValuesIn(tool_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Splitter, KeepsNinetySixFromEitherEdgeOrSitsInTheMiddle)
{
    struct row {
        int x, width, position;
    };
    // The limits are 96 and width - 96, hence 904 for 1000. At width 192 they meet at 96; at 150
    // they would cross, so the pointer's x no longer matters and the border goes to 75.
    const row rows[] = {
        {50, 1000, 96}, {950, 1000, 904}, {500, 1000, 500}, {96, 1000, 96},
        {10, 150, 75},  {140, 150, 75},   {150, 192, 96},   {-20, 1000, 96},
    };
    for (const row& r : rows)
        EXPECT_EQ(te::border_for_pointer(r.x, r.width), r.position) << r.x << " in " << r.width;
    // The setting is in ten-thousandths of the width: 96 * 10000 / 1000 = 960.
    EXPECT_EQ(te::border_setting(500, 1000), 5000);
    EXPECT_EQ(te::border_setting(96, 1000), 960);
}

TEST(ScrollStrip, MapsTheStripLinearlyOntoTheRange)
{
    EXPECT_EQ(te::strip_scroll(0, 5000, 1000), 0);
    EXPECT_EQ(te::strip_scroll(1000, 5000, 1000), 4000) << "the strip's bottom is the content's end";
    // Halfway down the strip is half of the 5000 - 1000 = 4000 pixels that can scroll.
    EXPECT_EQ(te::strip_scroll(500, 5000, 1000), 2000);
}

TEST(WheelScale, ControlWheelStepsWithinZeroToSeven)
{
    EXPECT_EQ(te::wheel_items_scale(3, 60), 4);
    EXPECT_EQ(te::wheel_items_scale(3, -60), 2);
    EXPECT_EQ(te::wheel_items_scale(7, 120), 7);
    EXPECT_EQ(te::wheel_items_scale(0, -60), 0);
    EXPECT_EQ(te::wheel_items_scale(9, 60), 7) << "a stored value out of range comes back in";
}

std::shared_ptr<te::file_item> cell(const char* name, const pix::recti& r)
{
    te::listed_file record;
    record.path = te::file_path(std::string("/p/") + name);
    auto item = std::make_shared<te::file_item>(record);
    // Puts the cell in place directly, so the probes can be tested without running a layout.
    item->place.jump(r);
    return item;
}

TEST(Probes, UpFromTheFirstRowFindsNothing)
{
    te::item_set set;
    // Two rows of two cells, 10 pixels apart; a lone cell 900 pixels lower.
    set.files = {cell("a", {0, 0, 100, 100}), cell("b", {110, 0, 210, 100}), cell("c", {0, 110, 100, 210}),
                 cell("d", {110, 110, 210, 210}), cell("e", {0, 1010, 100, 1110})};
    EXPECT_EQ(te::item_above(set, set.files[0]->place.rounded()), nullptr) << "falls back to the previous item";
    EXPECT_EQ(te::item_above(set, set.files[3]->place.rounded()), set.files[1]);
    EXPECT_EQ(te::item_below(set, set.files[0]->place.rounded()), set.files[2]);
    // Cell c ends at 210 and e starts at 1010, so 100 probes over 800 pixels means steps of 8.
    EXPECT_EQ(te::item_below(set, set.files[2]->place.rounded()), set.files[4]) << "800 pixels: the 100th probe";
    EXPECT_EQ(te::item_below(set, set.files[3]->place.rounded()), nullptr) << "nothing below the right column";
}

TEST(Probes, GiveUpAfterAHundredSteps)
{
    te::item_set set;
    // A hundred steps of 8 from the bottom at 100 reach 900, which is 9 short of this cell's top.
    set.files = {cell("a", {0, 0, 100, 100}), cell("far", {0, 909, 100, 1000})};
    EXPECT_EQ(te::item_below(set, set.files[0]->place.rounded()), nullptr);
}

}  // namespace
