// tests/render/picture_atlas_test.cpp: pictures of several sizes sharing
// pages on the recording backend: where cells go, when a page is emptied,
// made or evicted, and that a page drawn in the frame is never evicted.
#include "media/surface.h"
#include "render/picture_atlas.h"
#include "render/recording_backend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

pix::surface picture(int width, int height)
{
    pix::surface s;
    EXPECT_TRUE(s.allocate(width, height, /*has_alpha=*/false));
    return s;
}

class PictureAtlas : public testing::Test {
protected:
    // Pages of 64 x 64, at most two.
    render::recording_backend m_gpu;
    render::picture_atlas m_atlas{64, 2};
};

TEST_F(PictureAtlas, PicturesOfSeveralSizesShareAPageWithoutOverlapping)
{
    std::vector<render::texture> cells;
    for (const auto& [w, h] : {std::pair{20, 10}, {10, 20}, {20, 10}, {30, 8}, {8, 8}, {20, 20}})
        cells.push_back(m_atlas.add(m_gpu, picture(w, h)));
    EXPECT_EQ(m_atlas.pages(), 1);
    EXPECT_EQ(m_gpu.textures_made(), 1) << "one page texture for all";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        ASSERT_FALSE(cells[i].is_empty());
        EXPECT_EQ(cells[i].gpu(), cells[0].gpu());
        EXPECT_TRUE(m_atlas.use(cells[i]));
        // Cells and their borders stay inside the page and apart.
        EXPECT_GE(cells[i].x(), 1);
        EXPECT_LE(cells[i].x() + cells[i].width() + 1, 64);
        EXPECT_LE(cells[i].y() + cells[i].height() + 1, 64);
        for (std::size_t j = 0; j < i; ++j) {
            const bool apart = cells[i].x() + cells[i].width() + 2 <= cells[j].x() ||
                               cells[j].x() + cells[j].width() + 2 <= cells[i].x() ||
                               cells[i].y() + cells[i].height() + 2 <= cells[j].y() ||
                               cells[j].y() + cells[j].height() + 2 <= cells[i].y();
            EXPECT_TRUE(apart) << "cells " << i << " and " << j << " overlap";
        }
    }
    for (const auto& u : m_gpu.uploads()) {
        EXPECT_LE(u.x + u.width, 64);
        EXPECT_LE(u.y + u.height, 64);
    }
}

TEST_F(PictureAtlas, PreparedPageTakesTheFirstPicturesAndIsMadeOnce)
{
    m_atlas.prepare(m_gpu);
    m_atlas.prepare(m_gpu);
    ASSERT_EQ(m_atlas.pages(), 1);
    EXPECT_EQ(m_gpu.textures_made(), 1);
    const render::texture first = m_atlas.add(m_gpu, picture(20, 10));
    const render::texture second = m_atlas.add(m_gpu, picture(10, 20));
    ASSERT_FALSE(first.is_empty());
    EXPECT_EQ(first.gpu(), second.gpu());
    EXPECT_EQ(m_atlas.pages(), 1);
    EXPECT_EQ(m_gpu.textures_made(), 1) << "the pictures went into the prepared page";
    EXPECT_TRUE(m_atlas.use(first));
}

// The first page is smaller (a software driver clears every page it makes,
// which the first grid waited for); the pages after it are full-size, and a
// first picture too large for the small page gets a full page at once.
TEST(PictureAtlasPages, TheFirstPageIsSmallAndTheNextOnesFull)
{
    render::recording_backend gpu;
    render::picture_atlas atlas{64, 3, 32};
    atlas.prepare(gpu);
    std::vector<render::texture> cells;
    for (int i = 0; i < 5; ++i)  // 16 x 16 with their borders: four fill the small page
        cells.push_back(atlas.add(gpu, picture(14, 14)));
    ASSERT_EQ(atlas.pages(), 2);
    EXPECT_EQ(gpu.textures_made(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cells[static_cast<std::size_t>(i)].gpu()->width(), 32) << "cell " << i;
    EXPECT_EQ(cells[4].gpu()->width(), 64) << "the second page is full-size";
    EXPECT_EQ(cells[4].gpu()->height(), 64);

    render::recording_backend other;
    render::picture_atlas fresh{64, 3, 32};
    const render::texture large = fresh.add(other, picture(40, 40));
    ASSERT_FALSE(large.is_empty());
    EXPECT_NE(large.slot(), nullptr) << "in a page, not a texture of its own";
    EXPECT_EQ(large.gpu()->width(), 64);
    EXPECT_EQ(other.textures_made(), 1) << "no small page made for nothing";

    render::recording_backend grid_gpu;
    render::picture_atlas grid_atlas;  // the grid's sizes
    grid_atlas.prepare(grid_gpu);
    const render::texture first = grid_atlas.add(grid_gpu, picture(176, 132));
    ASSERT_FALSE(first.is_empty());
    EXPECT_EQ(first.gpu()->width(), 1024) << "4 MB to clear, not 16";
}

TEST_F(PictureAtlas, PictureLargerThanAPageGetsItsOwnTexture)
{
    const render::texture big = m_atlas.add(m_gpu, picture(100, 20));
    ASSERT_FALSE(big.is_empty());
    EXPECT_EQ(big.slot(), nullptr);
    EXPECT_EQ(big.gpu()->width(), 100);
    EXPECT_EQ(m_atlas.pages(), 0);
    EXPECT_TRUE(m_atlas.use(big));
}

TEST_F(PictureAtlas, FreedPageIsReusedBeforeANewOneIsMade)
{
    {
        std::vector<render::texture> first;
        for (int i = 0; i < 4; ++i)
            first.push_back(m_atlas.add(m_gpu, picture(30, 30)));  // 32 x 32 with borders: a full page
    }
    m_atlas.begin_frame();
    const render::texture next = m_atlas.add(m_gpu, picture(30, 30));
    EXPECT_EQ(m_atlas.pages(), 1) << "the emptied page took it";
    EXPECT_EQ(m_atlas.evictions(), 0);
    EXPECT_TRUE(m_atlas.use(next));
}

TEST_F(PictureAtlas, EvictsThePageDrawnLongestAgoNeverOneOfThisFrame)
{
    std::vector<render::texture> page_a, page_b;
    for (int i = 0; i < 4; ++i)
        page_a.push_back(m_atlas.add(m_gpu, picture(30, 30)));
    for (int i = 0; i < 4; ++i)
        page_b.push_back(m_atlas.add(m_gpu, picture(30, 30)));
    ASSERT_EQ(m_atlas.pages(), 2);

    // Frame 2 draws page B only; frame 3 needs room: page A goes.
    m_atlas.begin_frame();
    EXPECT_TRUE(m_atlas.use(page_b[0]));
    m_atlas.begin_frame();
    EXPECT_TRUE(m_atlas.use(page_b[1]));
    const render::texture added = m_atlas.add(m_gpu, picture(30, 30));
    EXPECT_EQ(added.gpu(), page_a[0].gpu()) << "page A was drawn longest ago";
    EXPECT_EQ(m_atlas.evictions(), 1);
    EXPECT_FALSE(m_atlas.use(page_a[0])) << "its old cells are stale";
    EXPECT_TRUE(m_atlas.use(page_b[2]));
    EXPECT_TRUE(m_atlas.use(added));

    // Both pages are now drawn in this frame: nothing may be evicted, so
    // the next picture gets a texture of its own and all cells stay right.
    for (int i = 0; i < 3; ++i)
        (void)m_atlas.add(m_gpu, picture(30, 30));  // fills page A again
    const render::texture own = m_atlas.add(m_gpu, picture(30, 30));
    ASSERT_FALSE(own.is_empty());
    EXPECT_EQ(own.slot(), nullptr);
    EXPECT_TRUE(m_atlas.use(page_b[3]));
    EXPECT_TRUE(m_atlas.use(added));
    EXPECT_EQ(m_atlas.evictions(), 1);
}

// A page not drawn in this frame nor the one before shows nothing on
// screen: it is emptied before a new page is made (a software driver makes
// pages slowly); a page drawn in the frame before still may show, so it
// is kept and a new page made.
TEST(PictureAtlasPages, APageOffScreenIsReusedBeforeANewOneIsMade)
{
    render::recording_backend gpu;
    render::picture_atlas atlas{64, 4};
    std::vector<render::texture> a, b, c;
    for (int i = 0; i < 4; ++i)  // 32 x 32 with borders: a full page
        a.push_back(atlas.add(gpu, picture(30, 30)));

    atlas.begin_frame();  // frame 2 draws page A and fills page B
    EXPECT_TRUE(atlas.use(a[0]));
    for (int i = 0; i < 4; ++i)
        b.push_back(atlas.add(gpu, picture(30, 30)));
    ASSERT_EQ(atlas.pages(), 2);

    atlas.begin_frame();  // frame 3: page A was drawn in the frame before
    c.push_back(atlas.add(gpu, picture(30, 30)));
    EXPECT_EQ(atlas.pages(), 3) << "a new page, page A kept";
    EXPECT_EQ(atlas.evictions(), 0);

    atlas.begin_frame();  // frame 4 draws pages B and C
    EXPECT_TRUE(atlas.use(b[0]));
    for (int i = 0; i < 3; ++i)
        c.push_back(atlas.add(gpu, picture(30, 30)));
    atlas.begin_frame();  // frame 5: page A was last drawn in frame 2
    const render::texture added = atlas.add(gpu, picture(30, 30));
    ASSERT_FALSE(added.is_empty());
    EXPECT_EQ(atlas.pages(), 3) << "no new page while one shows nothing";
    EXPECT_EQ(gpu.textures_made(), 3);
    EXPECT_EQ(added.gpu(), a[0].gpu()) << "page A took it";
    EXPECT_EQ(atlas.evictions(), 1);
    EXPECT_FALSE(atlas.use(a[1])) << "its old cells are stale";
    EXPECT_TRUE(atlas.use(b[1]));
    EXPECT_TRUE(atlas.use(c[0]));
}

// A scrolled grid frees its pictures a row at a time: a shelf whose cells
// were all freed takes new ones, without emptying its page or making
// another; not while a cell of it was drawn in this frame.
TEST(PictureAtlasShelves, AShelfWhoseCellsWereAllFreedTakesNewOnes)
{
    render::recording_backend gpu;
    render::picture_atlas atlas{64, 1};
    std::vector<render::texture> first_shelf, others;
    for (int i = 0; i < 2; ++i)  // 32 x 16 with borders: two fill a shelf
        first_shelf.push_back(atlas.add(gpu, picture(30, 14)));
    for (int i = 0; i < 6; ++i)
        others.push_back(atlas.add(gpu, picture(30, 14)));
    ASSERT_EQ(atlas.pages(), 1);
    const int top = first_shelf[0].y();

    // Drawn in this frame, then freed: the frame's pictures stay right.
    atlas.begin_frame();
    EXPECT_TRUE(atlas.use(first_shelf[0]));
    EXPECT_TRUE(atlas.use(others[0]));
    first_shelf.clear();
    const render::texture same_frame = atlas.add(gpu, picture(30, 14));
    EXPECT_EQ(same_frame.slot(), nullptr) << "a texture of its own, not the shelf drawn in this frame";

    atlas.begin_frame();
    EXPECT_TRUE(atlas.use(others[0]));
    const render::texture next = atlas.add(gpu, picture(30, 14));
    ASSERT_FALSE(next.is_empty());
    EXPECT_NE(next.slot(), nullptr);
    EXPECT_EQ(next.y(), top) << "the freed shelf took it";
    EXPECT_EQ(atlas.evictions(), 0);
    for (const auto& t : others)
        EXPECT_TRUE(atlas.use(t)) << "the other cells stay";
}

}  // namespace
