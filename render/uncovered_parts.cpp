// render/uncovered_parts.cpp: a rectangle less a set of rectangles.
#include "render/uncovered_parts.h"

#include <algorithm>

namespace render {
namespace {

// The covers' parts inside `area`, empty ones left out.
std::vector<pix::recti> clipped_covers(const pix::recti& area, std::span<const pix::recti> covers)
{
    std::vector<pix::recti> inside;
    for (const pix::recti& c : covers) {
        const pix::recti r{std::max(c.left, area.left), std::max(c.top, area.top), std::min(c.right, area.right),
                           std::min(c.bottom, area.bottom)};
        if (r.left < r.right && r.top < r.bottom)
            inside.push_back(r);
    }
    return inside;
}

// The runs [left, right) of `area`'s width that no cover spanning the band
// [top, bottom) takes.
std::vector<std::pair<int, int>> free_runs(const pix::recti& area, const std::vector<pix::recti>& covers, int top,
                                           int bottom)
{
    std::vector<std::pair<int, int>> taken;
    for (const pix::recti& c : covers)
        if (c.top <= top && c.bottom >= bottom)
            taken.emplace_back(c.left, c.right);
    std::sort(taken.begin(), taken.end());
    std::vector<std::pair<int, int>> free;
    int x = area.left;
    for (const auto& [left, right] : taken) {
        if (left > x)
            free.emplace_back(x, left);
        x = std::max(x, right);
    }
    if (x < area.right)
        free.emplace_back(x, area.right);
    return free;
}

}  // namespace

std::vector<pix::recti> uncovered_parts(const pix::recti& area, std::span<const pix::recti> covers)
{
    if (area.left >= area.right || area.top >= area.bottom)
        return {};
    const std::vector<pix::recti> inside = clipped_covers(area, covers);
    std::vector<int> edges{area.top, area.bottom};
    for (const pix::recti& c : inside) {
        edges.push_back(c.top);
        edges.push_back(c.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<pix::recti> parts;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int top = edges[i], bottom = edges[i + 1];
        for (const std::pair<int, int>& run : free_runs(area, inside, top, bottom)) {
            // A part of the band above that ends here at the same width grows.
            const auto above = std::find_if(parts.begin(), parts.end(), [&](const pix::recti& p) {
                return p.left == run.first && p.right == run.second && p.bottom == top;
            });
            if (above != parts.end())
                above->bottom = bottom;
            else
                parts.push_back({run.first, top, run.second, bottom});
        }
    }
    return parts;
}

}  // namespace render
