// tests/ui/ui_elements_test.cpp: the owner-drawn elements' flow layout,
// hit edges, hover rectangle and mosaic cells, with views of fixed sizes.
#include "ui/ui_elements.h"

#include <gtest/gtest.h>

namespace {

// A view of a fixed size.
class box final : public ui::ui_element_view {
public:
    explicit box(pix::sizei size) : m_size(size) {}
    // Ignores the space offered, so the positions the tests expect follow from the layout's rules
    // and these sizes alone.
    pix::sizei measure(const ui::ui_element&, const ui::measure_context&, int, int) override { return m_size; }

private:
    pix::sizei m_size;
};

// Hands back the new entry so that a caller can set more on it at once, such as its click action.
ui::ui_element& add_box(ui::ui_elements& list, int w, int h, int flags = 0)
{
    return list.add(std::make_shared<box>(pix::sizei{w, h}), flags);
}

// The layout object is local, but the results stay in the entries' bounds. A test that also needs
// the layout's records must keep its own object.
pix::recti lay(ui::ui_elements& list, const pix::recti& r, bool two_columns = false)
{
    ui::ui_element_layout layout;
    return layout.layout(list, ui::measure_context{}, r, 0, two_columns);
}

TEST(ElementLayout, EmptyListIsEmptyAndHitsNothing)
{
    ui::ui_elements list;
    ui::ui_element_layout layout;
    EXPECT_EQ(layout.measure(list, {}, 300, 0, false), (pix::sizei{0, 0}));
    EXPECT_FALSE(list.can_click({0, 0}));
    EXPECT_FALSE(list.click({0, 0}));
}

TEST(ElementLayout, LabelColumnIsRightAlignedExceptWhenItOpensTheList)
{
    ui::ui_elements list;
    for (const int w : {30, 50, 40}) {
        add_box(list, w, 10, ui::label);
        add_box(list, 60, 10);
    }
    // A line is 10 pixels plus 2 of padding above and below. Three lines make 42, exactly the
    // rectangle's height, so no vertical centring shifts the numbers.
    lay(list, {0, 0, 300, 42});
    const auto& e = list.entries;
    EXPECT_EQ(e[0].bounds.left, 2) << "the first label stays at the line start";
    EXPECT_EQ(e[2].bounds.right, 52) << "right-aligned against the widest label (50 + padding)";
    // The 40-pixel label spans 12 to 52, ending level with the 50-pixel one.
    EXPECT_EQ(e[4].bounds.right, 52);
    // The label ends at 52; its right padding and the value's left padding add 2 each.
    EXPECT_EQ(e[3].bounds.left, 56) << "the value follows its label";
    EXPECT_EQ(e[2].bounds.top, 16) << "one 14-pixel line each";
    EXPECT_TRUE(e[2].line_start);
    EXPECT_FALSE(e[3].line_start);
}

TEST(ElementLayout, WrapsOverflowAndCentresLinesAndBlocks)
{
    ui::ui_elements list;
    add_box(list, 100, 10);
    add_box(list, 100, 20);
    add_box(list, 100, 10, ui::centre_line);
    add_box(list, 40, 10, ui::break_after);
    add_box(list, 40, 10, ui::right_line);
    // With padding a 100-pixel box takes 104, so two fit in 250 and the third, reaching 312,
    // wraps. break_after then sends the last box to a line of its own.
    lay(list, {0, 0, 250, 100});
    const auto& e = list.entries;
    // Lines: [0 1] 24 high, [2 3] 14 high, [4] 14 high; block 52 in 100 → 24 down.
    EXPECT_EQ(e[0].bounds, (pix::recti{2, 24 + 7, 102, 24 + 17})) << "vertically centred on the line's tallest";
    EXPECT_EQ(e[1].bounds, (pix::recti{106, 26, 206, 46}));
    // The line height kept in an entry is the tallest box without padding: 20, not 24.
    EXPECT_EQ(e[0].line_height, 20);
    EXPECT_EQ(e[2].bounds.left, 2) << "the run ends with an entry without centre_line: not moved";
    EXPECT_EQ(e[4].bounds.right, 248) << "right_line run ends at the right edge less the padding";
    EXPECT_EQ(e[4].bounds.top, 24 + 38 + 2);

    ui::ui_elements centred;
    add_box(centred, 40, 10, ui::centre_line);
    add_box(centred, 60, 10, ui::centre_line);
    lay(centred, {0, 0, 300, 14});
    // The run's last box ends at 2 + 40 + 4 + 60 = 106. The free room, 300 - 2 - 106 = 192, is
    // halved, so the first box moves from 2 to 98.
    EXPECT_EQ(centred.entries[0].bounds.left, 2 + (300 - 2 - 106) / 2);
    EXPECT_EQ(centred.entries[0].bounds.top, 2) << "a block as tall as the rectangle starts at the top";
}

TEST(ElementLayout, TwoColumnCellsAndFullWidth)
{
    ui::ui_elements list;
    add_box(list, 30, 10, ui::column_cell);
    add_box(list, 50, 30);
    add_box(list, 30, 10, ui::column_cell);
    add_box(list, 50, 10);
    add_box(list, 30, 10, ui::column_cell);
    add_box(list, 50, 10);
    add_box(list, 200, 10, ui::full_width);
    ui::ui_element_layout layout;
    layout.layout(list, {}, {0, 0, 400, 10}, 0, /*two_columns=*/true);
    const auto& e = list.entries;
    const auto& rec = layout.records();
    EXPECT_FALSE(e[1].line_start) << "cell and value on one line";
    // 36 is 2 + 30 + 2 + 2, so the first cell starts at the left edge, while the third, checked
    // below, starts 8 pixels in.
    EXPECT_EQ(e[1].bounds.left, 36);
    EXPECT_EQ(e[2].bounds.left, 200 + 24 + 2) << "the right cell starts at W/2 + 24";
    EXPECT_EQ(rec[2].y, rec[0].y) << "at the same top as the left cell";
    // The left half is 34 high because of its 30-pixel value, and the right half is just 14; the
    // next pair must clear the taller one.
    EXPECT_GE(e[4].bounds.top, 34 + 2) << "the third cell starts below the taller half";
    EXPECT_EQ(e[4].bounds.left, 8 + 2);
    EXPECT_EQ(e[6].bounds.left, 2) << "full width leaves the columns";
    EXPECT_GT(e[6].bounds.top, e[4].bounds.top);
}

TEST(ElementPointer, InclusiveEdgesHoverGrowsAndClipsAndClickRunsTheAction)
{
    ui::ui_elements list;
    int clicks = 0;
    add_box(list, 20, 20).on_click = [&] { ++clicks; };
    add_box(list, 20, 20);
    lay(list, {0, 0, 100, 24});
    const pix::recti b = list.entries[0].bounds;
    // Asserted, because the points below are chosen from this rectangle: 22 is its last clickable
    // coordinate and 23 already misses.
    ASSERT_EQ(b, (pix::recti{2, 2, 22, 22}));
    for (const QPoint p : {QPoint(22, 22), QPoint(2, 2), QPoint(22, 10)})
        EXPECT_TRUE(list.can_click(p)) << p.x() << "," << p.y();
    EXPECT_FALSE(list.can_click({23, 10}));
    EXPECT_FALSE(list.can_click({30, 10})) << "the second entry has no action";

    EXPECT_EQ(list.hover({10, 10}), (pix::recti{0, 0, 24, 24})) << "grown by 2, clipped to the list's bounds";
    // The second box spans 26 to 46, so x = 50 is past both entries.
    EXPECT_FALSE(list.hover({50, 10}));

    EXPECT_TRUE(list.click({22, 22}));
    // This point is on the second box, which has no action, so the click is refused and the count
    // stays at one.
    EXPECT_FALSE(list.click({40, 10}));
    EXPECT_EQ(clicks, 1);
}

TEST(ElementViews, IconSizesNameColourAndIntersection)
{
    ui::ui_elements list;
    const auto& icon = list.add_icon(3, true, 0);
    // The offered space is smaller than the icon here and far larger below; the size follows the
    // small or large choice alone.
    EXPECT_EQ(icon.view->measure(icon, {}, 5, 5), (pix::sizei{16, 16}));
    const auto& large = list.add_icon(3, false, 0);
    EXPECT_EQ(large.view->measure(large, {}, 500, 500), (pix::sizei{32, 32}));
    list.add_name_value("Name", "Value");
    // The two icons hold indexes 0 and 1, so the name is entry 2, flagged as a label so that it
    // joins the label column.
    EXPECT_EQ(list.entries[2].flags, ui::label);
    EXPECT_EQ(ui::intersect({0, 0, 10, 10}, {5, 5, 20, 20}), (pix::recti{5, 5, 10, 10}));
    EXPECT_EQ(ui::intersect({0, 0, 10, 10}, {10, 0, 20, 10}), pix::recti{}) << "touching edges do not overlap";
}

TEST(Mosaic, CellsPerCount)
{
    const pix::recti r{0, 0, 100, 80};
    EXPECT_EQ(ui::mosaic_cells(1, r), std::vector<pix::recti>{r});
    // Two pictures share the width 40 to 60, not in halves.
    EXPECT_EQ(ui::mosaic_cells(2, r), (std::vector<pix::recti>{{0, 0, 40, 80}, {40, 0, 100, 80}}));
    // The third picture takes the lower half of the wider right column.
    EXPECT_EQ(ui::mosaic_cells(3, r)[2], (pix::recti{40, 40, 100, 80}));
    EXPECT_EQ(ui::mosaic_cells(4, r)[3], (pix::recti{70, 0, 100, 40}));
    EXPECT_EQ(ui::mosaic_cells(7, r).size(), 5u) << "seven pictures show five";
    // With five, the last cell ends at the bottom right corner, 40 wide and half the height.
    EXPECT_EQ(ui::mosaic_cells(5, r)[4], (pix::recti{60, 40, 100, 80}));
    EXPECT_TRUE(ui::mosaic_cells(0, r).empty());
}

}  // namespace
