// render/render_font.h: render::render_font, the glyph atlas of one font
// kind. Lines are laid out by ui::text_advances and ui::break_lines (so a
// text takes the same room on the canvas as anywhere else), then each line
// is shaped by Qt's text layout (HarfBuzz): right-to-left runs come out in
// visual order, Arabic joins, Indic scripts reorder and combining marks sit
// on their base. The shaped glyphs, keyed by font and glyph index, are
// rasterised with QPainter, white on transparent, into an 8-bit coverage
// texture when first needed, at the canvas's device pixel ratio; each glyph
// is one quad through the glyph shader (coverage from the atlas, colour from
// the vertex).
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

#include <QRawFont>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
        pix::recti cell;
        std::shared_ptr<gpu_texture> texture;
    };

    render_font() = default;
    ~render_font() override;

    // One glyph of a shaped line: its atlas key and where its cell's left
    // edge and its baseline lie, in logical pixels from the line's pen start
    // and baseline. Blanks are left out.
    struct shaped_glyph {
        std::uint64_t key = 0;
        float x = 0;
        float y = 0;
    };

    // Points the font at `device` (may be null: nothing is rasterised), the
    // font kind whose QFont and measuring table it uses, and the device
    // pixels per logical pixel that glyphs are rasterised at (1 or more).
    void attach(gpu_backend_i* device, int kind, double pixel_ratio = 1);

    // Drops the glyphs, the shaped lines and the atlas and forgets the device.
    void reset();

    // The glyphs of one line of text in visual order, shaped once and kept
    // (the cache is emptied when it grows past max_shaped_lines).
    const std::vector<shaped_glyph>& shape(std::u32string_view line);

    // The cell of glyph `key` (device pixels), rasterised first when needed
    // (see the atlas rules). An empty cell for a glyph that covers nothing
    // or without device.
    glyph_cell glyph(std::uint64_t key);

    // Appends the quads of UTF-8 `text` (first 2000 characters) laid out in
    // `r` with `alignment`. Only whole lines are drawn; a single line wider
    // than `r` is cut before the first character that overflows and the last
    // drawn character fades to transparent at its right edge. Blanks make no
    // quad.
    void draw(canvas& target, std::string_view text, const pix::recti& r, const color& k, int alignment);

    int atlas_size() const { return m_atlas_size; }
    int line_height() const { return m_line_height; }
    double pixel_ratio() const { return m_ratio; }
    // Glyphs currently in the atlas.
    std::size_t cached_glyphs() const { return m_glyphs.size(); }

    static constexpr std::size_t max_shaped_lines = 8192;

private:
    // Where a glyph's cell lies around its origin, logical pixels: `left`
    // (0 or less) and `width` from the margin-widened ink box and advance.
    struct glyph_box {
        int left = 0;
        int width = 0;
    };

    void measure_line_height();
    bool create_atlas(int size);
    int font_id(const QRawFont& font);
    glyph_box box_of(std::uint64_t key) const;
    // The coverage of glyph `key` in a cell of `box` x line height, at the
    // pixel ratio, one byte a pixel; `size` receives the cell's device size.
    std::vector<std::uint8_t> rasterise(std::uint64_t key, const glyph_box& box, pix::sizei& size) const;

    gpu_backend_i* m_device = nullptr;
    int m_kind = 0;
    double m_ratio = 1;
    std::shared_ptr<gpu_texture> m_atlas;
    int m_atlas_size = 0;
    int m_margin = 0;
    int m_line_height = 0;
    int m_ascent = 0;
    std::unordered_map<std::uint64_t, pix::recti> m_glyphs;  // device-pixel cells
    std::vector<QRawFont> m_raw_fonts;                   // by font id
    std::map<std::string, int> m_font_ids;               // font identity -> id
    // Looks lines up by view, so that a frame's captions allocate nothing.
    struct line_hash {
        using is_transparent = void;
        std::size_t operator()(std::u32string_view line) const { return std::hash<std::u32string_view>{}(line); }
    };
    std::unordered_map<std::u32string, std::vector<shaped_glyph>, line_hash, std::equal_to<>> m_shaped;
    std::vector<int> m_advances;  // reused by every draw
    int m_x = 0;                  // write position of the next cell
    int m_y = 0;
};

}  // namespace render
