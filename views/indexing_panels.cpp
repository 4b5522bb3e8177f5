/*
 * Drives the two notices from shared counters and fades. The indexing notice builds its elements
 * once; tick() then compares fresh figures with the stored ones, and only a difference makes
 * update() replace the two text views and ask for a layout. The searching notice keeps just its
 * bounds and paints itself with the weakest of three fades.
 */
#include "views/indexing_panels.h"

#include "catalogue/item_loader.h"
#include "foundation/arithmetic.h"
#include "foundation/job_counters.h"
#include "foundation/text_format.h"
#include "render/canvas.h"
#include "render/icon_numbers.h"
#include "render/text_layout.h"

#include <algorithm>

namespace te {
namespace {

constexpr int title_font = 1;
constexpr const char* explanation =
    "Tessavorin indexes your photos and videos to enable searching and duplicate detection. You can choose what "
    "is indexed in settings (press F6).";

render::color indexing_grey(float alpha)
{
    return {17 / 255.0f, 17 / 255.0f, 17 / 255.0f, alpha};
}

}  // namespace

std::string indexing_title(int folders, int percent)
{
    if (folders <= 0)
        return "Indexing";
    if (percent == -1)
        return str::format("Indexing %d folders", folders);
    return str::format("Indexing %d folders (%d%%)", folders, percent);
}

indexing_control::indexing_control(view_host_i& host, const job_counters& jobs, indexing_progress& progress)
    : view_control(host), m_jobs(jobs), m_progress(progress)
{
    // The order matters: update() reaches the title as entry 1 and the explanation as entry 2, so
    // an element added before them would shift both.
    m_elements.add_icon(icon::folder, /*small=*/false, 0);
    m_elements.add_text("", title_font, ui::align_wrap, ui::break_after);
    m_elements.add_text(explanation, 0, ui::align_wrap, ui::break_after);
    m_elements.add_icon(icon::forward, /*small=*/true, ui::column_cell);
    m_elements.add_text("Please index later", 0, ui::align_wrap, 0).on_click = [this] {
        m_progress.index_later = true;
    };
    // Decided once, at construction: a settings view that the host gains later brings no link.
    if (m_host.has_view(view_mode::settings)) {
        m_elements.add_icon(icon::forward, /*small=*/true, ui::column_cell);
        m_elements.add_text("Show settings", 0, ui::align_wrap, 0).on_click = [this] {
            if (m_host.shown_view() != view_mode::settings)
                m_host.show_view(view_mode::settings);
        };
    }
    // Fills in the title, which was added empty; with both figures still -1 it reads "Indexing".
    update();
}

bool indexing_control::is_visible() const
{
    return m_jobs.indexing_count.load() > 0;
}

bool indexing_control::tick()
{
    const int total = m_progress.scan_total.load();
    // 50 of 200 files give 25. With a total of 0 the last percent stays, which also avoids
    // dividing by zero.
    const int percent = total > 0 ? mul_div(m_progress.scan_done.load(), 100, total) : m_percent;
    const int folders = m_progress.folder_count.load();
    std::string failure = m_jobs.cache_write_failure.get();
    // Unchanged figures end the tick here, so an idle tick costs no new text views and no layout.
    if (percent == m_percent && folders == m_folders && failure == m_failure)
        return false;
    m_percent = percent;
    m_folders = folders;
    m_failure = std::move(failure);
    update();
    return true;
}

void indexing_control::update()
{
    m_title = indexing_title(m_folders, m_percent);
    // The view is replaced whole, while the entry around it stays in its place.
    m_elements.entries[1].view = std::make_shared<ui::ui_element_text_view>(m_title, title_font, ui::align_wrap, 0);
    const std::string text = m_failure.empty() ? std::string(explanation) : std::string(explanation) + "\n\n" + m_failure;
    m_elements.entries[2].view = std::make_shared<ui::ui_element_text_view>(text, 0, ui::align_wrap, 0);
    m_host.request_layout();
}

void searching_control::layout(const ui::measure_context&, const pix::recti& bounds)
{
    m_bounds = bounds;
}

pix::sizei searching_control::measure(const ui::measure_context&, pix::sizei available)
{
    // The 16 pixels are taken off before measuring and added back after: 216 available measures
    // the text at 200, so text that keeps to that width gives a box of at most 216.
    const pix::sizei text = ui::measure_text(m_text, title_font, ui::align_center, available.cx - 16);
    return {text.cx + 16, text.cy + 16};
}

void searching_control::draw(render::canvas& target)
{
    // Taking the minimum lets any one fade hide the notice, even while the other two are at full
    // strength.
    const int a = std::min({m_host.fade(view_fade::searching), m_host.fade(view_fade::controls),
                            m_host.fade(view_fade::items)});
    if (a <= 0)
        return;
    // Fades are on a scale of 255: a = 200 gives the box 150 / 255, while the text keeps 200 / 255
    // and so stands out from it.
    const float box = mul_div(a, 3, 4) / 255.0f;
    target.draw_shaded_rect(m_bounds, {238 / 255.0f, 221 / 255.0f, 34 / 255.0f, box});
    if (a / 255.0f >= render::min_visible_alpha)
        target.draw_text(m_text, m_bounds, title_font, ui::align_center, indexing_grey(a / 255.0f));
}

}  // namespace te
