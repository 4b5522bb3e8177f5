/*
 * Turns the thumbnails of drawn items and group headers into atlas textures on demand, a few per
 * frame. begin_frame() refills the budget and comes before the frame's requests; these reuse a
 * texture that still matches and otherwise ask take_one() before making one. The textures live on
 * items and groups, but the size and serial they were made for live on the layout's cells and
 * group places, so both sides must change together. Items given a texture are listed in
 * m_textured, which release_outside() walks; header textures are not in that list.
 */
#include "views/items_textures.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "render/canvas.h"
#include "render/texture.h"
#include "views/items_parts.h"
#include "views/items_layout.h"

#include <chrono>
#include <cmath>

namespace te {

items_textures::items_textures(clock now) : m_now(std::move(now))
{
}

double items_textures::steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<render::texture> items_textures::make_texture(render::canvas& canvas, const pix::image& picture,
                                                              pix::sizei size, bool enlarge)
{
    const double start = m_now();
    render::texture made = canvas.create_texture(picture, size, m_atlas, enlarge);
    // Added before the result is looked at, so a failed decode uses up frame time too.
    m_spent += m_now() - start;
    if (made.is_empty())
        return nullptr;
    m_atlas.use(made);
    return std::make_shared<render::texture>(std::move(made));
}

bool items_textures::usable(const std::shared_ptr<render::texture>& texture)
{
    // Besides testing, this marks the page as used, so call it only for a texture about to be
    // drawn.
    return texture && m_atlas.use(*texture);
}

void items_textures::begin_frame(render::canvas& canvas)
{
    m_left = per_frame;
    m_spent = 0;
    m_pending = false;
    m_atlas.begin_frame();
    canvas.prepare_atlas(m_atlas);
}

bool items_textures::take_one()
{
    // With m_left at 12, four were taken (16 - 12); if they cost 0.005 s, the fifth is refused.
    // After three, even 0.02 s does not stop the next one.
    const bool over_time = per_frame - m_left >= min_per_frame && m_spent >= frame_budget;
    if (m_left <= 0 || over_time) {
        m_pending = true;
        return false;
    }
    --m_left;
    return true;
}

const render::texture* items_textures::item_texture(render::canvas& canvas, const items_layout& layout,
                                                    drawable_item& item, item_cell& cell)
{
    auto& texture = item.textures[0];
    // Read before the reset below can clear the pointer; otherwise an item already listed would be
    // listed again when its picture is remade.
    const bool listed = texture != nullptr;  // an item holding a texture is listed already
    if (texture && !usable(texture))
        cell.texture_size_for = {};  // its page was evicted: made again
    // Made at the device pixels it covers, so that it is drawn texel for
    // pixel on a denser screen too.
    const double ratio = canvas.pixel_ratio();
    // A 100 x 75 cell at ratio 1.5 wants 150 x 113 texels, as 112.5 rounds up.
    const pix::sizei wanted{static_cast<int>(std::lround(cell.display_size.cx * ratio)),
                            static_cast<int>(std::lround(cell.display_size.cy * ratio))};
    // A new thumbnail (a hovered video's next frame) is made at once too.
    if (cell.texture_size_for != wanted || cell.texture_serial_for != item.thumbnail_serial) {
        // The cell holds no texture from here until one is made: should the
        // size go back before that, the picture is made again at it.
        texture.reset();
        cell.texture_size_for = {};
        if (!take_one())
            return nullptr;
        texture = make_texture(canvas, item.thumbnail, wanted, /*enlarge=*/true);
        cell.texture_size_for = wanted;  // a picture that does not decode is not tried again
        cell.texture_serial_for = item.thumbnail_serial;
        if (texture && !listed)
            note_textured(layout, cell);
    }
    // A remembered failed decode passes the comparison above and comes out here as null, without
    // costing budget.
    return texture ? texture.get() : nullptr;
}

void items_textures::note_textured(const items_layout& layout, const item_cell& cell)
{
    const auto& groups = layout.groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& cells = groups[g].cells;
        // The cell is found by its address: cells of a group lie in one array, so the offset from
        // its start is the index, which also picks the item in the group's list.
        if (cells.empty() || &cell < cells.data() || &cell >= cells.data() + cells.size())
            continue;
        const auto index = static_cast<std::size_t>(&cell - cells.data());
        m_textured.push_back({groups[g].group->items[index], g, index});
        return;
    }
}

item_cell* items_textures::cell_of(items_layout& layout, const textured& entry, drawable_item& item)
{
    auto& groups = layout.groups();
    if (entry.group < groups.size()) {
        group_place& place = groups[entry.group];
        // After a new layout the noted position may be out of range or hold another item, so
        // bounds and identity are both checked before it is used.
        if (entry.index < place.cells.size() && entry.index < place.group->items.size() &&
            place.group->items[entry.index].get() == &item)
            return &place.cells[entry.index];
    }
    item_cell* cell = nullptr;
    layout.place_of(item, cell);
    return cell;
}

const render::texture* items_textures::header_texture(render::canvas& canvas, group_place& place,
                                                      const std::shared_ptr<drawable_item>& picture, pix::sizei size)
{
    auto& texture = place.group->textures[0];
    // `picture` must not be null. usable() runs first so that the page is marked; an item that is
    // gone locks to null and so counts as a different picture.
    if (!usable(texture) || place.header_picture_item.lock() != picture || place.header_picture_size != size ||
        place.header_picture_serial != picture->thumbnail_serial) {
        if (!take_one())
            return nullptr;
        texture = make_texture(canvas, picture->thumbnail, size);
        place.header_picture_item = picture;
        place.header_picture_size = size;
        place.header_picture_serial = picture->thumbnail_serial;
    }
    return texture.get();
}

std::size_t items_textures::release_outside(items_layout& layout, const pix::recti& kept)
{
    const std::size_t looked_at = m_textured.size();
    std::erase_if(m_textured, [&](const textured& entry) {
        const auto item = entry.item.lock();
        // Also drops a second entry for the same item, whose texture the first one has just
        // released.
        if (!item || !item->textures[0])
            return true;  // gone, or released otherwise
        if (overlaps(item->place.rounded(), kept))
            return false;
        item->textures[0].reset();
        // Without clearing the size, item_texture() would take the empty cell for a failed decode
        // and never remake the picture at that size. The cell is null when the layout no longer
        // holds the item.
        if (item_cell* cell = cell_of(layout, entry, *item))
            cell->texture_size_for = {};
        return true;
    });
    return looked_at;
}

}  // namespace te
