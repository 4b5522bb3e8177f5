// Where shown items are: the gliding rectangle every item moves by, the
// hit tests of a set (which item is under a point, which is nearest, which
// has a name) and the group flags an item reads through its weak link.
#include "catalogue/animated_rect.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_break.h"
#include "catalogue/item_set.h"
#include "catalogue/section_display_modes.h"
#include "catalogue/browse_actions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The rectangle is set with jump, so the item stands at r at once and no glide is pending. The hit
// tests can then use r's coordinates directly, and a later place.set with animation glides from r.
std::shared_ptr<te::file_item> file_at(const std::string& path, const pix::recti& r)
{
    te::listed_file record;
    record.path = te::file_path(path);
    auto item = std::make_shared<te::file_item>(record);
    item->place.jump(r);
    return item;
}

std::shared_ptr<te::folder_item> folder_at(const std::string& path, const pix::recti& r)
{
    te::listed_folder record;
    record.folder = te::folder_path(path);
    auto item = std::make_shared<te::folder_item>(record);
    item->place.jump(r);
    return item;
}

TEST(AnimatedRect, FirstPlacementJumpsThenGlides)
{
    te::animated_rect r(0.5);
    r.set({10, 20, 110, 70}, /*animate=*/true);
    EXPECT_EQ(r.rounded(), (pix::recti{10, 20, 110, 70})) << "never placed: taken at once";

    r.set({30, 20, 130, 70}, /*animate=*/true);
    EXPECT_EQ(r.rounded(), (pix::recti{10, 20, 110, 70})) << "placed: only the target moves";
    ASSERT_TRUE(r.step());
    // x goes from 10 towards 30, so half of the 20 units gives 20. Both rectangles are 100 wide,
    // which is why the width must stay 100 while the item moves.
    EXPECT_DOUBLE_EQ(r.current().x, 20.0) << "half the distance at factor 0.5";
    EXPECT_DOUBLE_EQ(r.current().width, 100.0);

    r.set({500, 500, 600, 600}, /*animate=*/false);
    EXPECT_EQ(r.rounded(), (pix::recti{500, 500, 600, 600})) << "without animation it jumps";
    EXPECT_FALSE(r.step());
}

// With factor 0.5 the distance left halves on each step: 100, 50, 25 and so on, until after eight
// steps it is 0.390625. x is then 99.609375, which rounds to 100, so the glide can end there.
// Waiting for the doubles to be equal would take many more steps for no visible change.
TEST(AnimatedRect, StepStopsOnRoundedEqualityBeforeTheDoublesMeet)
{
    te::animated_rect r(0.5);
    r.set({0, 0, 10, 10}, true);
    r.set({100, 0, 110, 10}, true);
    int steps = 0;
    while (r.step())
        ASSERT_LT(++steps, 64) << "a glide must end";
    // Stopped once x rounds to 100: the doubles still differ.
    EXPECT_EQ(r.rounded(), (pix::recti{100, 0, 110, 10}));
    EXPECT_NE(r.current().x, 100.0);
    EXPECT_GT(r.current().x, 99.5);
    // The copy is taken after the loop ended, so the comparison shows that a further call leaves
    // even the unrounded remainder alone instead of creeping closer to the target.
    const pix::rectd before = r.current();
    EXPECT_FALSE(r.step());
    EXPECT_EQ(r.current(), before) << "a finished step changes nothing";
}

TEST(AnimatedRect, RoundsEdgesHalvesAwayFromZero)
{
    // Each edge is rounded by itself, not the size. The top is -0.5 and goes to -1, the bottom is
    // -0.5 + 2.0 = 1.5 and goes to 2. Rounding the height and adding it to the rounded top would
    // give 1 instead.
    EXPECT_EQ(te::to_recti({0.5, -0.5, 1.0, 2.0}), (pix::recti{1, -1, 2, 2}));  // right = 1.5, bottom = 1.5
    EXPECT_EQ(te::to_recti({1.4, 2.6, 3.0, 3.0}), (pix::recti{1, 3, 4, 6}));
    // Both factors lie between 0 and 1, so a step covers part of the remaining distance and never
    // passes the target.
    EXPECT_DOUBLE_EQ(te::step_factor_of(0), 0.4444);
    EXPECT_DOUBLE_EQ(te::step_factor_of(32767), 0.7777);
}

TEST(ItemHits, EdgesAreInsideAndFoldersWinOverlaps)
{
    te::item_set set;
    set.files = {file_at("/p/a.jpg", {0, 0, 100, 100}), file_at("/p/b.jpg", {50, 0, 150, 100})};
    set.folders = {folder_at("/p/sub", {90, 90, 200, 200})};

    // x = 100 is the right edge of the first file and also lies within the second, which spans 50
    // to 150. The answer therefore pins two rules at once: edges count as inside, and among files
    // the earlier one wins.
    EXPECT_EQ(set.item_at({100, 50}), set.files[0]) << "the right edge belongs to the first file";
    // (95, 95) lies in both files and in the folder, so the folder must be preferred although the
    // files also match.
    EXPECT_EQ(set.item_at({95, 95}), set.folders[0]) << "overlap while moving: the folder";
    EXPECT_EQ(set.item_at({120, 20}), set.files[1]);
    EXPECT_EQ(set.item_at({300, 300}), nullptr);

    EXPECT_EQ(set.folder_at({95, 95}), set.folders[0]);
    EXPECT_EQ(set.folder_at({10, 10}), nullptr) << "files are not drop targets";
}

TEST(ItemHits, NearestItemSkipsAndBreaksTiesByOrder)
{
    te::item_set set;
    // Centres (50, 50), (150, 50) and the folder's (100, 150).
    set.files = {file_at("/p/a.jpg", {0, 0, 100, 100}), file_at("/p/b.jpg", {100, 0, 200, 100})};
    set.folders = {folder_at("/p/sub", {50, 100, 150, 200})};

    // Both files are 50 away from the point and the folder's centre is 100 away, so only the order
    // of the files decides.
    EXPECT_EQ(set.nearest_item({100, 50}, nullptr), set.files[0]) << "equal distance: the earlier file";
    // The item to skip is given by its address. Leaving out the first file turns the tie into a
    // plain win for the second.
    EXPECT_EQ(set.nearest_item({100, 50}, set.files[0].get()), set.files[1]);
    EXPECT_EQ(set.nearest_item({100, 100}, nullptr), set.folders[0])
        << "all three at distance 50 and 71: the folder at 50";
    // The files are each about 71 away and the folder 150, so a folder gets no preference unless
    // its distance is at least as good.
    EXPECT_EQ(set.nearest_item({100, 0}, nullptr), set.files[0]);

    te::item_set one;
    one.files = {file_at("/p/only.jpg", {0, 0, 10, 10})};
    EXPECT_EQ(one.nearest_item({0, 0}, one.files[0].get()), nullptr) << "only the skipped item";
    EXPECT_EQ(te::item_set().nearest_item({0, 0}, nullptr), nullptr);
}

// The point is 50 away from either centre. Together with the test above this fixes the full order
// for ties: folders before files, then position in the list.
TEST(ItemHits, NearestTieBetweenFolderAndFileGoesToTheFolder)
{
    te::item_set set;
    set.files = {file_at("/p/a.jpg", {0, 0, 100, 100})};       // centre (50, 50)
    set.folders = {folder_at("/p/sub", {100, 0, 200, 100})};   // centre (150, 50)
    EXPECT_EQ(set.nearest_item({100, 50}, nullptr), set.folders[0]);
}

TEST(ItemHits, FindsNamesIgnoringCaseFoldersFirst)
{
    te::item_set set;
    set.files = {file_at("/p/Holiday", {0, 0, 1, 1}), file_at("/p/IMG_1.JPG", {0, 0, 1, 1})};
    set.folders = {folder_at("/q/holiday", {0, 0, 1, 1})};
    // The file "Holiday" matches as well, so this result depends on folders being searched before
    // files. The parent paths differ, which shows that only the last part of a path is compared.
    EXPECT_EQ(set.find_by_name("HOLIDAY"), set.folders[0]);
    EXPECT_EQ(set.find_by_name("img_1.jpg"), set.files[1]);
    EXPECT_EQ(set.find_by_name("img_2.jpg"), nullptr);
}

TEST(ItemGroupFlags, ReadTheGroupWhileItLives)
{
    auto item = file_at("/p/a.mp3", {0, 0, 1, 1});
    EXPECT_EQ(item->group_layout(), 0);
    EXPECT_FALSE(item->group_has_picture_header());
    EXPECT_FALSE(item->group_flag());

    // Both objects are declared outside the block because the group is built from them; they are
    // still alive when it is destroyed at the block's end.
    te::null_browse_actions actions;
    te::section_display_modes modes;
    {
        auto group = std::make_shared<te::item_break>(actions, modes);
        group->display_mode = te::display_details;
        group->music_album = true;
        group->other_group = true;
        // The link does not keep the group alive. The local variable holds the only owning pointer
        // here, so leaving the block destroys the group, and the three reads must fall back to the
        // values they gave before a group was set.
        item->group = group;
        EXPECT_EQ(item->group_layout(), te::display_details);
        EXPECT_TRUE(item->group_has_picture_header());
        EXPECT_TRUE(item->group_flag());
    }
    EXPECT_EQ(item->group_layout(), 0) << "the group is gone";
    EXPECT_FALSE(item->group_has_picture_header());
    EXPECT_FALSE(item->group_flag());
}

TEST(ItemAnimation, StepMovesPlaceAndFadesUntilSettled)
{
    auto item = file_at("/p/a.jpg", {0, 0, 10, 10});
    // The first number is the current value and the second the one the fade ends at. The
    // thumbnail's fade below starts at its end value, so only the item's own fade and its place
    // have work to do.
    item->fade = {0, 255, 349};
    item->thumbnail_fade = {255, 255, 349};
    item->place.set({40, 0, 50, 10}, true);
    int steps = 0;
    // The call returns true while something still moves. The bound makes a movement that never
    // settles fail the test instead of hanging it.
    while (item->step_animation(/*animate=*/true))
        ASSERT_LT(++steps, 200);
    EXPECT_EQ(item->fade.current, 255);
    EXPECT_EQ(item->place.rounded(), (pix::recti{40, 0, 50, 10}));
    EXPECT_GT(steps, 1);
}

TEST(ItemAnimation, WithoutAnimationFadesFinishInOneStep)
{
    auto item = file_at("/p/a.jpg", {0, 0, 10, 10});
    EXPECT_EQ(item->fade.current, 0) << "a new item starts hidden";
    item->thumbnail_fade = {0, 255, 349};
    // The place was set by a jump in file_at, so the two fades are the only things left to move.
    // Without animation both go straight from 0 to 255; this call still reports a change, and the
    // next one reports none.
    ASSERT_TRUE(item->step_animation(/*animate=*/false));
    EXPECT_EQ(item->fade.current, 255);
    EXPECT_EQ(item->thumbnail_fade.current, 255);
    EXPECT_FALSE(item->step_animation(/*animate=*/false)) << "nothing left to move";
}

}  // namespace
