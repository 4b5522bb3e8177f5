// views/items_view_drop.cpp: the thumbnail grid as a drop target: the
// effect a drag would have where the pointer is, the folder item it lights,
// scrolling near the edges, and what a drop hands to the browsing state.
#include "views/items_view.h"

#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "catalogue/load_item_thumbnail.h"
#include "ui/data_client.h"
#include "ui/item_data_object.h"

#include <QMimeData>

namespace te {
namespace {

// The files `data` offers: their count, the first and its state.
ui::file_summary offered_files(const QMimeData& data)
{
    return ui::data_client(data, [](const std::string&, const std::string&) {}).summary();
}

bool offers_picture(const QMimeData& data)
{
    return data.hasImage() || data.hasFormat(QString::fromLatin1(ui::png_format));
}

// Move when asked for (Shift held, or the source cut the files without
// Shift) unless the first file is read-only; else copy.
int file_drop_effect(const ui::file_summary& files, key_state keys)
{
    const bool move_asked = keys.shift || files.drop_effect == drop_move;
    return move_asked && !files.read_only ? drop_move : drop_copy;
}

}  // namespace

int items_view::drag_enter(const QMimeData& data, key_state keys, pix::pointi p, int offered)
{
    set_drop_target(nullptr);
    m_drag_data = &data;
    return drag_over(keys, p, offered);
}

int items_view::drag_over(key_state keys, pix::pointi p, int)
{
    const int effect = drop_effect_at(keys, p);
    if (effect != drop_none) {
        layout_overlays();
        invalidate();
    }
    m_last_drop_effect = effect;
    return effect;
}

void items_view::drag_leave()
{
    m_drag_data = nullptr;
    set_drop_target(nullptr);
    layout_overlays();
    invalidate();
}

int items_view::drop(const QMimeData& data, key_state, pix::pointi p, int)
{
    int effect = drop_none;
    const bool files = offered_files(data).count > 0;
    if (p.x > split()) {
        const bool named = m_actions->search_names_folders();
        if (files && (m_drop_target || named)) {
            const auto* folder = dynamic_cast<const folder_item*>(m_drop_target.get());
            effect = m_actions->drop_files(data, folder ? folder->folder.str() : std::string(), m_last_drop_effect);
        } else if (!files && named && offers_picture(data)) {
            effect = m_actions->drop_picture(data) ? drop_copy : drop_none;
        }
    } else if (files) {
        m_actions->show_dropped_file(data);
        effect = drop_link;
    }
    drag_leave();
    return effect;
}

int items_view::drop_effect_at(key_state keys, pix::pointi p)
{
    if (!m_drag_data)
        return drop_none;
    const ui::file_summary files = offered_files(*m_drag_data);
    if (p.x <= split())
        return files.count > 0 ? drop_link : drop_none;
    set_drop_target(m_actions->shown_items().folder_at(content_point(p)));
    scroll_near_edge(p);
    const bool named = m_actions->search_names_folders();
    if (!m_drop_target && !named)
        return drop_none;
    if (files.count > 0)
        return file_drop_effect(files, keys);
    return named && offers_picture(*m_drag_data) ? drop_copy : drop_none;
}

void items_view::scroll_near_edge(pix::pointi p)
{
    constexpr int edge = default_thumbnail_side / 2;
    if (p.y < edge)
        (void)scroll_to(m_layout.scroll_y() - drop_scroll_step);
    else if (p.y > m_height - edge)
        (void)scroll_to(m_layout.scroll_y() + drop_scroll_step);
}

void items_view::set_drop_target(std::shared_ptr<drawable_item> item)
{
    if (item == m_drop_target)
        return;
    m_drop_target = std::move(item);
    invalidate();
}

}  // namespace te
