// tests/views/view_control_test.cpp: the panels drawn inside views: the
// content width, centring, hover highlighting with its repaints, clicks,
// drawing on the recording backend, and the indexing and searching notices.
#include "views/indexing_panels.h"
#include "views/view_control.h"

#include "catalogue/item_loader.h"
#include "foundation/job_counters.h"
#include "render/canvas.h"
#include "render/recording_backend.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Records what a panel asks of the browsing state.
class recording_host final : public te::view_host_i {
public:
    // A fade the test has not put in `fades` reads as 255, so a test names just the fades it wants
    // lower.
    int fade(te::view_fade which) const override
    {
        const auto found = fades.find(which);
        return found == fades.end() ? 255 : found->second;
    }
    // The aim is only recorded. `fade` goes on answering from `fades`, so no value moves until the
    // test sets one there.
    void aim_fade(te::view_fade which, int target) override { aims.emplace_back(which, target); }
    bool animates() const override { return true; }
    void request_repaint() override { ++repaints; }
    void request_layout() override { ++layouts; }
    int shown_view() const override { return shown; }
    bool has_view(int mode) const override { return mode != missing_view; }
    // Counts the call even when `mode` is already shown, so a test can tell whether the panel
    // itself avoids the repeated call.
    void show_view(int mode) override
    {
        shown = mode;
        ++switches;
    }

    std::map<te::view_fade, int> fades;
    std::vector<std::pair<te::view_fade, int>> aims;
    int repaints = 0;
    int layouts = 0;
    int shown = te::view_mode::items;
    int missing_view = 0;  // a mode without a view
    int switches = 0;
};

// A panel of two 32-pixel icons side by side, the second clickable.
class icon_panel final : public te::view_control {
public:
    explicit icon_panel(te::view_host_i& host) : view_control(host)
    {
        m_elements.add_icon(1, /*small=*/false, 0);
        // The first icon gets no handler, which is what makes it not clickable. The lambda holds
        // `this`, so the panel must stay where it was built.
        m_elements.add_icon(2, false, 0).on_click = [this] { ++clicks; };
    }
    bool is_visible() const override { return true; }
    int clicks = 0;
};

// The result is the smallest of two thirds of the width, the width less 64, and 500. For 150 that
// is min(100, 86) = 86, for 300 min(200, 236) = 200, and for 700 the fraction of 466.67 is
// dropped. The first two rules meet at 192, and the cases lie on both sides of it.
TEST(ViewControl, ContentWidthIsTwoThirdsOrWidthLess64AtMost500)
{
    const std::pair<int, int> cases[] = {{90, 26}, {150, 86}, {300, 200}, {1200, 500}, {700, 466}};
    for (const auto& [width, content] : cases)
        EXPECT_EQ(te::control_content_width(width), content) << width;
}

// `m_host` is declared before `m_panel` because the panel is constructed from it. The layout in
// the constructor hands each test a placed panel without a hover.
class Panel : public testing::Test {
protected:
    Panel() { m_panel.layout(m_context, {0, 0, 600, 400}); }

    recording_host m_host;
    ui::measure_context m_context;
    icon_panel m_panel{m_host};
};

TEST_F(Panel, BlockIsCentredAndMeasuredWithRoom)
{
    // Two icons of 32 with padding 2: a block of 72 x 36.
    const auto& entries = m_panel.elements().entries;
    // The block's left edge is (600 - 72) / 2 = 264 and its top (400 - 36) / 2 = 182; the padding
    // of 2 gives 266 and 184. The second icon lies one cell of 36 further right, at 302.
    EXPECT_EQ(entries[0].bounds, (pix::recti{266, 184, 298, 216}));
    EXPECT_EQ(entries[1].bounds, (pix::recti{302, 184, 334, 216}));
    // The panel takes the whole width offered and asks for a height of 60, which is 24 more than
    // its block of 36.
    EXPECT_EQ(m_panel.measure(m_context, {600, 900}), (pix::sizei{600, 60}));
}

// The steps build on one another: the repaint count runs through the whole test, and a change of
// the hovered element adds one repaint and one aim of the hover fade.
TEST_F(Panel, HoverHighlightsClickableElementsOnceEach)
{
    m_panel.hover({310, 200}, /*taken=*/false);
    EXPECT_EQ(m_panel.hover_rect(), (pix::recti{302, 184, 334, 216}));
    m_panel.hover({320, 190}, false);  // the same element again
    EXPECT_EQ(m_host.repaints, 1) << "no second repaint for the same element";

    m_panel.hover({280, 200}, false);  // the first icon is not clickable
    EXPECT_TRUE(m_panel.hover_rect().is_empty());
    EXPECT_EQ(m_host.repaints, 2);
    // Three hovers have led to two aims: 255 on entering the second icon, nothing for staying on
    // it, and 0 on leaving it.
    const std::vector<std::pair<te::view_fade, int>> aims{{te::view_fade::hover, 255}, {te::view_fade::hover, 0}};
    EXPECT_EQ(m_host.aims, aims);

    m_panel.hover({310, 200}, /*taken=*/true);
    EXPECT_TRUE(m_panel.hover_rect().is_empty()) << "another part of the view has the hover";
    te::view_control unplaced(m_host);
    unplaced.hover({0, 0}, false);
    EXPECT_EQ(m_host.repaints, 2) << "a panel with empty bounds ignores the pointer";

    // The hover is set again first, so that the empty rectangle after the layout can come only
    // from the layout.
    m_panel.hover({310, 200}, false);
    m_panel.layout(m_context, {0, 0, 600, 400});
    EXPECT_TRUE(m_panel.hover_rect().is_empty()) << "a layout forgets the hover";
}

TEST_F(Panel, ClicksActOnlyInsideTheBoundsOnClickableElements)
{
    // This is the bottom right corner of the second icon, so the far edges count as inside.
    EXPECT_TRUE(m_panel.hit_test({334, 216}));
    EXPECT_FALSE(m_panel.hit_test({280, 200}));
    m_panel.click({280, 200});
    m_panel.click({310, 200});
    EXPECT_EQ(m_panel.clicks, 1);

    icon_panel narrow(m_host);
    narrow.layout(m_context, {0, 0, 600, 400});
    narrow.layout(m_context, {300, 190, 310, 210});  // the elements now lie partly outside
    // Centred by the same sum, the block of 72 would start at 269 and the second icon would span
    // 307 to 339. The point at 330 is then on the icon but past the panel's right edge at 310.
    EXPECT_FALSE(narrow.hit_test({330, 200})) << "outside the bounds";
}

class PanelDrawing : public Panel {
protected:
    // The canvas has the size the base fixture lays the panel out in, and its frame is already
    // open, so a test can draw at once and read the batches.
    PanelDrawing()
    {
        m_canvas.create_device(std::make_unique<render::recording_backend>(), /*use_gpu=*/true);
        m_canvas.resize(600, 400);
        m_canvas.begin_paint(0);
    }

    // The alphas of the untextured vertices, in drawing order, without repeats.
    std::vector<int> fill_alphas() const
    {
        // Vertices hold alpha as a fraction of 1, so it is scaled back to 0..255 and rounded
        // before comparing. Only neighbouring repeats are dropped: 75, 150, 75 would stay three
        // entries.
        std::vector<int> out;
        for (const auto& b : m_canvas.batches())
            for (const auto& v : b.vertices)
                if (!b.view && (out.empty() || out.back() != std::lround(v.a * 255)))
                    out.push_back(static_cast<int>(std::lround(v.a * 255)));
        return out;
    }

    render::canvas m_canvas;
};

TEST_F(PanelDrawing, HighlightBoxAndElementsFollowTheFades)
{
    m_panel.draw(m_canvas, {0.5f, 0.5f, 0.5f, 1}, 0);
    EXPECT_TRUE(m_canvas.batches().empty()) << "nothing below alpha 1";

    // The hover fade is set below the drawing alpha so that the two limits can be told apart: the
    // highlight gets min(100, 200) * 3 / 4 = 75, the box 200 * 3 / 4 = 150.
    m_host.fades[te::view_fade::hover] = 100;
    m_panel.hover({310, 200}, false);
    m_panel.draw(m_canvas, {0.5f, 0.5f, 0.5f, 1}, 200);
    const std::vector<int> alphas = fill_alphas();
    ASSERT_GE(alphas.size(), 2u);
    EXPECT_EQ(alphas[0], 75) << "highlight: 3/4 of the smaller of hover fade and alpha";
    EXPECT_EQ(alphas[1], 150) << "box: 3/4 of alpha";
    // Batches with a texture are the icons; the highlight and the box are drawn without one.
    bool icons = false;
    for (const auto& b : m_canvas.batches())
        icons = icons || b.view != nullptr;
    EXPECT_TRUE(icons) << "the elements are drawn";
}

// In both figures -1 stands for a number that is not known.
struct title_case {
    int folders;
    int percent;
    const char* title;
};

TEST(IndexingControl, TitleNamesFoldersAndPercentWhenKnown)
{
    // A percent is left out when there is no folder count to go with it, as in the first case, and
    // 0 folders read like an unknown count.
    const title_case cases[] = {
        {-1, 42, "Indexing"}, {0, -1, "Indexing"}, {3, -1, "Indexing 3 folders"}, {3, 42, "Indexing 3 folders (42%)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(te::indexing_title(c.folders, c.percent), c.title) << c.folders << " " << c.percent;
}

// The panel is not a member, so that a test can change the host before it constructs one.
class IndexingPanel : public testing::Test {
protected:
    recording_host m_host;
    te::job_counters m_jobs;
    te::indexing_progress m_progress;
};

TEST_F(IndexingPanel, TickUpdatesOnlyOnChange)
{
    te::indexing_control panel(m_host, m_jobs, m_progress);
    EXPECT_EQ(panel.title(), "Indexing");
    // The count starts after construction, so layouts asked for while the panel is built do not
    // matter.
    const int layouts = m_host.layouts;

    m_progress.folder_count = 3;
    EXPECT_TRUE(panel.tick());
    EXPECT_EQ(panel.title(), "Indexing 3 folders") << "no files to read yet: no percent";
    // The percent is 21 * 100 / 50 = 42. Both figures change before one tick, which therefore asks
    // for one layout.
    m_progress.scan_total = 50;
    m_progress.scan_done = 21;
    EXPECT_TRUE(panel.tick());
    EXPECT_EQ(panel.title(), "Indexing 3 folders (42%)");
    EXPECT_EQ(m_host.layouts, layouts + 2);

    EXPECT_FALSE(panel.tick());
    EXPECT_EQ(m_host.layouts, layouts + 2) << "unchanged figures ask for no layout";
    // A total of 0 leaves no percent to work out, and the panel treats that as no change.
    m_progress.scan_total = 0;
    EXPECT_FALSE(panel.tick()) << "the scan ended: the percent is kept";
}

// Rows the metadata cache could not store (a full disk) are said below the
// explanation with their cause while indexing runs, and go once a flush
// stores them.
TEST_F(IndexingPanel, TellsWhyTheCacheCannotStoreRows)
{
    te::indexing_control panel(m_host, m_jobs, m_progress);
    EXPECT_EQ(panel.failure(), "");
    const std::string failure = "The metadata cache could not store 12 rows: No space left on device";
    m_jobs.cache_write_failure.set(failure);
    EXPECT_TRUE(panel.tick());
    EXPECT_EQ(panel.failure(), failure);
    ui::measure_context context;
    // This is the height with the cause shown; the last check compares it with the height after
    // the cause has gone.
    const int plain = panel.measure(context, {1200, 600}).cy;
    EXPECT_FALSE(panel.tick());
    // An empty text is how the counters say that nothing is wrong any more, and the next tick
    // takes the line away.
    m_jobs.cache_write_failure.set("");
    EXPECT_TRUE(panel.tick());
    EXPECT_EQ(panel.failure(), "");
    EXPECT_LT(panel.measure(context, {1200, 600}).cy, plain) << "the cause takes room of its own";
}

TEST_F(IndexingPanel, ShowsWhileIndexingAndItsLinksAct)
{
    te::indexing_control panel(m_host, m_jobs, m_progress);
    EXPECT_FALSE(panel.is_visible());
    m_jobs.indexing_count = 1;
    EXPECT_TRUE(panel.is_visible());

    auto& entries = panel.elements().entries;
    // The count is asserted first because the test then reaches for entries by position, up to 6.
    ASSERT_EQ(entries.size(), 7u);
    const auto* told = dynamic_cast<const ui::ui_element_text_view*>(entries[2].view.get());
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->text().ends_with("You can choose what is indexed in settings (press F6).")) << told->text();
    entries[4].on_click();
    EXPECT_TRUE(m_progress.index_later.load()) << "Please index later";
    // The first click makes the host report settings as shown, and the second click has to notice
    // that.
    entries[6].on_click();
    entries[6].on_click();
    EXPECT_EQ(m_host.shown, te::view_mode::settings);
    EXPECT_EQ(m_host.switches, 1) << "settings already shown: no second switch";
}

TEST_F(IndexingPanel, OffersNoLinkToAViewThatDoesNotExist)
{
    // The host must lack the view before the panel is constructed, because the entries are already
    // in place right after construction.
    m_host.missing_view = te::view_mode::settings;
    te::indexing_control panel(m_host, m_jobs, m_progress);
    const auto& entries = panel.elements().entries;
    // The missing link takes two entries with it, 7 less 2, and the link to index later stays at
    // position 4.
    ASSERT_EQ(entries.size(), 5u) << "no \"Show settings\" link";
    entries[4].on_click();
    EXPECT_TRUE(m_progress.index_later.load()) << "Please index later";
    EXPECT_EQ(m_host.switches, 0);
}

TEST_F(IndexingPanel, LinksSitSideBySideInTwoColumns)
{
    te::indexing_control panel(m_host, m_jobs, m_progress);
    ui::measure_context context;
    panel.layout(context, {0, 0, 1200, 600});
    const auto& entries = panel.elements().entries;
    EXPECT_EQ(entries[4].bounds.top, entries[6].bounds.top) << "one row";
    EXPECT_LT(entries[4].bounds.right, entries[5].bounds.left);
    // At a width of 1200 the content is 500 wide and centred on 600, so 600 - 250 is its left
    // edge.
    EXPECT_GT(entries[6].bounds.left, 600 - 250) << "the right column";
    for (const auto& e : entries)
        EXPECT_LE(e.bounds.right - entries[0].bounds.left, 500 + 8) << "within the content width";
}

TEST(SearchingControl, DrawsNothingWhileAnyFadeIsZero)
{
    recording_host host;
    te::searching_control panel(host, "Searching...");
    panel.set_visible(true);
    ui::measure_context context;
    const pix::sizei size = panel.measure(context, {800, 600});
    EXPECT_GT(size.cx, 16);
    EXPECT_GT(size.cy, 16);
    panel.layout(context, {100, 100, 100 + size.cx, 100 + size.cy});

    render::canvas canvas;
    canvas.create_device(std::make_unique<render::recording_backend>(), true);
    canvas.resize(800, 600);
    // Each fade is tried alone: assigning the map drops the previous entry, so the other two read
    // as 255. The new frame on each pass keeps earlier batches out of the check.
    for (const te::view_fade f : {te::view_fade::searching, te::view_fade::controls, te::view_fade::items}) {
        host.fades = {{f, 0}};
        canvas.begin_paint(0);
        panel.draw(canvas);
        EXPECT_TRUE(canvas.batches().empty()) << static_cast<int>(f);
    }

    // With the other fades at 255 the smallest is 200, and the box gets three quarters of it, 150.
    host.fades = {{te::view_fade::searching, 200}};
    canvas.begin_paint(0);
    panel.draw(canvas);
    ASSERT_FALSE(canvas.batches().empty());
    const auto& box = canvas.batches().front().vertices;
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR(box.front().a, 150 / 255.0f, 1e-6);
    EXPECT_GE(canvas.batches().size(), 2u) << "the text follows the box";
}

}  // namespace
