// The painter over a long group: it looks only at the items whose cells
// meet the band near the view, yet draws every visible item and sorts each
// item into visible, near and far exactly as a walk over every item would,
// at row edges too, as the view scrolls down, back up and across groups;
// with animations on, an item still gliding from far away is drawn where
// it is. Recording backend, fixed metrics.
#include "views/items_painter.h"

#include "items_fixtures.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "views/items_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using items_test::fixed_metrics;
using items_test::group_maker;

constexpr int painted_width = 800;
constexpr int painted_height = 600;

class ItemsPainter : public testing::Test {
protected:
    ItemsPainter()
    {
        m_canvas.create_device(std::make_unique<render::recording_backend>(/*software=*/true), /*use_gpu=*/true);
        m_canvas.resize(painted_width, painted_height);
        // 2,000 photos of three shapes (rows of unequal heights), then 300
        // in detail rows.
        std::vector<std::shared_ptr<te::file_item>> photos, details;
        const pix::sizei shapes[] = {{40, 30}, {30, 40}, {60, 20}};
        for (int i = 0; i < 2000; ++i) {
            const pix::sizei s = shapes[i % 3];
            photos.push_back(items_test::item("p" + std::to_string(i) + ".jpg", s.cx, s.cy));
        }
        for (int i = 0; i < 300; ++i)
            details.push_back(items_test::item("d" + std::to_string(i) + ".jpg"));
        m_groups.push_back(m_make.group(photos));
        m_groups.push_back(m_make.group(details, te::display_details));
        for (const auto& group : m_groups)
            for (const auto& item : group->items) {
                item->fade.current = 255;
                m_items.push_back(item);
            }
    }

    void lay_out(int items_scale, bool animate)
    {
        te::items_layout::inputs in;
        in.view_width = painted_width;
        in.view_height = painted_height;
        in.items_scale = items_scale;
        in.item_splitter = 0;
        in.animate = animate;
        m_layout.layout(m_groups, in, m_metrics);
    }

    te::items_painted paint()
    {
        te::items_frame frame;
        frame.view = {painted_width, painted_height};
        frame.has_items = true;
        m_canvas.begin_paint(0);
        return m_painter.paint(m_canvas, m_layout, frame);
    }

    // What a walk over every item gives: 1 visible, 2 near, 0 far, by the
    // item's drawn place.
    std::uint8_t expected_visibility(const te::drawable_item& item) const
    {
        const int sy = m_layout.scroll_y();
        const pix::recti place = item.place.rounded();
        if (te::overlaps(place, {0, sy, painted_width, sy + painted_height}))
            return 1;
        return te::overlaps(place, {0, sy - painted_height, painted_width, sy + 2 * painted_height}) ? 2 : 0;
    }

    // Checks every item's cell record and the painter's lists against the
    // walk over every item; returns the visible count.
    std::size_t check_against_every_item() const
    {
        std::set<const te::drawable_item*> visible, near;
        for (const auto& p : m_painter.visible_items())
            visible.insert(p.get());
        for (const auto& p : m_painter.near_items())
            near.insert(p.get());
        std::size_t shown = 0, wrong = 0;
        for (const auto& item : m_items) {
            const std::uint8_t want = expected_visibility(*item);
            shown += want == 1 ? 1 : 0;
            const te::item_cell* cell = m_layout.cell_of(*item);
            const bool right = cell && cell->visibility == want && (visible.count(item.get()) != 0) == (want == 1) &&
                               (near.count(item.get()) != 0) == (want == 2);
            if (!right && ++wrong <= 3)
                ADD_FAILURE() << item->name.c_str() << " should be " << int(want) << ", its cell says "
                              << (cell ? int(cell->visibility) : -1);
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(visible.size(), shown);
        return shown;
    }

    // The cells that meet the band of a view height above and below the
    // view.
    std::size_t cells_meeting_near() const
    {
        const int sy = m_layout.scroll_y();
        const pix::recti near{0, sy - painted_height, painted_width, sy + 2 * painted_height};
        std::size_t n = 0;
        for (const auto& place : m_layout.groups())
            for (const auto& cell : place.cells)
                n += te::overlaps(cell.bounds, near) ? 1 : 0;
        return n;
    }

    // The pictures' placeholders drawn (the thumbnails' bytes do not
    // decode): one per visible photo.
    std::size_t placeholders_drawn() const
    {
        std::size_t placeholders = 0;
        const ui::colorref grey = ui::theme_color(te::items_colour::grey);
        const render::color expected = te::canvas_colour(grey, 127);
        for (const auto& b : m_canvas.batches())
            if (b.shader == render::pixel_shader::colour)
                for (std::size_t at = 0; at + 12 <= b.vertices.size(); at += 12)
                    placeholders += b.vertices[at + 1].r == expected.r && b.vertices[at + 1].a == expected.a ? 1 : 0;
        return placeholders;
    }

    render::canvas m_canvas;
    fixed_metrics m_metrics;
    group_maker m_make;
    std::vector<std::shared_ptr<te::item_break>> m_groups;
    std::vector<std::shared_ptr<te::drawable_item>> m_items;
    te::items_layout m_layout;
    te::items_painter m_painter;
};

TEST_F(ItemsPainter, LooksOnlyAtTheItemsNearTheViewAndDrawsEveryVisibleOne)
{
    lay_out(/*items_scale=*/0, /*animate=*/false);
    const auto& photos = m_layout.groups()[0].cells;
    // A row edge: the top of the first row starting after the first
    // hundred cells.
    std::size_t row = 100;
    while (row < photos.size() && photos[row].bounds.top == photos[row - 1].bounds.top)
        ++row;
    ASSERT_LT(row, photos.size());
    const int edge = photos[row].bounds.top;
    const int detail_top = m_layout.groups()[1].bounds.top;

    struct position {
        const char* name;
        int scroll;
    };
    const position positions[] = {
        {"top", 0},
        {"a row's top at the view's top", edge},
        {"a row's top at the view's bottom", edge - painted_height},
        {"a row's top one pixel below the view", edge - painted_height + 1},
        {"a row's bottom at the view's top", photos[row - 1].bounds.bottom},
        {"a row's top a view height above the view", edge + painted_height},
        {"middle", m_layout.content_height() / 2},
        {"the detail rows' group at the top", detail_top},
        {"across both groups", detail_top - painted_height / 2},
        {"end", m_layout.content_height()},
        {"back to the top", 0},
    };
    for (const position& at : positions) {
        SCOPED_TRACE(at.name);
        m_layout.set_scroll(at.scroll);
        const te::items_painted painted = paint();
        const std::size_t shown = check_against_every_item();
        EXPECT_GT(shown, 0u);
        const auto photos_shown = std::count_if(m_painter.visible_items().begin(), m_painter.visible_items().end(),
                                                [](const auto& item) { return item->thumbnail.is_complete(); });
        EXPECT_EQ(placeholders_drawn(), static_cast<std::size_t>(photos_shown)) << "a picture for every visible photo";
        EXPECT_EQ(painted.items_looked_at, cells_meeting_near()) << "not every item of the group";
    }
}

TEST_F(ItemsPainter, AnItemGlidingFromFarAwayIsDrawnWhereItIs)
{
    lay_out(/*items_scale=*/0, /*animate=*/true);
    paint();
    // Much larger thumbnails: the first screen's later items now have cells
    // screens below, but glide there from where they are.
    lay_out(/*items_scale=*/7, /*animate=*/true);
    paint();
    const std::size_t shown = check_against_every_item();
    const pix::recti near{0, -painted_height, painted_width, 2 * painted_height};
    const auto far_cell = std::count_if(
        m_painter.visible_items().begin(), m_painter.visible_items().end(),
        [&](const auto& item) { return !te::overlaps(m_layout.cell_of(*item)->bounds, near); });
    EXPECT_GT(far_cell, 0) << "items whose cells lie beyond the near band are on screen";
    EXPECT_EQ(m_painter.visible_items().size(), shown);

    // Once they arrived, the painter no longer looks at them.
    for (const auto& item : m_items)
        item->place.jump(m_layout.cell_of(*item)->bounds);
    paint();
    check_against_every_item();
    EXPECT_EQ(paint().items_looked_at, cells_meeting_near());
}

}  // namespace
