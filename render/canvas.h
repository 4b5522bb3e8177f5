// render/canvas.h: render::canvas, the one drawing surface of the main
// window's content. During a paint, views append triangles through the
// drawing operations; at the end render_frame sends them to the GPU in as
// few draw calls as possible.
//
// Batching invariants:
//  1. A batch is {texture or none, pixel shader, blending, vertices}; it
//     never draws more than max_batch_vertices (1024) vertices.
//  2. add_vertices joins the last batch when texture, shader and blending
//     are the same and the vertices still fit; otherwise it starts a new
//     batch. Opaque draws (every vertex's alpha 1, an untextured colour or
//     an opaque picture) are drawn without blending.
//  3. A batch holds a reference to its texture, so a texture dropped by its
//     owner during the paint stays valid until the next paint.
//  4. render_frame sets the shader, the texture and blending only when they
//     change between consecutive batches; a batch without texture keeps whatever
//     texture is bound. It does not clear the batches, so calling it again
//     (after a video frame was uploaded) redraws the last paint.
//  5. begin_paint empties the batches; their vertex storage is kept for the
//     next frame.
//  6. A picture drawn texel for device pixel (draw_texture of a source as
//     large as its target in device pixels, on whole device pixels) is
//     sampled nearest: the same colours as blending the four nearest
//     texels, which would land on the texel's centre, at less cost. Such
//     draws join only batches sampled the same way.
//  7. A backdrop (draw_backdrop) is a batch of its own, which nothing joins;
//     render_frame draws it only outside the opaque pictures drawn after it
//     in the same paint (each on whole device pixels), as those replace
//     every pixel of it they cover.
//
// The canvas owns the backend (its "device"), the two shadow textures, the
// icon atlas and one glyph-atlas font per font kind. Without a device every
// operation appends nothing that can be shown and render_frame does nothing.
// User-interface thread only. The recursive lock guards device and texture
// creation and the drawing operations that take it.
#pragma once

#include "foundation/no_copy.h"
#include "media/geometry.h"
#include "render/gpu_backend.h"
#include "render/texture.h"
#include "render/vertex.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pix {
class image;
struct surface;
}

namespace render {

class picture_atlas;
class render_font;

struct batch {
    std::shared_ptr<gpu_texture> view;  // may be null
    pixel_shader shader = pixel_shader::colour;
    bool blend = true;     // false: opaque, drawn without blending
    bool nearest = false;  // sampled nearest (texel for device pixel)
    bool backdrop = false;  // drawn only where later opaque pictures leave it showing
    pix::recti backdrop_area;  // a backdrop's bounds, device pixels
    std::vector<vertex> vertices;
};

class canvas : public te::no_copy {
public:
    canvas();
    ~canvas() override;

    // ---- Device and frame.

    // Takes `backend` as the device (null: no device). Decides animates()
    // (false without a device, when `use_gpu` is off, the backend
    // rasterises in software or the desktop asks for reduced motion) and
    // logs the renderer, makes the shadow textures and points the three
    // fonts at the device.
    void create_device(std::unique_ptr<gpu_backend_i> backend, bool use_gpu);

    // Whether views drawn on this canvas should animate (fades, moving
    // rectangles) or jump to their end state: true until create_device
    // decides (platform/desktop_motion.h for the desktop's wish).
    bool animates() const { return m_animates; }

    // Drops the textures, batches and fonts, then the device.
    void release_device();

    // The device, null without one.
    gpu_backend_i* device() const { return m_device.get(); }

    // Sets the canvas size in pixels (positions are divided by it) and
    // bounds {0, 0, width, height}. A size with a zero side is ignored.
    void resize(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    const pix::recti& bounds() const { return m_bounds; }

    // Device pixels per logical pixel of the window (2 on a doubled
    // screen); values below 1 count as 1. Everything is laid out in logical
    // pixels; the frame is drawn at width x height times the ratio, and
    // glyphs are rasterised at it. A change resets the fonts.
    void set_pixel_ratio(double ratio);
    double pixel_ratio() const { return m_pixel_ratio; }

    // Starts a paint at `frame_time` (seconds): empties the batches; the
    // frame is cleared to opaque black.
    void begin_paint(double frame_time);
    double frame_time() const { return m_frame_time; }

    // After a change of the text size: the fonts of kinds 0, 1, 2 are reset
    // and re-pointed at the device; the measuring tables are dropped.
    void fonts_changed();

    // Appends `count` vertices drawn with `view` (may be null) and `shader`,
    // blended unless `blend` is false (see the batching invariants). Takes
    // no lock.
    void add_vertices(const std::shared_ptr<gpu_texture>& view, pixel_shader shader, const vertex* vertices,
                      int count, bool blend = true, bool nearest = false);

    // Submits every batch and ends the frame. With a `damage` rectangle
    // (canvas pixels) only the part of the frame inside it is cleared and
    // drawn, widened to whole device pixels and cut to the bounds: the rest
    // of the target keeps the frame before, so a damage covering everything
    // that changed gives the same picture as a whole frame. Does nothing
    // without a device, before the first resize or for a damage outside
    // the bounds.
    void render_frame(const std::optional<pix::recti>& damage = std::nullopt);

    // The batches of the current paint, in order.
    std::span<const batch> batches() const { return {m_batches.data(), m_batch_count}; }
    // The parts of backdrop batch `index` that render_frame draws: its area
    // less the opaque pictures of the batches after it (device pixels).
    std::vector<pix::recti> backdrop_parts(std::size_t index) const;
    // The colour the frame is cleared to before its batches are drawn.
    const color& clear_colour() const { return m_clear; }

    // Opaque BGRX textures (and packed YUV frames) can be made.
    bool bgrx_support() const { return m_device != nullptr; }

    std::recursive_mutex& lock() { return m_lock; }

    // The glyph-atlas font of `kind`, made on first use.
    render_font& font(int kind);
    // True when `t` is the line atlas of one of the fonts made (text).
    bool is_line_atlas(const gpu_texture* t) const;

    // ---- Drawing operations (positions in canvas pixels; see canvas_drawing.cpp).

    // Appends `count` vertices sampling `t` with `shader`; nothing when `t`
    // is empty.
    void draw_vertices(const texture& t, const vertex* vertices, int count, pixel_shader shader);
    // The source rectangle `s` (texture pixels) of `t` drawn into `d`,
    // multiplied by `c`. Packed YUV textures draw through the YUV shader.
    void draw_texture(const texture& t, const pix::recti& d, const pix::recti& s, const color& c);
    // `t`'s quad `tq` (texture coordinates 0..1) drawn onto the screen quad `q`.
    void draw_texture_quad(const texture& t, const pix::quadd& q, const pix::quadd& tq, const color& c);
    // A frame between rectangles `a` (colour ca) and `b` (colour cb), the
    // colours blended across the band.
    void draw_frame_gradient(const pix::recti& a, const pix::recti& b, const color& ca, const color& cb);
    // A soft band of `extent` pixels around `q` from the drop-shadow texture
    // (darkest at the quad) or the inner-edge texture (darkest outside), at
    // opacity 0..255. Always appends its 48 vertices. The inner edge's
    // sides cover only the outer part of the band that its picture shades:
    // a software rasteriser would otherwise blend the clear rest, across
    // the whole window.

    void draw_shadow(const pix::quadd& q, int extent, int opacity, bool inner_edge);
    // `r` filled from the centre colour to the edge colour; nothing for an
    // empty rectangle. One opaque colour over the whole canvas hides all
    // that was drawn before it: the frame's batches are dropped and the
    // frame starts cleared to that colour, which a software rasteriser
    // does far faster than shading every pixel.
    void fill_rect(const pix::recti& r, const color& centre, const color& edge);
    void fill_quad(const pix::quadd& q, const color& centre, const color& edge);
    // `r` slightly lighter in the middle.
    void draw_shaded_rect(const pix::recti& r, const color& c);
    // The same as a backdrop (batching invariant 7): drawn only where the
    // opaque pictures drawn after it in this paint leave it showing, which
    // looks the same and spares a software rasteriser shading the hidden
    // pixels.
    void draw_backdrop(const pix::recti& r, const color& c);
    // Icon `index` of the 16-pixel (small) or 32-pixel list at (x, y), as a
    // silhouette in colour `c`.
    void draw_icon(int index, int x, int y, bool small, const color& c);
    // UTF-8 `text` in `r` with the glyph-atlas font of `kind` (alignment
    // codes of ui::layout_text).
    void draw_text(std::string_view text, const pix::recti& r, int kind, int alignment, const color& c);
    // The size `text` takes at `box`'s width (first 2000 characters).
    pix::sizei measure_text(std::string_view text, pix::sizei box, int kind, int alignment);

    // ---- Textures (see canvas_textures.cpp).

    // A texture of a valid surface; empty when invalid or without device.
    texture create_texture(const pix::surface& picture);
    // A texture of an encoded picture fitted into `limit`; empty when it
    // does not decode or without device.
    texture create_texture(const pix::image& picture, pix::sizei limit);
    // A cell of `atlas` holding an encoded picture fitted into `limit` (or a
    // texture of its own, see picture_atlas::add), with `enlarge` a smaller
    // picture enlarged to the fit (pix::bilinear_enlarge), so that it is
    // drawn texel for pixel there; empty when it does not decode or without
    // device.
    texture create_texture(const pix::image& picture, pix::sizei limit, picture_atlas& atlas, bool enlarge = false);
    // Makes `atlas`'s first page on this canvas's device when it has none
    // (picture_atlas::prepare); nothing without a device.
    void prepare_atlas(picture_atlas& atlas);
    // An uninitialised texture of `size` and `kind`; empty without device.
    texture create_empty_texture(pix::sizei size, int kind);
    // Replaces all pixels of `t` (which must exist) from `pixels`, rows
    // `row_pitch` bytes apart, covering its whole size.
    void update_texture(texture& t, const void* pixels, int row_pitch);
    // The renderer's built-in PNG picture `name` (render/resources.h) as a
    // texture; empty when it is missing or does not decode (logged).
    texture load_png_texture(const char* name);

    // The icon atlas's write position (for tests).
    struct atlas_position {
        int x = 0;
        int y = 0;
    };
    atlas_position icon_write_position() const { return m_icon_next; }

private:
    // `damage` (canvas pixels) widened to whole device pixels and cut to a
    // frame of width x height device pixels; empty when they do not meet.
    pix::recti device_clip(const pix::recti& damage, int width, int height) const;
    // Converts a point in canvas pixels into a vertex (fractions).
    vertex make_vertex(double x, double y, const color& c, float u = 0, float v = 0) const;
    // Fans four corners around their centre: (0,1,C), (1,2,C), (2,3,C), (3,0,C).
    void fan(const pix::pointd (&corners)[4], pix::pointd centre, const color& cc, const color& ce);
    // Starts a batch of its own with `count` vertices (at least 1); returns it.
    batch& new_batch(const std::shared_ptr<gpu_texture>& view, pixel_shader shader, const vertex* vertices, int count,
                     bool blend, bool nearest);
    // The twelve vertices fan() appends.
    void fan_vertices(const pix::pointd (&corners)[4], pix::pointd centre, const color& cc, const color& ce,
                      vertex (&out)[12]) const;
    // Submits batch `b`, number `index`, inside the frame's `clip` (device
    // pixels; none: the whole frame): a backdrop part by part.
    void submit(gpu_backend_i& gpu, const batch& b, std::size_t index, const std::optional<pix::recti>& clip) const;
    // Puts icon `index` of the list of `device_size` pixels into the atlas
    // under `key`; false when it cannot.
    bool cache_icon(std::uint32_t key, int index, int device_size);

    // An icon in the atlas: its corner and side, atlas pixels.
    struct cached_icon {
        int x = 0;
        int y = 0;
        int size = 0;
    };

    std::recursive_mutex m_lock;
    std::unique_ptr<gpu_backend_i> m_device;
    bool m_animates = true;  // decided by create_device
    int m_width = 0;
    int m_height = 0;
    double m_pixel_ratio = 1;
    pix::recti m_bounds;
    double m_frame_time = 0;

    // Empties this frame's batches, keeping their storage. Holds m_lock.
    void drop_batches();

    std::vector<batch> m_batches;  // the first m_batch_count are this frame's
    std::size_t m_batch_count = 0;
    // The opaque pictures of this paint: each one's batch and the device
    // pixels it replaces.
    std::vector<std::pair<std::size_t, pix::recti>> m_covers;
    color m_clear{0, 0, 0, 1};  // what the frame is cleared to before its batches

    texture m_drop_shadow;
    texture m_inner_edge;
    double m_inner_edge_reach = 1;  // share of the inner edge's band that is shaded, from its outer side
    texture m_icon_atlas;
    atlas_position m_icon_next;
    std::map<std::uint32_t, cached_icon> m_icons;  // key: device size << 16 | icon index

    std::map<int, std::unique_ptr<render_font>> m_fonts;
};

}  // namespace render
