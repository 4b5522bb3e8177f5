// render/picture_atlas.cpp: shelves of pictures in shared pages.
#include "render/picture_atlas.h"

#include "media/surface.h"
#include "render/gpu_backend.h"

#include <algorithm>
#include <cstring>

namespace render {

struct picture_atlas::page {
    struct shelf {
        int y = 0;
        int height = 0;
        int x = 0;                    // where the next cell goes
        int live = 0;                 // cells not yet freed
        std::uint64_t last_used = 0;  // the frame a cell of it was last drawn in
    };
    std::shared_ptr<gpu_texture> texture;
    int side = 0;
    std::vector<shelf> shelves;
    int next_y = 0;                 // top of the next shelf
    std::uint64_t generation = 1;   // counts the emptyings
    int live = 0;                   // cells of this generation not yet freed
    std::uint64_t last_used = 0;    // the frame it was last drawn in
};

// A cell's hold on its page: frees the cell when the texture viewing it
// goes, unless the page was emptied meanwhile.
struct atlas_slot {
    std::weak_ptr<picture_atlas::page> page;
    std::uint64_t generation = 0;
    std::size_t shelf = 0;

    ~atlas_slot()
    {
        if (const auto p = page.lock(); p && p->generation == generation) {
            --p->live;
            --p->shelves[shelf].live;
        }
    }
};

namespace {

// `picture` with a border of one pixel repeating its edge, BGRA with the
// alpha byte set to opaque when the picture has none.
std::vector<std::uint8_t> bordered(const pix::surface& picture)
{
    const int w = picture.width + 2, h = picture.height + 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = picture.row(std::clamp(y - 1, 0, picture.height - 1));
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * w * 4;
        std::memcpy(dst + 4, src, static_cast<std::size_t>(picture.width) * 4);
        std::memcpy(dst, src, 4);
        std::memcpy(dst + (w - 1) * 4, src + (picture.width - 1) * 4, 4);
        if (!picture.has_alpha)
            for (int x = 0; x < w; ++x)
                dst[x * 4 + 3] = 0xFF;
    }
    return out;
}

// A texture of its own for `picture`; empty when the GPU refuses.
texture own_texture(gpu_backend_i& device, const pix::surface& picture)
{
    texture made;
    (void)made.create(device, picture);
    return made;
}

}  // namespace

picture_atlas::picture_atlas(int page_side, int max_pages, int first_side)
    : m_side(page_side), m_max_pages(max_pages), m_first_side(std::clamp(first_side, 1, std::max(page_side, 1)))
{
}

picture_atlas::~picture_atlas()
{
    clear();
}

void picture_atlas::begin_frame()
{
    ++m_frame;
}

void picture_atlas::empty(page& p)
{
    ++p.generation;
    p.live = 0;
    p.shelves.clear();
    p.next_y = 0;
}

std::shared_ptr<picture_atlas::page> picture_atlas::make_page(gpu_backend_i& device, int needed)
{
    auto made = std::make_shared<page>();
    made->side = m_pages.empty() && needed <= m_first_side ? m_first_side : m_side;
    made->texture = device.create_texture(made->side, made->side, texture_format::bgra, nullptr, 0);
    return made->texture ? made : nullptr;
}

void picture_atlas::prepare(gpu_backend_i& device)
{
    if (!m_pages.empty() || m_max_pages <= 0)
        return;
    if (auto made = make_page(device, 0))
        m_pages.push_back(std::move(made));
}

void picture_atlas::clear()
{
    for (const auto& p : m_pages)
        empty(*p);
    m_pages.clear();
}

std::shared_ptr<picture_atlas::page> picture_atlas::drawn_longest_ago(std::uint64_t spare_frames) const
{
    std::shared_ptr<page> oldest;
    for (const auto& p : m_pages)
        if (p->last_used + spare_frames <= m_frame && (!oldest || p->last_used < oldest->last_used))
            oldest = p;
    return oldest;
}

void picture_atlas::evict(page& p)
{
    m_evictions += p.live > 0 ? 1 : 0;
    empty(p);
}

std::optional<picture_atlas::spot> picture_atlas::place(page& p, int width, int height)
{
    // A shelf whose cells were all freed, none drawn in this frame, is
    // empty again: what the frame drew from it stays right.
    for (page::shelf& s : p.shelves)
        if (s.live == 0 && s.x > 0 && s.last_used != m_frame)
            s.x = 0;
    // The fitting shelf that wastes the least height; one more than half
    // empty above its cells only when no new shelf fits.
    page::shelf* best = nullptr;
    for (page::shelf& s : p.shelves) {
        if (s.height < height || s.x + width > p.side)
            continue;
        if (!best || s.height < best->height)
            best = &s;
    }
    const bool new_shelf_fits = p.next_y + height <= p.side && width <= p.side;
    if ((!best || best->height - height > best->height / 2) && new_shelf_fits) {
        p.shelves.push_back({p.next_y, height, 0});
        p.next_y += height;
        best = &p.shelves.back();
    }
    if (!best)
        return std::nullopt;
    const spot at{best->x, best->y, static_cast<std::size_t>(best - p.shelves.data())};
    best->x += width;
    return at;
}

std::shared_ptr<picture_atlas::page> picture_atlas::page_for(gpu_backend_i& device, int w, int h, spot& at)
{
    std::optional<spot> placed;
    const auto takes = [&](page& p) {
        placed = place(p, w, h);
        return placed.has_value();
    };
    // The page placed into last first, so that pictures added one after
    // the other (and drawn so) share their page.
    std::shared_ptr<page> target = m_current.lock();
    if (target && !takes(*target))
        target = nullptr;
    for (std::size_t i = 0; !target && i < m_pages.size(); ++i)
        if (takes(*m_pages[i]))
            target = m_pages[i];
    // A page all of whose cells were freed, not drawn in this frame.
    for (std::size_t i = 0; !target && i < m_pages.size(); ++i) {
        page& p = *m_pages[i];
        if (p.live == 0 && p.last_used != m_frame && p.next_y > 0) {
            empty(p);
            if (takes(p))
                target = m_pages[i];
        }
    }
    // A page not drawn in this frame nor the one before holds no picture
    // on screen: emptied rather than a new page made, which a software
    // driver makes slowly.
    if (!target) {
        if (const auto idle = drawn_longest_ago(/*spare_frames=*/2)) {
            evict(*idle);
            if (takes(*idle))
                target = idle;
        }
    }
    if (!target && static_cast<int>(m_pages.size()) < m_max_pages) {
        auto made = make_page(device, std::max(w, h));
        if (made && takes(*made)) {
            m_pages.push_back(made);
            target = std::move(made);
        }
    }
    if (!target) {
        // The page drawn longest ago, never one drawn in this frame.
        if (const auto oldest = drawn_longest_ago(/*spare_frames=*/1)) {
            evict(*oldest);
            if (takes(*oldest))
                target = oldest;
        }
    }
    if (target)
        at = *placed;
    return target;
}

texture picture_atlas::add(gpu_backend_i& device, const pix::surface& picture)
{
    if (!picture.is_valid())
        return {};
    const int w = picture.width + 2, h = picture.height + 2;
    if (w > m_side || h > m_side)
        return own_texture(device, picture);

    spot at;
    const std::shared_ptr<page> target = page_for(device, w, h, at);
    if (!target)
        return own_texture(device, picture);

    m_current = target;
    target->last_used = m_frame;  // the cell is drawn in this frame
    page::shelf& shelf = target->shelves[at.shelf];
    shelf.last_used = m_frame;
    const auto pixels = bordered(picture);
    device.update_texture(*target->texture, at.x, at.y, w, h, pixels.data(), w * 4);
    auto slot = std::make_shared<atlas_slot>();
    slot->page = target;
    slot->generation = target->generation;
    slot->shelf = at.shelf;
    ++target->live;
    ++shelf.live;
    return texture::cell_of(target->texture, {at.x + 1, at.y + 1, at.x + 1 + picture.width, at.y + 1 + picture.height},
                            picture.has_alpha ? kind_with_alpha : kind_opaque, std::move(slot));
}

bool picture_atlas::use(const texture& t)
{
    if (t.is_empty())
        return false;
    if (!t.slot())
        return true;
    const auto p = t.slot()->page.lock();
    if (!p || p->generation != t.slot()->generation)
        return false;
    p->last_used = m_frame;
    p->shelves[t.slot()->shelf].last_used = m_frame;
    return true;
}

}  // namespace render
