// The grid's textures made per frame: never more than the count, and past
// the first few none once making them took the frame's time, on a clock the
// test moves by a set cost per texture; what is left is made in the next
// frames. Recording backend, fixed metrics.
#include "views/items_textures.h"

#include "items_fixtures.h"
#include "media/jpeg_encoder.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "views/items_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct budget_case {
    const char* name;
    double seconds_per_texture;  // what making one costs on the test's clock
    int made_in_first_frame;
};

const budget_case budget_cases[] = {
    {"QuickOnesStopAtTheCount", 0.0001, te::items_textures::per_frame},
    {"SlowOnesStopAtTheFramesTime", 0.0005, 8},  // 8 x 0.5 ms = the 4 ms
    {"VerySlowOnesStillMakeTheFirstFew", 0.010, te::items_textures::min_per_frame},
};

// A grid of 40 photos with thumbnails, laid out 800 pixels wide.
class ItemsTexturesGrid : public testing::Test {
protected:
    ItemsTexturesGrid()
    {
        m_canvas.create_device(std::make_unique<render::recording_backend>(/*software=*/true), /*use_gpu=*/true);
        m_canvas.resize(800, 600);
        std::vector<std::uint8_t> pixels(40 * 30 * 4, 0x80);
        pix::jpeg_encoder encoder;
        const pix::image thumbnail(encoder.encode(40, 30, 40 * 4, pixels.data(), 90));
        auto photos = items_test::items(40, 40, 30);
        for (auto& photo : photos)
            photo->set_thumbnail(thumbnail, 1);
        m_groups.push_back(m_make.group(photos));
        te::items_layout::inputs in;
        in.view_width = 800;
        in.view_height = 600;
        in.item_splitter = 0;
        m_layout.layout(m_groups, in, m_metrics);
    }

    // One frame asking for every item's texture; how many it gave.
    int frame(te::items_textures& textures)
    {
        textures.begin_frame(m_canvas);
        int given = 0;
        auto& place = m_layout.groups()[0];
        for (std::size_t i = 0; i < place.cells.size(); ++i)
            given += textures.item_texture(m_canvas, m_layout, *place.group->items[i], place.cells[i]) ? 1 : 0;
        return given;
    }

    render::canvas m_canvas;
    items_test::fixed_metrics m_metrics;
    items_test::group_maker m_make;
    std::vector<std::shared_ptr<te::item_break>> m_groups;
    te::items_layout m_layout;
};

class ItemsTexturesBudget : public ItemsTexturesGrid, public testing::WithParamInterface<budget_case> {};

TEST_P(ItemsTexturesBudget, StopsAtTheCountOrTheFramesTimeAndGoesOnNextFrame)
{
    const budget_case& c = GetParam();
    // Each texture reads the clock before and after it is made.
    double now = 100;
    bool before = true;
    te::items_textures textures([&] {
        if (!before)
            now += c.seconds_per_texture;
        before = !before;
        return now;
    });
    EXPECT_EQ(frame(textures), c.made_in_first_frame);
    EXPECT_TRUE(textures.pending()) << "the rest waits for the next frame";
    EXPECT_EQ(frame(textures), std::min(40, 2 * c.made_in_first_frame)) << "the next frame makes more";
    int frames = 2;
    while (textures.pending() && frames < 20) {
        frame(textures);
        ++frames;
    }
    EXPECT_EQ(frame(textures), 40) << "all made in the end";
    EXPECT_FALSE(textures.pending());
}

INSTANTIATE_TEST_SUITE_P(Costs, ItemsTexturesBudget, testing::ValuesIn(budget_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The grid laid out at another size for a moment (a panel sliding open and
// shut) and back: the textures the budget dropped and had no time to make
// again are made at the first size once it is back; none stays a
// placeholder.
TEST_F(ItemsTexturesGrid, ASizeThatComesBackBeforeTheTexturesGetsThemMade)
{
    te::items_textures textures([] { return 100.0; });
    int frames = 0;
    while (frame(textures) < 40 && ++frames < 20) {
    }
    ASSERT_EQ(frame(textures), 40);
    auto& cells = m_layout.groups()[0].cells;
    std::vector<pix::sizei> first;
    for (auto& cell : cells) {
        first.push_back(cell.display_size);
        cell.display_size = {cell.display_size.cx / 2, cell.display_size.cy / 2};
    }
    EXPECT_EQ(frame(textures), te::items_textures::per_frame) << "the rest waits for the budget";
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i].display_size = first[i];
    frames = 0;
    while (frame(textures) < 40 && ++frames < 20) {
    }
    EXPECT_EQ(frame(textures), 40);
    EXPECT_FALSE(textures.pending());
}

}  // namespace
