// tests/views/media_panel_test.cpp: the overlay frame of the side panel and
// the media view, the media panel (time texts, selection summary,
// placement, scrubbing, previews, drawing) and the information lines of a
// shown item. Laid out headless; the browsing state is a recording fake;
// drawing goes to the recording backend.
#include "views/info_lines.h"
#include "views/media_control.h"
#include "views/media_control_parts.h"
#include "views/media_panel_host.h"
#include "views/overlay_layout.h"
#include "views/view_tooltip.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "metadata/property_key.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "ui/control_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds an item straight from a listing record, the way a folder scan would hand it over. Each
// call makes a separate item with its own properties, so two calls with the same name do not share
// a title, rating or tags.
std::shared_ptr<te::file_item> media_panel_file(const std::string& name)
{
    te::listed_file record;
    record.path = te::file_path("/pictures/" + name);
    record.size = 2048;
    return std::make_shared<te::file_item>(record);
}

// The property setters for text take a pooled string, so a literal goes through the process-wide
// pool first. Tags are the exception in these tests: they go in through set_string as plain text.
str::cached media_panel_text(const char* text)
{
    return str::string_pool::instance().intern(text);
}

// The view half of what the panel needs. Fades stay at 255 whatever is aimed for, so drawing does
// not depend on time passing. `shown` starts as the media view, and a test that wants the items
// view changes it before a refresh.
class media_panel_fake_view final : public te::view_host_i {
public:
    int fade(te::view_fade) const override { return 255; }
    void aim_fade(te::view_fade, int) override {}
    bool animates() const override { return true; }
    void request_repaint() override { ++repaints; }
    void request_layout() override {}
    int shown_view() const override { return shown; }
    void show_view(int mode) override { shown = mode; }
    bool has_view(int) const override { return true; }
    // Grows for the life of the fake, so a test notes the value before a step and compares
    // afterwards instead of expecting a fixed number.
    int repaints = 0;
    int shown = te::view_mode::media;
};

// The browsing state as the panel sees it; actions are logged.
class media_panel_fake_host final : public te::media_panel_host_i {
public:
    std::shared_ptr<te::file_item> shown_item() const override { return shown; }
    const te::item_set& selected_items() const override { return selected; }
    // Focused, shown and next item are one and the same here; a test sets `shown` and all three
    // follow.
    std::shared_ptr<te::drawable_item> focused_item() const override { return shown; }
    const te::av_media_info& media_info() const override { return info; }
    double media_time() const override { return time; }
    bool media_plays() const override { return false; }
    bool slideshow() const override { return false; }
    int slideshow_ticks() const override { return 0; }
    int slideshow_delay() const override { return 3; }
    bool full_screen() const override { return false; }
    int selected_rating() const override { return rating; }
    bool selection_has_location() const override { return false; }
    te::marker_settings markers() const override { return {}; }
    bool show_rotated() const override { return rotated; }
    void toggle_play() override { log.push_back("play"); }
    void navigate(const te::search_t& target) override { log.push_back("search " + target.text()); }
    void select(const std::shared_ptr<te::drawable_item>&) override { log.push_back("select"); }
    std::shared_ptr<te::drawable_item> next_item(const te::drawable_item*, bool) const override { return shown; }
    // Changes the item as well as the log, unlike rate_selection below, which leaves the ratings
    // of the selected items as they were.
    void store_flag(te::file_item& item, int flag) override
    {
        item.flag = flag;
        log.push_back("flag " + std::to_string(flag));
    }
    void rate_selection(int stars) override { log.push_back("rate " + std::to_string(stars)); }
    void run_command(int id) override { log.push_back("command " + std::to_string(id)); }
    void toggle_full_screen() override {}
    void toggle_media_tools() override {}
    void edit_shown_item() override { log.push_back("edit"); }
    void show_in_folder(const te::file_path&) override {}
    void choose_audio_track(int id) override { log.push_back("track " + std::to_string(id)); }
    // Records the target but does not move `time`. The clock therefore stands still until a test
    // sets it, which lets the scrubbing tests tell a bar that follows the pointer from one that
    // follows the clock.
    void seek(double seconds, bool preview) override
    {
        seeks.push_back(seconds);
        log.push_back(preview ? "seek preview" : "seek");
    }
    // Keeps the callback instead of calling it, so the test decides when the frame "arrives". A
    // later request replaces the callback of an earlier one. The request is logged as offset/width
    // in bar pixels, for instance "40/" and then the bar's width.
    void request_preview(int offset, int width, std::function<void()> done) override
    {
        previews.push_back(std::to_string(offset) + "/" + std::to_string(width));
        preview_done = std::move(done);
    }
    void tooltip_changed() override { ++tooltip_changes; }
    const pix::surface& preview_frame() const override { return frame; }
    void release_preview_decoder() override { log.push_back("release"); }
    void command_tooltip(ui::ui_elements&, int) override {}

    std::shared_ptr<te::file_item> shown;
    te::item_set selected;
    // The panel reads this through media_info(), so a test may change it at any time, but must
    // then call refresh, place or update_time for the change to show.
    te::av_media_info info;
    double time = 0;
    int rating = 0;
    bool rotated = true;
    // Empty until a test allocates it; the preview tests give it a size so that the tooltip has a
    // picture to show.
    pix::surface frame;
    std::vector<std::string> log;
    std::vector<double> seeks;
    std::vector<std::string> previews;
    std::function<void()> preview_done;  // of the last request
    int tooltip_changes = 0;
};

// One panel with its fakes. The order of the members matters: the panel is built from the view and
// the host, so both must stand before it, and as members are destroyed in reverse order they also
// outlive it.
struct media_panel_world {
    media_panel_fake_view view;
    media_panel_fake_host host;
    te::media_control panel{view, host};
    ui::measure_context context;

    // Shows `item` alone, selected.
    void show(const std::shared_ptr<te::file_item>& item)
    {
        host.shown = item;
        // Cleared first, so that a second call in the same test replaces the item instead of
        // adding to the selection.
        host.selected = {};
        host.selected.files.push_back(item);
        // Comes last because it rebuilds the element list from the host's state. Pointers into the
        // list taken before a call to show should not be used after it.
        panel.refresh();
    }
    // The texts of the element list, in order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        // elements() is not const, hence the cast; the list is just read here. Icons, stars,
        // dividers and summary tables are not text views and are left out, so an index in the
        // result is not an index in the element list.
        for (const ui::ui_element& e : const_cast<te::media_control&>(panel).elements().entries)
            if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(e.view.get()))
                out.push_back(text->text());
        return out;
    }
    // Shows "clip.mp4" as a video lasting to `end` seconds in a 600 x 300
    // panel; its scrubber bar.
    pix::recti show_video(double end)
    {
        // The video facts go in after show and before place, since place lays out the bar that is
        // returned. The start is left alone, so a test that wants media starting later than 0 sets
        // it before calling this.
        show(media_panel_file("clip.mp4"));
        host.info.has_video = true;
        host.info.end = end;
        panel.place(context, {0, 0, 600, 300}, {0, 0, 600, 300});
        return panel.scrubber_bar();
    }
    bool has(const std::string& text) const
    {
        // Held in a local because texts() returns a new vector each time, and begin and end must
        // come from the same one. The match is on the whole text and on case: "mp3" does not find
        // "MP3", nor does a word find the same word in quotes.
        const std::vector<std::string> all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    template <class Part>
    int count_parts() const
    {
        // Counts by dynamic type, so a class derived from Part counts too. The comparison yields a
        // bool, which adds 0 or 1.
        int n = 0;
        for (const ui::ui_element& e : const_cast<te::media_control&>(panel).elements().entries)
            n += dynamic_cast<const Part*>(e.view.get()) != nullptr;
        return n;
    }
};

// ---- The overlay frame.

struct overlay_case {
    // Also becomes the last part of the test's name, so it has to be unique in the table and made
    // of letters, digits and underscores.
    const char* name;
    pix::recti area;
    te::overlay_mode mode;
    bool selection;
    bool panel_shown;
    bool bar_shown;
};

// The limit lies just above 200 in both directions. A width of 212 less 12 is 200 and hides both
// parts although the inner height is 384; a height of 216 less 16 is 200 and does the same
// although the inner width is 388. At 213 x 217 the inner area is 201 x 201 and both appear.
const overlay_case overlay_cases[] = {
    // The inner rectangle is the area less 8 at the left, top and bottom and 4 at the right.
    {"Inner200WideShowsNothing", {0, 0, 212, 400}, te::overlay_mode::items, true, false, false},
    {"Inner200HighShowsNothing", {0, 0, 400, 216}, te::overlay_mode::media, true, false, false},
    {"Inner201ShowsBoth", {0, 0, 213, 217}, te::overlay_mode::items, true, true, true},
    {"NoSelectionNoPanelButBar", {0, 0, 800, 600}, te::overlay_mode::items, false, false, true},
};

class OverlayFrame : public testing::TestWithParam<overlay_case> {};

// Runs once per row of the table. Both measuring callbacks give fixed answers, so the outcome
// depends on the area and the selection alone.
TEST_P(OverlayFrame, ShowsPanelAndBarOnlyInALargeArea)
{
    const overlay_case& c = GetParam();
    te::overlay_input in;
    in.mode = c.mode;
    in.has_selection = c.selection;
    // On in every row, so where the bar is missing from the result the size of the area is the
    // reason.
    in.bar_visible = true;
    // Takes the whole width offered and a height of 120. The size is not zero, so the check for a
    // zero panel_size below proves that a hidden panel does not keep a measured size.
    in.measure_panel = [](pix::sizei available) { return pix::sizei{available.cx, 120}; };
    in.measure_bar = [](pix::sizei) { return 30; };
    const te::overlay_frame f = te::frame_overlays(c.area, in);
    EXPECT_EQ(f.panel_shown, c.panel_shown);
    EXPECT_EQ(f.bar_shown, c.bar_shown);
    // Left and top are the margin of 8, the right edge is the area's less 4, and the bottom is 8
    // plus the measured height of 30.
    EXPECT_EQ(f.bar, (pix::recti{8, 8, c.area.right - 4, 38})) << "the bar's place is set either way";
    if (!c.panel_shown) {
        EXPECT_EQ(f.panel_size, (pix::sizei{0, 0}));
    }
}

// The last argument names each case after its row instead of its index, so a failing run says
// which area went wrong.
INSTANTIATE_TEST_SUITE_P(Areas, OverlayFrame, testing::ValuesIn(overlay_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one area through both modes. The mode is not set for the first half, which therefore
// relies on items mode being the default of overlay_input.
TEST(OverlayPlacement, ItemsModePutsThePanelUnderThePicturesAndMediaModeOverTheBottom)
{
    te::overlay_input in;
    in.has_selection = true;
    pix::sizei asked;
    // Notes the room it was offered, so the test can check what the layout asks as well as what it
    // does with the answer. The height of 500 is more than half of 800 on purpose, to make the cap
    // take effect.
    in.measure_panel = [&asked](pix::sizei available) {
        asked = available;
        return pix::sizei{300, 500};
    };
    const pix::recti area{0, 0, 1012, 816};  // inner 1000 x 800

    const te::overlay_frame items = te::frame_overlays(area, in);
    // The area less its margins: 1012 - 8 - 4 = 1000 wide and 816 - 8 - 8 = 800 high.
    EXPECT_EQ(asked, (pix::sizei{1000, 800}));
    EXPECT_EQ(items.capped_panel_height, 400) << "at most half of the height";
    // The pictures get what the capped panel leaves: the inner bottom 808 less 400 is 408.
    EXPECT_EQ(items.content, (pix::recti{8, 8, 1008, 408}));
    const std::vector<pix::recti> low_pictures{{100, 20, 400, 200}, {500, 20, 800, 250}};
    // The panel is centred in the inner area, not under the pictures: the middle of 8 and 1008 is
    // 508, and half of 300 to either side gives 358 and 658. The top is 250 + 8 = 258, and 258 +
    // 500 = 758 still fits above 808.
    EXPECT_EQ(te::panel_rect(items, te::overlay_mode::items, low_pictures), (pix::recti{358, 258, 658, 758}))
        << "8 under the lowest picture, with its uncapped height";
    // Too tall for the room under the pictures (a long title on a small
    // window): it ends at the inner bottom, over the pictures, instead of
    // running past the area where its last lines are cut off.
    const std::vector<pix::recti> pictures{{100, 20, 400, 300}, {500, 20, 800, 350}};
    // Here 350 + 8 = 358 would put the bottom at 858, which is 50 past the inner bottom of 808, so
    // the panel moves up by 50 to start at 308.
    EXPECT_EQ(te::panel_rect(items, te::overlay_mode::items, pictures), (pix::recti{358, 308, 658, 808}));
    // With no pictures there is nothing to stand under, so the panel starts at the inner top.
    EXPECT_EQ(te::panel_rect(items, te::overlay_mode::items, {}).top, 8);

    in.mode = te::overlay_mode::media;
    const te::overlay_frame media = te::frame_overlays(area, in);
    EXPECT_EQ(asked, (pix::sizei{500, 800})) << "half the width in the media view";
    EXPECT_EQ(media.content, media.inner) << "the pictures take the whole area";
    EXPECT_EQ(te::panel_rect(media, te::overlay_mode::media, pictures).bottom, 808) << "whole above the inner bottom";
    // Standing on the inner bottom, a panel 900 high would begin at 808 - 900 = -92. The top wins
    // over the bottom in that case, so the first lines stay visible.
    in.measure_panel = [](pix::sizei) { return pix::sizei{300, 900}; };
    EXPECT_EQ(te::panel_rect(te::frame_overlays(area, in), te::overlay_mode::media, pictures).top, 8)
        << "taller than the area: from its top";

    in.has_selection = false;
    EXPECT_EQ(te::frame_overlays(area, in).content, (pix::recti{8, 8, 1008, 808}))
        << "without a selection the pictures use the whole height";
}

// A video with a long title in a small window: the panel, measured at most
// half the area tall, arranges taller; it stays inside the area, over the
// pictures, instead of running past its bottom.
TEST(MediaControl, APanelTallerThanItsRoomStaysInsideTheArea)
{
    media_panel_world w;
    const auto clip = media_panel_file("clip.mp4");
    clip->properties.set_text(prop::title, media_panel_text("A long video title that should stay in its box, "
                                                            "however narrow the window is made"));
    clip->properties.set_pair(prop::dimensions, 640, 360);
    clip->properties.set_text(prop::video_codec, media_panel_text("h264"));
    clip->properties.set_text(prop::audio_codec, media_panel_text("aac"));
    w.show(clip);
    w.host.info.has_video = true;
    w.host.info.end = 10;
    const pix::recti side{0, 0, 300, 420};
    // The same margins as in the overlay frame: 8 + 4 off the width and 8 + 8 off the height,
    // which leaves 288 x 404.
    const pix::sizei measured = w.panel.measure(w.context, {side.width() - 12, side.height() - 16});
    // Stands on the inner bottom, 420 - 8 = 412, with the height that was measured. Any extra
    // height found while arranging would run past that line unless place moves the panel up.
    const pix::recti panel{8, side.bottom - 8 - measured.cy, 8 + measured.cx, side.bottom - 8};
    w.panel.place(w.context, panel, side);
    // Checked first because an empty rectangle at the origin would pass the comparisons with the
    // bottom.
    ASSERT_FALSE(w.panel.bounds().is_empty());
    EXPECT_LE(w.panel.bounds().bottom, side.bottom - 8);
    EXPECT_GE(w.panel.bounds().top, side.top + 8);
    EXPECT_LE(w.panel.element_area().bottom, side.bottom - 8) << "the last lines are inside";

    // Room enough: the panel stays where it was put.
    w.panel.place(w.context, {8, 8, 8 + measured.cx, 8 + measured.cy}, {0, 0, 300, 2000});
    EXPECT_EQ(w.panel.bounds().top, 8);
}

// ---- Time texts.

TEST(MediaControl, FormatsHoursWithoutWrapping)
{
    // 3725 is 1 x 3600 + 2 x 60 + 5. The next case has more hours than a day, and they are counted
    // on instead of starting again at 0.
    EXPECT_EQ(te::media_control::format_time(3725), "01:02:05");
    EXPECT_EQ(te::media_control::format_time(61 * 3600), "61:00:00");
    EXPECT_EQ(te::media_control::format_time(0), "00:00:00");
}

TEST(MediaControl, TimeTextsFollowTheClockAndShortMediaKeepsNoDuration)
{
    media_panel_world w;
    w.show(media_panel_file("clip.mp4"));
    w.host.info.has_video = true;
    w.host.info.end = 0.4;
    w.host.time = 0.2;
    w.panel.place(w.context, {0, 0, 600, 300}, {0, 0, 600, 300});
    // A clip too short for a duration text still gets a bar, and the position check below needs
    // its width.
    ASSERT_FALSE(w.panel.scrubber_bar().is_empty());
    EXPECT_EQ(w.panel.duration_text(), "") << "less than half a second rounds to 0";
    EXPECT_EQ(w.panel.position_text(), "00:00:00");
    // end - start below 1 second scales by 1: the position is 0.2 of the width.
    EXPECT_EQ(w.panel.scrubber_position(), static_cast<int>(w.panel.scrubber_bar().width() * 0.2));

    w.host.info.end = 125.6;
    w.host.time = 62.9;
    const int before = w.view.repaints;
    // The clock and length changed without a refresh or a new placement; this call alone has to
    // bring both texts up to date and ask for a repaint.
    w.panel.update_time();
    // The two texts round differently: the duration goes to the nearest second, so 125.6 becomes
    // 126, while the position is cut down, so 62.9 stays at 62.
    EXPECT_EQ(w.panel.duration_text(), "00:02:06");
    EXPECT_EQ(w.panel.position_text(), "00:01:02");
    EXPECT_GT(w.view.repaints, before);
}

// ---- Selection summary.

TEST(MediaControl, ThreePhotosShowTheCountADividerAndOneLine)
{
    // Files are added by hand and no item is shown, so the panel has to describe the selection as
    // a whole instead of a single file.
    media_panel_world w;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        w.host.selected.files.push_back(media_panel_file(name));
    w.panel.refresh();
    const auto& entries = w.panel.elements().entries;
    // Stops the test here if the count is off, since the lines below index into the list.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(w.texts(), std::vector<std::string>{"3"});
    EXPECT_NE(dynamic_cast<const te::divider_control*>(entries[1].view.get()), nullptr);
    const auto* table = dynamic_cast<const te::summary_control*>(entries[2].view.get());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->lines().size(), 1u);
    EXPECT_EQ(table->lines()[0].icon, 44);
    EXPECT_EQ(table->lines()[0].count, "3");
}

// The same folders are summed up three times, with one condition changed each time.
TEST(MediaControl, FoldersCountTheirContentsOnlyWhenAllAreKnownAndNoFileIsSelected)
{
    // Every folder holds five photos; `known` says whether the panel may rely on that count.
    auto folder = [](const char* path, bool known) {
        te::listed_folder listed;
        listed.folder = te::folder_path(path);
        auto made = std::make_shared<te::folder_item>(listed);
        made->summary.photos = 5;
        made->summary.items = 5;
        made->summary_known = known;
        return made;
    };
    auto lines_of = [](media_panel_world& w) {
        w.panel.refresh();
        // The table is the last element of the list, after the count and the divider.
        const auto* table = dynamic_cast<const te::summary_control*>(w.panel.elements().entries.back().view.get());
        std::string out;
        for (const te::summary_line& line : table->lines())
            out += line.label + "=" + line.count + " ";
        return out;
    };
    media_panel_world w;
    w.host.selected.folders = {folder("/a", true), folder("/b", true)};
    // Two folders of five photos each: 2 x 5 = 10.
    EXPECT_EQ(lines_of(w), "folders=2 photos=10 ");
    w.host.selected.folders.push_back(folder("/c", false));
    // The photo count disappears altogether. Neither 10, the known part, nor 15, which takes in
    // the unknown folder, is shown.
    EXPECT_EQ(lines_of(w), "folders=3 ") << "one summary still unknown";
    // Back to the two known folders, so that the added file is the sole difference from the first
    // check.
    w.host.selected.folders.pop_back();
    w.host.selected.files.push_back(media_panel_file("x.jpg"));
    // The one photo is x.jpg itself; adding the folders' contents would have given 11.
    EXPECT_EQ(lines_of(w), "folders=2 photos=1 ") << "with a file, folders count as folders";
}

TEST(MediaControl, NothingSelectedEmptiesThePanel)
{
    media_panel_world w;
    w.show(media_panel_file("a.jpg"));
    // Gives the panel real bounds first, so that their being empty at the end is the work of the
    // refresh and not their starting value.
    w.panel.place(w.context, {0, 0, 600, 300}, {0, 0, 600, 300});
    w.host.shown = nullptr;
    w.host.selected = {};
    w.panel.refresh();
    EXPECT_TRUE(w.panel.elements().entries.empty());
    EXPECT_TRUE(w.panel.bounds().is_empty());
}

// ---- Placement and drawing.

TEST(MediaControl, ANarrowPanelGetsNoContentAndDrawsNothingButPlacesTheArrows)
{
    media_panel_world w;
    w.show(media_panel_file("a.jpg"));
    // 324 - 100 leaves a panel 224 wide. The arrows do not depend on that width: they are placed
    // by the second rectangle.
    w.panel.place(w.context, {100, 400, 324, 600}, {0, 0, 800, 600});
    EXPECT_TRUE(w.panel.element_area().is_empty());
    EXPECT_TRUE(w.panel.scrubber_bar().is_empty());
    // An arrow is 48 x 64 and is centred in the height of the area: (600 - 64) / 2 = 268, down to
    // 332, which is clear of the panel's top at 400.
    EXPECT_EQ(w.panel.back_arrow(), (pix::recti{0, 268, 48, 332}));
    EXPECT_EQ(w.panel.forward_arrow(), (pix::recti{752, 268, 800, 332}));

    render::canvas canvas;
    // The recording backend keeps the batches in memory, so the test needs no window. The device
    // comes before the resize and the first begin_paint.
    canvas.create_device(std::make_unique<render::recording_backend>(), /*use_gpu=*/true);
    canvas.resize(800, 600);
    canvas.begin_paint(0);
    w.panel.draw(canvas, /*dark=*/true, /*has_display=*/true);
    EXPECT_TRUE(canvas.batches().empty());

    w.panel.place(w.context, {100, 400, 700, 600}, {0, 0, 800, 1000});
    EXPECT_FALSE(w.panel.element_area().is_empty());
    // Centred in a height of 1000 the arrow would span 468 to 532 and lie over the panel, so its
    // bottom is held at the panel's top: 400 - 64 = 336.
    EXPECT_EQ(w.panel.back_arrow(), (pix::recti{0, 336, 48, 400})) << "above the panel when it stands higher";
    canvas.begin_paint(0);
    w.panel.draw(canvas, /*dark=*/true, /*has_display=*/true);
    EXPECT_FALSE(canvas.batches().empty());
}

// ---- Scrubbing and previews.

TEST(MediaControl, ScrubbingNearTheStartSeeksToTheStartAndAZeroWidthBarNeverDivides)
{
    media_panel_world w;
    // Set before show_video, which fills in the end but not the start. With the end at 102 the
    // clip runs for 100 seconds.
    w.host.info.start = 2;
    const pix::recti bar = w.show_video(102);
    // More than 100 pixels for 100 seconds means that a pixel is worth less than a second. The
    // tolerance of 1.0 at the middle of the bar therefore covers the pixel lost in halving an odd
    // width.
    ASSERT_GT(bar.width(), 100);
    w.panel.scrub(bar.left + 4, /*preview=*/false);
    w.panel.scrub(bar.left + bar.width() / 2, false);
    w.panel.scrub(bar.right + 50, false);
    ASSERT_EQ(w.host.seeks.size(), 3u);
    EXPECT_EQ(w.host.seeks[0], 2.0) << "within 5 pixels: the start exactly";
    // Half of 100 seconds after the start at 2. Forgetting the start would give 50.
    EXPECT_NEAR(w.host.seeks[1], 52.0, 1.0);
    EXPECT_EQ(w.host.seeks[2], 102.0) << "past the end: the end";

    w.panel.place(w.context, {0, 0, 100, 300}, {0, 0, 600, 300});  // too narrow: no bar
    w.panel.scrub(300, false);
    // With no width to divide by, the seek falls back to the start of the clip, wherever the
    // pointer is.
    EXPECT_EQ(w.host.seeks.back(), 2.0);
}

TEST(MediaControl, HoldingTheBarSeeksToTheFractionOfASecondAndTheBarFollowsThePointer)
{
    media_panel_world w;
    const pix::recti bar = w.show_video(10);
    const int y = (bar.top + bar.bottom) / 2;
    // The expected time worked out independently of the panel: the share of the bar left of x,
    // times the ten seconds of the clip.
    const auto seconds_at = [&](int x) { return 10.0 * (x - bar.left) / bar.width(); };
    const int x = bar.left + bar.width() * 2 / 5 + 1;  // near 40 %, not on a whole second
    // Guards the test itself: on a whole second, a panel that rounded down would pass unnoticed.
    ASSERT_NE(seconds_at(x), static_cast<int>(seconds_at(x)));

    te::view_tool& tool = w.panel.scrubber_tool();
    // Pressing seeks at once, before any movement. begin, drag and end go to the same tool in that
    // order, as one press of the button does.
    tool.begin({x, y}, {});
    ASSERT_FALSE(w.host.seeks.empty());
    EXPECT_DOUBLE_EQ(w.host.seeks.back(), seconds_at(x)) << "no rounding down to the second";
    // The position is an offset from the bar's left edge, not a coordinate in the view. The fake
    // clock has not moved, so a bar that followed it would stand at 0.
    EXPECT_EQ(w.panel.scrubber_position(), x - bar.left) << "the clock still stands at 0";
    tool.drag({x + 60, y});
    EXPECT_DOUBLE_EQ(w.host.seeks.back(), seconds_at(x + 60));
    EXPECT_EQ(w.panel.scrubber_position(), x + 60 - bar.left);
    EXPECT_EQ(w.panel.position_text(), te::media_control::format_time(static_cast<int>(seconds_at(x + 60))));

    tool.end({x + 60, y}, {});
    EXPECT_DOUBLE_EQ(w.host.seeks.back(), seconds_at(x + 60));
    // One second of ten is a tenth of the width, far from the place of the release, so a bar still
    // held by the pointer would fail the check.
    w.host.time = 1.0;  // released: the clock leads again
    w.panel.update_time();
    EXPECT_EQ(w.panel.scrubber_position(), bar.width() / 10);
}

// Whatever the bar's width and the clip's length, the held bar stands at
// the pixel under the pointer: the time taken from that pixel maps back to
// it, not to the one before it through the rounding of the division.
TEST(MediaControl, HeldBarStandsUnderThePointerAtEveryPixel)
{
    for (const int width : {480, 600, 777})
        for (const double end : {3.3, 10.0, 102.0, 3600.5}) {
            media_panel_world w;
            w.show_video(end);
            // show_video has laid the panel out 600 wide, so it is placed again at the width under
            // test and the bar is read after that.
            w.panel.place(w.context, {0, 0, width, 300}, {0, 0, width, 300});
            const pix::recti bar = w.panel.scrubber_bar();
            ASSERT_GT(bar.width(), 100) << width;
            te::view_tool& tool = w.panel.scrubber_tool();
            const int y = (bar.top + bar.bottom) / 2;
            // Starts at offset 5 because a pointer closer to the left edge snaps to the start of
            // the clip, and the bar would rightly not stand under it.
            tool.begin({bar.left + 5, y}, {});
            int wrong = 0;
            // The last offset equals the bar's width, which stands for the very end of the clip.
            for (int offset = 5; offset <= bar.width(); ++offset) {
                tool.drag({bar.left + offset, y});
                // The count goes up on a mismatch alone, and just the first one is reported in
                // detail; otherwise a systematic error would print a line for every pixel.
                if (w.panel.scrubber_position() != offset && ++wrong == 1)
                    ADD_FAILURE() << "bar " << bar.width() << " px, " << end << " s: held at " << offset
                                  << ", stands at " << w.panel.scrubber_position();
            }
            tool.end({bar.left + 5, y}, {});
            EXPECT_EQ(wrong, 0) << "bar " << bar.width() << " px, " << end << " s";
        }
}

TEST(MediaControl, MovingAlongTheBarAsksOnePreviewPerOffset)
{
    media_panel_world w;
    const pix::recti bar = w.show_video(60);
    const int y = (bar.top + bar.bottom) / 2;
    w.panel.hover({bar.left + 40, y}, false);
    // One pixel lower but at the same offset along the bar: the picture would be the same, so no
    // second request may follow.
    w.panel.hover({bar.left + 40, y + 1}, false);
    w.panel.hover({bar.left + 41, y}, false);
    // Three moves, two requests. The width goes along because the time of an offset depends on it.
    EXPECT_EQ(w.host.previews,
              (std::vector<std::string>{"40/" + std::to_string(bar.width()), "41/" + std::to_string(bar.width())}));
    EXPECT_TRUE(w.panel.previewing());

    // The frame that came back shows whole in the bar's tooltip.
    ASSERT_TRUE(w.host.frame.allocate(160, 90, false));
    te::view_tooltip tip;
    w.panel.tooltip_at(tip, {bar.left + 41, y});
    ASSERT_FALSE(tip.empty());
    ui::ui_element& picture = tip.elements.entries.front();
    // The picture is offered 300 x 300 and keeps its own 160 x 90, neither enlarged nor cropped.
    EXPECT_EQ(picture.view->measure(picture, {}, 300, 300), (pix::sizei{160, 90}));
    // Well below the bar, which ends the preview. The decoder has to be given back at that point,
    // not when the panel goes away.
    w.panel.hover({bar.left + 40, bar.bottom + 100}, false);
    EXPECT_FALSE(w.panel.previewing());
    EXPECT_EQ(w.host.log.back(), "release");
}

// Dragging the scrubber shows the picture balloon too: each preview that
// arrives asks for the balloon anew, wherever the pointer is; the release
// takes it away.
TEST(MediaControl, DraggingTheScrubberShowsThePreviewBalloon)
{
    media_panel_world w;
    const pix::recti bar = w.show_video(60);
    const int y = (bar.top + bar.bottom) / 2;
    ASSERT_TRUE(w.host.frame.allocate(160, 90, false));
    te::view_tool& tool = w.panel.scrubber_tool();
    tool.begin({bar.left + 30, y}, {});
    EXPECT_TRUE(w.panel.scrubbing());
    // The pointer leaves the bar downwards while the button is held. A mere hover there could end
    // the preview, but a drag carries on and still asks for a picture.
    tool.drag({bar.left + 60, y + 40});
    // Calling an empty std::function throws, so the test stops here if no preview was asked for.
    ASSERT_TRUE(w.host.preview_done);
    w.host.preview_done();
    // Exactly one: starting and moving the drag do not ask for the balloon themselves.
    EXPECT_EQ(w.host.tooltip_changes, 1) << "the arrived preview asks for the balloon";
    te::view_tooltip tip;
    w.panel.scrubber_tooltip(tip, {bar.left + 60, y + 40});
    EXPECT_FALSE(tip.empty()) << "the preview shows while dragging, the pointer off the bar";
    tool.end({bar.left + 60, y}, {});
    EXPECT_FALSE(w.panel.scrubbing());
    EXPECT_EQ(w.host.tooltip_changes, 2) << "the release asks again: the balloon goes";
    te::view_tooltip after;
    // The same point that showed a balloon a moment ago; the release is all that has changed.
    w.panel.scrubber_tooltip(after, {bar.left + 60, y + 40});
    EXPECT_TRUE(after.empty());
}

// While media is open the player decides, and the slideshow counts when none is. A paused video in
// a running slideshow therefore offers play, and a slideshow of photos offers pause.
TEST(MediaControl, ThePlayButtonFollowsThePlayerWhileMediaIsOpen)
{
    struct row {
        const char* name;
        bool slideshow, media_open, media_plays, pause;
    };
    const row rows[] = {
        {"PausedVideoInARunningSlideshow", true, true, false, false},
        {"PlayingVideo", true, true, true, true},
        {"PlayingVideoAlone", false, true, true, true},
        {"PhotoSlideshow", true, false, false, true},
        {"StillPhoto", false, false, false, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(te::shows_pause(r.slideshow, r.media_open, r.media_plays), r.pause) << r.name;
}

// ---- Rating.

TEST(MediaControl, RatingHoverReachesFiveAtTheRightEdgeAndNeverMore)
{
    // Five stars share the 80 pixels from 100 to 180, so each is 16 wide. At 116 the offset of 16
    // starts the second star, and at 179 the offset of 79 lies in the fifth.
    EXPECT_EQ(te::rating_hover(100, 100, 180), 1);
    EXPECT_EQ(te::rating_hover(116, 100, 180), 2);
    EXPECT_EQ(te::rating_hover(179, 100, 180), 5);
    // The right edge still belongs to the control, yet 80 / 16 + 1 would make a sixth star, so the
    // result is held at 5. One pixel outside on either side gives 0, no star.
    EXPECT_EQ(te::rating_hover(180, 100, 180), 5);
    EXPECT_EQ(te::rating_hover(181, 100, 180), 0);
    EXPECT_EQ(te::rating_hover(99, 100, 180), 0);
    // The flag goes round through three states, from 0 to 1 to 2 and back to 0.
    EXPECT_EQ(te::next_flag(0), 1);
    EXPECT_EQ(te::next_flag(1), 2);
    EXPECT_EQ(te::next_flag(2), 0);
}

// ---- Information lines.

TEST(InfoLines, TitleNameAndKind)
{
    media_panel_world w;
    const auto photo = media_panel_file("IMG_1.jpg");
    w.show(photo);
    const std::vector<std::string> plain = w.texts();
    // Counted instead of looked up with has(), which could not tell one name line from two.
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "IMG_1.jpg"), 1) << "no Title: the name once";

    photo->properties.set_text(prop::title, media_panel_text("Harbour"));
    // Changing a property does not reach the panel by itself; the lines are built anew on refresh.
    w.panel.refresh();
    EXPECT_TRUE(w.has("Harbour"));
    EXPECT_TRUE(w.has("IMG_1.jpg")) << "a title other than the name adds the name line";
    EXPECT_EQ(w.count_parts<te::rating_control>(), 1);
}

// The place's parts, each its own search, read as one place; a format that
// only repeats the codec in other letters is not shown twice.
TEST(InfoLines, PlacePartsArePartedByCommasAndAFormatIsNotTheCodecAgain)
{
    media_panel_world w;
    const auto photo = media_panel_file("p.jpg");
    photo->properties.set_text(prop::city, media_panel_text("West End of London"));
    photo->properties.set_text(prop::state, media_panel_text("England"));
    photo->properties.set_text(prop::country, media_panel_text("United Kingdom"));
    w.show(photo);
    // The comma is part of the element's own text, so whether a part has one depends on what
    // follows it. City and state are followed by another part, the country is not.
    EXPECT_TRUE(w.has("West End of London,"));
    EXPECT_TRUE(w.has("England,"));
    EXPECT_TRUE(w.has("United Kingdom")) << "the last part takes no comma";
    const auto city_only = media_panel_file("q.jpg");
    city_only->properties.set_text(prop::city, media_panel_text("West End of London"));
    w.show(city_only);
    EXPECT_TRUE(w.has("West End of London")) << "a part alone takes no comma";
    EXPECT_FALSE(w.has("West End of London,"));

    const auto song = media_panel_file("song.mp3");
    // Codec and format differ in case alone. The panel has to compare them without regard to case,
    // while has() is exact and can tell which of the two was kept.
    song->properties.set_text(prop::audio_codec, media_panel_text("MP3"));
    song->properties.set_text(prop::format, media_panel_text("mp3"));
    w.show(song);
    EXPECT_TRUE(w.has("MP3"));
    EXPECT_FALSE(w.has("mp3")) << "the format repeats the codec";
    song->properties.set_text(prop::format, media_panel_text("mp4"));
    w.panel.refresh();
    EXPECT_TRUE(w.has("mp4")) << "a format other than the codec is shown";
}

// Each tag is its own search, written as tag lists are: a tag of several
// words in quotes, so that two tags never read as one run of words.
TEST(InfoLines, TagsOfSeveralWordsAreQuotedAndEachSearchesForItself)
{
    media_panel_world w;
    const auto photo = media_panel_file("p.jpg");
    photo->properties.set_string(prop::tag, "Greek islands");
    // A second set_string on the tag key adds a tag and does not replace the first.
    photo->properties.set_string(prop::tag, "holiday");
    w.show(photo);
    EXPECT_TRUE(w.has("\"Greek islands\""));
    EXPECT_TRUE(w.has("holiday"));
    EXPECT_FALSE(w.has("Greek islands"));
    // Clicks through the element's own handler, as the pointer would. If no text matched, nothing
    // is logged and the assertion below says so.
    for (ui::ui_element& e : w.panel.elements().entries)
        if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(e.view.get());
            text && text->text() == "\"Greek islands\"")
            e.on_click();
    ASSERT_FALSE(w.host.log.empty());
    // Looks for the words inside the logged search instead of comparing the whole text, so the
    // test does not fix how the search is written out.
    EXPECT_NE(w.host.log.back().find("Greek islands"), std::string::npos) << w.host.log.back();
}

// A song's album, artist, year and genre stand under one another beside
// the music icon, so that an album and its artist never read as one name
// ("Tones Test Band"); each is still its own search.
TEST(InfoLines, MusicLinesStandUnderOneAnother)
{
    media_panel_world w;
    const auto song = media_panel_file("tones.mp3");
    song->properties.set_text(prop::album, media_panel_text("Tones"));
    song->properties.set_text(prop::artist, media_panel_text("Test Band"));
    song->properties.set_int(prop::year, 2024);
    song->properties.set_text(prop::genre, media_panel_text("Rock"));
    w.show(song);
    // Refresh decides which lines there are, and placing the panel gives them the bounds that are
    // compared below.
    w.panel.place(w.context, {0, 0, 600, 300}, {0, 0, 600, 300});
    std::vector<pix::recti> lines;
    // Listed from top to bottom as they are expected to stand, since the loop below compares each
    // one with its predecessor.
    for (const char* text : {"Tones", "Test Band", "2024", "Rock"}) {
        const auto& entries = w.panel.elements().entries;
        const auto at = std::find_if(entries.begin(), entries.end(), [&](const ui::ui_element& e) {
            const auto* view = dynamic_cast<const ui::ui_element_text_view*>(e.view.get());
            return view && view->text() == text;
        });
        // Guards the use of the iterator in the next two lines.
        ASSERT_NE(at, entries.end()) << text;
        ASSERT_FALSE(at->bounds.is_empty()) << text;
        lines.push_back(at->bounds);
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_GE(lines[i].top, lines[i - 1].bottom) << "line " << i << " below the one before";
        // The second to fourth lines must share one left edge exactly. The first shares its row
        // with the icon, so it may differ from them by up to 8 pixels.
        EXPECT_EQ(lines[i].left, lines[1].left) << "line " << i << " in the same column";
        EXPECT_NEAR(lines[i].left, lines[0].left, 8) << "under the first, beside the icon";
    }
}

TEST(InfoLines, OneOfEachPairAndPlaceAndCameraLines)
{
    media_panel_world w;
    const auto photo = media_panel_file("p.jpg");
    // The two apertures have different values so that showing both would produce two matching
    // lines.
    photo->properties.set_real(prop::f_number, 2.8f);
    photo->properties.set_real(prop::aperture, 3.0f);
    photo->properties.set_text(prop::artist, media_panel_text("Ann"));
    photo->properties.set_text(prop::album_artist, media_panel_text("Band"));
    photo->properties.set_text(prop::camera, media_panel_text("Nikon D50"));
    photo->properties.set_text(prop::city, media_panel_text("Leeds"));
    w.show(photo);
    EXPECT_TRUE(w.has("Ann"));
    EXPECT_FALSE(w.has("Band")) << "Artist hides AlbumArtist";
    EXPECT_TRUE(w.has("Nikon D50"));
    EXPECT_TRUE(w.has("Leeds"));
    int apertures = 0;
    // The value 3.0 may be written with or without its decimal, so both spellings are searched
    // for. The conditions are joined into one bool, so a text that meets several of them counts
    // once.
    for (const std::string& text : w.texts())
        apertures += text.find("2.8") != std::string::npos || text.find("3.0") != std::string::npos ||
                     text.find("f/3") != std::string::npos;
    EXPECT_EQ(apertures, 1) << "FNumber hides Aperture";

    // A click on a property line searches for that value.
    for (ui::ui_element& e : w.panel.elements().entries)
        if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(e.view.get()); text && text->text() == "Leeds")
            e.on_click();
    ASSERT_FALSE(w.host.log.empty());
    EXPECT_NE(w.host.log.back().find("Leeds"), std::string::npos) << w.host.log.back();
}

// A portrait phone photo (stored 800 x 600 on its side, orientation 6) is
// shown upright, so its size line reads as seen while photos are shown
// turned; a click still searches for the stored Dimensions.
TEST(InfoLines, ASidewaysPhotoShowsItsSizeAsSeen)
{
    media_panel_world w;
    const auto photo = media_panel_file("phone.jpg");
    // The pair is stored width first. Orientation 6 means a quarter turn, which swaps the sides:
    // 800 x 600 is seen as 600 x 800.
    photo->properties.set_pair(prop::dimensions, 800, 600);
    photo->properties.set_int(prop::orientation, 6);
    w.show(photo);
    EXPECT_TRUE(w.has("600x800"));
    EXPECT_FALSE(w.has("800x600"));
    for (ui::ui_element& e : w.panel.elements().entries)
        if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(e.view.get()); text && text->text() == "600x800")
            e.on_click();
    ASSERT_FALSE(w.host.log.empty());
    // The search has to use the stored pair, because that is what the photo's properties hold;
    // searching for 600x800 would not match this photo.
    EXPECT_NE(w.host.log.back().find("800x600"), std::string::npos) << w.host.log.back();

    // Same photo, same orientation: turning off the rotated display alone must bring the stored
    // size back.
    w.host.rotated = false;
    w.panel.refresh();
    EXPECT_TRUE(w.has("800x600")) << "shown as stored";
    photo->properties.set_int(prop::orientation, 3);
    w.host.rotated = true;
    w.panel.refresh();
    EXPECT_TRUE(w.has("800x600")) << "a half turn keeps the sides";
}

TEST(InfoLines, AudioTracksOnlyFromTwoAndUnnamedOnesNumbered)
{
    media_panel_world w;
    w.host.info.has_video = true;
    // Set before show, whose refresh builds the track lines. With a single track there is nothing
    // to choose, so its name does not appear.
    w.host.info.audio_streams = {{1, "English"}};
    w.show(media_panel_file("film.mp4"));
    EXPECT_FALSE(w.has("English"));
    // The second track has an empty name, and its line is made up from its number instead.
    w.host.info.audio_streams = {{1, "English"}, {2, ""}};
    w.panel.refresh();
    EXPECT_TRUE(w.has("English"));
    EXPECT_TRUE(w.has("Audio 2"));
    for (ui::ui_element& e : w.panel.elements().entries)
        if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(e.view.get()); text && text->text() == "Audio 2")
            e.on_click();
    // The host is given the track's id, not its label.
    EXPECT_EQ(w.host.log.back(), "track 2");
}

// All three fields hold the same text, so the number of lines in the result tells how many were
// kept: two of the three under a different title, and one when the title says the same. An empty
// set gives an empty text, not a blank line.
TEST(InfoLines, DescriptionSkipsRepeats)
{
    prop::set p;
    p.set_text(prop::description, media_panel_text("Sunset"));
    p.set_text(prop::comment, media_panel_text("Sunset"));
    p.set_text(prop::synopsis, media_panel_text("Sunset"));
    EXPECT_EQ(te::description_text(p, "Beach"), "Sunset\nSunset") << "comment once, synopsis again";
    EXPECT_EQ(te::description_text(p, "Sunset"), "Sunset") << "the title is not repeated";
    EXPECT_EQ(te::description_text(prop::set{}, "x"), "");
}

TEST(InfoLines, CloudItemsGetTheDownloadIconAndNoStars)
{
    media_panel_world w;
    const auto cloud = media_panel_file("remote.jpg");
    // Set before show, so that the first refresh already treats the item as one that is in the
    // cloud.
    cloud->origin = te::origin_cloud_listing;
    w.show(cloud);
    EXPECT_EQ(w.count_parts<te::rating_control>(), 0);
    const auto& entries = w.panel.elements().entries;
    // play, title, then the download icon
    ASSERT_GE(entries.size(), 3u);
    // Checked before the call, as an icon without an action would have an empty handler.
    ASSERT_TRUE(entries[2].on_click);
    entries[2].on_click();
    // The panel does not download anything itself; it passes a command id on to the host.
    EXPECT_EQ(w.host.log.back(), "command 40087");
}

TEST(InfoLines, MediaToolsIconOnlyInTheMediaView)
{
    media_panel_world w;
    w.show(media_panel_file("a.jpg"));
    // Taken in the media view, where the fake starts. The same file gives one entry fewer in the
    // items view, so exactly one element depends on the view.
    const std::size_t in_viewer = w.panel.elements().entries.size();
    w.view.shown = te::view_mode::items;
    w.panel.refresh();
    EXPECT_EQ(w.panel.elements().entries.size(), in_viewer - 1);
}

TEST(InfoLines, ARatingClickSetsOrRemoves)
{
    media_panel_world w;
    const auto a = media_panel_file("a.jpg");
    const auto b = media_panel_file("b.jpg");
    a->properties.set_int(prop::rating, 3);
    b->properties.set_int(prop::rating, 3);
    w.show(a);
    // Added after the refresh in show. The click looks at the selection as it is at that moment,
    // so no further refresh is needed.
    w.host.selected.files.push_back(b);
    // Points into the element list and stays usable because nothing in the rest of the test
    // rebuilds it.
    ui::ui_element* stars = nullptr;
    for (ui::ui_element& e : w.panel.elements().entries)
        if (dynamic_cast<te::rating_control*>(e.view.get()))
            stars = &e;
    ASSERT_NE(stars, nullptr);
    // Set by hand instead of placing the panel, to get stars of a known width: 80 / 5 = 16 pixels
    // each.
    stars->bounds = {100, 10, 180, 26};
    // The click has no position of its own; it uses the star that was hovered last. For n = 3 the
    // pointer goes to 100 + 32 + 2 = 134, two pixels into the third star.
    auto click_star = [&](int n) {
        (void)stars->view->hover(*stars, QPoint(100 + 16 * (n - 1) + 2, 12));
        stars->on_click();
        return w.host.log.back();
    };
    EXPECT_EQ(click_star(3), "rate 0") << "all have three stars: removed";
    // The fake logs a rating without storing it, so both files still have three stars at this
    // point and four is a new value for both.
    EXPECT_EQ(click_star(4), "rate 4");
    // Now one file has three stars and the other one, so clicking three is no longer a repeat for
    // the whole selection and must not remove anything.
    b->properties.set_int(prop::rating, 1);
    EXPECT_EQ(click_star(3), "rate 3") << "a mixed selection gets three stars";
}

// The rating tooltip speaks of the stars hovered in its own panel, whatever
// another panel's stars were hovered since.
TEST(InfoLines, TheRatingTooltipSpeaksOfItsOwnPanelsStars)
{
    const auto stars_of = [](media_panel_world& w) {
        for (ui::ui_element& e : w.panel.elements().entries)
            if (dynamic_cast<te::rating_control*>(e.view.get()))
                return &e;
        // The cast gives this return the same type as the one in the loop, which a lambda without
        // a declared return type requires.
        return static_cast<ui::ui_element*>(nullptr);
    };
    const auto tooltip_text = [](ui::ui_element& stars) {
        ui::ui_elements out;
        pix::recti anchor;
        // The handler fills in the elements and may set the anchor; just the first text is of
        // interest here.
        stars.tooltip(out, anchor);
        for (const ui::ui_element& e : out.entries)
            if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(e.view.get()))
                return text->text();
        return std::string();
    };
    media_panel_world first;
    media_panel_world second;
    first.show(media_panel_file("a.jpg"));
    second.show(media_panel_file("b.jpg"));
    ui::ui_element* mine = stars_of(first);
    // Both pointers are taken after both panels have been shown, and neither list is rebuilt
    // before the tooltips are read.
    ui::ui_element* other = stars_of(second);
    ASSERT_TRUE(mine && other);
    // Both panels get the same bounds, and the first is hovered before the second. The first
    // pointer is at 150, an offset of 50 and so the fourth star; the second is at 118, an offset
    // of 18 and so the second star.
    mine->bounds = other->bounds = {100, 10, 180, 26};
    (void)mine->view->hover(*mine, QPoint(100 + 16 * 3 + 2, 12));    // four stars
    (void)other->view->hover(*other, QPoint(100 + 16 * 1 + 2, 12));  // two stars
    // Read after the other panel was hovered: a hovered star shared between panels would make this
    // one say 2 as well.
    EXPECT_EQ(tooltip_text(*mine), "Click to set item 4 stars");
    EXPECT_EQ(tooltip_text(*other), "Click to set item 2 stars");
}

}  // namespace
