// render/render_font.h: render::render_font, the glyph atlas of one font
// kind. Characters are rasterised with QPainter, white on transparent, into
// an 8-bit coverage texture when first needed; a text is drawn as one quad
// per character through the glyph shader (coverage from the atlas, colour
// from the vertex). Layout comes from ui::text_advances and ui::break_lines,
// so a text takes the same room on the canvas as anywhere else.
//
// Atlas rules:
//  1. The atlas starts at 256 x 256 with the first glyph; cells are placed
//     left to right in rows one line high.
//  2. When a cell does not fit, the atlas is made again at twice the size
//     (up to 1024 x 1024) and empty: glyphs are rasterised again on demand.
//     The old atlas stays alive while batches of this paint still use it.
//  3. A glyph that does not fit a full 1024 x 1024 atlas is drawn uncached,
//     from a texture of its own made for this draw; nothing is ever written
//     outside a texture.
// User-interface thread only; takes no canvas lock.
#pragma once

#include "foundation/no_copy.h"
#include "media/geometry.h"
#include "render/gpu_backend.h"
#include "render/vertex.h"

#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace render {

class canvas;

class render_font : public te::no_copy {
public:
    static constexpr int first_atlas_size = 256;
    static constexpr int max_atlas_size = 1024;
    static constexpr int glyph_margin = 2;

    // A glyph's cell (pixels) in `texture`; an empty cell draws nothing.
    struct glyph_cell {
        recti cell;
        std::shared_ptr<gpu_texture> texture;
    };

    render_font() = default;
    ~render_font() override;

    // Points the font at `device` (may be null: nothing is rasterised) and
    // the font kind whose QFont and measuring table it uses.
    void attach(gpu_backend_i* device, int kind);

    // Drops the glyphs and the atlas and forgets the device.
    void reset();

    // The cell of `c`, rasterised first when needed (see the atlas rules).
    // An empty cell for a character of no width or without device.
    glyph_cell glyph(char32_t c);

    // Appends the quads of UTF-8 `text` (first 2000 characters) laid out in
    // `r` with `alignment`. Only whole lines are drawn; a single line wider
    // than `r` is cut before the first character that overflows and the last
    // drawn character fades to transparent at its right edge. Blanks make no
    // quad.
    void draw(canvas& target, std::string_view text, const recti& r, const color& k, int alignment);

    int atlas_size() const { return m_atlas_size; }
    int line_height() const { return m_line_height; }
    // Glyphs currently in the atlas.
    std::size_t cached_glyphs() const { return m_glyphs.size(); }

private:
    void measure_line_height();
    bool create_atlas(int size);
    // The coverage of `c` in a cell of w x line height, one byte a pixel.
    std::vector<std::uint8_t> rasterise(char32_t c, int w) const;

    gpu_backend_i* m_device = nullptr;
    int m_kind = 0;
    std::shared_ptr<gpu_texture> m_atlas;
    int m_atlas_size = 0;
    int m_margin = 0;
    int m_line_height = 0;
    std::map<char32_t, recti> m_glyphs;
    std::vector<int> m_advances;  // reused by every draw
    int m_x = 0;                  // write position of the next cell
    int m_y = 0;
};

}  // namespace render
