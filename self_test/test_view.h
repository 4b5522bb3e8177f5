// self_test/test_view.h: the test view (view mode 6): every registered
// self-test as a row of a table, with its name, its state and either its
// failure message or its running time. Activating the view runs every test;
// its Refresh command (40183, F5) runs them all again; a click on a row runs
// that test alone. Runs go through the runner (self_test/test_runner.h), on
// one async worker, one run at a time.
//
// The run that activation asks for starts only after the view has drawn a
// frame: the frame's render posts the start to the user-interface queue,
// so it runs once that frame is on screen. The first tests take a few
// milliseconds, and a run started at activation would have re-sorted the
// list before anything was drawn; this way the rows are first seen in
// registration order, none run yet, and only then failed first and by name.
//
// Geometry (pixels): a header band 0..32; rows 32 high, 36 apart, the first
// at y 64; the table is the last row's y + 100 tall (32 with no rows); it
// scrolls only when taller than the view + 32; the scroll bar strip is the
// right 20 pixels then. The row under the pointer is the one whose centre
// on screen is nearest to the pointer's y (the header too hovers a row).
// User-interface thread only.
#pragma once

#include "self_test/test_runner.h"
#include "views/view_base.h"
#include "views/view_tool.h"

#include <memory>
#include <string>
#include <vector>

namespace te {

class async_strategy;

// The message column of `test`'s row: its failure message, else its time
// as "%8d milliseconds" when it took any, else nothing.
std::string test_row_detail(const test_case& test);

class test_view final : public view_base {
public:
    static constexpr int header_height = 32;
    static constexpr int first_row_y = 64;
    static constexpr int row_pitch = 36;
    static constexpr int row_height = 32;
    static constexpr int scrollbar_width = 20;

    // An empty table drawn with the fades of `host` whose runs go through
    // `async` (both outlive it), with the Refresh command bound.
    // shell/self_tests.h's make_test_view adds the program's tests.
    test_view(view_host_i& host, async_strategy& async);
    ~test_view() override;

    // Appends a test (before the first run).
    void add_test(std::string name, std::function<void()> body);
    // Starts a run of every test; ignored while a run goes on.
    void run_all();
    // True from activation until the next frame posts the run's start (or
    // run_all starts one first).
    bool run_pending() const { return m_run_on_paint; }

    const std::vector<std::shared_ptr<test_case>>& tests() const { return m_runner.tests(); }
    bool running() const { return m_runner.running(); }
    int scroll() const { return m_scroll; }
    int content_height() const { return m_content_height; }
    const std::shared_ptr<test_case>& hover() const { return m_hover; }
    // True when the table is taller than the view + 32.
    bool scrollable() const { return m_content_height > m_height + header_height; }

    // The test whose row centre on screen is nearest to `y` (the earlier on
    // a tie); null when there are no tests.
    std::shared_ptr<test_case> test_at(int y) const;
    // The view's size changed (from activation, resizing or the canvas):
    // lays out.
    void resize(int width, int height);

    // ---- view_base.
    void activate(const pix::recti& view_rect) override;
    void deactivate() override {}
    view_tool* tool_at(pix::pointi p) override;
    void render(render::canvas& target, view_tool* captured) override;
    void layout(const ui::measure_context& context) override;
    void on_resize(const ui::measure_context& context, ui::window_pos& moves, const pix::recti& view_rect) override;
    void on_mouse_wheel(pix::pointi p, int delta, key_state keys) override;
    void on_mouse_move(pix::pointi p, key_state keys) override;
    void on_mouse_down(pix::pointi p, key_state keys) override;
    void on_mouse_up(pix::pointi p, key_state keys) override;
    void on_mouse_leave() override;

private:
    // A press over the table; its release runs the test under the pointer.
    class button_tool final : public view_tool {
    public:
        explicit button_tool(test_view& view) : m_view(view) {}
        cursor_kind cursor() const override { return cursor_kind::hand; }
        void end(pix::pointi p, key_state keys) override;

    private:
        test_view& m_view;
    };

    // The scroll bar: the pointer's y stands for the whole table; a cancel
    // goes back to the offset at the press.
    class scrollbar_tool final : public view_tool {
    public:
        explicit scrollbar_tool(test_view& view) : m_view(view) {}
        void begin(pix::pointi p, key_state keys) override;
        void render(render::canvas& target) override;
        void drag(pix::pointi p) override;
        void end(pix::pointi p, key_state keys) override;
        void cancel() override;

    private:
        test_view& m_view;
        int m_saved_scroll = 0;
    };

    void on_runner_change(bool finished);
    void lay_out();
    void set_scroll(int scroll);
    void scroll_to_pointer(pix::pointi p);
    void update_hover();
    void set_hover(std::shared_ptr<test_case> test);
    void run_one(const std::shared_ptr<test_case>& test);
    // After a frame: posts the start of the run activation asked for, once.
    void post_pending_run();

    void draw_row(render::canvas& target, const test_case& test, int top, int fade) const;
    void draw_header(render::canvas& target, int fade) const;
    void draw_scrollbar(render::canvas& target, bool hovered, bool pressed) const;

    async_strategy& m_async;
    test_runner m_runner;
    // Activation's run waits for the next frame; the posted start holds
    // m_alive weakly, so a view destroyed before it runs is left alone.
    bool m_run_on_paint = false;
    std::shared_ptr<test_view*> m_alive;
    int m_width = 0;
    int m_height = 0;
    int m_scroll = 0;
    int m_content_height = 0;
    int m_pointer_y = 0;
    bool m_scrollbar_hover = false;
    std::shared_ptr<test_case> m_hover;
    button_tool m_button_tool{*this};
    scrollbar_tool m_scrollbar_tool{*this};
};

}  // namespace te
