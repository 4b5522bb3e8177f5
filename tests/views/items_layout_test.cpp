// The items grid's layout on fixed metrics: how the width is shared, the
// justified rows, detail rows and their columns, the scroll strip's
// relayout, scrolling and the hover item's enlarged rectangle.
#include "views/items_layout.h"

#include "items_fixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using items_test::fixed_metrics;
using items_test::group_maker;

struct scale_case {
    const char* name;
    int items_scale;
    int row_height;
};
// Scales run from 0 to 7. Larger values are taken modulo 8, so 13 reads as 5 and gives 146, while
// negative ones read as 0 instead of wrapping.
const scale_case scale_cases[] = {
    {"Default", 5, 146},     {"Smallest", 0, 71},    {"Largest", 7, 195},
    {"NegativeReadsZero", -3, 71}, {"EightWrapsToZero", 8, 71}, {"ThirteenWrapsToFive", 13, 146},
};

class ItemsScale : public testing::TestWithParam<scale_case> {};

TEST_P(ItemsScale, PicksTheNominalRowHeight)
{
    const auto& c = GetParam();
    EXPECT_EQ(te::thumbnail_row_height(c.items_scale), c.row_height);
    const auto area = te::grid_area::of(1000, 5000, c.items_scale, false);
    EXPECT_EQ(area.row_height, c.row_height);
    // The 4 extra pixels matter to the tests below: at scale 5 the nominal cell is 146 + 4 = 150
    // high.
    EXPECT_EQ(area.cell_height, c.row_height + 4);
}

INSTANTIATE_TEST_SUITE_P(Steps, ItemsScale, testing::ValuesIn(scale_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridArea, SplitterKeepsSixtyFourPixelsForTheGrid)
{
    struct row {
        int width, splitter, left, right;
    };
    // The splitter is in ten-thousandths of the width, and the grid starts 4 pixels after it: 1000
    // * 5000 / 10000 + 4 = 504. The border stops at width - 64, which gives 936 + 4 = 940 in the
    // second row. In the 100-pixel view half would be 50, but the limit is 36, so the grid starts
    // at 40.
    const row rows[] = {
        {1000, 5000, 504, 992},   // border in the middle
        {1000, 10000, 940, 992},  // a splitter at the right edge leaves 64 pixels
        {100, 5000, 40, 92},      // a narrow view: W - 64 + spacing
        {1000, 0, 4, 992},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << " " << r.splitter);
        const auto area = te::grid_area::of(r.width, r.splitter, 5, false);
        EXPECT_EQ(area.left, r.left);
        EXPECT_EQ(area.right, r.right);
        // With the strip reserved the right edge is 24 from the view's edge instead of 8, whatever
        // the splitter says.
        EXPECT_EQ(te::grid_area::of(r.width, r.splitter, 5, true).right, r.width - 24);
    }
}

// Runs the real layout on fixed metrics. One m_layout serves all runs of a test, so whatever it
// keeps between layouts carries over from one run to the next; a test that needs a clean start
// makes its own layout.
class Layout : public testing::Test {
protected:
    // Splitter 0 gives the grid the whole view from x = 4, and scale 5 gives 150-pixel cells;
    // expected numbers in the tests rest on both.
    te::items_layout::inputs inputs(int width, int height, int splitter = 0)
    {
        te::items_layout::inputs in;
        in.view_width = width;
        in.view_height = height;
        in.item_splitter = splitter;
        in.items_scale = 5;
        return in;
    }

    // Keeps the groups in the fixture so they outlive the call and can still be looked at
    // afterwards. Returns the number of passes the layout took: 1 normally, 2 when the scroll
    // strip turned out to be needed.
    int run(std::vector<std::shared_ptr<te::item_break>> groups, const te::items_layout::inputs& in)
    {
        m_groups = std::move(groups);
        return m_layout.layout(m_groups, in, m_metrics);
    }

    // The cells of group `g` by row top, in order.
    std::map<int, std::vector<pix::recti>> rows(std::size_t g) const
    {
        // The map sorts rows from top to bottom, and the cells of a row stay in layout order, so
        // front() is the leftmost and back() the rightmost. Cells count as one row only if their
        // tops are exactly equal.
        std::map<int, std::vector<pix::recti>> out;
        for (const auto& cell : m_layout.groups()[g].cells)
            out[cell.bounds.top].push_back(cell.bounds);
        return out;
    }

    fixed_metrics m_metrics;
    // Declared before m_groups and so destroyed after it: the actions and modes the groups were
    // made with are still there when the fixture drops its groups.
    group_maker m_make;
    te::items_layout m_layout;
    std::vector<std::shared_ptr<te::item_break>> m_groups;
};

TEST_F(Layout, NoGroupsIsFortyEightTallAndNeverScrolls)
{
    EXPECT_EQ(run({}, inputs(800, 600)), 1);
    EXPECT_EQ(m_layout.content_height(), 48);
    // The content is lower than the view, so the only valid position is 0 and the call reports
    // that nothing moved.
    EXPECT_FALSE(m_layout.set_scroll(100));
    EXPECT_EQ(m_layout.scroll_y(), 0);
}

TEST_F(Layout, GroupWithoutItemsIsItsHeaderOnly)
{
    run({m_make.group({}), m_make.group(items_test::items(1, 100, 100))}, inputs(800, 600));
    const auto& empty = m_layout.groups()[0];
    EXPECT_EQ(empty.bounds.top, 8);
    EXPECT_EQ(empty.header_height, 48);
    // Top margin 8, inset 4 and header 48 put the bottom at 60; with a gap of 8 the next group
    // starts at 68.
    EXPECT_EQ(empty.bounds.bottom, 8 + 4 + 48);
    EXPECT_EQ(m_layout.groups()[1].bounds.top, empty.bounds.bottom + 8);
    EXPECT_EQ(m_layout.content_height(), m_layout.groups()[1].bounds.bottom + 56);
}

TEST_F(Layout, RowsAreFilledToTheRightEdgeExceptTheLast)
{
    // At the nominal height of 146 a 300 x 200 picture is 219 wide, so a row takes about five and
    // 38 items leave the last row partly empty. The view is tall enough that no scroll strip takes
    // width away.
    run({m_make.group(items_test::items(38, 300, 200))}, inputs(1200, 10000));
    const int row_end = m_layout.area().right - te::row_inset;
    const auto by_row = rows(0);
    ASSERT_GE(by_row.size(), 3u);
    // Stays at -1 until one row has been seen, so the gap check starts with the second row.
    int previous_bottom = -1;
    for (auto it = by_row.begin(); it != by_row.end(); ++it) {
        const auto& cells = it->second;
        const bool last = std::next(it) == by_row.end();
        SCOPED_TRACE(testing::Message() << "row at " << it->first);
        EXPECT_EQ(cells.front().left, m_layout.area().left + te::row_inset);
        for (std::size_t i = 1; i < cells.size(); ++i)
            EXPECT_EQ(cells[i].left - cells[i - 1].right, 2) << "2 pixels between cells";
        if (last) {
            EXPECT_LT(cells.back().right, row_end - 50) << "the last row is not stretched";
        } else {
            EXPECT_EQ(cells.back().right, row_end);
        }
        if (previous_bottom >= 0) {
            EXPECT_EQ(it->first, previous_bottom + 2);
        }
        previous_bottom = cells.front().bottom;
    }
}

TEST_F(Layout, APanoramaWiderThanTheGridIsShrunkIntoARowOfItsOwn)
{
    // Two panoramas together would make a row lower than half a cell: each
    // takes a row and is shrunk to the grid's width.
    run({m_make.group(items_test::items(2, 3000, 150))}, inputs(1200, 10000));
    const auto by_row = rows(0);
    ASSERT_EQ(by_row.size(), 2u);
    for (const auto& [top, cells] : by_row) {
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_LE(cells.back().right, m_layout.area().right - te::row_inset);
    }
}

TEST_F(Layout, RowTakesAtMostOneHundredItemsEachAtLeastTwentyWide)
{
    // Slivers 20 wide: hundreds would fit a 20000-pixel row.
    run({m_make.group(items_test::items(250, 20, 2000))}, inputs(20000, 100000));
    const auto by_row = rows(0);
    ASSERT_EQ(by_row.size(), 3u);
    EXPECT_EQ(by_row.begin()->second.size(), 100u);
    for (const auto& cell : m_layout.groups()[0].cells)
        EXPECT_GE(cell.bounds.width(), 20);
}

TEST_F(Layout, PanoramaAmongSmallPicturesKeepsEveryCellTwentyWide)
{
    auto pictures = items_test::items(6, 100, 100);
    // Third among the small pictures, so it has neighbours on both sides. At the nominal height it
    // would be 146 * 200 = 29200 wide, and shrinking a row in plain proportion to fit it would
    // leave the small ones far below 20.
    pictures.insert(pictures.begin() + 2, items_test::item("wide.jpg", 20000, 100));
    run({m_make.group(pictures)}, inputs(1000, 10000));
    for (const auto& cell : m_layout.groups()[0].cells)
        EXPECT_GE(cell.bounds.width(), 20);
}

// Photos of mixed shapes (portrait, landscape, panorama, square, narrow,
// not yet made) at many grid widths: every cell, with the frame drawn
// around it when focused, lies inside its group's box, so the box drawn
// behind the rows holds them and the next group starts below them.
TEST_F(Layout, MixedShapesStayInsideTheirGroupBox)
{
    // An empty `thumbs` asks for random sizes. A size of {0, 0} gives an item without a thumbnail,
    // because the fixture sets one only for a positive width.
    struct shape_mix {
        const char* name;
        std::vector<pix::sizei> thumbs;
    };
    const shape_mix mixes[] = {
        {"CameraMix", {{256, 171}, {171, 256}, {256, 64}, {256, 256}, {0, 0}, {256, 144}}},
        // Held at the minimum width, they make a last row taller than a cell.
        {"NarrowStrips", {{20, 256}, {256, 171}, {24, 256}, {256, 256}, {30, 200}, {171, 256}}},
        // Some cells held at the minimum while the row shrinks: the others
        // give up the difference.
        {"Random", {}},
    };
    // The fixed seed repeats the same sizes on every run, so a failing width can be reproduced.
    // The generator relies on unsigned arithmetic wrapping, drops the low eight bits, and returns
    // values from low to high with both ends included.
    std::uint32_t seed = 12345;
    const auto next = [&seed](int low, int high) {
        seed = seed * 1664525u + 1013904223u;
        return low + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(high - low + 1));
    };
    for (const shape_mix& mix : mixes) {
        std::vector<std::shared_ptr<te::file_item>> photos;
        for (int i = 0; i < 60; ++i) {
            // Braced initialisers are evaluated from left to right, so the width is drawn before
            // the height and the sequence does not depend on the compiler.
            const pix::sizei t = mix.thumbs.empty() ? pix::sizei{next(8, 400), next(8, 400)}
                                                    : mix.thumbs[static_cast<std::size_t>(i) % mix.thumbs.size()];
            photos.push_back(items_test::item("p" + std::to_string(i) + ".jpg", t.cx, t.cy));
        }
        // The step of 37 visits 44 widths from 300 to 1891, so rows break at many different
        // places. The same photos go into a new group each time, and group() points each photo at
        // its newest group.
        for (int width = 300; width <= 1900; width += 37) {
            SCOPED_TRACE(testing::Message() << mix.name << " at " << width);
            run({m_make.group(photos), m_make.group(items_test::items(3, 256, 171))}, inputs(width, 700));
            const auto& box = m_layout.groups()[0].bounds;
            // Cells outside are counted and checked once per width, so one bad layout gives one
            // message instead of up to sixty.
            int outside = 0;
            for (const auto& cell : m_layout.groups()[0].cells) {
                const auto& b = cell.bounds;
                const int f = te::cell_frame;
                outside += b.left - f < box.left || b.right + f > box.right || b.top - f < box.top ||
                           b.bottom + f > box.bottom;
            }
            EXPECT_EQ(outside, 0);
            // The second group exists only for this check that the box, not just the nominal rows,
            // pushes the next group down.
            EXPECT_GE(m_layout.groups()[1].bounds.top, box.bottom);
        }
    }
}

// A camera's mix of landscape, portrait, square and wide photos at the
// widths of a small and a large window: in every row the pictures take one
// height, the cell's, so each fills its cell; full rows end at one x.
TEST_F(Layout, PicturesOfARowShareOneHeightAndFillTheirCells)
{
    const pix::sizei shapes[] = {{256, 192}, {192, 256}, {256, 144}, {256, 256}, {256, 85}, {144, 256}, {256, 128}};
    std::vector<std::shared_ptr<te::file_item>> photos;
    for (int i = 0; i < 40; ++i) {
        // 3 and 7 have no common factor, so the index runs through all seven shapes (0, 3, 6, 2,
        // 5, 1, 4) before repeating, and neighbours differ in shape.
        const pix::sizei t = shapes[static_cast<std::size_t>(i * 3 % 7)];
        photos.push_back(items_test::item("p" + std::to_string(i) + ".jpg", t.cx, t.cy));
    }
    for (const int width : {480, 640, 803, 1000, 1371, 1600}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        // A splitter of 2000 gives a fifth of the width to the side panel; at 480 the grid starts
        // at 96 + 4 = 100. The very tall view keeps the scroll strip out.
        run({m_make.group(photos)}, inputs(width, 100000, 2000));
        const int row_end = m_layout.area().right - te::row_inset;
        const auto by_row = rows(0);
        // With at least two rows the loop below, which leaves out the last one, checks at least
        // one full row.
        ASSERT_GE(by_row.size(), 2u);
        for (auto it = by_row.begin(); std::next(it) != by_row.end(); ++it) {
            SCOPED_TRACE(testing::Message() << "row at " << it->first);
            EXPECT_EQ(it->second.back().right, row_end);
        }
        // Cells have whole-pixel edges: a tall picture's height may differ
        // from its cell's by two pixels, never more.
        for (const auto& cell : m_layout.groups()[0].cells) {
            EXPECT_NEAR(cell.display_size.cy, cell.bounds.height(), 2)
                << "a picture " << cell.display_size.cx << "x" << cell.display_size.cy << " in a cell "
                << cell.bounds.width() << "x" << cell.bounds.height();
        }
    }
}

TEST_F(Layout, RowHeightStaysWithinHalfAndTwiceTheNominalHeight)
{
    // H0 is 146 + 4 = 150, so the bounds on a row are 75 and 300.
    const int H0 = te::thumbnail_row_height(5) + 4;
    struct row {
        const char* name;
        int w, h, expected;
    };
    // The trailing underscore matters: a local called `rows` would hide the fixture's method of
    // that name, which the loop calls.
    const row rows_[] = {
        // Tall narrow pictures stretched across a full row grow very tall.
        {"TallClampsToTwice", 20, 1000, 2 * H0},
        // Flat strips squeezed into one row become very low.
        {"FlatClampsToHalf", 4000, 40, H0 / 2},
    };
    for (const row& r : rows_) {
        SCOPED_TRACE(r.name);
        run({m_make.group(items_test::items(12, r.w, r.h))}, inputs(1000, 100000));
        const auto by_row = rows(0);
        ASSERT_FALSE(by_row.empty());
        EXPECT_EQ(by_row.begin()->second.front().height(), r.expected);
    }
}

TEST_F(Layout, DetailRowsStackOneFontLineEach)
{
    auto group = m_make.group({items_test::item("a.jpg", 200, 100), items_test::item("b.txt")}, te::display_details);
    run({group}, inputs(1000, 1000));
    const auto& place = m_layout.groups()[0];
    ASSERT_EQ(place.cells.size(), 2u);
    // Rows start below the group's inset of 4 and its header. Each is 20 high, the 16-pixel font
    // line plus 4, and they follow each other without a gap.
    const int top = place.bounds.top + 4 + place.header_height;
    EXPECT_EQ(place.cells[0].bounds, (pix::recti{place.bounds.left + 4, top, place.bounds.right - 4, top + 20}));
    EXPECT_EQ(place.cells[1].bounds.top, top + 20);
    // A 200 x 100 thumbnail is scaled to the row's height of 20 and keeps its 2:1 shape. The text
    // file has no thumbnail, so its size stays empty.
    EXPECT_EQ(place.cells[0].display_size, (pix::sizei{40, 20}));
    EXPECT_EQ(place.cells[1].display_size, (pix::sizei{}));
    EXPECT_EQ(place.bounds.bottom, top + 40 + 8);
    EXPECT_FALSE(place.columns.dirty);
    EXPECT_GT(place.columns.widths[te::detail_columns::name], 0);
}

// Metrics whose texts grow with the font: `height` pixels a line, half of
// that per character.
class sized_metrics final : public te::items_metrics_i {
public:
    // Public so that a test can change the font between two layouts of the same groups.
    int height = 16;
    int font_height(int kind) override { return kind == 0 ? height : height * 3 / 2; }
    pix::sizei measure_text(std::string_view text, int kind, int, int width) override
    {
        if (text.empty())
            return {};
        const int full = static_cast<int>(text.size()) * (height / 2);
        // Rounds up to whole lines whatever the alignment, unlike fixed_metrics, which wraps only
        // two of them. The max() guards the division when the width is zero.
        const int lines = (full + width - 1) / std::max(1, width);
        return {std::min(full, width), lines * font_height(kind)};
    }
};

// A font change measures the kept texts again, though no item changed: the
// detail columns (a folder row's count and size) and the captions shown
// under pictureless cells.
TEST_F(Layout, AFontChangeMeasuresTheColumnsAndCaptionsAgain)
{
    sized_metrics metrics;
    auto details = m_make.group({items_test::item("a.jpg", 200, 100), items_test::item("b.txt")}, te::display_details);
    auto thumbnails = m_make.group({items_test::item("c.txt")});
    std::vector<std::shared_ptr<te::item_break>> groups{details, thumbnails};
    // Both layouts go through the same m_layout with the same groups and inputs; only the font
    // differs, so a change in the results can come only from measuring again.
    m_layout.layout(groups, inputs(1000, 1000), metrics);
    const int size_before = m_layout.groups()[0].columns.measured[te::detail_columns::size];
    const int caption_before = m_layout.groups()[1].cells[0].caption.title;
    ASSERT_GT(size_before, 0);
    ASSERT_GT(caption_before, 0);

    metrics.height = 32;
    m_layout.layout(groups, inputs(1000, 1000), metrics);
    // Characters go from 8 to 16 pixels, so a text that fits on one line doubles exactly. The
    // caption is only required to grow, since larger characters may also wrap into more lines.
    EXPECT_EQ(m_layout.groups()[0].columns.measured[te::detail_columns::size], 2 * size_before);
    EXPECT_GT(m_layout.groups()[1].cells[0].caption.title, caption_before);
}

// Which columns survive fitting into a width, given their measured widths
// (icon, disk, track, name, count, detail, duration, size).
struct fit_case {
    const char* name;
    int available;
    int largest_disk;
    std::array<int, 8> measured;
    std::array<int, 8> expected;
};
// Each visible column also costs 4 pixels, and what is left goes to the name. In
// DiskAndDetailGoNext the widths add up to 356 + 8 * 4 = 388 against 300; dropping disk (10 + 4)
// and detail (80 + 4) leaves 290, and the spare 10 widen the name from 150 to 160.
const fit_case fit_cases[] = {
    {"RoomLeftWidensTheName", 400, 2, {16, 10, 10, 100, 50, 60, 40, 40}, {16, 10, 10, 142, 50, 60, 40, 40}},
    {"OneDiskHidesDiskColumn", 400, 1, {16, 10, 10, 100, 50, 60, 40, 40}, {16, 0, 10, 156, 50, 60, 40, 40}},
    {"NameFirstHalvesToHalfTheWidth", 300, 0, {16, 0, 0, 400, 0, 0, 0, 0}, {16, 0, 0, 276, 0, 0, 0, 0}},
    {"DiskAndDetailGoNext", 300, 2, {16, 10, 10, 150, 30, 80, 30, 30}, {16, 0, 10, 160, 30, 0, 30, 30}},
    {"SizeAloneMayBeEnough", 260, 2, {16, 10, 20, 120, 30, 80, 30, 40}, {16, 0, 20, 144, 30, 0, 30, 0}},
    {"SizeAndDurationGoBeforeTrack", 220, 2, {16, 10, 20, 110, 30, 80, 40, 50}, {16, 0, 20, 138, 30, 0, 0, 0}},
    {"ThenTrack", 160, 2, {16, 10, 20, 110, 30, 80, 40, 50}, {16, 0, 0, 102, 30, 0, 0, 0}},
    {"CountGoesLast", 60, 0, {16, 0, 0, 100, 30, 0, 0, 0}, {16, 0, 0, 60, 0, 0, 0, 0}},
};

class DetailFitting : public testing::TestWithParam<fit_case> {};

TEST_P(DetailFitting, HidesColumnsInOrder)
{
    const auto& c = GetParam();
    te::detail_columns columns;
    // The measured widths are set by hand, so fit() is tested without items or metrics.
    columns.measured = c.measured;
    columns.largest_disk = c.largest_disk;
    columns.fit(c.available);
    EXPECT_EQ(columns.widths, c.expected);
    EXPECT_FALSE(columns.dirty);
}

INSTANTIATE_TEST_SUITE_P(Widths, DetailFitting, testing::ValuesIn(fit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Layout, ScrollStripAppearingLaysOutOnceMore)
{
    // Find an item count whose content just exceeds the view without the
    // strip: the first layout misjudges the need and must run again.
    const auto in = inputs(1000, 700);
    int passes = 0;
    // Stops at the first count that takes two passes. A new layout is made for each count, so none
    // starts out knowing that an earlier one needed the strip.
    for (int n = 1; n < 200 && passes != 2; ++n) {
        te::items_layout fresh;
        m_groups = {m_make.group(items_test::items(n, 160, 120))};
        passes = fresh.layout(m_groups, in, m_metrics);
        if (passes == 2) {
            EXPECT_TRUE(fresh.needs_scroll());
            EXPECT_EQ(fresh.area().right, 1000 - 24) << "the second pass reserves the strip";
            // The layout remembers that the strip is needed and reserves it from the start, so
            // unchanged input does not cost a second pass again.
            EXPECT_EQ(fresh.layout(m_groups, in, m_metrics), 1) << "a repeat needs one pass";
        }
    }
    // Fails if no count below 200 took two passes, in which case the checks inside the loop never
    // ran.
    EXPECT_EQ(passes, 2);
}

TEST_F(Layout, ScrollStaysWithinTheContent)
{
    run({m_make.group(items_test::items(100, 100, 100))}, inputs(800, 600));
    // The furthest scroll position shows the end of the content at the bottom of the 600-pixel
    // view.
    const int limit = m_layout.content_height() - 600;
    ASSERT_GT(limit, 0);
    m_layout.set_scroll(-50);
    EXPECT_EQ(m_layout.scroll_y(), 0);
    m_layout.set_scroll(limit + 500);
    EXPECT_EQ(m_layout.scroll_y(), limit);

    m_layout.set_scroll(100);
    EXPECT_EQ(m_layout.scroll_to_show({0, 150, 10, 250}), 100) << "inside: stays";
    EXPECT_EQ(m_layout.scroll_to_show({0, 50, 10, 150}), 50) << "above: its top at the top";
    // At scroll 100 the view shows 100 to 700. A bottom at 800 needs 800 - 600 = 200, the smallest
    // move that brings it in.
    EXPECT_EQ(m_layout.scroll_to_show({0, 650, 10, 800}), 200) << "below: its bottom at the bottom";
}

TEST_F(Layout, GroupAtCountsTheHeaderBandOnly)
{
    run({m_make.group(items_test::items(3, 100, 100)), m_make.group(items_test::items(3, 100, 100))},
        inputs(800, 2000));
    const auto& second = m_layout.groups()[1];
    const double x = second.bounds.left + 10;
    // Both ends of the band count: from the group's top to the last header text line, and one
    // pixel further is no group. The result is compared by address, so it must point into the
    // layout's own groups.
    EXPECT_EQ(m_layout.group_at({x, static_cast<double>(second.bounds.top)}), &second);
    EXPECT_EQ(m_layout.group_at({x, static_cast<double>(second.header_text.bottom)}), &second);
    EXPECT_EQ(m_layout.group_at({x, static_cast<double>(second.header_text.bottom + 1)}), nullptr);
}

TEST(EnlargedRect, GrowsAroundTheCellAndKeepsClearOfTheEdges)
{
    struct row {
        const char* name;
        pix::recti bounds;
        pix::recti expected;
    };
    // View 800 x 600 scrolled to 1000; a 100 x 100 picture; row height 146,
    // so the box is 292 square and the text one 16-pixel title line.
    const pix::recti visible{0, 1000, 800, 1600};
    // The box is twice the row height, 292, and its height adds 16 for the title and 8 more,
    // giving 316. Centred on (350, 1250) that is 204..496 by 1092..1408. Near an edge it keeps its
    // size and moves, staying 8 clear at the left, top and bottom and 12 at the right.
    const row rows[] = {
        {"Centred", {300, 1200, 400, 1300}, {204, 1092, 496, 1408}},
        {"PulledInFromTheRight", {700, 1200, 790, 1300}, {496, 1092, 788, 1408}},
        {"PulledInFromTheLeft", {0, 1200, 100, 1300}, {8, 1092, 300, 1408}},
        {"PulledUpFromTheBottom", {300, 1500, 400, 1600}, {204, 1276, 496, 1592}},
        {"PushedDownFromTheTop", {300, 1000, 400, 1100}, {204, 1008, 496, 1324}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        te::enlarge_input in;
        in.bounds = r.bounds;
        in.visible = visible;
        in.thumbnail = {100, 100};
        in.row_height = 146;
        in.font_height = 16;
        EXPECT_EQ(te::enlarged_rect(in), r.expected);
    }
}

TEST(EnlargedRect, TextLinesAddToTheHeight)
{
    te::enlarge_input in;
    in.bounds = {300, 1200, 400, 1300};
    // The visible area is large enough that no edge moves the box, so the heights differ only by
    // the text lines.
    in.visible = {0, 0, 2000, 4000};
    in.thumbnail = {100, 100};
    in.row_height = 146;
    in.font_height = 16;
    const int base = te::enlarged_rect(in).height();
    in.has_detail_text = true;
    in.order = te::sort_order::size;
    in.rating = 3;
    // One 16-pixel line for the detail text, one for the value sorted by, and 20 for the stars.
    EXPECT_EQ(te::enlarged_rect(in).height(), base + 16 + 16 + 20);
    in.order = te::sort_order::rating;
    // The detail text is still set from above, and its line is the only addition left.
    EXPECT_EQ(te::enlarged_rect(in).height(), base + 16) << "sorted by rating: no stars, no sort line";
}

TEST(EnlargedRect, DetailRowOnlyMovesInside)
{
    te::enlarge_input in;
    in.detail_row = true;
    // The row crosses the visible bottom at 600 by 10, so it moves up by 10 and ends exactly
    // there, with no margin and no change of size.
    in.bounds = {10, 590, 700, 610};
    in.visible = {0, 0, 800, 600};
    EXPECT_EQ(te::enlarged_rect(in), (pix::recti{10, 580, 700, 600}));
}

}  // namespace

// Metrics that count the texts measured in the title font's alignment.
class counting_metrics final : public te::items_metrics_i {
public:
    int centred = 0;

    int font_height(int kind) override { return m_fixed.font_height(kind); }
    pix::sizei measure_text(std::string_view text, int kind, int alignment, int width) override
    {
        // Counted before the call is passed on, so measuring an empty text counts as well.
        centred += alignment == 2 ? 1 : 0;
        return m_fixed.measure_text(text, kind, alignment, width);
    }

private:
    fixed_metrics m_fixed;
};

TEST(LayoutCaptions, MeasuredOnlyForCellsShowingThemAndOnlyAgainWhenChanged)
{
    group_maker make;
    auto bare = items_test::item("notes.txt");
    auto photo = items_test::item("photo.jpg", 120, 90);
    std::vector<std::shared_ptr<te::item_break>> groups{make.group({bare, photo})};
    counting_metrics metrics;
    te::items_layout layout;
    te::items_layout::inputs in;
    in.view_width = 800;
    in.view_height = 600;
    in.item_splitter = 0;
    layout.layout(groups, in, metrics);

    const auto& cells = layout.groups()[0].cells;
    EXPECT_EQ(cells[0].caption.title, 16) << "one line of the normal font";
    EXPECT_EQ(cells[0].caption.sort_line, 16);
    EXPECT_EQ(cells[0].caption_width, cells[0].bounds.width());
    // -1 means no caption has been measured for the cell, which can't be confused with a real
    // width.
    EXPECT_EQ(cells[1].caption_width, -1) << "a thumbnail shows its caption only hovered";
    EXPECT_EQ(metrics.centred, 1);

    layout.layout(groups, in, metrics);
    EXPECT_EQ(metrics.centred, 1) << "nothing changed: nothing measured again";

    // Without this mark the layout would reuse the kept caption, as the repeated call above shows.
    groups[0]->needs_layout = 1;  // the item's properties arrived
    layout.layout(groups, in, metrics);
    EXPECT_EQ(metrics.centred, 2);

    in.view_width = 500;  // the cells change width
    layout.layout(groups, in, metrics);
    // The caption depends on the width it was measured for, so a new cell width alone makes it out
    // of date, without needs_layout.
    EXPECT_EQ(metrics.centred, 3);
    EXPECT_EQ(layout.groups()[0].cells[0].caption_width, layout.groups()[0].cells[0].bounds.width());
}

struct caption_case {
    const char* name;
    te::caption_facts facts;
    bool texts, detail, sort_line, rating;
    int height;  // with title 20, detail 30, sort line 16
};
// Members left out of the facts keep their defaults. The stars add 20 to the height, so a title
// with stars is 40; hovering in size order adds up title, detail and sort line to 66.
const caption_case caption_cases[] = {
    {"ThumbnailShowsNoCaption", {.thumbnail = true, .rating = 3}, false, false, false, false, 0},
    {"NoThumbnailShowsTitleAndStars", {.rating = 3}, true, false, false, true, 20 + 20},
    {"OtherGroupShowsTitle", {.thumbnail = true, .other_group = true}, true, false, false, false, 20},
    {"HoverAddsTheDetailLine", {.hover = true, .thumbnail = true}, true, true, false, false, 20 + 30},
    {"SizeOrderAddsTheSortLine", {.hover = true, .thumbnail = true, .order = te::sort_order::size}, true, true,
     true, false, 20 + 30 + 16},
    {"RatingOrderHidesTheStars", {.order = te::sort_order::rating, .rating = 5}, true, false, false, false, 20},
};

class CaptionPlan : public testing::TestWithParam<caption_case> {};

TEST_P(CaptionPlan, ChoosesTheLinesAndAddsTheirHeights)
{
    const auto& c = GetParam();
    const te::caption_plan plan = te::plan_caption({.title = 20, .detail = 30, .sort_line = 16}, c.facts);
    EXPECT_EQ(plan.texts, c.texts);
    EXPECT_EQ(plan.detail, c.detail);
    EXPECT_EQ(plan.sort_line, c.sort_line);
    EXPECT_EQ(plan.rating, c.rating);
    EXPECT_EQ(plan.height, c.height);
    // Does not use the case's facts: it checks that hovering asks for the detail line only when
    // that text has a height.
    EXPECT_FALSE(te::plan_caption({.title = 20, .detail = 0, .sort_line = 16}, {.hover = true}).detail)
        << "no detail text, no detail line";
}

INSTANTIATE_TEST_SUITE_P(Lines, CaptionPlan, testing::ValuesIn(caption_cases),
                         [](const auto& info) { return std::string(info.param.name); });
