// The test view: rows and scrolling, the hovered row, clicks and
// activation starting runs (after the first frame, so the rows are seen in
// registration order before any result), the message column and what a
// frame draws.
#include "self_test/test_view.h"

#include "catalogue/async_strategy.h"
#include "render/canvas.h"
#include "render/command_ids.h"
#include "render/recording_backend.h"
#include "self_test/assertions.h"
#include "views/view_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace {

// Keeps posted work until the test drains it.
class view_queues final : public te::async_strategy {
public:
    void queue_database(std::function<void(te::database&)>) override {}
    void queue_location(std::function<void(te::location_cache&)>) override {}
    void queue_ui(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void queue_async(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override { done({}); }

    // Runs the first waiting task.
    void step()
    {
        auto task = std::move(tasks.front());
        tasks.pop_front();
        task();
    }
    void drain()
    {
        while (!tasks.empty())
            step();
    }

    std::deque<std::function<void()>> tasks;
};

class TestView : public testing::Test {
protected:
    // A view of `width` x `height` holding `count` tests named "test 0"...
    void make(int count, int width = 800, int height = 400)
    {
        for (int i = 0; i < count; ++i)
            m_view.add_test("test " + std::to_string(i), [this, i] { ran.push_back(i); });
        m_view.resize(width, height);
    }

    // Draws one frame of `view` on a recording canvas.
    static void draw_frame(te::test_view& view)
    {
        render::canvas canvas;
        canvas.create_device(std::make_unique<render::recording_backend>(/*software=*/true), /*use_gpu=*/true);
        canvas.resize(800, 400);
        canvas.begin_paint(0);
        view.render(canvas, nullptr);
    }

    // The rows as the view presents them, top to bottom: each test's name
    // and state word's initial (U unknown, R running, S success, F failed).
    std::vector<std::string> presented() const
    {
        auto rows = m_view.tests();
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->y < b->y; });
        std::vector<std::string> out;
        for (const auto& test : rows)
            out.push_back(test->name + " " + "SFRU"[test->state]);
        return out;
    }

    te::null_view_host m_host;
    view_queues m_queues;
    te::test_view m_view{m_host, m_queues};
    std::vector<int> ran;
};

TEST_F(TestView, RowsStartAt64And36Apart)
{
    make(3);
    EXPECT_EQ(m_view.tests()[0]->y, 64);
    EXPECT_EQ(m_view.tests()[1]->y, 100);
    EXPECT_EQ(m_view.tests()[2]->y, 136);
    EXPECT_EQ(m_view.content_height(), 236);
}

TEST_F(TestView, EmptyTableIsHeaderHighAndClicksDoNothing)
{
    make(0);
    EXPECT_EQ(m_view.content_height(), 32);
    EXPECT_EQ(m_view.test_at(0), nullptr);
    te::view_tool* tool = m_view.tool_at({100, 80});
    ASSERT_NE(tool, nullptr);
    tool->begin({100, 80}, {});
    tool->end({100, 80}, {});
    EXPECT_FALSE(m_view.running());
    EXPECT_TRUE(m_queues.tasks.empty());
}

TEST_F(TestView, ScrollsOnlyWhenTallerThanTheViewAnd32)
{
    // 30 rows: 64 + 29 * 36 + 100 = 1208 pixels.
    struct scroll_case {
        int height;
        bool scrolls;
    };
    for (const scroll_case c : {scroll_case{1176, false}, scroll_case{1175, true}, scroll_case{400, true}}) {
        te::test_view view(m_host, m_queues);
        for (int i = 0; i < 30; ++i)
            view.add_test("t", [] {});
        view.resize(800, c.height);
        EXPECT_EQ(view.scrollable(), c.scrolls) << c.height;
        EXPECT_EQ(view.tool_at({795, 10}) != view.tool_at({100, 10}), c.scrolls) << c.height;
        view.on_mouse_wheel({100, 100}, -120, {});
        EXPECT_EQ(view.scroll(), c.scrolls ? std::min(120, 1208 - c.height) : 0) << c.height;
        view.on_mouse_wheel({100, 100}, -100000, {});
        EXPECT_EQ(view.scroll(), c.scrolls ? 1208 - c.height : 0) << c.height;
        view.on_mouse_wheel({100, 100}, 100000, {});
        EXPECT_EQ(view.scroll(), 0) << c.height;
    }
}

TEST_F(TestView, ScrollBarDragFollowsThePointerAndCancelGoesBack)
{
    make(30, 800, 400);
    te::view_tool* bar = m_view.tool_at({795, 200});
    ASSERT_NE(bar, m_view.tool_at({100, 200}));
    bar->begin({795, 200}, {});
    EXPECT_EQ(m_view.scroll(), 200 * (1208 - 400) / 400);
    bar->drag({795, 1000});
    EXPECT_EQ(m_view.scroll(), 1208 - 400);
    bar->cancel();
    EXPECT_EQ(m_view.scroll(), 0);
}

TEST_F(TestView, TheNearestRowCentreIsHoveredEvenFromTheHeader)
{
    make(3);
    // Row centres at 80, 116 and 152.
    EXPECT_EQ(m_view.test_at(0), m_view.tests()[0]);
    EXPECT_EQ(m_view.test_at(98), m_view.tests()[0]) << "a tie keeps the earlier row";
    EXPECT_EQ(m_view.test_at(99), m_view.tests()[1]);
    EXPECT_EQ(m_view.test_at(1000), m_view.tests()[2]);
    m_view.on_mouse_move({100, 10}, {});
    EXPECT_EQ(m_view.hover(), m_view.tests()[0]);
    m_view.on_mouse_leave();
    EXPECT_EQ(m_view.hover(), nullptr);
}

TEST_F(TestView, ActivationRunsEveryTestAndAClickRunsOne)
{
    make(3);
    EXPECT_NE(m_view.find_command(te::command_id::refresh), nullptr);
    m_view.activate({0, 0, 800, 400});
    draw_frame(m_view);
    m_queues.drain();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(m_view.running());

    ran.clear();
    te::view_tool* button = m_view.tool_at({100, 116});
    button->begin({100, 116}, {});
    button->end({100, 116}, {});
    m_queues.drain();
    EXPECT_EQ(ran, (std::vector<int>{1}));
}

TEST_F(TestView, RowsShowRegistrationOrderUntilAFrameIsDrawnThenFailedFirstByName)
{
    for (const char* name : {"b passes", "Z fails", "A passes", "c fails"}) {
        const bool fails = name[2] == 'f';
        m_view.add_test(name, [fails, name] {
            if (fails)
                throw te::self_test_failure(name);
        });
    }
    const std::vector<std::string> registered{"b passes U", "Z fails U", "A passes U", "c fails U"};
    m_view.activate({0, 0, 800, 400});
    EXPECT_EQ(presented(), registered) << "activation";
    EXPECT_TRUE(m_view.run_pending());
    EXPECT_TRUE(m_queues.tasks.empty()) << "nothing starts before a frame shows the rows";

    draw_frame(m_view);
    EXPECT_FALSE(m_view.run_pending());
    EXPECT_EQ(m_queues.tasks.size(), 1u) << "the frame posts the start";
    draw_frame(m_view);
    EXPECT_EQ(m_queues.tasks.size(), 1u) << "a second frame posts no second start";
    EXPECT_EQ(presented(), registered) << "the first frame";

    // The start, the worker's walk over the bodies, then the first test's
    // running state on the user-interface thread: still in registration
    // order, the first row running.
    for (int i = 0; i < 3; ++i)
        m_queues.step();
    EXPECT_EQ(presented(), (std::vector<std::string>{"b passes R", "Z fails U", "A passes U", "c fails U"}));
    m_queues.step();
    EXPECT_EQ(presented(), (std::vector<std::string>{"A passes U", "b passes S", "c fails U", "Z fails U"}))
        << "sorted from the first result";

    m_queues.drain();
    EXPECT_EQ(presented(), (std::vector<std::string>{"c fails F", "Z fails F", "A passes S", "b passes S"}))
        << "after the run";

    // F5 starts a run at once; activating again while it goes on asks for
    // no second one.
    m_view.run_all();
    EXPECT_TRUE(m_view.running());
    m_view.activate({0, 0, 800, 400});
    EXPECT_FALSE(m_view.run_pending());
    m_queues.drain();
    EXPECT_FALSE(m_view.running());
}

TEST_F(TestView, AViewGoneBeforeItsPostedStartStartsNothing)
{
    {
        te::test_view view(m_host, m_queues);
        view.add_test("t", [this] { ran.push_back(0); });
        view.activate({0, 0, 800, 400});
        draw_frame(view);
    }
    m_queues.drain();
    EXPECT_TRUE(ran.empty());
}

TEST_F(TestView, MessageColumnShowsTheFailureOrTheTime)
{
    te::test_case test("t", [] {});
    EXPECT_EQ(te::test_row_detail(test), "") << "never run";
    test.apply({te::test_success, "", 0});
    EXPECT_EQ(te::test_row_detail(test), "") << "0 ms shows nothing";
    test.apply({te::test_success, "", 12});
    EXPECT_EQ(te::test_row_detail(test), "      12 milliseconds");
    test.apply({te::test_failed, "x", 12});
    EXPECT_EQ(te::test_row_detail(test), "x");
}

TEST_F(TestView, AFrameDrawsVisibleRowsHeaderAndScrollBar)
{
    make(30, 800, 400);
    render::canvas canvas;
    canvas.create_device(std::make_unique<render::recording_backend>(/*software=*/true), /*use_gpu=*/true);
    canvas.resize(800, 400);
    canvas.begin_paint(0);
    m_view.render(canvas, nullptr);
    std::size_t colour_vertices = 0;
    for (const auto& b : canvas.batches()) {
        if (b.shader == render::pixel_shader::colour)
            colour_vertices += b.vertices.size();
    }
    // Rows at 64 .. 388 (10 on screen), the header band and its three
    // cells, the scroll bar's thumb: one 12-vertex fan each.
    EXPECT_EQ(colour_vertices, 15u * 12u);
}

}  // namespace
