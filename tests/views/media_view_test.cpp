// tests/views/media_view_test.cpp: the media view's keys, wheel, zoom and
// pan arithmetic and the tool a press starts; the browsing state is a
// recording fake.
#include "views/media_view.h"

#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "platform/virtual_keys.h"
#include "views/media_control.h"
#include "views/media_panel_host.h"
#include "media_panel_fixtures.h"

#include <gtest/gtest.h>

#include <QMimeData>

#include <string>
#include <vector>

namespace {

// Only the path is filled in. The tests then expect names such as "a.jpg" in the log, so the
// item's name has to come from the last part of that path.
std::shared_ptr<te::file_item> viewer_file(const std::string& name)
{
    te::listed_file record;
    record.path = te::file_path("/pictures/" + name);
    return std::make_shared<te::file_item>(record);
}

// Reports the media view as the shown one, with full fades and no animation, and drops repaint and
// layout requests. A test therefore sees only what the view does directly within a call.
class viewer_fake_view final : public te::view_host_i {
public:
    int fade(te::view_fade) const override { return 255; }
    void aim_fade(te::view_fade, int) override {}
    bool animates() const override { return false; }
    void request_repaint() override {}
    void request_layout() override {}
    int shown_view() const override { return te::view_mode::media; }
    void show_view(int) override {}
    bool has_view(int) const override { return true; }
};

// The panel's host: nothing shown beyond the selection.
using viewer_fake_panel = media_panel_test::still_panel_host;

// The browsing state: a list of files, a shown photo of 4000 x 3000 drawn
// fitted at `shown_rect`, and a log of what the view asked.
class viewer_fake_actions final : public te::items_actions_i {
public:
    const te::item_set& shown_items() const override { return shown; }
    const te::item_set& selected_items() const override { return selection; }
    // The focused and the displayed item are the same pointer here, so one assignment to `focus`
    // moves both.
    std::shared_ptr<te::drawable_item> focused_item() const override { return focus; }
    std::shared_ptr<te::drawable_item> displayed_item() const override { return focus; }
    // Moves `focus` as well as logging, because the next step starts from the item selected last.
    // Without it, two steps in a row would both start from b.jpg. The two flags are ignored.
    void select(const std::shared_ptr<te::drawable_item>& item, bool, bool) override
    {
        focus = item;
        log.push_back(std::string("select ") + item->name.c_str());
    }
    void select_items(const std::vector<std::shared_ptr<te::drawable_item>>&) override {}
    // Steps with wrap-around. Going back adds size - 1 before the modulo, since subtracting 1 from
    // an unsigned index of 0 would underflow: with three files, index 0 gives (0 + 2) % 3 = 2. A
    // null or unlisted `from` yields the first file, and an empty list yields null.
    std::shared_ptr<te::drawable_item> next_item(const te::drawable_item* from, bool forward) const override
    {
        const auto& files = shown.files;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i].get() == from)
                return files[(i + (forward ? 1 : files.size() - 1)) % files.size()];
        return files.empty() ? nullptr : files.front();
    }
    void stop_slideshow() override { log.push_back("stop slideshow"); }
    void open(te::drawable_item& item) override { log.push_back(std::string("open ") + item.name.c_str()); }
    void toggle_play() override { log.push_back("play"); }
    void stop_playing() override { log.push_back("stop"); }
    bool playing() const override { return false; }
    std::vector<pix::recti> place_media(const pix::recti& content, pix::sizei) override
    {
        // Keeps the rectangle the view offered so a test can check the layout. The answer is
        // `shown_rect` whatever the size asked for, so the zoom arithmetic starts from known
        // numbers.
        placed = content;
        return {shown_rect};
    }
    void render_media(render::canvas&) override {}
    pix::recti media_rect() const override { return shown_rect; }
    void preview_hover(const std::shared_ptr<te::drawable_item>&, int, int) override {}
    void release_preview_decoder() override {}
    bool browse(bool forward) override
    {
        log.push_back(forward ? "forward" : "back");
        return true;
    }
    te::items_view_settings items_settings() const override { return {}; }
    void store_items_settings(int, int) override {}
    int drag_out(std::unique_ptr<QMimeData>, int) override { return 0; }
    bool search_names_folders() const override { return false; }
    int drop_files(const QMimeData&, const std::string&, int) override { return 0; }
    bool drop_picture(const QMimeData&) override { return false; }
    void show_dropped_file(const QMimeData&) override {}
    // Adds up the movement that tools report. The pan test expects the sum to stay 0, which shows
    // that panning does not report through this call.
    void count_tool_drag(int delta) override { drags += delta; }
    te::zoom_inset* zoom() override { return &inset; }
    te::zoom_subject zoomed_photo() const override
    {
        // The rectangle holds edges, not a size: 200 to 1000 is 800 wide and 0 to 600 is 600 high,
        // so 4000 x 3000 is drawn at one fifth in both directions.
        te::zoom_subject s;
        s.is_photo = true;
        s.pixel_size = {4000, 3000};
        s.shown = shown_rect;
        return s;
    }
    bool zooming() const override { return zoom_on; }
    void set_zooming(bool on) override { zoom_on = on; }
    bool full_screen() const override { return false; }
    // Stores the offset exactly as given. Any limit a test sees in `zoom_offset` was therefore
    // applied by the view or its tool, not by this fake.
    void set_zoom_point(pix::pointi offset) override { zoom_offset = offset; }
    pix::pointi zoom_point() const override { return zoom_offset; }

    te::item_set shown;
    te::item_set selection;
    std::shared_ptr<te::drawable_item> focus;
    pix::recti shown_rect{200, 0, 1000, 600};
    pix::recti placed;
    std::vector<std::string> log;
    te::zoom_inset inset;
    bool zoom_on = false;
    pix::pointi zoom_offset;
    int drags = 0;
};

// Members are built in declaration order and destroyed in reverse, so the hosts must stay above
// `panel`, and `panel` above `view`, which are constructed from them.
struct viewer_world {
    viewer_world()
    {
        for (const char* name : {"a.jpg", "b.jpg", "c.mp4"})
            actions.shown.files.push_back(viewer_file(name));
        // Focus starts on the middle file, so a first step either way has a neighbour and does not
        // depend on wrap-around.
        actions.focus = actions.shown.files[1];
        // The actions must be set before activation, because laying out the view calls
        // `place_media` on them.
        view.set_actions(actions);
        view.activate({0, 0, 1200, 600});
    }
    viewer_fake_view host;
    viewer_fake_panel panel_host;
    te::media_control panel{host, panel_host};
    viewer_fake_actions actions;
    te::media_view view{host, panel};
};

TEST(MediaView, WheelStepsAnyPositiveDeltaBackAndZeroDoesNothing)
{
    viewer_world w;
    // The zero delta goes first, while the log is still empty, so any step it caused would show.
    w.view.on_mouse_wheel({10, 10}, 0, {});
    EXPECT_TRUE(w.actions.log.empty());
    // A delta of 1 moves one whole file back, b to a, and -120 then moves one file forward, a to
    // b. Only the sign decides the direction, and the size does not multiply the step.
    w.view.on_mouse_wheel({10, 10}, 1, {});
    EXPECT_EQ(w.actions.log.back(), "select a.jpg");
    w.view.on_mouse_wheel({10, 10}, -120, {});
    EXPECT_EQ(w.actions.log.back(), "select b.jpg");
}

TEST(MediaView, KeysStepAndStopTheSlideshowEnterPlaysOnlyWithoutModifiers)
{
    viewer_world w;
    EXPECT_TRUE(w.view.on_key_down(platform::vk::right, {}));
    // Comparing the whole log fixes the order as well: the selection comes first, then the
    // slideshow stops.
    EXPECT_EQ(w.actions.log, (std::vector<std::string>{"select c.mp4", "stop slideshow"}));
    EXPECT_TRUE(w.view.on_key_down(platform::vk::page_up, {}));
    // The first key left two entries, so index 2 is the first one that page up adds. It leads from
    // c.mp4 back to b.jpg.
    EXPECT_EQ(w.actions.log[2], "select b.jpg");
    // False means the view leaves the key unhandled, so it can be used elsewhere.
    EXPECT_FALSE(w.view.on_key_down(platform::vk::enter, {/*control=*/true, false, false}))
        << "the frame's accelerators see Ctrl+Enter";
    EXPECT_TRUE(w.view.on_key_down(platform::vk::enter, {}));
    EXPECT_EQ(w.actions.log.back(), "play");
    EXPECT_FALSE(w.view.on_key_down('A', {}));
}

TEST(MediaView, ControlWheelZoomsInAroundThePointerAndOut)
{
    viewer_world w;
    // The photo (4000 x 3000) is drawn at (200, 0)-(1000, 600): 1/5 scale.
    w.view.on_mouse_wheel({600, 300}, 60, {/*control=*/true, false, false});
    // The view's own flag and the state kept by the actions are checked separately, as zooming has
    // to set both and the wheel the other way has to clear both.
    EXPECT_TRUE(w.view.wheel_zoomed());
    EXPECT_TRUE(w.actions.zoom_on);
    // The pointer is at the middle of the drawn picture, ((200 + 1000) / 2, (0 + 600) / 2) = (600,
    // 300), so full size needs no offset.
    EXPECT_EQ(w.actions.zoom_offset, (pix::pointi{0, 0})) << "the centre stays the centre";
    // A press on the picture now pans it, by the pointer's movement.
    te::view_tool* tool = w.view.tool_at({600, 300});
    ASSERT_NE(tool, nullptr);
    tool->begin({600, 300}, {});
    tool->drag({650, 280});
    // The offset is the pointer's movement since the press: 650 - 600 = 50 and 280 - 300 = -20.
    EXPECT_EQ(w.actions.zoom_offset, (pix::pointi{50, -20}));
    tool->drag({600 + 5000, 300 - 5000});
    // At full size the picture overhangs the 1200 x 600 view by 2800 and 2400 pixels. Half of that
    // on each side limits the offset to 1400 and 1200, with the sign of the movement kept.
    EXPECT_EQ(w.actions.zoom_offset, (pix::pointi{1400, -1200})) << "within half the overhang each way";
    tool->end({600 + 5000, 300 - 5000}, {});
    EXPECT_EQ(w.actions.drags, 0);

    w.view.on_mouse_wheel({600, 300}, -60, {/*control=*/true, false, false});
    EXPECT_FALSE(w.view.wheel_zoomed());
    EXPECT_FALSE(w.actions.zoom_on);
}

TEST(MediaView, ZoomPointArithmetic)
{
    // The arguments are the wanted offset, the picture size and the view size. Where the picture
    // is smaller than the view there is no overhang, so that axis is forced to 0.
    EXPECT_EQ(te::clamp_zoom_point({5000, -5000}, {400, 200}, {800, 600}), (pix::pointi{0, 0}))
        << "a picture smaller than the view stays centred";
    // The limits are (1800 - 800) / 2 = 500 and (1000 - 600) / 2 = 200, applied to each axis on
    // its own.
    EXPECT_EQ(te::clamp_zoom_point({5000, -5000}, {1800, 1000}, {800, 600}), (pix::pointi{500, -200}));
    // The picture pixel under the pointer stays under it at full size:
    // x 400 of the fitted picture at (200, 0)-(1000, 600) is pixel 1000.
    const pix::pointi at = te::zoom_point_at({400, 300}, {200, 0, 1000, 600}, {4000, 3000}, {1200, 600});
    // View centre plus offset minus half the picture width is the picture's left edge. An offset
    // of 800 puts it at 600 + 800 - 2000 = -600, so pixel 1000 lands at 400.
    EXPECT_EQ(1200 / 2 + at.x - 4000 / 2 + 1000, 400);
    // At the fitted picture's left edge the picture's edge goes to the
    // view's edge, never leaving a gap.
    const pix::pointi edge = te::zoom_point_at({200, 300}, {200, 0, 1000, 600}, {4000, 3000}, {1200, 600});
    // Keeping pixel 0 under x 200 would take an offset of 1600, beyond the limit of 1400. The
    // clamped value puts the left edge at 600 + 1400 - 2000 = 0.
    EXPECT_EQ(1200 / 2 + edge.x - 4000 / 2, 0);
}

TEST(MediaView, LaysTheWholeViewOutForThePicturesAndAsksNoBar)
{
    viewer_world w;
    // From a view of (0, 0)-(1200, 600) the media gets 8 pixels of margin at the left, top and
    // bottom but 4 at the right.
    EXPECT_EQ(w.actions.placed, (pix::recti{8, 8, 1196, 592}));
    EXPECT_EQ(w.view.context_menu_id({5, 5}), 40002);
    // The same point gives a pan tool once the wheel has zoomed in, so the answer depends on the
    // zoom state and not only on the position.
    EXPECT_EQ(w.view.tool_at({600, 300}), nullptr) << "nothing to zoom, click or scrub there";
    w.view.on_xbutton_up(1, {});
    // The side button goes through `browse`, which logs "back", and not through `select` as the
    // wheel and the keys do.
    EXPECT_EQ(w.actions.log.back(), "back");
}

}  // namespace
