// tests/views/element_tooltip_test.cpp: the tooltip of owner-drawn
// elements under the pointer, and the free rectangle where none applies.
#include "views/element_tooltip.h"

#include "ui/ui_elements.h"

#include <gtest/gtest.h>

namespace {

// A list in (0, 0, 400, 200) whose elements sit at the given rectangles,
// each with a tooltip that adds its index as text.
ui::ui_elements list_of(std::initializer_list<pix::recti> places)
{
    ui::ui_elements list;
    list.bounds = {0, 0, 400, 200};
    int n = 0;
    for (const pix::recti& r : places) {
        ui::ui_element& e = list.add_text("e", 0, 1, 0);
        e.bounds = r;
        e.tooltip = [n](ui::ui_elements& tip, pix::recti&) { tip.add_text(std::to_string(n), 0, 1, 0); };
        ++n;
    }
    return list;
}

TEST(ElementTooltip, EmptyListGivesItsBounds)
{
    ui::ui_elements list = list_of({});
    ui::ui_elements tip;
    const te::tooltip_area at = te::tooltip_at(list, tip, {10, 10});
    EXPECT_FALSE(at.on_element);
    EXPECT_EQ(at.area, (pix::recti{0, 0, 400, 200}));
    EXPECT_TRUE(tip.entries.empty());
}

TEST(ElementTooltip, FreeRectangleShrinksAwayFromEveryElement)
{
    // Two to the left (right edges 40 and 60), one right, one above, one below.
    ui::ui_elements list = list_of({{0, 90, 40, 110}, {45, 90, 60, 110}, {300, 90, 350, 110},
                                    {100, 0, 200, 30}, {100, 170, 200, 190}});
    ui::ui_elements tip;
    const te::tooltip_area at = te::tooltip_at(list, tip, {150, 100});
    EXPECT_FALSE(at.on_element);
    EXPECT_EQ(at.area, (pix::recti{60, 30, 300, 170}));
}

TEST(ElementTooltip, ElementUnderThePointerFillsTheTip)
{
    ui::ui_elements list = list_of({{0, 0, 50, 50}, {60, 0, 110, 50}});
    ui::ui_elements tip;
    const te::tooltip_area at = te::tooltip_at(list, tip, {110, 50});
    ASSERT_TRUE(at.on_element) << "edges included";
    EXPECT_EQ(at.area, (pix::recti{60, 0, 110, 50}));
    ASSERT_EQ(tip.entries.size(), 1u);
    const auto* text = dynamic_cast<const ui::ui_element_text_view*>(tip.entries[0].view.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "1") << "the second element's own tooltip, not the first's";
}

TEST(ElementTooltip, ElementsWithoutTooltipTakeNoPart)
{
    ui::ui_elements list = list_of({{0, 0, 50, 50}});
    list.entries[0].tooltip = nullptr;
    ui::ui_elements tip;
    te::tooltip_area at = te::tooltip_at(list, tip, {20, 20});
    EXPECT_FALSE(at.on_element);
    EXPECT_EQ(at.area, (pix::recti{0, 0, 400, 200})) << "not hit, and not shrinking the free rectangle";
    at = te::tooltip_at(list, tip, {100, 20});
    EXPECT_FALSE(at.on_element);
    EXPECT_EQ(at.area, (pix::recti{0, 0, 400, 200}));
}

}  // namespace
