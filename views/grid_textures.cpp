/*
 * Makes item and header textures from thumbnails through one atlas, a limited number per frame.
 * begin_frame() refills the allowance; after it, a lookup reuses a texture that the atlas still
 * holds and whose recorded size (for headers, also the picture) matches, or spends one making.
 * With the allowance spent it gives null and sets m_pending.
 */
#include "views/grid_textures.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "render/canvas.h"
#include "render/texture.h"
#include "views/grid_paint.h"
#include "views/items_layout.h"

namespace te {

std::shared_ptr<render::texture> grid_textures::make_texture(render::canvas& canvas, const pix::image& picture,
                                                             pix::sizei size)
{
    render::texture made = canvas.create_texture(picture, size, m_atlas);
    if (made.is_empty())
        return nullptr;
    m_atlas.use(made);
    return std::make_shared<render::texture>(std::move(made));
}

bool grid_textures::usable(const std::shared_ptr<render::texture>& texture)
{
    return texture && m_atlas.use(*texture);
}

void grid_textures::begin_frame(render::canvas& canvas)
{
    m_left = per_frame;
    m_pending = false;
    m_atlas.begin_frame();
    canvas.prepare_atlas(m_atlas);
}

bool grid_textures::take_one()
{
    if (m_left <= 0) {
        m_pending = true;
        return false;
    }
    --m_left;
    return true;
}

const render::texture* grid_textures::item_texture(render::canvas& canvas, drawable_item& item, item_cell& cell)
{
    auto& texture = item.textures[0];
    // A null texture keeps its recorded size here: it can mean that an earlier making failed, and
    // clearing the size would try it again every frame.
    if (texture && !usable(texture))
        cell.texture_size_for = {};  // its page was evicted: made again
    if (cell.texture_size_for != cell.display_size) {
        texture.reset();
        if (!take_one())
            return nullptr;
        texture = make_texture(canvas, item.thumbnail, cell.display_size);
        cell.texture_size_for = cell.display_size;  // a picture that does not decode is not tried again
    }
    return texture ? texture.get() : nullptr;
}

const render::texture* grid_textures::header_texture(render::canvas& canvas, group_place& place,
                                                     const std::shared_ptr<drawable_item>& picture, pix::sizei size)
{
    auto& texture = place.group->textures[0];
    // A recorded item that has expired locks to null and so differs from `picture`, which must not
    // be null because its thumbnail is read below.
    if (!usable(texture) || place.header_picture_item.lock() != picture || place.header_picture_size != size) {
        if (!take_one())
            return nullptr;
        texture = make_texture(canvas, picture->thumbnail, size);
        place.header_picture_item = picture;
        place.header_picture_size = size;
    }
    return texture.get();
}

void grid_textures::release_outside(items_layout& layout, const pix::recti& kept)
{
    for (group_place& place : layout.groups()) {
        const auto& items = place.group->items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (overlaps(items[i]->place.rounded(), kept) || !items[i]->textures[0])
                continue;
            // Texture and size are cleared together: a size left behind would read as a failed
            // making, and item_texture() would not build the texture when the item comes back.
            // cells[i] belongs to items[i].
            items[i]->textures[0].reset();
            place.cells[i].texture_size_for = {};
        }
    }
}

}  // namespace te
