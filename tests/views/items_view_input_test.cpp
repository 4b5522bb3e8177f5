// tests/views/items_view_input_test.cpp: the thumbnail grid as the active view:
// which tool a press starts, the keys that move the focus, the wheel, Enter,
// the border and strip tools, what a drag of the selection hands the
// desktop, and what files and pictures dragged onto the grid would do and
// do. Laid out headless on fixed metrics; the browsing state is a
// recording fake.
#include "views/items_view.h"
#include "views/items_tooltip.h"
#include "views/view_tooltip.h"
#include "views/zoom_inset.h"

#include "catalogue/folder_item.h"
#include "catalogue/item_loader.h"
#include "catalogue/item_set.h"
#include "foundation/job_counters.h"
#include "items_fixtures.h"
#include "foundation/arithmetic.h"
#include "media/jpeg_encoder.h"
#include "views/items_actions.h"
#include "views/items_source.h"
#include "render/canvas.h"
#include "support/temp_folder.h"
#include "ui/control_base.h"
#include "ui/file_mime_data.h"
#include "ui/window_pos.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

namespace {

// The browsing state as the grid sees it, with a plain click rule.
class fake_state final : public te::items_source_i, public te::items_actions_i {
public:
    // items_source_i
    std::span<const std::shared_ptr<te::item_break>> groups() const override { return groups_list; }
    bool has_items() const override { return !shown.folders.empty() || !shown.files.empty(); }
    std::shared_ptr<te::drawable_item> focused_item() const override { return focus; }
    te::sort_order order() const override { return te::sort_order::standard; }
    bool searching() const override { return false; }
    bool answered() const override { return true; }

    // items_actions_i
    const te::item_set& shown_items() const override { return shown; }
    const te::item_set& selected_items() const override { return selection; }
    std::shared_ptr<te::drawable_item> displayed_item() const override { return displayed; }
    // A plain select leaves just this item selected, toggle flips its flag, and extend adds this
    // one item to the rest without filling in a range. The focus moves to the item in each case,
    // even when a toggle has just deselected it.
    void select(const std::shared_ptr<te::drawable_item>& item, bool toggle, bool extend) override
    {
        // The line is written before any state changes. Tests compare it word for word, as in
        // "select p2.jpg toggle", so a change of wording or spacing here breaks them.
        log.push_back(std::string("select ") + item->name.c_str() + (toggle ? " toggle" : "") +
                      (extend ? " extend" : ""));
        if (!toggle && !extend)
            for (const auto& i : shown.items())
                i->selected = false;
        item->selected = toggle ? !item->selected : true;
        focus = item;
        // The selection is rebuilt from the items' flags instead of being edited, so it comes out
        // folders first, then files, each in shown order whatever the order of the clicks. An item
        // missing from `shown` gets its flag set but does not enter the selection.
        selection = {};
        for (const auto& f : shown.folders)
            if (f->selected)
                selection.folders.push_back(f);
        for (const auto& f : shown.files)
            if (f->selected)
                selection.files.push_back(f);
    }
    // Logs the count and nothing else: flags, selection and focus stay as they were, so a test
    // can't read the result of selecting a group from them.
    void select_items(const std::vector<std::shared_ptr<te::drawable_item>>& items) override
    {
        log.push_back("select group of " + std::to_string(items.size()));
    }
    // Walks the files alone and wraps round at both ends; a folder is not returned.
    std::shared_ptr<te::drawable_item> next_item(const te::drawable_item* from, bool forward) const override
    {
        const auto& files = shown.files;
        if (files.empty())
            return nullptr;
        // Going back adds size - 1 rather than subtracting 1, which would wrap below zero on an
        // unsigned index. With 8 files, back from index 0 gives (0 + 7) % 8 = 7, and forward from
        // index 7 gives 8 % 8 = 0.
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i].get() == from)
                return files[(i + (forward ? 1 : files.size() - 1)) % files.size()];
        // Reached when `from` is null or is not among the files, a folder for instance: start at
        // the near end for the direction.
        return forward ? files.front() : files.back();
    }
    // Counted apart from the log, so tests that compare the whole log need not list it.
    void stop_slideshow() override { ++slideshow_stops; }
    void open(te::drawable_item& item) override { log.push_back(std::string("open ") + item.name.c_str()); }
    void toggle_play() override { log.push_back("play"); }
    void stop_playing() override { log.push_back("stop"); }
    bool playing() const override { return plays; }
    // Keeps the area the view offers for the media, which a test reads back, and answers with no
    // rectangles.
    std::vector<pix::recti> place_media(const pix::recti& content, pix::sizei) override
    {
        media_area = content;
        return {};
    }
    void render_media(render::canvas&) override {}
    pix::recti media_rect() const override { return shown_rect; }
    void preview_hover(const std::shared_ptr<te::drawable_item>& item, int offset, int width) override
    {
        log.push_back(std::string("preview ") + item->name.c_str() + " " + std::to_string(offset) + "/" +
                      std::to_string(width));
    }
    void release_preview_decoder() override { log.push_back("release preview"); }
    bool browse(bool forward) override
    {
        log.push_back(forward ? "forward" : "back");
        return true;
    }
    te::items_view_settings items_settings() const override { return stored; }
    // Logs the values but leaves `stored` alone. A view that refreshes afterwards reads the old
    // settings again unless the test has changed `stored` itself.
    void store_items_settings(int items_scale, int item_splitter) override
    {
        log.push_back("store " + std::to_string(items_scale) + " " + std::to_string(item_splitter));
    }
    // A running sum: a tool adds 1 when its drag begins and takes it off when the drag ends or is
    // cancelled, so tests expect 1 during a drag and 0 after it.
    void count_tool_drag(int delta) override { drags += delta; }
    // Null without a shown photo, so the one flag `photo_shown` switches both the inset and the
    // subject's `is_photo`.
    te::zoom_inset* zoom() override { return photo_shown ? &inset : nullptr; }
    te::zoom_subject zoomed_photo() const override
    {
        te::zoom_subject s;
        s.is_photo = photo_shown;
        s.pixel_size = {4000, 3000};
        return s;
    }
    bool zooming() const override { return zoom_on; }
    void set_zooming(bool on) override
    {
        zoom_on = on;
        log.push_back(on ? "zoom on" : "zoom off");
    }
    bool full_screen() const override { return false; }
    void set_zoom_point(pix::pointi offset) override { zoom_offset = offset; }
    pix::pointi zoom_point() const override { return zoom_offset; }
    // Takes over the data and keeps it until the next drag, so a test can look at it after the
    // tool is done. It returns at once with a copy, as if the drop had already happened.
    int drag_out(std::unique_ptr<QMimeData> data, int effects) override
    {
        dragged = std::move(data);
        drag_effects = effects;
        log.push_back("drag");
        return te::drop_copy;
    }

    bool search_names_folders() const override { return names_folders; }
    // The folder is logged in quotes so that an empty one, which stands for the listed folder,
    // still shows as ''. Returning the effect unchanged lets a test see which one the view settled
    // on.
    int drop_files(const QMimeData& data, const std::string& folder, int effect) override
    {
        log.push_back("drop files " + std::to_string(data.urls().size()) + " into '" + folder + "' effect " +
                      std::to_string(effect));
        return effect;
    }
    bool drop_picture(const QMimeData&) override
    {
        log.push_back("drop picture");
        return true;
    }
    // Reads the first URL without a check, so the data must hold at least one.
    void show_dropped_file(const QMimeData& data) override
    {
        log.push_back("show " + data.urls().front().toLocalFile().toStdString());
    }

    // groups() hands out a span into this vector, and adding or erasing a group can leave an
    // earlier span dangling. Tests that change it therefore call items_changed() before they go on
    // using the view.
    std::vector<std::shared_ptr<te::item_break>> groups_list;
    bool names_folders = true;
    te::items_view_settings stored;
    // Kept apart from `groups_list`, though both describe the same items. A test that adds or
    // removes an item has to change both, or the keys and the layout would disagree about what is
    // there.
    te::item_set shown;
    te::item_set selection;
    std::shared_ptr<te::drawable_item> focus;
    std::shared_ptr<te::drawable_item> displayed;
    std::vector<std::string> log;
    int slideshow_stops = 0;
    int drags = 0;
    bool photo_shown = false;
    te::zoom_inset inset;
    bool zoom_on = false;
    pix::pointi zoom_offset;
    std::unique_ptr<QMimeData> dragged;
    int drag_effects = 0;
    bool plays = false;
    pix::recti media_area;
    pix::recti shown_rect;
};

// Remembers where the side panel's fade was last aimed; animations off, so
// places jump to their cells.
class panel_host final : public te::null_view_host {
public:
    // Starts at -1, a value no test expects, so that a fade aimed at 0 can be told from one that
    // was not aimed at all.
    int panel_target = -1;
    bool animates() const override { return false; }
    void aim_fade(te::view_fade which, int target) override
    {
        if (which == te::view_fade::panel)
            panel_target = target;
    }
};

// Sets up a 1000 x 600 view with the border in the middle: the side panel takes x 0 to 500 and the
// grid the rest. Group 0 holds the one folder and group 1 the photos p0.jpg to p7.jpg. Nothing is
// focused, selected or displayed at the start.
class ItemsViewInput : public testing::Test {
protected:
    ItemsViewInput()
    {
        te::listed_folder record;
        record.folder = te::folder_path("/pictures/Trip");
        m_folder = std::make_shared<te::folder_item>(record);
        // The group is made empty and the folder linked to it by hand in both directions: the
        // folder points at its group, and the group lists the folder.
        auto folders = m_groups.group({}, te::display_thumbnails, "Folders");
        m_folder->group = folders;
        folders->items.push_back(m_folder);
        // Two rows of photos (8 photos of 4:3 at the default size), then a video.
        auto photos = items_test::items(8, 400, 300);
        // The order of the groups counts: Home goes to the folder in the first group and End to
        // the last photo in the second.
        m_state.groups_list = {folders, m_groups.group(photos, te::display_thumbnails, "Photos")};
        m_state.shown.folders = {m_folder};
        m_state.shown.files.assign(photos.begin(), photos.end());
        // The actions come before activation because the view takes its settings from them at the
        // start, and activating lays the items out with those settings.
        m_view.set_actions(m_state);
        m_view.activate({0, 0, 1000, 600});
    }

    // The index is not checked. It counts files alone, so the folder has no number here.
    const std::shared_ptr<te::file_item>& photo(int i) const { return m_state.shown.files[i]; }

    // The view point at the centre of an item's place.
    pix::pointi centre(const te::drawable_item& item) const
    {
        const pix::recti r = item.place.rounded();
        // Places are in content coordinates and only the height scrolls, so the scroll offset
        // comes off y. The point goes stale with the next scroll or layout and has to be asked for
        // again.
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2 - m_view.grid().scroll_y()};
    }

    items_test::fixed_metrics m_metrics;
    items_test::group_maker m_groups;
    te::null_thumbnail_requests m_thumbs;
    panel_host m_host;
    fake_state m_state;
    std::shared_ptr<te::folder_item> m_folder;
    // Declared last because it is built from references to the members above: they must exist
    // before it and outlive it. Moving it up would hand the view objects that are not yet
    // constructed.
    te::items_view m_view{m_host, m_state, m_metrics, m_thumbs};
};

TEST_F(ItemsViewInput, LaysItemsOutWhereTheyAreHit)
{
    // The splitter is stored in ten-thousandths of the view's width: the default 5000 of 1000
    // pixels gives 500. Many points in the tests below rely on this border.
    ASSERT_EQ(m_view.split(), 500);
    for (int i = 0; i < 8; ++i) {
        const pix::recti r = photo(i)->place.rounded();
        EXPECT_FALSE(r.is_empty()) << i;
        // centre() takes the scroll offset off and content_point() puts it back, so this checks
        // the round trip as well as the hit test.
        EXPECT_EQ(m_view.item_at(m_view.content_point(centre(*photo(i)))), photo(i)) << i;
    }
    EXPECT_LT(photo(0)->place.rounded().top, photo(7)->place.rounded().top) << "more than one row";
}

TEST_F(ItemsViewInput, ItemsTouchedSinceTheLayoutAreLaidOutOnTheNextTimerTick)
{
    const int landscape_width = photo(0)->place.rounded().width();
    // What a thumbnail load does on the user-interface thread: a portrait
    // picture, then the properties (which touch the group).
    photo(0)->set_thumbnail(items_test::item("q.jpg", 300, 400)->thumbnail, 1);
    // The properties are the ones it already has. The call matters, not the values, since it marks
    // the group as touched and so makes the next tick lay it out.
    photo(0)->set_properties(photo(0)->properties);
    EXPECT_EQ(photo(0)->place.rounded().width(), landscape_width) << "no layout yet";

    m_view.on_timer();
    EXPECT_LT(photo(0)->place.rounded().width(), landscape_width) << "the cell follows the portrait picture";
    const pix::recti laid_out = photo(0)->place.rounded();
    m_view.on_timer();
    // A second tick with nothing touched in between must leave the place as it is.
    EXPECT_EQ(photo(0)->place.rounded(), laid_out);
}

TEST_F(ItemsViewInput, PressesNearTheBorderOrOnTheStripTakeThoseTools)
{
    // A press 4 pixels right of the border, over the grid's first column.
    const te::view_tool* near_border = m_view.tool_at({504, centre(*photo(0)).y});
    // The cast gives null both for another tool and for no tool, so comparing with null checks
    // that there is a tool and that it is the right one.
    EXPECT_NE(dynamic_cast<const te::items_splitter_tool*>(near_border), nullptr);
    // With the border at 500, the points 495 and 504 still take the splitter while 506 already
    // belongs to the grid.
    EXPECT_NE(dynamic_cast<const te::items_splitter_tool*>(m_view.tool_at({495, 300})), nullptr);
    EXPECT_NE(dynamic_cast<const te::items_drag_tool*>(m_view.tool_at({506, centre(*photo(0)).y})), nullptr);

    ui::window_pos moves(0, 0);
    // Tall enough for all the rows, so that the strip is tested without anything to scroll.
    m_view.on_resize({}, moves, {0, 0, 1000, 3000});
    ASSERT_FALSE(m_view.in_scroll_area({700, 300})) << "the content fits";
    EXPECT_NE(dynamic_cast<const te::items_scroll_tool*>(m_view.tool_at({980, 300})), nullptr)
        << "the rightmost 20 pixels scroll even when nothing does";
    // One pixel left of the strip, which starts at 1000 - 20 = 980, the grid's own tool takes
    // over.
    EXPECT_NE(dynamic_cast<const te::items_drag_tool*>(m_view.tool_at({979, 2990})), nullptr);
    EXPECT_EQ(m_view.tool_at({100, 300}), nullptr) << "the side panel has no tool here";
}

TEST_F(ItemsViewInput, HoverEnlargesItemsButNeverOnAHeaderBand)
{
    m_view.on_mouse_move(centre(*photo(1)), {});
    EXPECT_EQ(m_view.hover_item(), photo(1));
    const pix::recti band = m_view.grid().groups()[1].header_text;
    // The band is in content coordinates. It can serve as a view point here because the grid has
    // not been scrolled.
    m_view.on_mouse_move({(band.left + band.right) / 2, (band.top + band.bottom) / 2}, {});
    EXPECT_EQ(m_view.hover_item(), nullptr) << "the pointer is on the header";
    EXPECT_EQ(m_view.hovered_group(), m_state.groups_list[1]) << "its band is lit";
    m_view.on_mouse_move(centre(*photo(1)), {});
    EXPECT_EQ(m_view.hovered_group(), nullptr) << "an item: no band lit";
    // Five pixels right of the border still counts as the border, even at the height of a photo.
    m_view.on_mouse_move({505, centre(*photo(1)).y}, {});
    EXPECT_EQ(m_view.hover_item(), nullptr) << "the border takes the pointer";
    m_view.on_mouse_move(centre(*photo(1)), {});
    m_view.on_mouse_leave();
    EXPECT_EQ(m_view.hover_item(), nullptr) << "leaving the window shrinks the item back";
    EXPECT_EQ(m_view.hovered_group(), nullptr);
}

TEST_F(ItemsViewInput, AfterAKeyScrollTheHoverFollowsWhatIsUnderThePointer)
{
    ui::window_pos moves(0, 0);
    // At 300 pixels the two rows no longer fit, which gives End something to scroll.
    m_view.on_resize({}, moves, {0, 0, 1000, 300});
    ASSERT_TRUE(m_view.grid().needs_scroll());
    // Taken once, before the scroll, and used unchanged afterwards: the pointer stays still while
    // the content moves under it.
    const pix::pointi pointer = centre(*photo(1));
    m_view.on_mouse_move(pointer, {});
    ASSERT_EQ(m_view.hover_item(), photo(1));

    EXPECT_TRUE(m_view.on_key_down(35, {}));  // End scrolls the last item into view
    ASSERT_GT(m_view.grid().scroll_y(), 0);
    EXPECT_NE(m_view.hover_item(), photo(1)) << "the photo moved away from the pointer";
    // Chosen by the view itself after the scroll, with no mouse event. The real move to the same
    // point below must find the same item, otherwise the two ways of hovering have drifted apart.
    const std::shared_ptr<te::drawable_item> after_scroll = m_view.hover_item();
    m_view.on_mouse_move(pointer, {});
    EXPECT_EQ(m_view.hover_item(), after_scroll) << "the item under the pointer now, or none";

    // Leaving makes the view forget the pointer. Without that, the scroll back to the top would
    // bring photo 1 under the old position and light it again.
    m_view.on_mouse_leave();
    m_view.scroll_to(0);
    EXPECT_EQ(m_view.hover_item(), nullptr) << "a pointer outside the view hovers nothing";
}

TEST_F(ItemsViewInput, UpFromTheFirstRowFallsBackToThePreviousItem)
{
    m_state.select(photo(1), false, false);
    m_state.log.clear();
    // Key 38 is Up. The expected photo is what the fake's next_item() gives going back from index
    // 1: (1 + 7) % 8 = 0.
    EXPECT_TRUE(m_view.on_key_down(38, {}));
    EXPECT_EQ(m_state.focus, photo(0)) << "nothing above the first row: the previous media item";

    const auto& second_row = photo(7);
    // Makes sure the photo really lies below the first row; in a single row, Up would take the
    // fallback tested above instead.
    ASSERT_GT(second_row->place.rounded().top, photo(1)->place.rounded().bottom);
    m_state.select(second_row, false, false);
    // The key state lists Control first, then Shift, so this is Shift alone.
    EXPECT_TRUE(m_view.on_key_down(38, {false, true}));
    EXPECT_LT(m_state.focus->place.rounded().bottom, second_row->place.rounded().top) << "found in the row above";
    EXPECT_EQ(m_state.log.back().find("extend") != std::string::npos, true) << "Shift extends";
}

TEST_F(ItemsViewInput, ANewListFocusesTheShownItemWhenNothingHasTheFocus)
{
    ui::window_pos moves(0, 0);
    m_view.on_resize({}, moves, {0, 0, 1000, 300});
    ASSERT_TRUE(m_view.grid().needs_scroll());
    m_state.displayed = m_folder;  // at the top of the list
    m_view.scroll_to(100);
    // With reset_scroll false the list counts as the same one: no item is selected, although
    // nothing has the focus and a displayed item is at hand.
    m_view.items_changed(/*reset_scroll=*/false);
    EXPECT_TRUE(m_state.log.empty()) << "the same list again: the selection stays";
    EXPECT_EQ(m_view.grid().scroll_y(), 100);

    m_view.items_changed(/*reset_scroll=*/true);
    EXPECT_EQ(m_state.log, (std::vector<std::string>{"select Trip"}));
    EXPECT_EQ(m_state.focus, m_folder);
    EXPECT_EQ(m_view.grid().scroll_y(), 0) << "another list starts at the top";

    m_state.log.clear();
    // Set directly rather than through select(), which would write to the log that is checked for
    // being empty.
    m_state.focus = photo(7);
    m_view.items_changed(/*reset_scroll=*/true);
    EXPECT_TRUE(m_state.log.empty()) << "a focused item keeps the focus";
    EXPECT_GT(m_view.grid().scroll_y(), 0) << "and is scrolled into view";
}

TEST_F(ItemsViewInput, ArrowsHomeEndAndOtherKeys)
{
    m_state.select(photo(2), false, false);
    EXPECT_TRUE(m_view.on_key_down(39, {}));
    EXPECT_EQ(m_state.focus, photo(3));
    // Control with Left moves the focus back to photo 2 and toggles it, where a plain arrow would
    // select it alone.
    EXPECT_TRUE(m_view.on_key_down(37, {true, false}));
    EXPECT_EQ(m_state.log.back(), "select p2.jpg toggle");
    EXPECT_TRUE(m_view.on_key_down(35, {}));
    EXPECT_EQ(m_state.focus, photo(7)) << "End: the last item of the last group";
    EXPECT_TRUE(m_view.on_key_down(36, {}));
    EXPECT_EQ(m_state.focus, m_folder) << "Home: the first item of the first group";
    // Key 65 is the letter A. The false result tells the caller that the grid did not take the
    // key.
    EXPECT_FALSE(m_view.on_key_down(65, {}));
}

TEST_F(ItemsViewInput, AltArrowsBrowseInsteadOfMovingTheFocus)
{
    m_state.select(photo(2), false, false);
    m_state.log.clear();
    te::key_state alt;
    alt.alt = true;
    EXPECT_TRUE(m_view.on_key_down(37, alt));
    EXPECT_TRUE(m_view.on_key_down(39, alt));
    // Alt claims just Left and Right. Home with Alt must be refused, not treated as a plain Home,
    // which would move the focus.
    EXPECT_FALSE(m_view.on_key_down(36, alt)) << "Alt+Home is not the grid's";
    EXPECT_EQ(m_state.log, (std::vector<std::string>{"back", "forward"}));
    EXPECT_EQ(m_state.focus, photo(2));
}

TEST_F(ItemsViewInput, HomeShowsTheFirstGroupFromItsHeading)
{
    ui::window_pos moves(0, 0);
    m_view.on_resize({}, moves, {0, 0, 1000, 200});
    // The folder group first; Home from the end of the photos.
    m_state.groups_list.erase(m_state.groups_list.begin());
    // The folder's group was erased from the groups above, so the folder has to leave the shown
    // items too.
    m_state.shown.folders.clear();
    m_view.items_changed(/*reset_scroll=*/false);
    EXPECT_TRUE(m_view.on_key_down(35, {}));
    ASSERT_GT(m_view.grid().scroll_y(), 0);
    EXPECT_TRUE(m_view.on_key_down(36, {}));
    EXPECT_EQ(m_state.focus, photo(0));
    // The first photo lies below its group's heading, so scrolling just far enough to show the
    // photo would stop short of 0 and cut the heading off.
    EXPECT_EQ(m_view.grid().scroll_y(), 0) << "the heading above the first item shows";
}

TEST_F(ItemsViewInput, SettingsComeFromTheActionsAtTheStartAndOnRefresh)
{
    // A second view, because the fixture's own was activated before the stored settings could be
    // changed.
    te::items_view view{m_host, m_state, m_metrics, m_thumbs};
    m_state.stored.items_scale = 2;
    m_state.stored.item_splitter = 3000;
    m_state.stored.markers.highlight_large = false;
    view.set_actions(m_state);
    view.activate({0, 0, 1000, 600});
    EXPECT_EQ(view.settings().items_scale, 2);
    EXPECT_EQ(view.grid().last_inputs().item_splitter, 3000);
    EXPECT_FALSE(view.settings().markers.highlight_large);

    // The view keeps the settings it read, so a change in the store has no effect until refresh()
    // reads them again.
    m_state.stored.items_scale = 6;  // changed elsewhere
    view.refresh();
    EXPECT_EQ(view.grid().last_inputs().items_scale, 6);
}

TEST_F(ItemsViewInput, ControlWheelStepsTheSizeWithinZeroToSeven)
{
    te::items_view_settings settings = m_view.settings();
    settings.items_scale = 7;
    m_view.set_settings(settings);
    // Already at the largest size, so a step up is cut off and must not reach the store either.
    m_view.on_mouse_wheel({700, 300}, 60, {true, false});
    EXPECT_EQ(m_view.settings().items_scale, 7);
    EXPECT_TRUE(m_state.log.empty()) << "nothing stored when nothing changed";

    m_view.on_mouse_wheel({700, 300}, -60, {true, false});
    EXPECT_EQ(m_view.settings().items_scale, 6);
    // Each wheel event moves one step. From 6, six of the nine reach 0 and the other three have
    // nowhere to go.
    for (int i = 0; i < 9; ++i)
        m_view.on_mouse_wheel({700, 300}, -60, {true, false});
    EXPECT_EQ(m_view.settings().items_scale, 0);
    // The splitter's share is stored along with the size, here still at its default of 5000.
    EXPECT_EQ(m_state.log.back(), "store 0 5000");
}

TEST_F(ItemsViewInput, EnterOpensAFolderAndPlaysMedia)
{
    m_state.focus = m_folder;
    EXPECT_TRUE(m_view.on_key_down(13, {}));
    EXPECT_EQ(m_state.log, (std::vector<std::string>{"select Trip", "open Trip"})) << "selected first, then opened";

    m_state.log.clear();
    m_state.focus = photo(0);
    EXPECT_TRUE(m_view.on_key_down(13, {}));
    // The modifier is Control. The false result and the single "play" in the log show that it
    // neither plays nor counts as handled.
    EXPECT_FALSE(m_view.on_key_down(13, {true, false})) << "Enter with a modifier is not taken";
    EXPECT_EQ(m_state.log, (std::vector<std::string>{"play"}));
}

TEST_F(ItemsViewInput, ExtraButtonsBrowseAndDoubleClickOpens)
{
    m_view.on_xbutton_up(1, {});
    m_view.on_xbutton_up(2, {});
    m_view.on_double_click(centre(*photo(4)), {});
    // Compared before the context menu calls, since asking for a menu over an item selects it and
    // would add to the log.
    EXPECT_EQ(m_state.log, (std::vector<std::string>{"back", "forward", "select p4.jpg", "open p4.jpg"}));
    EXPECT_EQ(m_view.context_menu_id({100, 100}), 40002);
    EXPECT_EQ(m_view.context_menu_id(centre(*photo(2))), 179);
    EXPECT_TRUE(photo(2)->selected) << "the item under a context menu is selected";
}

TEST_F(ItemsViewInput, ReleaseOnThePressedItemSelectsWithThePressModifiers)
{
    te::view_tool* tool = m_view.tool_at(centre(*photo(3)));
    ASSERT_NE(dynamic_cast<te::items_drag_tool*>(tool), nullptr);
    // Control is held at the press but not at the release below. The toggle in the log shows that
    // the press decides.
    tool->begin(centre(*photo(3)), {true, false});
    tool->drag({centre(*photo(3)).x + 2, centre(*photo(3)).y});  // within the item: no drag
    tool->end(centre(*photo(3)), {});
    EXPECT_EQ(m_state.log, (std::vector<std::string>{"select p3.jpg toggle"}));
    // Press, small move and release together stop the slideshow once, not once per event.
    EXPECT_EQ(m_state.slideshow_stops, 1);
}

TEST_F(ItemsViewInput, LeavingThePressedItemDragsTheSelectionAsFiles)
{
    m_state.select(photo(0), false, false);
    m_state.log.clear();
    te::view_tool* tool = m_view.tool_at(centre(*photo(2)));
    tool->begin(centre(*photo(2)), {false, true});
    // The pointer is now outside the pressed photo's place, which is what turns the press into a
    // drag; a move within the photo, as in the test above, does not.
    tool->drag(centre(*photo(5)));
    tool->drag(centre(*photo(6)));  // the drag ran already
    tool->end(centre(*photo(6)), {});
    EXPECT_EQ(m_state.log, (std::vector<std::string>{"select p2.jpg extend", "drag"}))
        << "the pressed item joins the selection first; a release after a drag selects nothing";
    ASSERT_NE(m_state.dragged, nullptr);
    EXPECT_EQ(m_state.drag_effects, te::drop_copy | te::drop_move | te::drop_link);
    // The files come in shown order, photo 0 before photo 2, because the selection is rebuilt that
    // way, not because photo 0 was selected first.
    const QList<QUrl> urls = m_state.dragged->urls();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), "/pictures/p0.jpg");
    EXPECT_EQ(urls[1].toLocalFile().toStdString(), "/pictures/p2.jpg");
    // File managers read this format to tell a copy from a cut: its first line names the operation
    // and the files follow.
    EXPECT_TRUE(m_state.dragged->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\n"));
    EXPECT_FALSE(m_state.dragged->hasFormat(QStringLiteral("image/png"))) << "no photo shown";
    EXPECT_TRUE(static_cast<te::items_drag_tool*>(tool)->dropped());
}

TEST_F(ItemsViewInput, DragOffersTheShownPhotoAsAPicture)
{
    // The displayed photo differs from the pressed one on purpose: the picture offered goes with
    // the display, while the file offered is the pressed item.
    m_state.displayed = photo(5);
    te::view_tool* tool = m_view.tool_at(centre(*photo(2)));
    tool->begin(centre(*photo(2)), {});
    tool->drag(centre(*photo(5)));
    ASSERT_NE(m_state.dragged, nullptr);
    EXPECT_TRUE(m_state.dragged->hasFormat(QStringLiteral("image/png")));
    EXPECT_EQ(m_state.dragged->urls().size(), 1) << "the pressed item, selected plainly";
    tool->end(centre(*photo(5)), {});
}

TEST_F(ItemsViewInput, SplitterKeepsItsDistanceAndCancelPutsItBack)
{
    te::view_tool* tool = m_view.tool_at({500, 300});
    ASSERT_NE(dynamic_cast<te::items_splitter_tool*>(tool), nullptr);
    tool->begin({500, 300}, {});
    EXPECT_EQ(m_state.drags, 1);
    // The border stops 96 pixels from either side: at 96 here, and at 1000 - 96 = 904 when pulled
    // to the right.
    tool->drag({20, 300});
    EXPECT_EQ(m_view.split(), 96);
    // 96 of 1000 pixels is 960 ten-thousandths, the form in which the splitter is kept.
    EXPECT_EQ(m_view.settings().item_splitter, 960);
    tool->drag({990, 300});
    EXPECT_EQ(m_view.split(), 904);
    // Goes back to where the border was at the press, not to the last valid position, and gives up
    // the count taken by begin().
    tool->cancel();
    EXPECT_EQ(m_view.split(), 500);
    EXPECT_EQ(m_state.drags, 0);

    // Taken after the cancelled drag, so that whatever it logged does not count against the drag
    // that follows.
    const std::size_t stored = m_state.log.size();
    tool->begin({500, 300}, {});
    tool->end({500, 300}, {});
    EXPECT_EQ(m_state.log.size(), stored) << "the border where it is: nothing stored";
    EXPECT_EQ(m_state.drags, 0);
}

TEST_F(ItemsViewInput, StripStandsForTheWholeRange)
{
    ui::window_pos moves(0, 0);
    m_view.on_resize({}, moves, {0, 0, 1000, 200});
    const int content = m_view.grid().content_height();
    ASSERT_GT(content, 200);
    te::view_tool* tool = m_view.tool_at({990, 0});
    ASSERT_NE(dynamic_cast<te::items_scroll_tool*>(tool), nullptr);
    // The press itself already scrolls: its height on the strip stands for a share of the scroll
    // range, whatever the position before it.
    tool->begin({990, 200}, {});
    EXPECT_EQ(m_view.grid().scroll_y(), content - 200) << "the strip's bottom is the end";
    tool->drag({990, 100});
    // Half the strip's height is half the range, rounded up at a half: a range of 501 would give
    // 251.
    EXPECT_EQ(m_view.grid().scroll_y(), (content - 200 + 1) / 2);
    tool->cancel();
    EXPECT_EQ(m_view.grid().scroll_y(), 0) << "a cancel puts the content back";
}

TEST_F(ItemsViewInput, HeaderBandTooltipOffersToSelectTheGroup)
{
    const pix::recti band = m_view.grid().groups()[1].header_text;
    te::view_tooltip tip;
    m_view.tooltip_at(tip, {(band.left + band.right) / 2, (band.top + band.bottom) / 2});
    ASSERT_EQ(tip.elements.entries.size(), 2u) << "the offer and the group's counts";
    EXPECT_EQ(tip.anchor, band);
    EXPECT_FALSE(tip.side);

    te::view_tooltip none;
    m_view.tooltip_at(none, centre(*photo(0)));
    EXPECT_TRUE(none.empty()) << "items have no tooltip of the grid's own";
}

TEST_F(ItemsViewInput, StripTooltipNamesTheGroupNearestOnTheStrip)
{
    // One title line against two, so the number of entries in the tooltip tells which group it
    // names.
    m_state.groups_list[0]->titles = {"Folders"};
    m_state.groups_list[1]->titles = {"Photos", "8 photos"};
    ui::window_pos moves(0, 0);
    m_view.on_resize({}, moves, {0, 0, 1000, 200});
    ASSERT_TRUE(m_view.grid().needs_scroll());
    const int content = m_view.grid().content_height();
    // The group's top in the content, scaled to the strip's 200 pixels. The division rounds down,
    // so the test points one pixel further to be inside the group's share.
    const int photos_top = m_view.grid().groups()[1].bounds.top * 200 / content;

    te::view_tooltip tip;
    m_view.tooltip_at(tip, {990, photos_top + 1});
    EXPECT_EQ(tip.elements.entries.size(), 2u) << "the photos group's two title lines";
    EXPECT_TRUE(tip.side);
    EXPECT_EQ(tip.width, 200);
    // The anchor spans the 24 pixels at the right edge and 16 pixels down from the pointer.
    EXPECT_EQ(tip.anchor, (pix::recti{976, photos_top + 1, 1000, photos_top + 17}));

    te::view_tooltip top;
    m_view.tooltip_at(top, {990, 0});
    EXPECT_EQ(top.elements.entries.size(), 1u) << "the folders group at the top";
}

// A grey JPEG of `w` x `h` pixels, a picture that decodes.
pix::image input_test_jpeg(int w, int h)
{
    // Four bytes per pixel, all alike. The cast comes first so that the whole product is worked
    // out in size_t and not in int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 0x60);
    pix::jpeg_encoder encoder;
    return pix::image(encoder.encode(w, h, w * 4, pixels.data(), 90));
}

// The strip's tooltip shows the picture of the item at the height the
// pointer stands for (the grid's first column there), else the first
// picture of the group it names, before the group's titles.
TEST_F(ItemsViewInput, StripTooltipShowsThePictureBesideThePointersHeight)
{
    m_state.groups_list[1]->titles = {"Photos"};
    ui::window_pos moves(0, 0);
    m_view.on_resize({}, moves, {0, 0, 1000, 200});
    ASSERT_TRUE(m_view.grid().needs_scroll());
    const int content = m_view.grid().content_height();
    // A column a little way into the grid that crosses the first photo of each row. The assertion
    // below checks this for the first row, since the layout could move it.
    const int beside = m_view.split() + 64;
    ASSERT_EQ(m_view.item_at({beside, photo(0)->place.rounded().top + 1}), photo(0));
    // item_at() takes content coordinates, so no scroll offset is needed. The 20 pixels must clear
    // the gap between the rows; if they fell into it, the null check below would stop the test.
    const auto second_row = std::dynamic_pointer_cast<te::file_item>(
        m_view.item_at({beside, photo(0)->place.rounded().bottom + 20}));
    ASSERT_NE(second_row, nullptr);
    ASSERT_NE(second_row, photo(0));
    // Pictures that decode: a wide one on the first photo, a tall one on
    // the first of the second row.
    photo(0)->set_thumbnail(input_test_jpeg(80, 40), 1);
    second_row->set_thumbnail(input_test_jpeg(30, 60), 1);
    // A pointer height on the strip whose content height meets `item` beside the border.
    const auto height_of = [&](const std::shared_ptr<te::file_item>& item) {
        // Tries the pointer heights from the top and returns the first whose height in the content
        // meets the item. With a content height of 700, for example, y = 100 stands for 350.
        for (int y = 0; y < 200; ++y)
            if (m_view.item_at({beside, te::mul_div(y, content, 200)}) == item)
                return y;
        ADD_FAILURE() << "no strip height stands for " << item->name.c_str();
        return 0;
    };
    // The picture's size as the balloon lays it out, and the texts after it.
    const auto picture_of = [&](int y) {
        te::view_tooltip tip;
        m_view.tooltip_at(tip, {990, y});
        pix::sizei size;
        std::vector<std::string> texts;
        // Sorts the entries by the kind of their view: a picture is measured within 200 x 200, a
        // text is collected. Other kinds are passed over.
        for (ui::ui_element& e : tip.elements.entries) {
            if (dynamic_cast<const ui::ui_element_surface_view*>(e.view.get()))
                size = e.view->measure(e, ui::measure_context{}, 200, 200);
            else if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(e.view.get()))
                texts.push_back(text->text());
        }
        EXPECT_EQ(texts, std::vector<std::string>{"Photos"});
        EXPECT_FALSE(tip.elements.entries.empty() ||
                     !dynamic_cast<const ui::ui_element_surface_view*>(tip.elements.entries[0].view.get()))
            << "the picture comes first";
        return size;
    };
    struct strip_case {
        const char* what;
        std::shared_ptr<te::file_item> pointed;
        pix::sizei picture;
    };
    // The 80 x 40 picture is scaled by 64 / 80 to 64 x 32. The 30 x 60 one is narrower than 64 and
    // keeps its size; it is not enlarged.
    const strip_case cases[] = {
        {"the first photo's own, at most 64 wide", photo(0), {64, 32}},
        {"the second row's own", second_row, {30, 60}},
    };
    for (const strip_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(picture_of(height_of(c.pointed)), c.picture);
    }
    // Beside an item without a picture: the group's first.
    const int y = height_of(second_row);
    // The strip height was worked out before the picture is taken away, so the pointer still
    // stands for the same item and just its picture is missing.
    second_row->set_thumbnail(pix::image(), 1);
    EXPECT_EQ(picture_of(y), (pix::sizei{64, 32}));
}

// Resting on the inset of a photo larger than the side panel tells how to
// zoom it; elsewhere, or without a photo to zoom, it does not.
TEST_F(ItemsViewInput, ZoomInsetTooltipTellsHowToZoom)
{
    // Worked out with the function for the inset's place, so the test follows a change of its
    // margins or size without new numbers.
    const pix::recti place = te::zoom_place({{1000, 600}, {0, 0, m_view.split(), 600}}, {4000, 3000});
    const auto hint_at = [&](pix::pointi p) {
        te::view_tooltip tip;
        m_view.tooltip_at(tip, p);
        std::vector<std::string> texts;
        for (ui::ui_element& e : tip.elements.entries)
            if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(e.view.get()))
                texts.push_back(text->text());
        // The first part is true when the hint is the one and only text; the tooltip comes along
        // so that its other fields can be checked.
        return std::pair{texts == std::vector<std::string>{te::zoom_hint_text}, tip};
    };
    EXPECT_FALSE(hint_at({place.left + 2, place.top + 2}).first) << "no photo shown";

    m_state.photo_shown = true;
    auto [hint, tip] = hint_at({place.left + 2, place.top + 2});
    ASSERT_TRUE(hint);
    ASSERT_EQ(tip.elements.entries.size(), 2u);
    const auto* icon = dynamic_cast<const ui::ui_element_icon_view*>(tip.elements.entries[0].view.get());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->icon(), 76);
    EXPECT_EQ(tip.anchor, place);
    EXPECT_EQ(tip.hot, place);
    // The right and bottom edges belong to the inset; one pixel further right, below, does not.
    EXPECT_TRUE(hint_at({place.right, place.bottom}).first) << "edges included";
    EXPECT_FALSE(hint_at({place.right + 1, place.top + 2}).first);
    EXPECT_FALSE(hint_at({m_view.split() + 10, place.top + 2}).first);
}

TEST_F(ItemsViewInput, IndexingBarFollowsTheIndexerAtTheTopOfTheSidePanel)
{
    te::job_counters jobs;
    te::indexing_progress progress;
    m_view.add_indexing_bar(jobs, progress);
    te::indexing_control& bar = *m_view.indexing_bar();
    // Adding the bar aims the fade at once: the host's -1 has become 0 before any timer tick.
    EXPECT_EQ(m_host.panel_target, 0) << "no indexing pass: the bar is hidden";

    jobs.indexing_count = 1;
    progress.folder_count = 3;
    progress.scan_total = 200;
    progress.scan_done = 84;
    // The bar is brought up to date on the timer, so changed counters show nothing until this
    // call. 84 of 200 scanned makes 42%.
    m_view.on_timer();
    EXPECT_EQ(bar.title(), "Indexing 3 folders (42%)");
    EXPECT_EQ(m_host.panel_target, 255);
    const pix::recti bounds = bar.bounds();
    EXPECT_EQ(bounds.left, 8);
    EXPECT_EQ(bounds.top, 8);
    // The bar fills the panel's width inside its margins, 8 on the left and 4 on the right, so it
    // ends at 496.
    EXPECT_EQ(bounds.right, m_view.split() - 4);
    EXPECT_GT(bounds.height(), 24);

    // "Please index later" is a button of the grid.
    const pix::recti link = bar.elements().entries[4].bounds;
    const pix::pointi on_link{(link.left + link.right) / 2, (link.top + link.bottom) / 2};
    te::view_tool* tool = m_view.tool_at(on_link);
    ASSERT_NE(dynamic_cast<te::items_button_tool*>(tool), nullptr);
    // A press and a release on the same point make a click.
    tool->begin(on_link, {});
    tool->end(on_link, {});
    EXPECT_TRUE(progress.index_later.load());

    jobs.indexing_count = 0;  // the pass stopped
    m_view.on_timer();
    EXPECT_EQ(m_host.panel_target, 0);
    EXPECT_EQ(m_view.tool_at(on_link), nullptr) << "a hidden bar takes no press";

    // A side panel without 201 pixels of room inside never shows the bar.
    jobs.indexing_count = 1;
    // The splitter at 2000 makes the panel 200 pixels wide, and less inside its margins. The bar
    // must stay hidden although the indexer counts as running again.
    te::items_view_settings narrow = m_view.settings();
    narrow.item_splitter = 2000;  // 200 of 1000 pixels
    m_view.set_settings(narrow);
    EXPECT_EQ(m_host.panel_target, 0);
}

TEST_F(ItemsViewInput, ZoomInsetShowsThePhotoAtFullSizeWhilePressed)
{
    m_state.photo_shown = true;
    // The side panel (0, 0, 500, 600): the inset of a 4000 x 3000 photo
    // is 125 x 94 at (8, 8).
    m_view.on_mouse_move({50, 50}, {});
    EXPECT_EQ(m_state.inset.fade().target, 150) << "hovered: shown";
    m_view.on_mouse_move({300, 300}, {});
    EXPECT_EQ(m_state.inset.fade().target, 32) << "left: only hinted";

    te::view_tool* tool = m_view.tool_at({70, 55});
    ASSERT_NE(dynamic_cast<te::items_zoom_tool*>(tool), nullptr);
    tool->begin({70, 55}, {});
    EXPECT_TRUE(m_state.zoom_on);
    EXPECT_EQ(m_state.inset.fade().target, 210);
    EXPECT_EQ(m_state.drags, 1);
    // While zooming the inset fits a quarter of the whole view: 150 x 113.
    const pix::recti r = static_cast<te::items_zoom_tool*>(tool)->inset();
    // The width is 600 / 4 = 150 and the height 150 * 3000 / 4000 = 112.5, rounded to 113. With
    // the margin of 8 that ends at 158 and 121.
    EXPECT_EQ(r, (pix::recti{8, 8, 158, 121}));
    tool->drag({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(m_state.zoom_offset, (pix::pointi{0, 0})) << "the inset's centre is the picture's";
    tool->drag({r.left, r.top});
    // The centre lies at (83, 64). Across, 75 pixels at 4000 / 150 make 2000; down, 56 pixels at
    // 3000 / 113 make 1486.7, rounded to 1487. Moving towards the top left gives a positive
    // offset.
    EXPECT_EQ(m_state.zoom_offset, (pix::pointi{2000, 1487})) << "its corner shows the picture's corner (113 rows for 3000)";
    tool->end({r.left, r.top}, {});
    EXPECT_FALSE(m_state.zoom_on);
    EXPECT_EQ(m_state.drags, 0);

    m_state.photo_shown = false;
    // The cast is null for any other tool as well, so this rules out the zoom tool without asking
    // that there be none.
    EXPECT_EQ(dynamic_cast<te::items_zoom_tool*>(m_view.tool_at({70, 55})), nullptr) << "nothing to zoom";
}

TEST_F(ItemsViewInput, PanScrollsTheGridOrZoomsFromTheSidePanel)
{
    ui::window_pos moves(0, 0);
    m_view.on_resize({}, moves, {0, 0, 1000, 200});
    m_view.on_pan_begin({700, 150});
    // A pan passes its start and its present point, not the last step, so the distance is 150 -
    // 100 = 50.
    m_view.on_pan({700, 150}, {700, 100});
    EXPECT_EQ(m_view.grid().scroll_y(), 50) << "the content follows the finger";
    m_view.on_pan_end({700, 150}, {700, 90});
    // The end counts from the start as well: 150 - 90 = 60. Adding it to the 50 already scrolled
    // would give 110.
    EXPECT_EQ(m_view.grid().scroll_y(), 60);
    EXPECT_FALSE(m_state.zoom_on);

    m_view.on_pan_begin({100, 100});
    m_view.on_pan({100, 100}, {90, 80});
    EXPECT_FALSE(m_state.zoom_on) << "no photo shown: nothing to zoom";

    m_state.photo_shown = true;
    // Not zero, so that the test can tell an offset moved along with the finger from one that is
    // simply replaced.
    m_state.zoom_offset = {5, 5};
    m_view.on_pan_begin({100, 100});
    m_view.on_pan({100, 100}, {90, 80});
    EXPECT_TRUE(m_state.zoom_on);
    EXPECT_EQ(m_state.inset.fade().target, 210);
    // The finger moved by (-10, -20), added to the (5, 5) from the start of the pan. The end below
    // moves by (-20, -20) from that same start and gives (-15, -15).
    EXPECT_EQ(m_state.zoom_offset, (pix::pointi{-5, -15}));
    m_view.on_pan_end({100, 100}, {80, 80});
    EXPECT_EQ(m_state.zoom_offset, (pix::pointi{-15, -15}));
    EXPECT_FALSE(m_state.zoom_on) << "the pan's end ends the zoom";
}

TEST_F(ItemsViewInput, TheSidePanelHoldsTheMediaDisplay)
{
    // Activating the view in the fixture already placed the media: a margin of 8 on the left, top
    // and bottom and 4 beside the border at 500.
    EXPECT_EQ(m_state.media_area, (pix::recti{8, 8, 496, 592})) << "the side panel inside its margins";
}

TEST_F(ItemsViewInput, APressOnTheDisplayedVideoPlaysOrStopsIt)
{
    // Not listed in any group, since a press on the side panel depends on the displayed item and
    // the rectangle it is shown in, not on the grid.
    auto clip = items_test::item("clip.mp4", 400, 300);
    m_state.shown_rect = {50, 50, 450, 350};
    const struct {
        std::shared_ptr<te::drawable_item> displayed;
        bool plays;
        pix::pointi at;
        const char* heard;
    } cases[] = {
        {clip, false, {100, 100}, "play"},
        {clip, true, {450, 350}, "stop"},         // edges count
        {clip, false, {451, 100}, ""},            // beside the picture
        {photo(0), false, {100, 100}, ""},        // a photo is not played by a press
        {nullptr, false, {100, 100}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        m_state.log.clear();
        m_state.displayed = c.displayed;
        m_state.plays = c.plays;
        m_view.on_mouse_down(c.at, {});
        EXPECT_EQ(m_state.log.empty() ? "" : m_state.log.back(), std::string(c.heard));
    }
}

TEST_F(ItemsViewInput, MovingAlongAVideoAsksForTheFrameUnderThePointer)
{
    auto clip = items_test::item("clip.mp4", 400, 300);
    m_state.shown.files.push_back(clip);
    m_state.groups_list.push_back(m_groups.group({clip}, te::display_thumbnails, "Videos"));
    ui::window_pos moves(0, 0);
    m_view.on_resize({}, moves, {0, 0, 1000, 3000});  // everything in view
    // Lays the added group out. The clip's centre is taken after this, because before it the clip
    // has no place in the grid.
    m_view.items_changed(false);
    const pix::pointi c = centre(*clip);
    m_view.on_mouse_move(c, {});
    m_view.on_mouse_move({c.x + 10, c.y}, {});
    ASSERT_EQ(m_view.hover_item(), clip);
    const pix::recti r = clip->place.rounded();
    std::vector<std::string> previews;
    // Keeps the lines that start with "preview", so "release preview" is not counted as a request.
    for (const std::string& line : m_state.log)
        if (line.rfind("preview", 0) == 0)
            previews.push_back(line);
    ASSERT_EQ(previews.size(), 2u);
    // The offset runs from the clip's left edge and comes with the clip's width, so the frame can
    // be picked by the pointer's share of the way along.
    EXPECT_EQ(previews.back(), "preview clip.mp4 " + std::to_string(c.x + 10 - r.left) + "/" + std::to_string(r.width()));
    EXPECT_NE(previews.front(), previews.back()) << "each position asks for its own frame";

    m_state.log.clear();
    m_view.on_mouse_move(centre(*photo(0)), {});
    EXPECT_TRUE(m_state.log.empty()) << "photos ask for no frame";
    // A point on the border belongs to no item, so the preview is released here. The move from the
    // clip to a photo just before logged nothing, not even a release.
    m_view.on_mouse_move({505, 5}, {});
    EXPECT_EQ(m_state.log, std::vector<std::string>{"release preview"}) << "leaving every item closes the file";
}

}  // namespace

namespace {

// Files in a scratch folder offered as a drag would offer them.
class drop_sources {
public:
    drop_sources()
    {
        m_folder.write("a.jpg", "a");
        m_folder.write("locked.jpg", "l");
        ::chmod((m_folder / "locked.jpg").c_str(), 0444);
    }

    // A drag of `names` (the first decides read-only), cut when `cut`.
    std::unique_ptr<QMimeData> files(std::initializer_list<const char*> names, bool cut = false) const
    {
        // Adds the names in the order given, which matters: to offer a read-only drag, the locked
        // file has to be named first.
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const char* name : names)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(m_folder / name)));
        data->setUrls(urls);
        if (cut)
            data->setData(ui::kde_cut_selection, "1");
        return data;
    }

    // Holds an image and no URLs, so it can't be taken for a drag of files. It needs no scratch
    // folder and is therefore static.
    static std::unique_ptr<QMimeData> picture()
    {
        auto data = std::make_unique<QMimeData>();
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        data->setImageData(image);
        return data;
    }

    std::string path(const char* name) const { return m_folder / name; }

private:
    // The URLs handed out point into this folder, so the object must outlive every drag made from
    // it.
    test_support::temp_folder m_folder;
};

// One drag: what is offered, where it hovers, whether Shift is held and whether the search lists a
// folder, with the effect the view should answer.
struct drop_effect_case {
    const char* name;
    bool names_folders;  // the search lists a folder
    enum { over_folder, over_photo, over_side_panel } where;
    enum { plain_files, cut_files, read_only_files, picture } offered;
    bool shift;
    int effect;
};

// The cases differ by place. Over the side panel a file links and a picture is refused. Over the
// grid files are copied, or moved when cut or with Shift, but go nowhere over a photo if the
// search lists no folder; a picture needs a listed folder even over a folder item.
const drop_effect_case drop_effect_cases[] = {
    {"FilesOverAFolderOfATextSearch", false, drop_effect_case::over_folder, drop_effect_case::plain_files, false,
     te::drop_copy},
    {"FilesOverAPhotoOfATextSearch", false, drop_effect_case::over_photo, drop_effect_case::plain_files, false,
     te::drop_none},
    {"FilesIntoTheListedFolder", true, drop_effect_case::over_photo, drop_effect_case::plain_files, false,
     te::drop_copy},
    {"ShiftMoves", true, drop_effect_case::over_photo, drop_effect_case::plain_files, true, te::drop_move},
    {"ShiftCopiesAReadOnlyFile", true, drop_effect_case::over_folder, drop_effect_case::read_only_files, true,
     te::drop_copy},
    {"CutFilesMove", true, drop_effect_case::over_photo, drop_effect_case::cut_files, false, te::drop_move},
    {"PictureIntoTheListedFolder", true, drop_effect_case::over_photo, drop_effect_case::picture, false,
     te::drop_copy},
    {"PictureNeedsAListedFolder", false, drop_effect_case::over_folder, drop_effect_case::picture, false,
     te::drop_none},
    {"FileOverTheSidePanelLinks", false, drop_effect_case::over_side_panel, drop_effect_case::plain_files, false,
     te::drop_link},
    {"PictureOverTheSidePanel", true, drop_effect_case::over_side_panel, drop_effect_case::picture, false,
     te::drop_none},
};

class ItemsViewDropEffect : public ItemsViewInput, public testing::WithParamInterface<drop_effect_case> {};

TEST_P(ItemsViewDropEffect, FollowsWhatIsOfferedWhereAndTheKeys)
{
    const drop_effect_case& c = GetParam();
    m_state.names_folders = c.names_folders;
    drop_sources sources;
    const std::unique_ptr<QMimeData> data =
        c.offered == drop_effect_case::picture         ? drop_sources::picture()
        : c.offered == drop_effect_case::read_only_files ? sources.files({"locked.jpg", "a.jpg"})
                                                         : sources.files({"a.jpg"}, c.offered == drop_effect_case::cut_files);
    // The last point, (200, 300), lies left of the border at 500 and so in the side panel.
    const pix::pointi at = c.where == drop_effect_case::over_folder  ? centre(*m_folder)
                           : c.where == drop_effect_case::over_photo ? centre(*photo(2))
                                                                     : pix::pointi{200, 300};
    te::key_state keys;
    keys.shift = c.shift;
    // All three effects are offered in each case, so a refusal comes from the view and not from a
    // narrow offer.
    EXPECT_EQ(m_view.drag_enter(*data, keys, at, te::drop_copy | te::drop_move | te::drop_link), c.effect);
    // The folder is lit by the pointer's place alone: in the case of a picture without a listed
    // folder it is lit although the effect is none.
    EXPECT_EQ(m_view.drop_target(), c.where == drop_effect_case::over_folder ? m_folder : nullptr)
        << "only a folder item is lit";
    m_view.drag_leave();
    EXPECT_EQ(m_view.drop_target(), nullptr);
}

// The names become part of the test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ItemsViewDropEffect, testing::ValuesIn(drop_effect_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemsViewInput, DropsGoIntoTheLitFolderOrTheListedOneWithTheOfferedEffect)
{
    drop_sources sources;
    const auto files = sources.files({"a.jpg"});
    te::key_state shift;
    shift.shift = true;
    ASSERT_EQ(m_view.drag_enter(*files, {}, centre(*photo(0)), te::drop_copy), te::drop_copy);
    ASSERT_EQ(m_view.drag_over(shift, centre(*m_folder), te::drop_copy), te::drop_move);
    EXPECT_EQ(m_view.drop(*files, shift, centre(*m_folder), te::drop_copy), te::drop_move);
    // The number is the effect's value: 2 for the move that Shift asks for, 1 for the copy further
    // down.
    EXPECT_EQ(m_state.log.back(), "drop files 1 into '/pictures/Trip' effect 2");
    EXPECT_EQ(m_view.drop_target(), nullptr) << "a drop ends the drag";

    ASSERT_EQ(m_view.drag_enter(*files, {}, centre(*photo(3)), te::drop_copy), te::drop_copy);
    EXPECT_EQ(m_view.drop(*files, {}, centre(*photo(3)), te::drop_copy), te::drop_copy);
    // No folder item is under the pointer, so the path is left empty for the receiver to fill in.
    EXPECT_EQ(m_state.log.back(), "drop files 1 into '' effect 1") << "the shown folder";

    const auto picture = drop_sources::picture();
    ASSERT_EQ(m_view.drag_enter(*picture, {}, centre(*photo(3)), te::drop_copy), te::drop_copy);
    EXPECT_EQ(m_view.drop(*picture, {}, centre(*photo(3)), te::drop_copy), te::drop_copy);
    EXPECT_EQ(m_state.log.back(), "drop picture");

    ASSERT_EQ(m_view.drag_enter(*files, {}, {100, 300}, te::drop_link), te::drop_link);
    EXPECT_EQ(m_view.drop(*files, {}, {100, 300}, te::drop_link), te::drop_link);
    EXPECT_EQ(m_state.log.back(), "show " + sources.path("a.jpg")) << "the side panel shows the file";

    m_state.names_folders = false;
    const std::size_t logged = m_state.log.size();
    ASSERT_EQ(m_view.drag_enter(*files, {}, centre(*photo(3)), te::drop_copy), te::drop_none);
    // The view asks nothing of the actions here, which the unchanged log confirms: a drop it would
    // refuse is not passed on.
    EXPECT_EQ(m_view.drop(*files, {}, centre(*photo(3)), te::drop_copy), te::drop_none);
    EXPECT_EQ(m_state.log.size(), logged) << "a text search outside a folder takes nothing";
}

TEST_F(ItemsViewInput, DraggingNearAnEdgeScrollsEachTime)
{
    ui::window_pos moves(0, 0);
    // With 400 pixels of height, y = 390 and y = 10 each lie 10 pixels from an edge, and y = 200
    // is well away from both.
    m_view.on_resize({}, moves, {0, 0, 1000, 400});
    ASSERT_TRUE(m_view.grid().needs_scroll());
    drop_sources sources;
    const auto files = sources.files({"a.jpg"});
    (void)m_view.drag_enter(*files, {}, {700, 390}, te::drop_copy);
    // Entering the view near the edge already scrolls one step, and each later move there adds
    // another, even when the pointer stays on the same point.
    EXPECT_EQ(m_view.grid().scroll_y(), te::items_drop::scroll_step);
    (void)m_view.drag_over({}, {700, 390}, te::drop_copy);
    EXPECT_EQ(m_view.grid().scroll_y(), 2 * te::items_drop::scroll_step);
    (void)m_view.drag_over({}, {700, 200}, te::drop_copy);
    EXPECT_EQ(m_view.grid().scroll_y(), 2 * te::items_drop::scroll_step) << "the middle does not scroll";
    (void)m_view.drag_over({}, {700, 10}, te::drop_copy);
    EXPECT_EQ(m_view.grid().scroll_y(), te::items_drop::scroll_step);
    m_view.drag_leave();
}

}  // namespace
