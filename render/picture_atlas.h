// render/picture_atlas.h: render::picture_atlas, pictures of any size
// sharing a few large BGRA textures (pages), so that a frame of hundreds of
// thumbnails binds one texture and draws them in one call. A picture added
// becomes a texture value viewing its cell (render::texture::cell_of); the
// cell is freed when that value goes.
//
// Page rules:
//  1. A page is page_side x page_side, except one made while there is no
//     other, which is first_side x first_side. A software driver clears a
//     page's memory as it makes it, and each of its memory pages faults in
//     then: a 2048 page (16 MB) took 150-200 ms on a busy machine, a pause
//     in the middle of a scroll, a 1024 page (4 MB) a quarter of that. So
//     the default pages are 1024, more of them. Cells are packed on
//     shelves (rows as high as their first cell), each cell with a
//     one-pixel border that repeats the picture's edge, so that filtering
//     never reads a neighbour. A shelf whose cells were all freed, none
//     drawn in this frame, takes cells again from its left (a scrolled
//     grid frees its cells a row at a time).
//  2. A picture goes into the page the last one went into, else the first
//     page with room: on the shelf that wastes the least height, else on a
//     new shelf; else a page whose cells have all been freed is emptied and
//     used; else the page drawn longest ago, if not in this frame nor the
//     one before (it shows nothing on screen), is evicted: emptied, its
//     cells made stale (use() is then false for them); else a new page is
//     made while there are fewer than max_pages; else the page drawn
//     longest ago, and not in this frame, is evicted. A page given a cell
//     counts as drawn in the frame.
//  3. A page drawn in this frame is never emptied, so that what the frame
//     already drew from it stays right; when every page was, and for a
//     picture larger than a page, the picture gets a texture of its own.
// User-interface thread only.
#pragma once

#include "foundation/no_copy.h"
#include "render/texture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pix {
struct surface;
}

namespace render {

class gpu_backend_i;

class picture_atlas : public te::no_copy {
public:
    static constexpr int default_page_side = 1024;
    static constexpr int default_max_pages = 13;  // 52 MB, as one page of 1024 and three of 2048 were
    static constexpr int default_first_side = 1024;

    // Pages of `page_side`, at most `max_pages`; a page made while there is
    // none is `first_side` (at most page_side).
    explicit picture_atlas(int page_side = default_page_side, int max_pages = default_max_pages,
                           int first_side = default_first_side);
    ~picture_atlas() override;

    // A new frame: pages drawn from now on are this frame's (rule 3).
    void begin_frame();

    // Makes the first page now when there is none, so that the first
    // pictures added do not wait for it: a software driver clears a page's
    // memory (4 MB for the first page) as it makes it. Nothing when the
    // GPU refuses.
    void prepare(gpu_backend_i& device);

    // `picture` in a cell of a page (see the page rules), or in a texture
    // of its own; empty for an invalid surface or when the GPU refuses.
    texture add(gpu_backend_i& device, const pix::surface& picture);

    // True when `t` still shows its picture: a texture of its own, or a
    // cell whose page was not evicted; marks the page drawn in this frame.
    bool use(const texture& t);

    // Drops every page; the cells made so far become stale.
    void clear();

    int page_side() const { return m_side; }
    // Pages made and in use.
    int pages() const { return static_cast<int>(m_pages.size()); }
    // Pages evicted while holding live cells, since construction.
    int evictions() const { return m_evictions; }

    struct page;

private:
    // Where a cell goes: its corner and its shelf.
    struct spot {
        int x = 0;
        int y = 0;
        std::size_t shelf = 0;
    };
    // Where a cell of `size` (border included) goes in `p`, on a shelf with
    // room or one whose cells were all freed (none drawn in this frame),
    // the shelf taking it; none when it does not fit.
    [[nodiscard]] std::optional<spot> place(page& p, int width, int height);
    // A new page: first_side while there is no page and a cell `needed`
    // wide and high fits it, else page_side; null when the GPU refuses.
    std::shared_ptr<page> make_page(gpu_backend_i& device, int needed);
    // Empties `p`: its shelves, and its cells become stale.
    void empty(page& p);
    // The page drawn longest ago among those not drawn in the last
    // `spare_frames` frames (this one counted); null when none.
    std::shared_ptr<page> drawn_longest_ago(std::uint64_t spare_frames) const;
    // Empties `p`, counting an eviction when it held live cells.
    void evict(page& p);
    // The page a cell `w` by `h` goes to, with its place in `at`: the page
    // placed into last, else one with room, one whose cells were all
    // freed, an idle one emptied, a new one or, last, the page drawn
    // longest ago emptied; null when none can take it.
    std::shared_ptr<page> page_for(gpu_backend_i& device, int w, int h, spot& at);

    int m_side;
    int m_max_pages;
    int m_first_side;
    std::uint64_t m_frame = 1;
    int m_evictions = 0;
    std::vector<std::shared_ptr<page>> m_pages;
    std::weak_ptr<page> m_current;  // the page placed into last
};

}  // namespace render
