// render/texture.h: render::texture, a picture on the GPU: a backend texture
// with its pixel size and kind, or a cell of a page shared with other
// pictures (render/picture_atlas.h): then the picture lies at (x, y) in the
// backend texture and the value holds its place in the page. A value that
// owns its texture or cell: moving hands it over, reset() drops it; copies
// are not allowed, share() makes a second owner on purpose. An empty value
// (no texture, size 0) is skipped by every drawing operation.
// User-interface thread only.
#pragma once

#include "media/geometry.h"
#include "platform/result.h"
#include "render/gpu_backend.h"

#include <memory>

namespace pix {
class image;
struct surface;
}  // namespace pix

namespace render {

struct atlas_slot;  // a cell's hold on its page (render/picture_atlas.h)

enum texture_kind : int {
    kind_opaque = 1,      // BGRX picture
    kind_with_alpha = 2,  // BGRA picture
    kind_packed_yuv = 3,  // video frame: per pixel the bytes V, U, Y and one unused
};

class texture {
public:
    texture() = default;
    texture(texture&& other) noexcept;
    // Takes over the other value's texture (dropping this one's), size and kind.
    texture& operator=(texture&& other) noexcept;
    texture(const texture&) = delete;
    texture& operator=(const texture&) = delete;

    // Makes the texture from a valid surface: kind 2 (BGRA) when the surface
    // has alpha, else kind 1 (BGRX). Fails, leaving the value unchanged,
    // for an invalid surface or when the GPU refuses.
    platform::result<void> create(gpu_backend_i& device, const pix::surface& picture);

    // Makes an uninitialised texture of `size`: BGRA for kind 2, BGRX for
    // every other kind; the kind is stored as given. Fails, leaving the
    // value unchanged, when the GPU refuses.
    platform::result<void> create_empty(gpu_backend_i& device, pix::sizei size, int kind);

    // Makes the texture from an encoded picture decoded at full size, or
    // fitted into `limit` (aspect kept, never enlarged). Fails, leaving the
    // value unchanged, for an incomplete picture or one that does not
    // decode (an exception of the decoder logged).
    platform::result<void> create(gpu_backend_i& device, const pix::image& picture);
    platform::result<void> create(gpu_backend_i& device, const pix::image& picture, pix::sizei limit);

    // A view of the cell `cell` (pixels) of `page`, holding `slot` while it
    // lives; `kind` as the picture's.
    static texture cell_of(std::shared_ptr<gpu_texture> page, const pix::recti& cell, int kind,
                           std::shared_ptr<atlas_slot> slot);

    // Drops the texture or cell; size and kind become 0.
    void reset();

    // A second value holding the same GPU texture, size and kind (what was
    // drawn stays drawable after its owner replaced it); empty for empty.
    static texture share(const texture& t);

    bool is_empty() const { return !m_texture; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int kind() const { return m_kind; }
    // Where the picture's corner lies in the backend texture (0, 0 unless
    // it is a cell of a page).
    int x() const { return m_x; }
    int y() const { return m_y; }
    // The cell's hold on its page; null for a texture of its own.
    const std::shared_ptr<atlas_slot>& slot() const { return m_slot; }
    // The backend texture (null when empty); batches share it.
    const std::shared_ptr<gpu_texture>& gpu() const { return m_texture; }

private:
    // create() of a picture's `decoded` surface; fails, leaving the value
    // unchanged, when the picture did not decode (an invalid surface).
    platform::result<void> create_decoded(gpu_backend_i& device, const pix::surface& decoded);

    std::shared_ptr<gpu_texture> m_texture;
    std::shared_ptr<atlas_slot> m_slot;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    int m_kind = 0;
};

}  // namespace render
