// views/navigation_panel.cpp: the navigation panel.
#include "views/navigation_panel.h"

#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"
#include "render/theme_colors.h"
#include "ui/summary_counts.h"
#include "ui/ui_elements.h"
#include "views/view_host.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>

namespace te {

namespace {

// Shows sections of entries in one scrolled column and turns pointer input into searches or
// actions. populate() replaces the sections, then marks the current entry, lays out and queues the
// counts. layout() stores rectangles in content coordinates, which start at 0 above the first
// heading; painting, hit testing and tooltips each apply m_scroll to get to or from panel pixels.
// Entries are held by shared pointers, so the hover, a running click and the counting worker can
// outlast a rebuild.
constexpr int navigation_spacing = 4;   // s
constexpr int gap = ui::draw_context::gap;
constexpr int icon_size = 16;
constexpr char no_results[] = "No results";

ui::colorref panel_colour()
{
    return ui::add_to_channels(ui::theme_color(11), -32);
}

}  // namespace

navigation_panel::navigation_panel(QWidget* parent, hooks with) : QWidget(parent), m_hooks(std::move(with))
{
    setObjectName(QStringLiteral("TSVR_NAV"));
    // Without tracking, Qt sends moves only while a button is held, and the hover would not follow
    // a free pointer.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent() has to fill the whole exposed rectangle
    // before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void navigation_panel::populate(int view_mode, navigation_kind kind)
{
    m_sections.clear();
    // The hover shares ownership of an entry from the old list; it is dropped here and found again
    // at the next mouse move.
    m_hover.reset();
    // None is not stored, so a later populate(view_mode) returns to the section kind shown before.
    if (kind != navigation_kind::none)
        m_kind = kind;
    m_scroll = 0;
    if (view_mode == view_mode::about || view_mode == view_mode::settings) {
        navigation_section section{view_mode == view_mode::about ? "About" : "Settings", {}, {}};
        if (m_hooks.links)
            for (navigation_link& link : m_hooks.links()) {
                // Page links get no heading and no counted search, which is why tooltip_at() gives
                // nothing for them and refresh_summaries() passes them over.
                auto entry = std::make_shared<navigation_item>();
                entry->text = std::move(link.first);
                entry->click = std::move(link.second);
                section.entries.push_back(std::move(entry));
            }
        m_sections.push_back(std::move(section));
    } else if (m_hooks.inputs)
        m_sections = build_navigation_sections(kind, m_hooks.inputs());
    update_current();
    layout();
    refresh_summaries();
}

void navigation_panel::update_current()
{
    if (m_hooks.current)
        mark_current(m_sections, m_hooks.current());
    // Marking changes colours only, so a repaint is enough and no new layout is needed.
    update();
}

void navigation_panel::refresh_summaries()
{
    if (!m_hooks.queue_async || !m_hooks.count)
        return;
    std::vector<std::shared_ptr<navigation_item>> counted;
    for (const navigation_section& section : m_sections)
        for (const auto& entry : section.entries)
            if (entry->counted)
                counted.push_back(entry);
    if (counted.empty())
        return;
    // The entries are shared with the worker; a summary is written into
    // one only on this thread. A late answer for an entry a rebuild has
    // dropped fills that entry alone.
    m_hooks.queue_async([count = m_hooks.count, queue_ui = m_hooks.queue_ui, counted = std::move(counted),
                         panel = QPointer<navigation_panel>(this)] {
        // The summaries keep the order of `counted`, so index i in one belongs to index i in the
        // other when the answer is written back.
        std::vector<item_summary> summaries;
        summaries.reserve(counted.size());
        for (const auto& entry : counted)
            summaries.push_back(count(*entry->counted));
        queue_ui([panel, counted, summaries = std::move(summaries)] {
            for (std::size_t i = 0; i < counted.size(); ++i)
                counted[i]->summary = summaries[i];
            // The panel may have been destroyed while the worker counted; the QPointer is null
            // then. layout() doesn't read the summaries, so a repaint shows them without moving an
            // entry.
            if (panel)
                panel->update();
        });
    });
}

void navigation_panel::layout()
{
    const int h = ui::get_font_height(1);
    for (int pass = 0; pass < 2; ++pass) {
        const bool needed = m_content > height();
        const int left = navigation_spacing;
        const int right = width() - navigation_spacing;
        int y = 0;
        for (navigation_section& section : m_sections) {
            section.bounds = {left, y, right, y + h + navigation_spacing};
            y += h + navigation_spacing;
            for (const auto& entry : section.entries) {
                const int icon_room = entry->icon >= 0 ? navigation_spacing + icon_size : 0;
                // The text gets what the margins and the icon leave. For a panel 200 wide, left is
                // 4 and right is 196; an entry with an icon has 196 - 12 - 20 - 4 = 160 pixels to
                // wrap in.
                const int available = right - 3 * navigation_spacing - icon_room - left;
                const int text_height = ui::measure_text(entry->text, 0, ui::align_wrap, std::max(1, available)).cy;
                // Each rectangle starts where the one before it ended, with the spacing counted in
                // its height, so there is no dead strip between entries.
                entry->bounds = {left, y, right, y + text_height + navigation_spacing};
                y += text_height + navigation_spacing;
            }
        }
        m_content = y;
        if ((m_content > height()) == needed)
            break;
    }
    // Content or height may have changed, so the old offset is brought back into range.
    scroll_to(m_scroll);
    update();
}

void navigation_panel::scroll_to(int offset)
{
    // For content of 900 in a height of 600 the offset stays within 0 to 300. The floor of 0
    // matters when the content fits: std::clamp needs an upper bound not below the lower one.
    const int most = std::max(0, m_content - height());
    m_scroll = std::clamp(offset, 0, most);
    update();
}

std::shared_ptr<navigation_item> navigation_panel::entry_at(QPoint point) const
{
    const int x = point.x();
    const int y = point.y() + m_scroll;
    for (const navigation_section& section : m_sections)
        for (const auto& entry : section.entries) {
            const pix::recti& r = entry->bounds;
            // Both edges count as inside, so neighbours share one row of pixels; there the upper
            // entry wins because it is tested first.
            if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
                return entry;
        }
    return nullptr;
}

std::optional<QRect> navigation_panel::tooltip_at(ui::ui_elements& out, QPoint point) const
{
    const auto entry = entry_at(point);
    // This test comes before anything is appended, which keeps `out` untouched when there is no
    // tooltip.
    if (!entry || entry->heading.empty())
        return std::nullopt;
    if (entry->tooltip_icon >= 0)
        out.add_icon(entry->tooltip_icon, true, ui::keep_next);
    out.add_text(entry->heading, 0, ui::align_wrap, ui::break_after);
    ui::add_summary_counts(out, entry->summary, true);
    for (const char* line : entry->tooltip_lines)
        out.add_text(line, 0, ui::align_wrap, ui::new_line);
    const pix::recti& r = entry->bounds;
    return QRect(r.left, r.top - m_scroll, r.width(), r.height());
}

// `r` is the entry's rectangle already moved by the scroll offset; entry.bounds must not be used
// for drawing. The current mark takes precedence over the hover.
void navigation_panel::draw_entry(QPainter& painter, const navigation_item& entry, const pix::recti& r)
{
    ui::colorref text_colour = ui::theme_color(14);
    const QRect lit(r.left - 1, r.top - 1, r.width() + 2, r.height() + 2);
    if (entry.current) {
        painter.fillRect(lit, ui::qcolor_from_colorref(ui::average(ui::theme_color(10), ui::theme_color(11))));
        text_colour = ui::theme_color(4);
    } else if (m_hover.get() == &entry) {
        painter.fillRect(lit, ui::qcolor_from_colorref(ui::theme_color(9)));
        text_colour = ui::theme_color(4);
    }
    int x = r.left + gap;
    int right = r.right - gap;
    if (entry.icon >= 0) {
        ui::draw_icon(painter, entry.icon, x, r.top + (r.height() - icon_size) / 2, /*small=*/true, false, false);
        x += gap + icon_size;
    }
    // The count is drawn first, at the right edge, so that its width can be taken from the room
    // left for the text. While there is no count to show, the text has the full width.
    const std::string count = navigation_count_text(entry.summary);
    if (!count.empty()) {
        const int width = ui::measure_text(count, 0, ui::align_right, right - x).cx;
        ui::draw_text(painter, count, {x, r.top, right, r.bottom}, 0, ui::align_right, text_colour);
        right -= gap + width;
    }
    if (!entry.text.empty())
        ui::draw_text(painter, entry.text, {x, r.top, right, r.bottom}, 0, ui::align_wrap, text_colour);
}

void navigation_panel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), ui::qcolor_from_colorref(panel_colour()));
    const int dy = m_content > height() ? m_scroll : 0;
    for (const navigation_section& section : m_sections) {
        const pix::recti title{section.bounds.left, section.bounds.top - dy, section.bounds.right,
                               section.bounds.bottom - dy};
        ui::draw_text(painter, section.title, title, 1, ui::align_center, ui::theme_color(8));
        for (const auto& entry : section.entries) {
            const pix::recti r{entry->bounds.left, entry->bounds.top - dy, entry->bounds.right,
                               entry->bounds.bottom - dy};
            // Entries wholly above or below the panel are skipped, which spares their text drawing
            // in long lists.
            if (r.bottom >= 0 && r.top <= height())
                draw_entry(painter, *entry, r);
        }
    }
    // This is for a list without sections; a section without entries still shows its heading.
    if (m_sections.empty())
        ui::draw_text(painter, no_results, {32, 32, width() - 32, height() - 32}, 1, ui::align_wrap_center,
                      ui::theme_color(8));
    if (m_content > height()) {
        // The thumb is to the panel as the panel is to the content. With a content of 1200, a
        // height of 600 and an offset of 300 it starts at 150 and is 300 long; at the largest
        // offset, 600, it ends exactly at the bottom. It is only drawn: no mouse handler here
        // drags it.
        const int top = m_scroll * height() / std::max(1, m_content);
        const int length = height() * height() / std::max(1, m_content);
        painter.fillRect(width() - 8, top, 4, length, ui::qcolor_from_colorref(ui::theme_color(9)));
    }
}

void navigation_panel::resizeEvent(QResizeEvent*)
{
    // A new width changes how the texts wrap, and a new height changes how far the content can
    // scroll.
    layout();
}

void navigation_panel::mouseMoveEvent(QMouseEvent* event)
{
    auto entry = entry_at(event->position().toPoint());
    // Repaints only when the pointer crosses to another entry, not at every move.
    if (entry != m_hover) {
        m_hover = std::move(entry);
        update();
    }
}

void navigation_panel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The entry under the release counts, wherever the press was. The local shared pointer keeps
    // it alive while its action runs, even if that action rebuilds the panel.
    const auto entry = entry_at(event->position().toPoint());
    if (!entry)
        return;
    if (entry->click)
        entry->click();
    else if (m_hooks.open)
        m_hooks.open(entry->search);
}

void navigation_panel::leaveEvent(QEvent*)
{
    // No more moves arrive once the pointer is outside, so the last entry would stay lit.
    m_hover.reset();
    update();
}

void navigation_panel::wheelEvent(QWheelEvent* event)
{
    if (m_content <= height()) {
        event->ignore();  // the content fits: the wheel is not the panel's
        return;
    }
    // One usual wheel notch is a delta of 120, hence 60 pixels; a positive delta moves towards the
    // top.
    scroll_to(m_scroll - event->angleDelta().y() / 2);
    event->accept();
}

}  // namespace te
