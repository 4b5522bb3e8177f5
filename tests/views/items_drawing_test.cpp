// The items grid's drawing, read back from the canvas's batches on the
// recording backend: the "Empty" text, a selected cell framed by its
// selection colour, the count badges, the large-item highlight ramp, the
// scroll strip, the order in which thumbnails are asked for, the
// per-frame texture budget, and the side panel: the zoom inset of a large
// photo, the picture alone while it is zoomed, and its media panel under
// the enlarged hover item.
#include "views/items_view.h"

#include "catalogue/item_loader.h"
#include "catalogue/search.h"
#include "foundation/job_counters.h"
#include "foundation/arithmetic.h"
#include "items_fixtures.h"
#include "media_panel_fixtures.h"
#include "media/jpeg_encoder.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "render/theme_colors.h"
#include "views/items_painter.h"
#include "views/items_source.h"
#include "views/media_control.h"
#include "views/media_panel_host.h"
#include "views/zoom_inset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace {

using items_test::fixed_metrics;
using items_test::group_maker;

constexpr int view_width = 800;
constexpr int view_height = 600;

// An item whose caption record the test sets.
class fake_item final : public te::drawable_item {
public:
    explicit fake_item(std::string title) : drawable_item(false), m_title(std::move(title)) { name = str::cached(); }

    te::item_info info;

    void display_info(te::item_info& out) const override
    {
        out = info;
        out.title = m_title.c_str();
    }
    platform::result<void> rename(std::string_view, platform::write_fs_i&) override
    {
        return platform::io_result{EPERM};
    }
    std::string base_name() const override { return m_title; }
    void add_to(te::item_set&) const override {}
    void open(te::browse_actions_i&) override {}
    te::search_t containing_query() const override { return {}; }

private:
    std::string m_title;
};

// A real JPEG of `w` x `h` grey pixels as a complete thumbnail.
pix::image jpeg_thumbnail(int w, int h)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 0x80);
    pix::jpeg_encoder encoder;
    return pix::image(encoder.encode(w, h, w * 4, pixels.data(), 90));
}

class fake_source final : public te::items_source_i {
public:
    std::vector<std::shared_ptr<te::item_break>> list;
    bool any = true;
    bool answer = true;  // the list is the search's answer
    bool search_runs = false;
    std::shared_ptr<te::drawable_item> focused;
    te::sort_order sort = te::sort_order::standard;
    std::string nothing = "Empty";

    std::span<const std::shared_ptr<te::item_break>> groups() const override { return list; }
    bool has_items() const override { return any; }
    std::shared_ptr<te::drawable_item> focused_item() const override { return focused; }
    te::sort_order order() const override { return sort; }
    bool searching() const override { return search_runs; }
    bool answered() const override { return answer; }
    std::string empty_text() const override { return nothing; }
};

// Fades the test sets; counts the repaints asked for. Animations are off,
// as on the software backend the tests draw with.
class fake_host final : public te::null_view_host {
public:
    int items_fade = 255;
    int repaints = 0;
    int hover_aims = 0;

    bool animates() const override { return false; }

    int fade(te::view_fade which) const override { return which == te::view_fade::items ? items_fade : 255; }
    void aim_fade(te::view_fade which, int target) override { hover_aims += which == te::view_fade::hover && target == 255; }
    void request_repaint() override { ++repaints; }
};

class recording_requests final : public te::thumbnail_requests_i {
public:
    struct call {
        std::vector<const te::drawable_item*> visible, near;
    };
    std::vector<call> calls;

    void request(std::span<const std::shared_ptr<te::drawable_item>> visible,
                 std::span<const std::shared_ptr<te::drawable_item>> near) override
    {
        call c;
        for (const auto& i : visible)
            c.visible.push_back(i.get());
        for (const auto& i : near)
            c.near.push_back(i.get());
        calls.push_back(std::move(c));
    }
};

// The browsing state's side of the side panel: a 4000 x 3000 photo shown
// (its picture a real JPEG), drawn by render_media as one fill in the
// accent colour at `shown` (not opaque: an opaque fill over the whole
// view would clear what was drawn before it).
class side_panel_actions final : public te::null_items_actions {
public:
    std::shared_ptr<te::file_item> photo = items_test::item("big.jpg");
    pix::image picture = jpeg_thumbnail(400, 300);
    te::zoom_inset inset;
    bool zoom_on = false;
    pix::recti shown{8, 8, 392, 296};
    te::item_set selection;

    side_panel_actions() { selection.files.push_back(photo); }

    const te::item_set& selected_items() const override { return selection; }
    std::shared_ptr<te::drawable_item> displayed_item() const override { return photo; }
    void render_media(render::canvas& canvas) override
    {
        const render::color accent = te::canvas_colour(ui::theme_color(te::items_colour::accent), 200);
        canvas.fill_rect(shown, accent, accent);
    }
    pix::recti media_rect() const override { return shown; }
    te::zoom_inset* zoom() override { return &inset; }
    te::zoom_subject zoomed_photo() const override
    {
        te::zoom_subject subject;
        subject.is_photo = true;
        subject.pixel_size = {4000, 3000};
        subject.shown = shown;
        subject.picture = &picture;
        return subject;
    }
    bool zooming() const override { return zoom_on; }
};

// The media panel's side of the browsing state: the shown photo, selected.
class side_panel_host final : public media_panel_test::still_panel_host {
public:
    explicit side_panel_host(side_panel_actions& actions) : m_actions(actions) {}
    std::shared_ptr<te::file_item> shown_item() const override { return m_actions.photo; }
    const te::item_set& selected_items() const override { return m_actions.selection; }
    std::shared_ptr<te::drawable_item> focused_item() const override { return m_actions.photo; }

private:
    side_panel_actions& m_actions;
};

// One drawing operation read back from the batches.
struct shape {
    enum kind_t { fill, picture, shadow, glyph } kind;
    pix::recti rect;          // pixels, rounded
    render::color edge;  // fills: the edge colour; others: the vertex colour
};

bool same_colour(const render::color& a, ui::colorref c, int opacity)
{
    const render::color b = te::canvas_colour(c, opacity);
    return std::abs(a.r - b.r) < 1e-3 && std::abs(a.g - b.g) < 1e-3 && std::abs(a.b - b.b) < 1e-3 &&
           std::abs(a.a - b.a) < 1e-3;
}

class ItemsDrawing : public testing::Test {
protected:
    ItemsDrawing()
    {
        // A software backend, and a host with animations off: items stand
        // where the layout puts them.
        auto backend = std::make_unique<render::recording_backend>(/*software=*/true);
        m_canvas.create_device(std::move(backend), /*use_gpu=*/true);
        m_canvas.resize(view_width, view_height);
        te::items_view_settings settings;
        settings.item_splitter = 0;  // the whole width for the grid
        m_view.set_settings(settings);
        m_view.activate({0, 0, view_width, view_height});
    }

    std::shared_ptr<fake_item> add_item(const std::string& title)
    {
        auto made = std::make_shared<fake_item>(title);
        made->fade.current = 255;
        made->thumbnail_fade.current = 255;
        return made;
    }

    std::shared_ptr<te::item_break> add_group(std::vector<std::shared_ptr<fake_item>> items,
                                              std::int32_t mode = te::display_thumbnails)
    {
        auto group = m_make.group({}, mode);
        for (auto& i : items) {
            i->group = group;
            group->items.push_back(i);
        }
        m_source.list.push_back(group);
        return group;
    }

    // Lays out for the current source and draws one frame.
    std::vector<shape> draw()
    {
        m_view.items_changed(/*reset_scroll=*/false);
        return redraw();
    }

    std::vector<shape> redraw()
    {
        m_canvas.begin_paint(0);
        m_host.repaints = 0;
        m_view.render(m_canvas, nullptr);
        return shapes();
    }

    // The batches as shapes: colour fans of 12 vertices, texture quads of 6
    // (drop shadows of 48 on the canvas's own textures), text quads of 6
    // (a line from a font's line atlas, or a glyph).
    std::vector<shape> shapes() const
    {
        std::set<const render::gpu_texture*> pictures;
        for (const auto& group : m_source.list) {
            if (group->textures[0])
                pictures.insert(group->textures[0]->gpu().get());
            for (const auto& i : group->items)
                if (i->textures[0])
                    pictures.insert(i->textures[0]->gpu().get());
        }
        std::vector<shape> out;
        for (const auto& b : m_canvas.batches()) {
            const bool is_picture = pictures.count(b.view.get()) != 0;
            const bool is_text = b.shader == render::pixel_shader::glyph || m_canvas.is_line_atlas(b.view.get());
            const std::size_t step = b.shader == render::pixel_shader::colour                        ? 12
                                     : b.shader == render::pixel_shader::texture && !is_picture && !is_text ? 48
                                                                                                           : 6;
            for (std::size_t at = 0; at + step <= b.vertices.size(); at += step) {
                double l = 1e9, t = 1e9, r = -1e9, btm = -1e9;
                for (std::size_t k = at; k < at + step; ++k) {
                    l = std::min<double>(l, b.vertices[k].x * view_width);
                    r = std::max<double>(r, b.vertices[k].x * view_width);
                    t = std::min<double>(t, b.vertices[k].y * view_height);
                    btm = std::max<double>(btm, b.vertices[k].y * view_height);
                }
                const auto& v = b.vertices[at];
                shape s{shape::fill, {te::round(l), te::round(t), te::round(r), te::round(btm)}, {v.r, v.g, v.b, v.a}};
                if (is_text)
                    s.kind = shape::glyph;
                else if (b.shader == render::pixel_shader::texture)
                    s.kind = is_picture ? shape::picture : shape::shadow;
                out.push_back(s);
            }
        }
        return out;
    }

    static std::vector<shape> of_kind(const std::vector<shape>& all, shape::kind_t kind)
    {
        std::vector<shape> out;
        for (const shape& s : all)
            if (s.kind == kind)
                out.push_back(s);
        return out;
    }

    // Fills whose edge colour is theme colour `slot` at `opacity`.
    static std::vector<pix::recti> fills_of(const std::vector<shape>& all, int slot, int opacity)
    {
        std::vector<pix::recti> out;
        for (const shape& s : all)
            if (s.kind == shape::fill && same_colour(s.edge, ui::theme_color(slot), opacity))
                out.push_back(s.rect);
        return out;
    }

    const te::item_cell& cell_of(const te::drawable_item& item) const { return *m_view.grid().cell_of(item); }

    // The grid beside a side panel of half the width showing the large
    // photo of `m_side`.
    void show_side_panel()
    {
        te::items_view_settings settings = m_view.settings();
        settings.item_splitter = 5000;
        m_view.set_settings(settings);
        m_view.set_actions(m_side);
    }

    // The quads drawn with the zoom inset's texture (made by its first draw).
    std::vector<shape> inset_quads() const
    {
        std::vector<shape> out;
        if (m_side.inset.texture().is_empty())
            return out;
        for (const auto& b : m_canvas.batches()) {
            if (b.view != m_side.inset.texture().gpu())
                continue;
            for (std::size_t at = 0; at + 6 <= b.vertices.size(); at += 6) {
                double l = 1e9, t = 1e9, r = -1e9, btm = -1e9;
                for (std::size_t k = at; k < at + 6; ++k) {
                    l = std::min<double>(l, b.vertices[k].x * view_width);
                    r = std::max<double>(r, b.vertices[k].x * view_width);
                    t = std::min<double>(t, b.vertices[k].y * view_height);
                    btm = std::max<double>(btm, b.vertices[k].y * view_height);
                }
                const auto& v = b.vertices[at];
                out.push_back({shape::picture,
                               {te::round(l), te::round(t), te::round(r), te::round(btm)},
                               {v.r, v.g, v.b, v.a}});
            }
        }
        return out;
    }

    render::canvas m_canvas;
    fixed_metrics m_metrics;
    group_maker m_make;
    fake_source m_source;
    fake_host m_host;
    recording_requests m_requests;
    te::items_view m_view{m_host, m_source, m_metrics, m_requests};
    side_panel_actions m_side;
};

TEST_F(ItemsDrawing, NoItemsDrawsEmptyCentredInTheGrid)
{
    m_source.any = false;
    m_source.answer = false;
    EXPECT_TRUE(of_kind(draw(), shape::glyph).empty()) << "nothing is Empty before the search's answer";
    m_source.answer = true;
    m_host.items_fade = 200;
    const auto all = draw();
    const auto glyphs = of_kind(all, shape::glyph);
    ASSERT_EQ(glyphs.size(), 1u) << "one line: Empty";
    EXPECT_EQ(all.size(), glyphs.size()) << "nothing else: no strip, no headers";
    const pix::recti area{std::min(te::splitter_position(0, view_width), view_width - 64), 0, view_width - 4, view_height};
    int left = view_width, right = 0;
    for (const shape& g : glyphs) {
        EXPECT_TRUE(same_colour(g.edge, ui::theme_color(te::items_colour::light_text), 200))
            << "light text: the view's ground is dark";
        EXPECT_GE(g.rect.left, area.left);
        EXPECT_LE(g.rect.right, area.right);
        left = std::min(left, g.rect.left);
        right = std::max(right, g.rect.right);
    }
    EXPECT_NEAR((left + right) / 2, (area.left + area.right) / 2, 4);

    m_host.items_fade = 2;  // below 0.01: not drawn at all
    EXPECT_TRUE(draw().empty());
}

TEST_F(ItemsDrawing, ALongReasonForNoItemsWrapsInsideTheGrid)
{
    m_source.any = false;
    m_source.nothing = "The folder /home/someone/Pictures/Holidays/2024 Summer by the sea/Day three no longer exists.";
    const auto glyphs = of_kind(draw(), shape::glyph);
    ASSERT_GT(glyphs.size(), 1u) << "a quad per line";
    const pix::recti area{std::min(te::splitter_position(0, view_width), view_width - 64), 0, view_width - 4, view_height};
    std::set<int> lines;
    for (const shape& g : glyphs) {
        EXPECT_GE(g.rect.left, area.left);
        EXPECT_LE(g.rect.right, area.right) << "no line runs past the grid";
        lines.insert(g.rect.top);
    }
    EXPECT_GT(lines.size(), 1u) << "wrapped";
}

TEST_F(ItemsDrawing, SelectedCellIsDrawnSixPixelsInsideItsCell)
{
    auto photo = add_item("photo");
    photo->thumbnail = jpeg_thumbnail(120, 90);
    photo->selected = true;
    add_group({photo});
    auto pictures = of_kind(draw(), shape::picture);
    ASSERT_EQ(pictures.size(), 1u);
    const pix::recti cell = cell_of(*photo).bounds;  // scroll 0: content = screen
    const pix::recti inner{cell.left + 6, cell.top + 6, cell.right - 6, cell.bottom - 6};
    const pix::recti drawn = pictures[0].rect;
    EXPECT_GE(drawn.left, inner.left);
    EXPECT_GE(drawn.top, inner.top);
    EXPECT_LE(drawn.right, inner.right);
    EXPECT_LE(drawn.bottom, inner.bottom);
    EXPECT_TRUE(drawn.left == inner.left || drawn.top == inner.top) << "fitted to the shrunk box";

    // Hovered, the same item is drawn full size and enlarged, with a shadow.
    m_view.set_hover(photo);
    const auto hovered = redraw();
    pictures = of_kind(hovered, shape::picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_GT(pictures[0].rect.width(), cell.width());
    EXPECT_EQ(of_kind(hovered, shape::shadow).size(), 1u);
}

// The grid holding the keyboard shows where the keys act: with no item
// focused yet, the first item is drawn as focused (raised on its shadow).
TEST_F(ItemsDrawing, AFocusedGridWithoutAFocusedItemShowsTheFocusOnTheFirst)
{
    auto first = add_item("first");
    auto second = add_item("second");
    add_group({first, second});
    EXPECT_TRUE(of_kind(draw(), shape::shadow).empty()) << "without the keyboard, no item is marked";
    m_view.set_focus(true);
    const auto shadows = of_kind(redraw(), shape::shadow);
    ASSERT_EQ(shadows.size(), 1u);
    const pix::recti cell = cell_of(*first).bounds;
    EXPECT_LE(shadows[0].rect.left, cell.left);
    EXPECT_GE(shadows[0].rect.right, cell.right);
    EXPECT_LT(shadows[0].rect.right, cell_of(*second).bounds.right) << "around the first item only";
}

struct badge_case {
    const char* name;
    int duplicates, sidecars;
    bool show_duplicates, show_sidecars;
    bool green, red;
};
const badge_case badge_cases[] = {
    {"OneSidecarShowsGreen", 0, 1, true, true, true, false},
    {"ThreeDuplicatesShowRed", 3, 0, true, true, false, true},
    {"BothSidecarFirst", 3, 1, true, true, true, true},
    {"OneDuplicateIsNoBadge", 1, 0, true, true, false, false},
    {"DuplicateSettingOff", 3, 1, false, true, true, false},
    {"SidecarSettingOff", 3, 1, true, false, false, true},
};

class CountBadges : public ItemsDrawing, public testing::WithParamInterface<badge_case> {};

TEST_P(CountBadges, FollowCountsAndSettings)
{
    const auto& c = GetParam();
    auto file = add_item("file");  // no thumbnail: the caption shows
    file->info.duplicates = c.duplicates;
    file->info.sidecars = c.sidecars;
    add_group({file});
    te::items_view_settings settings = m_view.settings();
    settings.markers.duplicates = c.show_duplicates;
    settings.markers.sidecars = c.show_sidecars;
    m_view.set_settings(settings);
    const auto all = draw();
    const int badge_opacity = te::mul_div(255, 3, 5);
    const auto green = fills_of(all, te::items_colour::green, badge_opacity);
    const auto red = fills_of(all, te::items_colour::red, badge_opacity);
    EXPECT_EQ(green.size(), c.green ? 1u : 0u);
    EXPECT_EQ(red.size(), c.red ? 1u : 0u);
    if (c.green && c.red) {
        EXPECT_EQ(green[0].right, red[0].left) << "side by side, sidecar first";
    }
    // Each badge's number is black text inside it.
    int black_glyphs = 0;
    for (const shape& s : of_kind(all, shape::glyph))
        black_glyphs += same_colour(s.edge, ui::theme_color(te::items_colour::black), 255) ? 1 : 0;
    EXPECT_EQ(black_glyphs, (c.green ? 1 : 0) + (c.red ? 1 : 0)) << "\"2\" and \"3\" are one digit each";
}

INSTANTIATE_TEST_SUITE_P(Markers, CountBadges, testing::ValuesIn(badge_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemsDrawing, LargeItemsAreTintedByTheirShareOfTheGroupsRange)
{
    std::vector<std::shared_ptr<fake_item>> rows;
    for (const std::uint64_t kib : {10u, 30u, 20u}) {
        auto row = add_item("row");
        row->info.size = kib * 1024;
        rows.push_back(row);
    }
    add_group(rows, te::display_details);
    te::items_view_settings settings = m_view.settings();
    settings.markers.highlight_large = true;
    m_view.set_settings(settings);

    const auto yellow = [&](const std::vector<shape>& all, int opacity) {
        return fills_of(all, te::items_colour::yellow, opacity).size();
    };
    auto all = draw();
    EXPECT_EQ(yellow(all, 160), 1u) << "the largest: full strength";
    EXPECT_EQ(yellow(all, 80), 1u) << "halfway: half strength";
    EXPECT_EQ(of_kind(all, shape::fill).size(),
              fills_of(all, te::items_colour::grey, te::mul_div(255, 3, 4)).size() + 2)
        << "the smallest gets no tint; only the header band besides";

    settings.markers.highlight_large = false;
    m_view.set_settings(settings);
    all = redraw();
    EXPECT_EQ(yellow(all, 160) + yellow(all, 80), 0u);

    // Equal sizes have no range to rank by.
    settings.markers.highlight_large = true;
    m_view.set_settings(settings);
    for (auto& row : rows)
        row->info.size = 4096;
    m_source.list.clear();
    add_group(rows, te::display_details);
    all = draw();
    EXPECT_EQ(yellow(all, 160) + yellow(all, 80), 0u);
}

TEST_F(ItemsDrawing, AlbumHeaderShowsTheHoverItemsPictureElseTheFirst)
{
    auto wide = add_item("wide");
    wide->thumbnail = jpeg_thumbnail(160, 80);
    auto tall = add_item("tall");
    tall->thumbnail = jpeg_thumbnail(60, 120);
    auto album = add_group({wide, tall});
    album->music_album = true;
    draw();
    const auto& place = m_view.grid().groups()[0];
    ASSERT_TRUE(place.picture_header);
    EXPECT_EQ(place.header_text.left, place.bounds.left + 150);
    const pix::recti box{place.bounds.left + 4, place.bounds.top + 4, place.bounds.left + 146, place.header_text.bottom};

    // The header's picture is the one picture drawn inside the box.
    const auto header_picture = [&](const std::vector<shape>& all) {
        std::vector<pix::recti> inside;
        for (const shape& s : of_kind(all, shape::picture))
            if (s.rect.left >= box.left && s.rect.right <= box.right && s.rect.top >= box.top &&
                s.rect.bottom <= box.bottom)
                inside.push_back(s.rect);
        return inside;
    };
    auto shown = header_picture(redraw());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_GT(shown[0].width(), shown[0].height()) << "the first item's picture: wide";

    m_view.set_hover(tall);
    shown = header_picture(redraw());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_LT(shown[0].width(), shown[0].height()) << "the hover item's picture: tall";
}

TEST_F(ItemsDrawing, HoveredHeaderLightsTheClickableElementElseTheBand)
{
    auto group = add_group({add_item("a"), add_item("b")});
    group->elements.add_text("Search this", 0, 1, 0, 0).click = [] {};
    draw();
    const auto& place = m_view.grid().groups()[0];
    ASSERT_EQ(place.header.bounds.size(), 2u);
    const pix::recti link = place.header.bounds[1];
    const pix::recti title = place.header.bounds[0];
    const auto lit = [&] { return fills_of(redraw(), te::items_colour::light_grey, 255 / 2); };

    m_view.on_mouse_move({(link.left + link.right) / 2, (link.top + link.bottom) / 2}, {});
    EXPECT_EQ(m_view.hovered_group(), group);
    EXPECT_EQ(lit(), (std::vector<pix::recti>{link})) << "only the element under the pointer";
    EXPECT_EQ(m_host.hover_aims, 1);

    m_view.on_mouse_move({(title.left + title.right) / 2, (title.top + title.bottom) / 2}, {});
    const pix::recti band{place.bounds.left, place.bounds.top, place.bounds.right, place.header_text.bottom + 4};
    EXPECT_EQ(lit(), (std::vector<pix::recti>{band})) << "a title that does nothing: the band, which selects";

    group->items.clear();
    draw();
    m_view.on_mouse_move({(title.left + title.right) / 2, (title.top + title.bottom) / 2}, {});
    EXPECT_TRUE(lit().empty()) << "a group without items has no band to select";
    m_view.on_mouse_leave();
    EXPECT_TRUE(m_view.hovered_element().is_empty());
}

TEST_F(ItemsDrawing, ScrollStripOnlyWhenTheContentOverflows)
{
    const auto strip_track = [](const std::vector<shape>& all) {
        return fills_of(all, te::items_colour::black, 68);
    };
    std::vector<std::shared_ptr<fake_item>> few;
    for (int i = 0; i < 3; ++i)
        few.push_back(add_item("few"));
    add_group(few);
    EXPECT_TRUE(strip_track(draw()).empty());
    EXPECT_LE(m_view.grid().content_height(), view_height);

    std::vector<std::shared_ptr<fake_item>> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(add_item("many"));
    add_group(many);
    const auto track = strip_track(draw());
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track[0], (pix::recti{view_width - 14, 0, view_width, view_height}));
}

TEST_F(ItemsDrawing, SearchingNoticeSpansTheGridTopWhileShown)
{
    add_group({add_item("a")});
    const auto notices = [&](const std::vector<shape>& all) {
        return fills_of(all, te::items_colour::yellow, te::mul_div(255, 3, 4));
    };
    EXPECT_TRUE(notices(draw()).empty());
    m_source.search_runs = true;
    const auto shown = notices(draw());
    ASSERT_EQ(shown.size(), 1u);
    const auto& area = m_view.grid().area();
    EXPECT_EQ(shown[0].left, area.left);
    EXPECT_EQ(shown[0].right, area.right);
    EXPECT_EQ(shown[0].top, 0);
    EXPECT_GT(shown[0].bottom, 16);
}

TEST_F(ItemsDrawing, IndexingBarIsYellowOverTheSidePanelWhileIndexing)
{
    add_group({add_item("a")});
    te::items_view_settings settings = m_view.settings();
    settings.item_splitter = 5000;
    m_view.set_settings(settings);
    te::job_counters jobs;
    te::indexing_progress progress;
    m_view.add_indexing_bar(jobs, progress);
    const auto bars = [&](const std::vector<shape>& all) {
        return fills_of(all, te::items_colour::yellow, te::mul_div(255, 3, 4));
    };
    jobs.indexing_count = 1;
    m_view.on_timer();
    const auto shown = bars(draw());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], m_view.indexing_bar()->bounds());
    EXPECT_LT(shown[0].right, te::splitter_position(5000, view_width)) << "within the side panel";

    m_host.items_fade = 0;  // the content faded out: so is the bar
    EXPECT_TRUE(bars(redraw()).empty());
}

TEST_F(ItemsDrawing, AsksForVisibleThumbnailsFirstThenNearOnes)
{
    std::vector<std::shared_ptr<fake_item>> many;
    for (int i = 0; i < 400; ++i)
        many.push_back(add_item("p"));
    add_group(many);
    draw();
    ASSERT_EQ(m_requests.calls.size(), 1u);
    const auto& call = m_requests.calls[0];
    ASSERT_FALSE(call.visible.empty());
    ASSERT_FALSE(call.near.empty());
    const pix::recti visible{0, 0, view_width, view_height};
    const pix::recti below{0, view_height, view_width, 2 * view_height};
    for (const auto* item : call.visible)
        EXPECT_TRUE(te::overlaps(cell_of(*item).bounds, visible));
    for (const auto* item : call.near) {
        EXPECT_FALSE(te::overlaps(cell_of(*item).bounds, visible));
        EXPECT_TRUE(te::overlaps(cell_of(*item).bounds, below));
    }

    redraw();
    EXPECT_EQ(m_requests.calls.size(), 1u) << "nothing moved: no new request";
    m_view.scroll_to(view_height);
    redraw();
    ASSERT_EQ(m_requests.calls.size(), 2u);
    const auto& now_visible = m_requests.calls[1].visible;
    for (const auto* item : m_requests.calls[0].near)
        EXPECT_NE(std::find(now_visible.begin(), now_visible.end(), item), now_visible.end())
            << "what was near is visible a view height further down";
}

// Thumbnails share the pages of the grid's picture atlas: a frame of many
// thumbnails of several shapes binds one texture and draws them in one batch.
TEST_F(ItemsDrawing, ThumbnailsOfSeveralSizesShareOneTextureAndOneBatch)
{
    std::vector<std::shared_ptr<fake_item>> photos;
    const std::pair<int, int> shapes[] = {{40, 30}, {30, 40}, {50, 20}};
    for (int i = 0; i < 30; ++i) {
        auto photo = add_item("p");
        photo->thumbnail = jpeg_thumbnail(shapes[i % 3].first, shapes[i % 3].second);
        photos.push_back(photo);
    }
    add_group(photos);
    auto all = draw();
    for (int frame = 0; frame < 10 && m_host.repaints > 0; ++frame)
        all = redraw();  // until every texture is made
    ASSERT_EQ(of_kind(all, shape::picture).size(), 30u);
    std::set<const render::gpu_texture*> textures;
    for (const auto& photo : photos) {
        ASSERT_TRUE(photo->textures[0]);
        textures.insert(photo->textures[0]->gpu().get());
    }
    EXPECT_EQ(textures.size(), 1u) << "one page holds them all";
    const auto picture_batches = std::count_if(m_canvas.batches().begin(), m_canvas.batches().end(),
                                               [&](const auto& b) { return textures.count(b.view.get()) != 0; });
    EXPECT_EQ(picture_batches, 1);
}

TEST_F(ItemsDrawing, TexturesAreMadeAFewPerFrameWithPlaceholdersMeanwhile)
{
    std::vector<std::shared_ptr<fake_item>> photos;
    for (int i = 0; i < 30; ++i) {
        auto photo = add_item("p");
        photo->thumbnail = jpeg_thumbnail(40, 30);
        photos.push_back(photo);
    }
    add_group(photos);
    // How many a frame makes past the first few depends on how long they
    // take (items_textures_test.cpp times them on a clock of its own).
    auto all = draw();
    const std::size_t made = of_kind(all, shape::picture).size();
    EXPECT_GE(made, static_cast<std::size_t>(te::items_textures::min_per_frame));
    EXPECT_LE(made, static_cast<std::size_t>(te::items_view::textures_per_frame));
    EXPECT_EQ(fills_of(all, te::items_colour::grey, 127).size(), 30u - made) << "placeholders";
    EXPECT_EQ(m_host.repaints, 1) << "another paint makes the rest";
    for (int frame = 0; frame < 10 && m_host.repaints > 0; ++frame)
        all = redraw();
    EXPECT_EQ(of_kind(all, shape::picture).size(), 30u);
    EXPECT_EQ(m_host.repaints, 0);

    // Scrolled far away, the textures go on the next release.
    for (int i = 0; i < 400; ++i)
        photos.push_back(add_item("q"));
    m_source.list.clear();
    add_group(photos);
    draw();
    m_view.scroll_to(1 << 20);
    redraw();
    m_view.release_offscreen_textures();
    EXPECT_EQ(photos[0]->textures[0], nullptr);
}

TEST_F(ItemsDrawing, ReleasingTexturesLooksOnlyAtTheItemsDrawnNotAtEveryItem)
{
    // 2,000 photos, of which a screenful is drawn at a time.
    const pix::image thumbnail = jpeg_thumbnail(40, 30);
    std::vector<std::shared_ptr<fake_item>> photos;
    for (int i = 0; i < 2000; ++i) {
        auto photo = add_item("p");
        photo->thumbnail = thumbnail;
        photos.push_back(photo);
    }
    add_group(photos);
    const auto textured = [&] {
        return static_cast<std::size_t>(
            std::count_if(photos.begin(), photos.end(), [](const auto& p) { return p->textures[0] != nullptr; }));
    };
    const auto draw_all = [&] {
        redraw();
        while (m_host.repaints > 0)
            redraw();
    };
    draw();
    draw_all();
    const std::size_t first_screen = textured();
    ASSERT_GT(first_screen, 0u);
    ASSERT_LT(first_screen * 4, photos.size()) << "the view shows a small part of the items";

    EXPECT_EQ(m_view.release_offscreen_textures(), first_screen) << "nothing left the view";
    EXPECT_EQ(textured(), first_screen);

    // Scrolled to the middle: the first screen's textures go, the middle's stay.
    ASSERT_TRUE(m_view.scroll_to(m_view.grid().content_height() / 2));
    draw_all();
    const std::size_t both_screens = textured();
    ASSERT_GT(both_screens, first_screen);
    EXPECT_EQ(m_view.release_offscreen_textures(), both_screens) << "the drawn items only, not all 2,000";
    EXPECT_EQ(photos.front()->textures[0], nullptr);
    EXPECT_EQ(textured(), both_screens - first_screen);
    EXPECT_EQ(cell_of(*photos.front()).texture_size_for, pix::sizei{}) << "made again when it scrolls back";

    // Back at the top, the released items get their textures again.
    ASSERT_TRUE(m_view.scroll_to(0));
    draw_all();
    EXPECT_NE(photos.front()->textures[0], nullptr);
    const std::size_t textured_now = textured();
    EXPECT_EQ(m_view.release_offscreen_textures(), textured_now);
    EXPECT_EQ(textured(), first_screen) << "the middle's went";
}

// At a pixel ratio of 2 each photo's texture is made at the device pixels
// its picture covers (a smaller thumbnail enlarged to them), so that every
// picture is drawn texel for pixel and sampled nearest; the group's band is
// a backdrop that shows only around the pictures.
TEST_F(ItemsDrawing, AtRatioTwoPicturesAreMadeAtDeviceSizeAndDrawnTexelForPixel)
{
    m_canvas.set_pixel_ratio(2);
    std::vector<std::shared_ptr<fake_item>> photos;
    for (const auto& [w, h] : {std::pair{120, 90}, std::pair{60, 90}, std::pair{300, 200}}) {
        auto photo = add_item("p");
        photo->thumbnail = jpeg_thumbnail(w, h);
        photos.push_back(photo);
    }
    add_group(photos);
    draw();
    while (m_host.repaints > 0)
        redraw();
    for (const auto& photo : photos) {
        ASSERT_NE(photo->textures[0], nullptr);
        const te::item_cell& cell = cell_of(*photo);
        EXPECT_EQ(cell.texture_size_for, (pix::sizei{cell.display_size.cx * 2, cell.display_size.cy * 2}));
        EXPECT_NEAR(photo->textures[0]->width(), cell.display_size.cx * 2, 1) << "enlarged or reduced to the device size";
    }
    // Each picture's quad: sampled nearest exactly when its texels are as
    // many as the device pixels it covers.
    int pictures = 0, texel_for_pixel = 0, backdrops = 0;
    for (const auto& b : m_canvas.batches()) {
        backdrops += b.backdrop ? 1 : 0;
        if (b.shader != render::pixel_shader::texture || b.blend)
            continue;
        for (std::size_t q = 0; q + 5 < b.vertices.size(); q += 6, ++pictures) {
            const render::vertex &from = b.vertices[q], &to = b.vertices[q + 2];
            const double texels = (to.u - from.u) * b.view->width();
            const double pixels = (to.x - from.x) * view_width * 2;
            const bool one_to_one = std::abs(texels - pixels) < 0.01;
            texel_for_pixel += one_to_one ? 1 : 0;
            EXPECT_EQ(b.nearest, one_to_one) << texels << " texels across " << pixels << " device pixels";
        }
    }
    EXPECT_EQ(pictures, 3);
    EXPECT_GE(texel_for_pixel, 2);
    ASSERT_EQ(backdrops, 1) << "the group's band";
    std::size_t band = 0;
    while (!m_canvas.batches()[band].backdrop)
        ++band;
    EXPECT_GT(m_canvas.backdrop_parts(band).size(), 1u) << "cut around the pictures";
}

// A texture made a texel or so larger than its picture's place (the layout
// rounds the size it is made at, the fit truncates) is drawn texel for
// pixel, its spare texels cut, instead of squeezed by them.
TEST(TexelForPixelSource, TheSpareTexelsOfALogicalPixelAreCut)
{
    struct source_case {
        pix::sizei texture;
        pix::sizei target;
        double ratio;
        std::optional<pix::recti> source;
    };
    const source_case cases[] = {
        {{215, 143}, {214, 143}, 1, pix::recti{0, 0, 214, 143}},
        {{215, 144}, {214, 143}, 1, pix::recti{0, 0, 214, 143}},
        {{214, 143}, {214, 143}, 1, pix::recti{0, 0, 214, 143}},
        {{430, 286}, {214, 143}, 2, pix::recti{0, 0, 428, 286}},
        {{216, 143}, {214, 143}, 1, std::nullopt},  // two texels: scaled as before
        {{213, 143}, {214, 143}, 1, std::nullopt},  // smaller: stretched
        {{215, 143}, {214, 143}, 2, std::nullopt},  // half the device size
        {{322, 215}, {214, 142}, 1.5, pix::recti{0, 0, 321, 213}},
        {{322, 215}, {213, 143}, 1.5, std::nullopt},  // between device pixels
    };
    for (const source_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.texture.cx) + " x " + std::to_string(c.texture.cy) + " at " +
                     std::to_string(c.ratio));
        EXPECT_EQ(te::texel_for_pixel_source(c.texture, c.target, c.ratio), c.source);
    }
}


// A photo larger than the side panel shows its inset at the panel's top
// left: hinted at half size while the pointer is elsewhere, whole and
// stronger while it rests on the inset.
TEST_F(ItemsDrawing, TheSidePanelShowsTheZoomInsetOfALargePhoto)
{
    add_group({add_item("a")});
    show_side_panel();
    draw();
    const pix::recti side{0, 0, te::splitter_position(5000, view_width), view_height};
    const pix::recti place = te::zoom_place({{view_width, view_height}, side}, {4000, 3000});
    const pix::recti hint{place.left, place.top, (place.left + place.right) / 2, (place.top + place.bottom) / 2};
    auto quads = inset_quads();
    ASSERT_EQ(quads.size(), 1u) << "the inset's picture";
    EXPECT_EQ(quads[0].rect, hint);
    EXPECT_NEAR(quads[0].edge.a, 32 / 255.0, 1e-3);

    m_view.on_mouse_move({place.left + 4, place.top + 4}, {});
    redraw();
    quads = inset_quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].rect, place) << "hovered: the whole inset";
    EXPECT_NEAR(quads[0].edge.a, 150 / 255.0, 1e-3);

    m_view.on_mouse_move({side.right - 20, view_height - 20}, {});
    redraw();
    quads = inset_quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].rect, hint) << "the pointer left it";
}

// Zoomed to 100 %, the photo fills the view: nothing of the grid, the
// side panel or the marked items is drawn over it (the zoom tool draws
// its inset after the view).
TEST_F(ItemsDrawing, WhileZoomingOnlyThePictureIsDrawn)
{
    auto focused = add_item("focused");
    focused->thumbnail = jpeg_thumbnail(120, 90);
    auto hovered = add_item("hovered");
    hovered->thumbnail = jpeg_thumbnail(120, 90);
    add_group({focused, hovered, add_item("c")});
    for (int i = 0; i < 300; ++i)
        add_group({add_item("more")});  // a scroll strip
    m_source.focused = focused;
    show_side_panel();
    draw();
    m_view.set_hover(hovered);
    ASSERT_GT(redraw().size(), 10u) << "the grid beside the panel";

    m_side.zoom_on = true;
    m_side.shown = {0, 0, view_width, view_height};
    const auto all = redraw();
    ASSERT_EQ(all.size(), 1u) << "the picture alone";
    EXPECT_EQ(all[0].kind, shape::fill);
    EXPECT_EQ(all[0].rect, m_side.shown);
}

// The media panel (its arrows stand at the border) is drawn before the
// focused and the hover items, so that an item enlarged over the border
// covers the panel and not the other way round.
TEST_F(ItemsDrawing, TheMediaPanelIsDrawnUnderTheEnlargedHoverItem)
{
    auto hovered = add_item("hovered");
    hovered->thumbnail = jpeg_thumbnail(120, 90);
    add_group({hovered});
    side_panel_host panel_host(m_side);
    te::media_control panel(m_host, panel_host);
    panel.refresh();
    show_side_panel();
    m_view.set_media_control(&panel);
    draw();
    m_view.set_hover(hovered);
    const auto all = redraw();
    const int panel_opacity = te::mul_div(255, 2, 3);
    const auto panel_at = std::find_if(all.begin(), all.end(), [&](const shape& s) {
        return s.kind == shape::fill && same_colour(s.edge, ui::theme_color(11), panel_opacity);
    });
    ASSERT_NE(panel_at, all.end()) << "the panel's ground";
    const auto hover_at = std::find_if(all.begin(), all.end(), [&](const shape& s) {
        return s.kind == shape::picture && te::overlaps(s.rect, hovered->place.rounded());
    });
    ASSERT_NE(hover_at, all.end()) << "the hover item's picture";
    EXPECT_LT(panel_at - all.begin(), hover_at - all.begin()) << "the panel first, the hover item over it";
}

}  // namespace
