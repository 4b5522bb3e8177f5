// render/sample_grid.h: a sample frame for looking at and timing the canvas:
// a grid of generated thumbnails, a different picture in every cell kept in
// a picture atlas as the thumbnail grid keeps them, with two caption lines
// each, drop shadows and selection marks, drawn layer by layer (shadows,
// pictures, captions, marks), so that each layer joins into few batches.
// The probe's render-test and the canvas benchmark draw it.
// User-interface thread only.
#pragma once

#include "render/canvas.h"
#include "render/picture_atlas.h"

#include <string>
#include <vector>

namespace pix {
struct surface;
}

namespace render {

class sample_grid {
public:
    // Makes a generated picture for each of `columns` x `rows` cells
    // filling the canvas, in an atlas on `target`'s device.
    sample_grid(canvas& target, int columns, int rows);

    // Appends the whole frame to the canvas's batches (after begin_paint).
    void draw();

    struct cell {
        pix::recti picture;    // where the thumbnail goes
        pix::recti caption;    // two lines under it
        bool selected;
    };
    // The cells, row by row.
    const std::vector<cell>& cells() const { return m_cells; }
    // Cell i's picture and its two caption lines.
    static pix::surface picture_of(int i);
    static std::string name_of(std::size_t i);
    static std::string detail_of(std::size_t i);

private:
    void lay_out();

    canvas& m_canvas;
    int m_columns;
    int m_rows;
    picture_atlas m_atlas;
    std::vector<texture> m_pictures;  // one per cell
    std::vector<cell> m_cells;
};

}  // namespace render
