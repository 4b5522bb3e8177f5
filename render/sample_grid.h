// render/sample_grid.h: a sample frame for looking at and timing the canvas:
// a grid of generated thumbnails with two caption lines each, drop shadows
// and selection marks, drawn layer by layer (shadows, pictures, captions,
// marks) the way a thumbnail view draws, so that each layer joins into few
// batches. The probe's render-test and the canvas benchmark draw it.
// User-interface thread only.
#pragma once

#include "render/canvas.h"

namespace render {

class sample_grid {
public:
    // Makes the thumbnails' shared texture (16 generated pictures) on
    // `target`'s device; a grid of `columns` x `rows` cells filling the
    // canvas.
    sample_grid(canvas& target, int columns, int rows);

    // Appends the whole frame to the canvas's batches (after begin_paint).
    void draw();

private:
    struct cell {
        pix::recti picture;    // where the thumbnail goes
        pix::recti source;     // its part of the shared texture
        pix::recti caption;    // two lines under it
        bool selected;
    };
    void lay_out();

    canvas& m_canvas;
    int m_columns;
    int m_rows;
    texture m_pictures;
    std::vector<cell> m_cells;
};

}  // namespace render
