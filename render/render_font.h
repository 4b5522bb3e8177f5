// render/render_font.h: render::render_font, the glyph atlas of one font
// kind. Lines are laid out by ui::text_advances and ui::break_lines (so a
// text takes the same room on the canvas as anywhere else), then each line
// is shaped by Qt's text layout (HarfBuzz): right-to-left runs come out in
// visual order, Arabic joins, Indic scripts reorder and combining marks sit
// on their base. Each shaped line is rasterised whole with QPainter, white
// on transparent, into an 8-bit coverage texture (the line atlas) when first
// needed, at the canvas's device pixel ratio, and drawn as one quad through
// the glyph shader (coverage from the atlas, colour from the vertex): a
// frame of captions costs a quad per line, not per character, and nothing is
// uploaded while the same lines are shown again. A line wider than the
// largest line atlas is drawn glyph by glyph from the glyph atlas, whose
// glyphs are keyed by font and glyph index.
//
// Atlas rules (the line atlas and the glyph atlas alike):
//  1. An atlas starts small with its first cell; cells are placed left to
//     right in rows one line high.
//  2. When a cell does not fit, the atlas is made again at twice the size
//     (up to its largest size; at that size, made again at it) and empty:
//     cells are rasterised again on demand. The old atlas stays alive while
//     batches of this paint still use it, and its pixels are never written
//     again, so what this paint drew from it stays right.
//  3. A glyph that does not fit a full glyph atlas is drawn uncached, from
//     a texture of its own made for this draw; nothing is ever written
//     outside a texture.
// User-interface thread only; takes no canvas lock.
#pragma once

#include "foundation/no_copy.h"
#include "media/geometry.h"
#include "render/gpu_backend.h"
#include "render/vertex.h"

#include <QImage>
#include <QRawFont>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    static constexpr int first_line_atlas_size = 512;
    static constexpr int max_line_atlas_size = 4096;
    static constexpr int glyph_margin = 2;

    // A glyph's cell (pixels) in `texture`; an empty cell draws nothing.
    struct glyph_cell {
        pix::recti cell;
        std::shared_ptr<gpu_texture> texture;
    };

    render_font() = default;
    ~render_font() override;

    // One glyph of a shaped line: its atlas key, where its cell's left edge
    // and its baseline lie, in logical pixels from the line's pen start and
    // baseline, its origin (pen position) and its cell's width. Blanks are
    // left out.
    struct shaped_glyph {
        std::uint64_t key = 0;
        float x = 0;
        float y = 0;
        float pen = 0;
        float width = 0;
    };

    // A shaped line: its glyphs in visual order, the span its cells cover
    // (logical pixels from the pen start, whole pixels), where its rightmost
    // glyph's cell starts, and, valid while `generation` is the line atlas's,
    // the inked part of its picture (device pixels from the picture's
    // corner, which lies at `left` and the top of the line) and where that
    // lies in the line atlas (empty: no ink).
    struct shaped_line {
        std::vector<shaped_glyph> glyphs;
        int left = 0;
        int right = 0;
        float last_x = 0;
        pix::recti ink;
        pix::recti cell;
        std::uint64_t generation = 0;
    };

    // Points the font at `device` (may be null: nothing is rasterised), the
    // font kind whose QFont and measuring table it uses, and the device
    // pixels per logical pixel that glyphs are rasterised at (1 or more).
    void attach(gpu_backend_i* device, int kind, double pixel_ratio = 1);

    // Drops the glyphs, the shaped lines and the atlas and forgets the device.
    void reset();

    // One line of text shaped, once and kept (the cache is emptied when it
    // grows past max_shaped_lines).
    const shaped_line& shape(std::u32string_view line);

    // The cell of glyph `key` (device pixels), rasterised first when needed
    // (see the atlas rules). An empty cell for a glyph that covers nothing
    // or without device.
    glyph_cell glyph(std::uint64_t key);

    // Appends the quads of UTF-8 `text` (first 2000 characters) laid out in
    // `r` with `alignment`: one per line, two for a cut line (below), one
    // per glyph for a line wider than the largest line atlas. Only whole
    // lines are drawn; a single line wider than `r` is cut before the first
    // character that overflows and the last drawn character fades to
    // transparent at its right edge. A line of blanks makes no quad.
    void draw(canvas& target, std::string_view text, const pix::recti& r, const color& k, int alignment);

    int atlas_size() const { return m_glyph_atlas.size; }
    int line_atlas_size() const { return m_lines.size; }
    // The line atlas's texture (null before the first line).
    const std::shared_ptr<gpu_texture>& line_atlas() const { return m_lines.texture; }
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

    // A texture of rows of cells one line high (rule 1): the line atlas or
    // the glyph atlas.
    struct atlas {
        std::shared_ptr<gpu_texture> texture;
        int size = 0;
        int x = 0;  // write position of the next cell
        int y = 0;
        std::uint64_t generation = 1;  // counts the textures made
        texture_format format = texture_format::alpha8;
    };
    // The two atlases.
    enum class atlas_kind : std::uint8_t { glyphs, lines };

    void measure_line_height();
    // The cache entry of `line`, shaped when missing (see shape()).
    shaped_line& shaped_entry(std::u32string_view line);
    atlas& atlas_of(atlas_kind kind) { return kind == atlas_kind::glyphs ? m_glyph_atlas : m_lines; }
    // Makes the atlas `kind` again, empty, `size` square; false when the GPU
    // refuses.
    [[nodiscard]] bool create_atlas(atlas_kind kind, int size);
    // Where a cell of `size` device pixels goes in the atlas `kind`, growing
    // it (rule 2) up to `largest`; none when it cannot fit or the GPU
    // refuses.
    [[nodiscard]] std::optional<pix::recti> place_cell(atlas_kind kind, pix::sizei size, int largest);
    // Puts `line` into the line atlas unless it is there; left unplaced
    // when it is wider than the largest line atlas or nothing can be
    // rasterised.
    void place_line(shaped_line& line);
    // `line` drawn white on transparent, `size` device pixels.
    QImage rasterise_line(const shaped_line& line, pix::sizei size) const;
    // Appends `line`'s glyphs one quad each (lines too wide for the atlas).
    void draw_glyphs(canvas& target, const shaped_line& line, float x0, float y, const color& k, bool cut);
    int font_id(const QRawFont& font);
    glyph_box box_of(std::uint64_t key) const;
    // The coverage of glyph `key` in a cell of `box` x line height, at the
    // pixel ratio, one byte a pixel; `size` receives the cell's device size.
    std::vector<std::uint8_t> rasterise(std::uint64_t key, const glyph_box& box, pix::sizei& size) const;

    gpu_backend_i* m_device = nullptr;
    int m_kind = 0;
    double m_ratio = 1;
    atlas m_glyph_atlas;
    // BGRA, white with coverage as alpha, drawn through the texture shader:
    // software rasterisers draw that far faster than coverage through the
    // glyph shader.
    atlas m_lines{nullptr, 0, 0, 0, 1, texture_format::bgra};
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
    std::unordered_map<std::u32string, shaped_line, line_hash, std::equal_to<>> m_shaped;
    std::vector<int> m_advances;  // reused by every draw
};

}  // namespace render
