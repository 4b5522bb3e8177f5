// tests/ui/host_layout_test.cpp: the dialog host's arithmetic without any
// widget: the stack, the scroll clamp, the centring, the thumb and the
// place of a pop-up.
#include "ui/busy.h"
#include "ui/host_layout.h"

#include <gtest/gtest.h>

namespace {

// Gives the stacking code plain sizes and flags, and notes in `offered` the width each measured
// control was given. The other tests call the scroll, thumb, pop-up and busy-bar functions
// directly with numbers. They share no state, so each can be read and run alone.
ui::stacked_controls stack(const std::vector<pix::sizei>& sizes, const std::vector<bool>& shown, int client,
                           int previous, int page, std::vector<int>* offered = nullptr)
{
    // Reading a vector<bool> by index gives a proxy object; the conversion makes the callback
    // return a real bool.
    return ui::stack_controls(
        static_cast<int>(sizes.size()), [&](int i) { return bool(shown[i]); },
        [&](int i, int available) {
            if (offered)
                offered->push_back(available);
            return sizes[i];
        },
        client, previous, page);
}

TEST(StackControls, EmptyListIsOneMargin)
{
    const auto r = stack({}, {}, 360, 0, 1000);
    EXPECT_EQ(r.content_height, 8);
    EXPECT_TRUE(r.bounds.empty());
}

TEST(StackControls, StacksVisibleControlsFourApartAndSkipsHidden)
{
    std::vector<int> offered;
    const auto r = stack({{100, 20}, {50, 30}, {200, 10}}, {true, false, true}, 360, 0, 1000, &offered);
    ASSERT_EQ(r.bounds.size(), 2u);
    EXPECT_EQ(r.bounds[0], (pix::recti{8, 8, 108, 28}));
    EXPECT_EQ(r.bounds[1], (pix::recti{8, 32, 208, 42})) << "the hidden control takes no room and no gap";
    // The last control ends at 42 and 4 more follow it. The widest is 200 plus 8 on both sides,
    // and the offered 344 is 360 less the same two margins.
    EXPECT_EQ(r.content_height, 46);
    EXPECT_EQ(r.widest, 216);
    EXPECT_EQ(offered, (std::vector<int>{344, 344})) << "hidden controls are not measured";
}

TEST(StackControls, ReservesTheScrollStripAfterScrollingContent)
{
    std::vector<int> offered;
    stack({{10, 10}}, {true}, 360, /*previous=*/500, /*page=*/400, &offered);
    stack({{10, 10}}, {true}, 360, /*previous=*/400, /*page=*/400, &offered);
    // A previous height of 500 on a page of 400 scrolled, so 24 pixels are kept for the strip on
    // the right. At exactly 400 nothing scrolled and the plain margin of 8 is used.
    EXPECT_EQ(offered, (std::vector<int>{360 - 24 - 8, 360 - 8 - 8}));
}

TEST(ScrollArithmetic, ClampCentringAndThumb)
{
    struct clamp_case {
        int offset, content, page, expected;
    };
    // The largest offset is content less page: 900 - 400 = 500. Content no taller than the page
    // gives 0.
    for (const auto& c : std::vector<clamp_case>{
             {50, 400, 400, 0}, {-5, 900, 400, 0}, {120, 900, 400, 120}, {900, 900, 400, 500}, {10, 100, 400, 0}})
        EXPECT_EQ(ui::clamp_scroll(c.offset, c.content, c.page), c.expected) << c.offset << " " << c.content;

    // 301 - 400 is -99, and half of that is cut to -49, not rounded down to -50.
    EXPECT_EQ(ui::centring_offset(301, 400), -49) << "truncated toward zero";
    EXPECT_EQ(ui::centring_offset(400, 400), 0);
    EXPECT_EQ(ui::centring_offset(500, 400), 0);

    EXPECT_EQ(ui::scroll_thumb(0, 400, 400, 300, false), pix::recti{}) << "no thumb when the content fits";
    // Half of the content is visible, so the thumb is half of 400 high, and offset 400 of 800 puts
    // its top at 200. It keeps 4 from the right edge and is 8 wide, 16 while hot.
    EXPECT_EQ(ui::scroll_thumb(400, 800, 400, 300, false), (pix::recti{288, 200, 296, 400}));
    EXPECT_EQ(ui::scroll_thumb(0, 800, 400, 300, true), (pix::recti{280, 0, 296, 200})) << "wide while hot";
}

TEST(PopupRect, CentresOnTheReferenceAndStaysInTheWorkArea)
{
    const pix::recti work{0, 0, 1280, 1000};
    struct popup_case {
        const char* what;
        pix::sizei size;
        pix::recti reference;
        pix::recti expected;
    };
    // First case: the reference's middle is x = 400, y = 300, so a 360 x 200 pop-up starts at 220,
    // 200. Third case: centring would give left = 1020, but the right edge must stay within 1280,
    // so left is 920.
    for (const auto& c : std::vector<popup_case>{
             {"centred on the main window", {360, 200}, {100, 100, 701, 501}, {220, 200, 580, 400}},
             {"main window unusable: the work area", {360, 200}, work, {460, 400, 820, 600}},
             {"pushed in from the right", {360, 200}, {1100, 0, 1300, 400}, {920, 100, 1280, 300}},
             {"pushed in from the left", {360, 200}, {-300, 0, 0, 400}, {0, 100, 360, 300}},
             {"taller than the work area: top edge wins", {360, 1400}, work, {460, 0, 820, 1400}},
         })
        EXPECT_EQ(ui::popup_rect(c.size, c.reference, work), c.expected) << c.what;
}

TEST(BusyBlock, MovesAcrossTheBarAndVanishesWhenTooNarrow)
{
    EXPECT_EQ(ui::busy_block_left(0, 344), 0);
    EXPECT_EQ(ui::busy_block_left(20 * 100, 344), 100);
    // The block moves one pixel per 20 units of time and wraps after 344 - 4 = 340 places, so step
    // 341 is place 1. A bar of 5 has one place, always 0; a bar of 4 or less has none.
    EXPECT_EQ(ui::busy_block_left(20 * 341, 344), 1) << "starts again at the left";
    for (const int narrow : {4, 3, 0, -10})
        EXPECT_EQ(ui::busy_block_left(123456, narrow), std::nullopt) << narrow;
    EXPECT_EQ(ui::busy_block_left(123456, 5), 0);
}

}  // namespace
