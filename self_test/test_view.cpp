/*
 * Shows the self-tests as a scrolling table and starts runs from it, by command, by a click on a
 * row or by itself after the first frame that follows activation. Rows keep their place in content
 * coordinates; drawing and hit-testing subtract the scroll offset. The runner reports back through
 * on_runner_change, which lays the rows out again after each finished test, because the list has
 * been sorted by then, and asks for a new frame. Scroll changes go through set_scroll, which keeps
 * the offset within the content.
 */
#include "self_test/test_view.h"

#include "catalogue/async_strategy.h"
#include "commands/command.h"
#include "foundation/arithmetic.h"
#include "foundation/text_format.h"
#include "render/canvas.h"
#include "render/command_ids.h"
#include "render/paint_helpers.h"
#include "render/text_layout.h"
#include "render/theme_colors.h"
#include "shell/self_tests.h"
#include "shell/view_state.h"
#include "self_test/test_catalogue.h"
#include "views/items_parts.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace te {
namespace {

// Theme colours of the table.
constexpr int colour_text = 14;     // #111111
constexpr int colour_success = 6;   // #32EE99
constexpr int colour_failed = 5;    // #EE3240
constexpr int colour_running = 2;   // #EEDD22
constexpr int colour_neutral = 11;  // #AAAAAA
constexpr int colour_thumb = 9;     // #E9E9E9

// The column edges: the name from 8 (text from 16) to 308, the state to
// 388, the message to the right edge.
constexpr int name_left = 8;
constexpr int name_right = 308;
constexpr int state_right = 388;

class run_tests_command final : public command_i {
public:
    explicit run_tests_command(test_view& view) : m_view(view) {}
    void invoke(view_state&) override { m_view.run_all(); }

private:
    test_view& m_view;
};

const char* state_word(int state)
{
    switch (state) {
    case test_success: return "Success";
    case test_failed: return "Failed";
    case test_running: return "Running";
    case test_skipped: return "Skipped";
    default: return "Unknown";
    }
}

int state_colour(int state)
{
    switch (state) {
    case test_success: return colour_success;
    case test_failed: return colour_failed;
    case test_running: return colour_running;
    // Skipped and unknown tests share the grey, so the state word is what tells them apart.
    default: return colour_neutral;
    }
}

render::color text_colour(int fade)
{
    return theme_colour(colour_text, fade);
}

}  // namespace

// A message takes precedence over the time. The number is padded to eight places, so 42 gives six
// spaces and "42 milliseconds"; a time that rounded to 0 gives no text, as for a test that has not
// run.
std::string test_row_detail(const test_case& test)
{
    if (!test.message.empty())
        return test.message;
    if (test.elapsed_ms > 0)
        return str::format("%8d milliseconds", test.elapsed_ms);
    return {};
}

// The runner's callback holds a bare pointer to the view; the runner's destructor empties it, so a
// run that is still going does not call into a destroyed view. m_alive is a token for posted
// tasks, which hold it weakly and can tell whether the view still exists.
test_view::test_view(view_host_i& host, async_strategy& async)
    : view_base(host),
      m_async(async),
      m_runner(async, [this](bool finished) { on_runner_change(finished); }),
      m_alive(std::make_shared<test_view*>(this))
{
    add_command(command_id::refresh, std::make_shared<run_tests_command>(*this));
}

test_view::~test_view()
{
    m_hover.reset();
    // run_tests_command refers back to this view, so the commands are dropped while the view is
    // still whole.
    m_commands.clear();
}

void test_view::add_test(std::string name, std::function<void()> body)
{
    m_runner.add_test(std::move(name), std::move(body));
}

void test_view::run_all()
{
    // Cancels a run still waiting for a frame, so that a run asked for by command is not followed
    // by a second one. If a run is already going, the runner refuses this one and the result is
    // ignored.
    m_run_on_paint = false;
    m_hover.reset();
    lay_out();
    (void)m_runner.run_all();
}

void test_view::run_one(const std::shared_ptr<test_case>& test)
{
    (void)m_runner.run_one(test);
}

void test_view::post_pending_run()
{
    if (!m_run_on_paint)
        return;
    // Cleared before posting, so further frames drawn before the task runs do not post it again.
    m_run_on_paint = false;
    m_async.queue_ui([alive = std::weak_ptr<test_view*>(m_alive)] {
        if (const std::shared_ptr<test_view*> view = alive.lock())
            (*view)->run_all();
    });
}

void test_view::on_runner_change(bool finished)
{
    // A test that merely starts leaves the order as it was, so only its colour and state word need
    // repainting.
    if (finished)
        lay_out();
    invalidate();
}

// ---- Layout.

void test_view::resize(int width, int height)
{
    // render calls this for each frame, so an unchanged size has to cost nothing.
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    lay_out();
}

void test_view::lay_out()
{
    const std::vector<std::shared_ptr<test_case>>& list = tests();
    int y = first_row_y;
    for (const std::shared_ptr<test_case>& test : list) {
        test->y = y;
        y += row_pitch;
    }
    m_content_height = list.empty() ? header_height : list.back()->y + 100;
    // The content or window height may have changed, so the old offset is clamped again.
    set_scroll(m_scroll);
}

void test_view::set_scroll(int scroll)
{
    // With 1000 of content in a window of 400 the offset runs from 0 to 600. std::clamp needs an
    // upper bound no lower than 0, which rests on scrollable() being true only when the content is
    // the taller.
    const int clamped = scrollable() ? std::clamp(scroll, 0, m_content_height - m_height) : 0;
    if (clamped == m_scroll)
        return;
    m_scroll = clamped;
    invalidate();
}

// Picks the row whose centre is nearest to y, so a point in a gap, on the header or below the last
// row still gives a test; null comes back only for an empty list. At equal distance the earlier
// row wins.
std::shared_ptr<test_case> test_view::test_at(int y) const
{
    std::shared_ptr<test_case> nearest;
    int best = std::numeric_limits<int>::max();
    for (const std::shared_ptr<test_case>& test : tests()) {
        const int distance = std::abs(test->y + row_height / 2 - m_scroll - y);
        if (distance < best) {
            best = distance;
            nearest = test;
        }
    }
    return nearest;
}

void test_view::update_hover()
{
    set_hover(test_at(m_pointer_y));
}

void test_view::set_hover(std::shared_ptr<test_case> test)
{
    // Mouse moves within one row end here without a repaint.
    if (test == m_hover)
        return;
    m_hover = std::move(test);
    invalidate();
}

void test_view::scroll_to_pointer(pix::pointi p)
{
    // Maps the window height onto the scroll range: with 1000 of content in a window of 400, a
    // pointer at 200 gives 200 * 600 / 400 = 300. The height test keeps the division from meeting
    // zero, and set_scroll clamps a pointer dragged outside the window.
    const int wanted = scrollable() && m_height > 0 ? mul_div(p.y, m_content_height - m_height, m_height) : 0;
    set_scroll(wanted);
    m_pointer_y = p.y;
    // The rows have moved under the pointer, so the hovered one is looked up afresh.
    update_hover();
}

// ---- view_base.

void test_view::activate(const pix::recti& view_rect)
{
    m_width = view_rect.width();
    m_height = view_rect.height();
    m_hover.reset();
    lay_out();
    // The run starts after the next frame (see post_pending_run), unless
    // one is going already.
    m_run_on_paint = !running();
    // The frame asked for here is what sets off the pending run, as render ends with
    // post_pending_run.
    invalidate();
}

view_tool* test_view::tool_at(pix::pointi p)
{
    if (scrollable() && p.x >= m_width - scrollbar_width)
        return &m_scrollbar_tool;
    return &m_button_tool;
}

void test_view::layout(const ui::measure_context&)
{
    lay_out();
}

void test_view::on_resize(const ui::measure_context&, ui::window_pos&, const pix::recti& view_rect)
{
    resize(view_rect.width(), view_rect.height());
    invalidate();
}

void test_view::on_mouse_wheel(pix::pointi, int delta, key_state)
{
    // A positive delta moves towards the top.
    set_scroll(m_scroll - delta);
}

void test_view::on_mouse_move(pix::pointi p, key_state)
{
    const bool over_bar = scrollable() && p.x >= m_width - scrollbar_width;
    if (over_bar != m_scrollbar_hover) {
        m_scrollbar_hover = over_bar;
        invalidate();
    }
    m_pointer_y = p.y;
    update_hover();
}

void test_view::on_mouse_down(pix::pointi p, key_state)
{
    m_pointer_y = p.y;
    update_hover();
}

void test_view::on_mouse_up(pix::pointi p, key_state)
{
    m_pointer_y = p.y;
    update_hover();
}

void test_view::on_mouse_leave()
{
    set_hover(nullptr);
}

// ---- Tools.

void test_view::button_tool::end(pix::pointi p, key_state)
{
    // The test is chosen by where the button is released, whatever the x position; while a run is
    // going the click starts nothing.
    if (auto test = m_view.test_at(p.y))
        m_view.run_one(test);
}

void test_view::scrollbar_tool::begin(pix::pointi p, key_state keys)
{
    view_tool::begin(p, keys);
    m_saved_scroll = m_view.m_scroll;
    m_view.scroll_to_pointer(p);
}

void test_view::scrollbar_tool::render(render::canvas& target)
{
    m_view.draw_scrollbar(target, /*hovered=*/true, /*pressed=*/true);
}

void test_view::scrollbar_tool::drag(pix::pointi p)
{
    m_current = p;
    m_view.scroll_to_pointer(p);
}

void test_view::scrollbar_tool::end(pix::pointi p, key_state)
{
    m_view.scroll_to_pointer(p);
}

void test_view::scrollbar_tool::cancel()
{
    m_view.scroll_to_pointer({m_current.x, m_saved_scroll});
}

// ---- Drawing.

void test_view::render(render::canvas& target, view_tool* captured)
{
    // Rows and scroll have to fit the canvas before any of them is drawn.
    resize(target.width(), target.height());
    const int fade = m_host.fade(view_fade::items);
    const int fade2 = mul_div(fade, 2, 3);
    for (const std::shared_ptr<test_case>& test : tests()) {
        const int top = test->y - m_scroll;
        // Rows partly in sight are drawn too. The hovered row is left for later, so that its wider
        // backdrop covers its neighbours.
        if (test != m_hover && top > -row_height && top < m_height)
            draw_row(target, *test, top, fade);
    }
    if (m_hover) {
        const int top = m_hover->y - m_scroll;
        target.draw_shaded_rect({4, top - 8, m_width, top + 40}, theme_colour(colour_neutral, fade2));
        draw_row(target, *m_hover, top, fade);
    }
    // Drawn after the rows, so that scrolled rows pass beneath it.
    draw_header(target, fade);
    // While the scrollbar is being dragged its tool draws it in the pressed look, and drawing it
    // here as well would lay one translucent bar over another.
    if (captured != &m_scrollbar_tool)
        draw_scrollbar(target, m_scrollbar_hover, /*pressed=*/false);
    post_pending_run();
}

void test_view::draw_row(render::canvas& target, const test_case& test, int top, int fade) const
{
    const int fade2 = mul_div(fade, 2, 3);
    // Tests without a result get half the strength: a fade of 255 gives 170 for the others and 85
    // for these.
    const int background_fade = test.state == test_unknown || test.state == test_skipped ? fade2 / 2 : fade2;
    target.draw_shaded_rect({name_left, top, m_width - 4, top + row_height},
                            theme_colour(state_colour(test.state), background_fade));
    const render::color ink = text_colour(fade);
    target.draw_text(test.name, {16, top, name_right, top + row_height}, 0, ui::align_left, ink);
    // Text starts 8 to the right of its column edge: 316 after 308 here, 396 after 388 for the
    // detail.
    target.draw_text(state_word(test.state), {316, top, state_right, top + row_height}, 0, ui::align_left, ink);
    const std::string detail = test_row_detail(test);
    if (!detail.empty())
        target.draw_text(detail, {396, top, m_width, top + row_height}, 0, ui::align_left, ink);
}

void test_view::draw_header(render::canvas& target, int fade) const
{
    const int fade2 = mul_div(fade, 2, 3);
    target.fill_rect({0, 0, m_width, header_height}, theme_colour(4, fade2), theme_colour(4, fade2));
    const std::pair<const char*, pix::recti> cells[] = {
        {"Name", {name_left, 0, name_right, header_height}},
        {"Success", {name_right, 0, state_right, header_height}},
        {"Message", {state_right, 0, m_width, header_height}},
    };
    for (const auto& [title, cell] : cells) {
        target.draw_shaded_rect(cell, theme_colour(colour_neutral, fade2));
        target.draw_text(title, cell, 0, ui::align_center, text_colour(fade));
    }
}

void test_view::draw_scrollbar(render::canvas& target, bool hovered, bool pressed) const
{
    if (!scrollable())
        return;
    // The thumb takes the same share of the window as the window does of the content. With 1000 of
    // content, a window of 400 and an offset of 300, it starts at 120 and is 160 long; at the
    // largest offset, 600, it starts at 240 and ends at 400, the bottom edge.
    const int top = mul_div(m_scroll, m_height, m_content_height);
    const int length = mul_div(m_height, m_height, m_content_height);
    // Keeps the thumb of a very long list visible: a length of 12 is drawn 32 high, where one of
    // 20 or more grows by just 1 at each end.
    const int margin = length < 20 ? 10 : 1;
    int thumb_width = 8;
    if (hovered || pressed) {
        const render::color track = theme_colour(4, 136);
        target.fill_rect({m_width - 26, 0, m_width, m_height}, track, track);
        thumb_width = 18;
    }
    const ui::colorref thumb = ui::pick_state_color(hovered, pressed, ui::theme_color(colour_thumb));
    target.draw_shaded_rect({m_width - 4 - thumb_width, top - margin, m_width - 4, top + length + margin},
                            canvas_colour(thumb, 0xCC));
}

// ---- The shell's entry.

std::unique_ptr<view_base> make_test_view(view_state& state)
{
    auto view = std::make_unique<test_view>(state, state.async());
    // Capturing the local pointer by reference works because register_self_tests makes its calls
    // before it returns and does not keep the function. The rows get their positions later, when
    // the view is laid out.
    register_self_tests([&view](std::string name, std::function<void()> body) {
        view->add_test(std::move(name), std::move(body));
    });
    return view;
}

}  // namespace te
