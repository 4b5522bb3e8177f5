// The browsing state's construction (fade paces and the zoom rectangle's
// step factor from one seeded generator) and its small accessors.
#include "browsing_fixture.h"

#include "foundation/arithmetic.h"
#include "metadata/property_key.h"
#include "catalogue/animated_rect.h"
#include "views/texture_state.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

using browsing_test::browsing;
using browsing_test::make_file;

// The order repeats the order in which the constructor draws random numbers, so moving an entry
// breaks the comparison with the seed. The grid's fade is left out because it is drawn later,
// after the zoom step factor. The pointers refer into `s` and are valid as long as it lives.
std::vector<const te::animated_int*> fades_in_draw_order(const te::view_state& s)
{
    const te::view_fades& f = s.fades();
    using te::view_fade;
    return {&f.get(view_fade::controls), &f.get(view_fade::hover), &f.get(view_fade::panel),
            &f.get(view_fade::searching), &f.get(view_fade::dim),  &f.get(view_fade::items),
            &f.zoom().fade()};
}

// Replays the generator beside the constructor: seven fades, the step factor, the grid's fade,
// then random(). One draw added or dropped on either side shifts every value after it.
TEST(ViewStateConstruction, DrawsPacesAndStepFactorInOrderFromTheSeed)
{
    browsing b;  // seed 1
    std::minstd_rand expected(1);
    // The mask keeps the low 15 bits, 0 to 32767. With seed 1 the first output is 48271, masked to
    // 15503; 15503 * 33 / 32768 is about 15.6, which is added to 349.
    const auto draw = [&] { return static_cast<std::int32_t>(expected() & 0x7FFF); };
    for (const te::animated_int* fade : fades_in_draw_order(b.state)) {
        EXPECT_EQ(fade->period, 349 + te::mul_div(draw(), 33, 32768));
        EXPECT_EQ(fade->current, 0);
        EXPECT_EQ(fade->target, 0);
    }
    EXPECT_DOUBLE_EQ(b.state.fades().zoom().rect().step_factor(), 0.4444 + draw() * 0.3333 / 32767);
    EXPECT_EQ(b.state.fades().get(te::view_fade::grid).period, 349 + te::mul_div(draw(), 33, 32768));
    EXPECT_EQ(b.state.random(), draw());  // random() continues the same sequence
}

// Tries 43 seeds, 1 to 295 in steps of 7. The context, player, clock and the rest are shared by
// these states and declared before the loop, so they outlive each one.
TEST(ViewStateConstruction, PacesAndStepFactorStayInRangeForAnySeed)
{
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings options;
    te::null_player player;
    te::null_state_strategy shell;
    browsing_test::staged_async async;
    te::av_clock clock;
    te::null_media_queues queues;
    te::item_index_state index(context);
    for (std::uint32_t seed = 1; seed < 300; seed += 7) {
        te::view_state s(context, options, shell, async, player, clock, queues, index, seed);
        for (const te::animated_int* fade : fades_in_draw_order(s)) {
            EXPECT_GE(fade->period, 349);
            EXPECT_LE(fade->period, 382);
        }
        EXPECT_GE(s.fades().zoom().rect().step_factor(), 0.4444);
        EXPECT_LE(s.fades().zoom().rect().step_factor(), 0.7777);
    }
}

// Pins both ends exactly, which sampling seeds cannot promise to reach. For the largest draw,
// 32767 * 33 / 32768 is just under 33, so 382 needs rounding to the nearest number, not cutting
// off. The step factor divides by 32767 instead, so its top is exactly 0.4444 + 0.3333.
TEST(ViewStateConstruction, RangeEndsComeFromTheSmallestAndLargestDraw)
{
    EXPECT_EQ(te::fade_period_of(0), 349);
    EXPECT_EQ(te::fade_period_of(32767), 382);
    EXPECT_DOUBLE_EQ(te::step_factor_of(0), 0.4444);
    EXPECT_DOUBLE_EQ(te::step_factor_of(32767), 0.7777);
}

// The values before any list or navigation: the history position is -1, as 0 would be its first
// entry, and the frame time is -1.0, which cannot be mistaken for a frame at time 0.
TEST(ViewStateConstruction, StartsEmptyAndUnplaced)
{
    browsing b;
    EXPECT_EQ(b.state.navigation().shown_view(), 0);
    EXPECT_EQ(b.state.navigation().history().position(), -1);
    EXPECT_TRUE(b.state.media().play_requested());
    EXPECT_EQ(b.state.fades().period(), 100);
    EXPECT_EQ(b.state.media().video_frame_time(), -1.0);
    EXPECT_TRUE(b.state.selection().items().items().empty());
    EXPECT_EQ(b.state.selection().order(), te::sort_order::standard);
}

// Holds three bytes and no real picture; the size comes from the arguments, so use it where
// dimensions matter and nothing is decoded.
pix::image picture_of(std::uint32_t width, std::uint32_t height)
{
    te::blob bytes;
    bytes.assign("\xFF\xD8\xFF", 3);
    return pix::image(bytes, width, height, pix::format_jpeg);
}

// A displayed element without item or picture; tests that need them set them on the returned
// object.
std::shared_ptr<te::texture_state> element(pix::sizei full, int orientation)
{
    auto made = std::make_shared<te::texture_state>(/*animate=*/false);
    made->full_size = full;
    made->orientation = orientation;
    return made;
}

struct size_case {
    const char* title;
    int orientation;
    bool show_rotated;
    pix::sizei expected;
};

// Orientations 5, 6 and 8 lie on their side, so 4000x3000 is shown as 3000x4000. Orientation 3 is
// a half turn and keeps width and height, as does 1. With show_rotated off, the stored size is
// reported even for orientation 6.
const size_case size_cases[] = {
    {"Orientation6Rotated", 6, true, {3000, 4000}},
    {"Orientation6AsStored", 6, false, {4000, 3000}},
    {"Orientation8Rotated", 8, true, {3000, 4000}},
    {"Orientation5Rotated", 5, true, {3000, 4000}},
    {"Orientation3KeepsItsShape", 3, true, {4000, 3000}},
    {"Orientation1", 1, true, {4000, 3000}},
};

class MediaPixelSize : public testing::TestWithParam<size_case> {};

TEST_P(MediaPixelSize, ExchangesSidesOfSidewaysPicturesWhenShownRotated)
{
    const size_case& c = GetParam();
    browsing b;
    // Set through the fixture's options after the state was built, so the state has to read the
    // setting when the size is asked for, not at construction.
    b.options.show_rotated = c.show_rotated;
    b.state.media().add_element(element({4000, 3000}, c.orientation));
    b.state.media().add_element(element({10, 10}, 1));  // only the first counts
    EXPECT_EQ(b.state.media().pixel_size(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Orientations, MediaPixelSize, testing::ValuesIn(size_cases),
                         [](const auto& info) { return std::string(info.param.title); });

// With no full size known, the picture's own size stands in, but just for a placeholder. The
// element is changed after add_element(), which works because the state shares the object.
// Orientation 6 would turn 256x128 into 128x256 if placeholders followed the rotation rule.
TEST(ViewStateAccessors, MediaPixelSizeWithoutAFullSize)
{
    browsing b;
    EXPECT_EQ(b.state.media().pixel_size(), (pix::sizei{0, 0}));  // nothing displayed
    auto shown = element({0, 0}, 6);
    shown->picture = picture_of(256, 128);
    b.state.media().add_element(shown);
    EXPECT_EQ(b.state.media().pixel_size(), (pix::sizei{0, 0}));  // a picture that is not a placeholder
    shown->placeholder = true;
    EXPECT_EQ(b.state.media().pixel_size(), (pix::sizei{256, 128}));  // placeholders are never turned
}

TEST(ViewStateAccessors, MediaRectRoundsTheCurrentPlace)
{
    browsing b;
    EXPECT_EQ(b.state.media().rect(), pix::recti{});
    auto shown = element({100, 50}, 1);
    shown->rectangle = te::animated_rect(0.5);
    // Without animation the current place is the target at once, so no tick is needed before
    // rect() is read. These whole coordinates must come back unchanged.
    shown->rectangle.set({10, 21, 111, 71}, /*animate=*/false);
    b.state.media().add_element(shown);
    EXPECT_EQ(b.state.media().rect(), (pix::recti{10, 21, 111, 71}));
}

// The look-up compares item pointers. A miss gives an empty image of width 0, so callers can test
// the result without a null check.
TEST(ViewStateAccessors, FindLoadedImageMatchesTheObject)
{
    browsing b;
    auto photo = make_file("a.jpg");
    auto shown = element({4, 3}, 1);
    shown->item = photo;
    shown->picture = picture_of(4, 3);
    b.state.media().add_element(shown);
    EXPECT_EQ(b.state.media().find_loaded_image(photo.get()).width(), 4u);
    EXPECT_EQ(b.state.media().find_loaded_image(make_file("a.jpg").get()).width(), 0u);  // same name, other item
}

// The limit is exact: after 39 idle ticks the controls still show, the 40th hides them. The checks
// after that each name a reason that overrides the idle count.
TEST(ViewStateAccessors, ControlsStayVisibleForFortyTicksThenOnlyWhileBusy)
{
    browsing b;
    b.state.media().set_shown_item(make_file("a.jpg"));
    for (int tick = 0; tick < 39; ++tick)
        b.state.window().count_idle_tick();
    EXPECT_TRUE(b.state.controls_visible());
    b.state.window().count_idle_tick();
    EXPECT_FALSE(b.state.controls_visible());

    b.context.jobs.interaction_depth = 1;  // a command or menu runs
    EXPECT_TRUE(b.state.controls_visible());
    // Each override is taken back before the next one is set; otherwise the following check would
    // pass because of the earlier reason.
    b.context.jobs.interaction_depth = 0;

    b.state.window().set_main_window_disabled(true);  // a dialog is up
    EXPECT_TRUE(b.state.controls_visible());
    b.state.window().set_main_window_disabled(false);

    b.state.media().set_shown_item(make_file("song.mp3"));
    EXPECT_TRUE(b.state.controls_visible());
}

// Each condition is undone before the next is tried, so every refusal has a single cause. For a
// video two things must hold together: the media info has video and the clock is playing.
TEST(ViewStateAccessors, TheScreenSaverRunsUnlessSomethingIsWatched)
{
    browsing b;
    EXPECT_TRUE(b.state.screen_saver_allowed());
    b.state.window().set_full_screen(true);  // full screen stops it even when nothing plays
    EXPECT_FALSE(b.state.screen_saver_allowed());
    b.state.window().set_full_screen(false);
    b.state.media().start_slideshow();
    EXPECT_FALSE(b.state.screen_saver_allowed());
    b.state.media().stop_slideshow();

    te::av_media_info video;
    video.has_video = true;
    b.state.media().set_info(video);
    b.clock.state = te::av_clock::state_playing;
    EXPECT_FALSE(b.state.screen_saver_allowed());
    b.clock.state = te::av_clock::state_paused;  // pausing lets it run again
    EXPECT_TRUE(b.state.screen_saver_allowed());
    // The clock alone does not count: with empty media info a playing clock still allows the
    // screen saver.
    b.state.media().set_info({});
    b.clock.state = te::av_clock::state_playing;  // a photo: nothing plays
    EXPECT_TRUE(b.state.screen_saver_allowed());
}

TEST(ViewStateAccessors, CurrentFolderIsTheFirstSelectorElsePictures)
{
    test_support::temp_folder config;
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the state looks for the pictures folder.
    std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"/srv/photos\"\n";
    test_support::scoped_env env;
    // Set before the state exists, so the folder cannot come from the real user's configuration.
    env.set("XDG_CONFIG_HOME", config.path().c_str());

    browsing b;
    EXPECT_EQ(b.state.navigation().current_folder().str(), "/srv/photos");
    // Two selectors, /tmp and then /var: the expected /tmp shows that the first one decides and
    // the pictures folder no longer matters.
    te::search_t two = te::search_t::parse("/tmp");
    two.selectors.push_back(te::item_selector{te::folder_path("/var")});
    ASSERT_TRUE(b.state.navigation().navigate(two));
    EXPECT_EQ(b.state.navigation().current_folder().str(), "/tmp");
}

// Goes from a selection of three to a selection of one, checking rating, location and editing
// against the same photos.
TEST(ViewStateAccessors, SelectionFacts)
{
    browsing b;
    auto plain = make_file("a.jpg");
    auto rated = make_file("b.jpg");
    rated->properties.set_int(prop::rating, 4);
    auto placed = make_file("c.jpg");
    placed->properties.set_real(prop::latitude, 48.5f);
    te::item_set listed;
    listed.files = {plain, rated, placed};
    b.state.selection().show(listed, te::search_t{});
    b.state.selection().select_items({plain, rated, placed}, /*extend=*/false);
    // The first selected photo has no rating, yet the result is 4, so an unrated photo ahead of a
    // rated one does not hide its stars.
    EXPECT_EQ(b.state.selection().selected_rating(), 4);
    EXPECT_FALSE(b.state.selection().selection_has_location());  // a latitude alone is no place
    // The property is written with no update_selection() after it, so the location has to be read
    // from the items at the time of the call.
    placed->properties.set_real(prop::longitude, 9.1f);
    EXPECT_TRUE(b.state.selection().selection_has_location());

    EXPECT_FALSE(b.state.can_edit_selection());  // three selected
    b.state.selection().select_items({plain}, /*extend=*/false);
    EXPECT_TRUE(b.state.can_edit_selection());  // the single selected photo is the shown item
    b.state.media().set_shown_item(nullptr);
    EXPECT_FALSE(b.state.can_edit_selection());  // nothing shown
    b.state.media().set_shown_item(make_file("notes.txt"));
    EXPECT_FALSE(b.state.can_edit_selection());
}

}  // namespace

namespace {

TEST(ViewStateAccessors, RatingOfTheFirstPhotoANewListShows)
{
    // A new list shows its first photo in the side panel: the panel's
    // stars are that photo's.
    browsing b;
    auto rated = make_file("a-rated.jpg");
    rated->properties.set_int(prop::rating, 4);
    auto plain = make_file("b-plain.jpg");
    te::item_set listed;
    listed.files = {rated, plain};
    // Uses show()'s default arguments, unlike the reload in the selection tests, which passes
    // navigated=false to leave the focus empty. This call makes the first photo the shown item.
    b.state.selection().show(listed, te::search_t{});
    ASSERT_EQ(b.state.media().shown_item(), rated);
    EXPECT_EQ(b.state.selection().selected_rating(), 4);

    b.state.selection().select_items({plain}, /*extend=*/false);
    EXPECT_EQ(b.state.selection().selected_rating(), 0);  // the selection's, not the focus's
}

// The target and the current value are separate: while animating, aiming changes the target and
// the current value stays 0 until a tick. With animations off, the current value is 255 right
// after the call.
TEST(ViewStateAsViewHost, FadesAimAndJumpWhileAnimationsAreOff)
{
    browsing b;
    b.state.aim_fade(te::view_fade::hover, 255);
    EXPECT_EQ(b.state.fades().get(te::view_fade::hover).target, 255);
    EXPECT_EQ(b.state.fade(te::view_fade::hover), 0);  // it glides there tick by tick

    // Switched off on a live state, so the setting has to be looked up at each aim rather than
    // remembered from construction.
    b.context.animate = false;
    EXPECT_FALSE(b.state.animates());
    b.state.aim_fade(te::view_fade::searching, 255);
    EXPECT_EQ(b.state.fade(te::view_fade::searching), 255);
}

// The shell records each call in order, so two equal entries prove that the second request was
// passed on and not dropped as unchanged.
TEST(ViewStateAsViewHost, ShowViewTellsTheShellEvenWhenShownAlready)
{
    browsing b;
    b.state.show_view(te::view_mode::media);
    b.state.show_view(te::view_mode::media);
    EXPECT_EQ(b.state.shown_view(), te::view_mode::media);
    EXPECT_EQ(b.shell.views, (std::vector<int>{te::view_mode::media, te::view_mode::media}));
}

}  // namespace
