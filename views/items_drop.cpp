// views/items_drop.cpp: the effect a drag would have where the pointer is,
// the folder item it lights, scrolling near the edges, and what a drop
// hands to the browsing state.
#include "views/items_drop.h"

#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "catalogue/load_item_thumbnail.h"
#include "ui/data_client.h"
#include "ui/item_data_object.h"
#include "views/items_view.h"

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

int items_drop::enter(const QMimeData& data, key_state keys, pix::pointi p, int view_height)
{
    set_target(nullptr);
    m_data = &data;
    return over(keys, p, view_height);
}

int items_drop::over(key_state keys, pix::pointi p, int view_height)
{
    m_last_effect = effect_at(keys, p, view_height);
    return m_last_effect;
}

void items_drop::leave()
{
    m_data = nullptr;
    set_target(nullptr);
}

int items_drop::drop(const QMimeData& data, pix::pointi p)
{
    items_actions_i& actions = m_view.actions();
    int effect = drop_none;
    const bool files = offered_files(data).count > 0;
    if (p.x > m_view.split()) {
        const bool named = actions.search_names_folders();
        if (files && (m_target || named)) {
            const auto* folder = dynamic_cast<const folder_item*>(m_target.get());
            effect = actions.drop_files(data, folder ? folder->folder.str() : std::string(), m_last_effect);
        } else if (!files && named && offers_picture(data)) {
            effect = actions.drop_picture(data) ? drop_copy : drop_none;
        }
    } else if (files) {
        actions.show_dropped_file(data);
        effect = drop_link;
    }
    leave();
    return effect;
}

int items_drop::effect_at(key_state keys, pix::pointi p, int view_height)
{
    if (!m_data)
        return drop_none;
    const ui::file_summary files = offered_files(*m_data);
    if (p.x <= m_view.split())
        return files.count > 0 ? drop_link : drop_none;
    items_actions_i& actions = m_view.actions();
    set_target(actions.shown_items().folder_at(m_view.content_point(p)));
    scroll_near_edge(p, view_height);
    const bool named = actions.search_names_folders();
    if (!m_target && !named)
        return drop_none;
    if (files.count > 0)
        return file_drop_effect(files, keys);
    return named && offers_picture(*m_data) ? drop_copy : drop_none;
}

void items_drop::scroll_near_edge(pix::pointi p, int view_height)
{
    constexpr int edge = default_thumbnail_side / 2;
    const int scroll_y = m_view.grid().scroll_y();
    if (p.y < edge)
        (void)m_view.scroll_to(scroll_y - scroll_step);
    else if (p.y > view_height - edge)
        (void)m_view.scroll_to(scroll_y + scroll_step);
}

void items_drop::set_target(std::shared_ptr<drawable_item> item)
{
    if (item == m_target)
        return;
    m_target = std::move(item);
    m_view.invalidate();
}

}  // namespace te
