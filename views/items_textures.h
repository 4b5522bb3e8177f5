// views/items_textures.h: the thumbnail grid's textures. A cell's picture is
// made from the item's encoded thumbnail at the cell's display size, put in
// a cell of the grid's picture atlas (render/picture_atlas.h, so that a
// frame of hundreds of thumbnails is a draw call or two) and kept on the
// item (drawable_item::textures[0]) until the size or the thumbnail
// changes (drawable_item::thumbnail_serial), the item leaves the drawn area
// or the atlas evicts its page; a group's header picture is kept on the
// group (item_break::textures[0]) with the item, thumbnail and size it was
// made from. Making a texture decodes a picture, so a frame makes at most
// per_frame of them, and past the first min_per_frame none once making
// them took frame_budget seconds in that frame (a busy or slow machine
// would otherwise stall a fast scroll); what is left over is made in the
// next frames (pending asks for one). User-interface thread only.
#pragma once

#include "media/geometry.h"
#include "render/picture_atlas.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace pix {
class image;
}

namespace render {
class canvas;
class texture;
}  // namespace render

namespace te {

class drawable_item;
class items_layout;
struct group_place;
struct item_cell;

class items_textures {
public:
    static constexpr int per_frame = 16;
    static constexpr int min_per_frame = 4;
    static constexpr double frame_budget = 0.004;  // seconds

    // Seconds on a clock that never goes back.
    using clock = std::function<double()>;

    // Times the texture making on `now` (the steady clock by default).
    explicit items_textures(clock now = steady_seconds);

    // The steady clock in seconds.
    static double steady_seconds();

    // A new frame on `canvas`: the budget is full again and nothing is
    // pending. The atlas's first page is made with the first frame, which
    // shows no thumbnail yet, so that the first thumbnails do not wait for it.
    void begin_frame(render::canvas& canvas);

    // Drops the atlas's pages (before the device that made them goes).
    void clear() { m_atlas.clear(); }

    // `item`'s texture at `cell`'s display size (`cell` one of `layout`'s),
    // made first when missing, made at another size or from an older
    // thumbnail, or evicted, within the
    // frame's budget; null while the budget is spent (pending() is then
    // true) or when the picture does not decode (which is not tried again at
    // that size).
    const render::texture* item_texture(render::canvas& canvas, const items_layout& layout, drawable_item& item,
                                        item_cell& cell);

    // The header picture of `place` made from `picture` at `size`, made
    // again when either changed, within the budget; null as item_texture.
    const render::texture* header_texture(render::canvas& canvas, group_place& place,
                                          const std::shared_ptr<drawable_item>& picture, pix::sizei size);

    // True when a texture was wanted past this frame's budget.
    bool pending() const { return m_pending; }

    // Drops the cell textures of items whose places lie outside `kept`
    // (content coordinates). Looks only at the items this grid gave a
    // texture and still hold one (those drawn since they were last
    // released), not at every item; returns how many it looked at.
    std::size_t release_outside(items_layout& layout, const pix::recti& kept);

private:
    // An item given a texture, with where its cell was then (group record
    // and cell index), which holds until the layout changes.
    struct textured {
        std::weak_ptr<drawable_item> item;
        std::size_t group = 0;
        std::size_t index = 0;
    };

    // Lists the item of `layout` whose cell is `cell` as textured.
    void note_textured(const items_layout& layout, const item_cell& cell);
    // The cell of `entry`'s item in `layout`: where it was noted while the
    // layout still holds it there, else looked up.
    static item_cell* cell_of(items_layout& layout, const textured& entry, drawable_item& item);

    // Takes one texture from the budget; false (and pending) when spent.
    [[nodiscard]] bool take_one();

    // A texture of `picture` at `size` in the atlas, a smaller picture
    // enlarged to it with `enlarge`; null when it does not decode.
    std::shared_ptr<render::texture> make_texture(render::canvas& canvas, const pix::image& picture, pix::sizei size,
                                                  bool enlarge = false);
    // True when `texture` is made and still in the atlas (marks its page
    // drawn in this frame).
    bool usable(const std::shared_ptr<render::texture>& texture);

    clock m_now;
    render::picture_atlas m_atlas;
    std::vector<textured> m_textured;
    int m_left = per_frame;
    double m_spent = 0;  // seconds spent making textures in this frame
    bool m_pending = false;
};

}  // namespace te
