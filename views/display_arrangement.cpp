// views/display_arrangement.cpp: the pair, strip and grid arrangements of
// the media display's pictures.
#include "views/display_arrangement.h"

#include "foundation/arithmetic.h"
#include "views/texture_state.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace te {

namespace {

constexpr int gap = 8;            // between pictures
constexpr int normal_side = 1000; // pair shapes are compared at this size
constexpr std::size_t grid_limit = 64;
constexpr int column_limit = 250;

// `size` fitted into w x h, enlarged only when `enlarge`.
pix::sizei fit(pix::sizei size, int w, int h, bool enlarge)
{
    return pix::sizei::scale_to_fit(size, {w, h}, /*keep_small=*/!enlarge);
}

pix::recti at(int left, int top, pix::sizei size)
{
    return {left, top, left + size.cx, top + size.cy};
}

std::int64_t area_of(const std::vector<pix::recti>& rects)
{
    std::int64_t area = 0;
    for (const pix::recti& r : rects)
        area += static_cast<std::int64_t>(r.width()) * r.height();
    return area;
}

arrangement made(std::vector<pix::recti> rects)
{
    arrangement out;
    out.area = area_of(rects);
    out.rects = std::move(rects);
    return out;
}

}  // namespace

arrangement arrange_pair(pix::sizei s1, bool e1, pix::sizei s2, bool e2, const pix::recti& r)
{
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    // Both pictures are first brought to a common 1000-pixel scale, so the split follows their
    // shapes rather than their pixel counts; a small picture that must not grow keeps its size and
    // so gets a smaller share.
    const pix::sizei z1 = fit(s1, normal_side, normal_side, e1);
    const pix::sizei z2 = fit(s2, normal_side, normal_side, e2);

    // Take two 400 x 300 pictures in a 1008 x 616 area, without enlarging. The split falls at x =
    // 504, each side gives 4 pixels to the gap, and the margin P is (1008 - 800 - 8) / 2 = 100, so
    // the pictures span 100 to 500 and 508 to 908.
    const int x = L + mul_div(R - L, z1.cx, z1.cx + z2.cx);
    const pix::sizei f1 = fit(s1, x - 4 - L, B - T, e1);
    const pix::sizei f2 = fit(s2, R - x - 4, B - T, e2);
    const int P = ((R - L) - f1.cx - f2.cx - gap) / 2;
    const int m = (T + B) / 2;
    arrangement beside = made({at(L + P, m - f1.cy / 2, f1), at(R - P - f2.cx, m - f2.cy / 2, f2)});

    const int y = T + mul_div(B - T, z1.cy, z1.cy + z2.cy);
    const pix::sizei g1 = fit(s1, R - L, y - 4 - T, e1);
    const pix::sizei g2 = fit(s2, R - L, B - y - 4, e2);
    int t1 = (T + y - 4) / 2 - g1.cy / 2;
    int t2 = (y + 4 + B) / 2 - g2.cy / 2;
    // Each picture was centred in its own part, so the space between them can exceed the gap; Q
    // moves both inwards until 8 pixels remain. In the same example the tops 2 and 314 leave 12
    // pixels, Q is 2, and the tops become 4 and 312.
    const int Q = (t2 - (t1 + g1.cy) - gap) / 2;
    t1 += Q;
    t2 -= Q;
    arrangement above = made({at((L + R) / 2 - g1.cx / 2, t1, g1), at((L + R) / 2 - g2.cx / 2, t2, g2)});

    // In that example both cover 240000, and a tie keeps the pictures side by side.
    return above.area > beside.area ? above : beside;
}

arrangement arrange_strip(std::span<const pix::sizei> sizes, const pix::recti& r, bool scale_up)
{
    if (sizes.size() < 2)
        return {};
    const int n = static_cast<int>(sizes.size());
    // The others are tried at 7/13 of the area's width or height and summed into one box, which
    // `arrange_pair` places like a single picture, beside or below the first. With 1300 pixels of
    // width a 400 x 300 picture counts as 700 x 525, so two make a box of 700 x 1050.
    const int sw = mul_div(r.width(), 7, 13);
    const int sh = mul_div(r.height(), 7, 13);
    int column_height = 0;
    int row_width = 0;
    for (const pix::sizei& s : sizes.subspan(1)) {
        column_height += mul_div(sw, s.cy, s.cx);
        row_width += mul_div(sh, s.cx, s.cy);
    }
    const arrangement column = arrange_pair(sizes[0], scale_up, {sw, column_height}, false, r);
    const arrangement row = arrange_pair(sizes[0], scale_up, {row_width, sh}, false, r);
    std::vector<pix::recti> rects;
    if (row.area < column.area) {
        const pix::recti box = column.rects[1];
        rects.push_back(column.rects[0]);
        // The box has no room for the gaps between the n - 1 others. Starting 4 pixels higher for
        // each of the n - 2 gaps spreads the extra length evenly over both ends: 8 pixels higher
        // for four pictures.
        int top = box.top - 4 * (n - 2);
        for (const pix::sizei& s : sizes.subspan(1)) {
            const int height = mul_div(box.width(), s.cy, s.cx);
            rects.push_back({box.left, top, box.right, top + height});
            top += height + gap;
        }
    } else {
        const pix::recti box = row.rects[1];
        rects.push_back(row.rects[0]);
        int left = box.left - 4 * (n - 2);
        for (const pix::sizei& s : sizes.subspan(1)) {
            const int width = mul_div(box.height(), s.cx, s.cy);
            rects.push_back({left, box.top, left + width, box.bottom});
            left += width + gap;
        }
    }
    return made(std::move(rects));
}

namespace {

// One column count's grid: rectangles in the sorted order, block size and
// area.
struct grid_try {
    std::vector<pix::recti> rects;  // by sorted position
    int width = 0;
    int height = 0;
    std::int64_t area = 0;
};

grid_try grid_for(std::span<const pix::sizei> sizes, std::span<const std::size_t> order, int columns, int box_width)
{
    const int cw = std::min(box_width / columns, column_limit);
    const pix::sizei first = sizes[order[0]];
    const int span = columns >= 4 && first.cx > first.cy ? 3 : 2;
    std::array<int, grid_limit> running{};
    grid_try out;
    // With 2 columns in a 1000-pixel area, cw is held to 250; a 400 x 300 first picture becomes
    // 492 x 369 and both columns then continue at 377.
    const int first_width = span * cw - gap;
    const int first_height = mul_div(first.cy, first_width, first.cx);
    out.rects.push_back({0, 0, first_width, first_height});
    for (int c = 0; c < span; ++c)
        running[static_cast<std::size_t>(c)] = first_height + gap;
    for (std::size_t i = 1; i < order.size(); ++i) {
        const pix::sizei s = sizes[order[i]];
        // A very tall picture is limited to three column widths: 100 x 1000 at cw 250 gives 750,
        // not 2500.
        const int height = std::min(mul_div(s.cy, cw, s.cx), 3 * cw);
        // Only the first `columns` entries count; the rest of the array stays 0 and would
        // otherwise win. On a tie the leftmost column is taken.
        const auto lowest = std::min_element(running.begin(), running.begin() + columns);
        const int column = static_cast<int>(lowest - running.begin());
        out.rects.push_back({cw * column, *lowest, cw * column + cw - gap, *lowest + height});
        *lowest += height + gap;
    }
    for (const pix::recti& r : out.rects) {
        out.width = std::max(out.width, r.right);
        out.height = std::max(out.height, r.bottom);
    }
    out.area = area_of(out.rects);
    return out;
}

}  // namespace

arrangement arrange_grid(std::span<const pix::sizei> sizes, const pix::recti& r)
{
    const std::size_t n = std::min(sizes.size(), grid_limit);
    if (n < 3)
        return {};
    const std::span<const pix::sizei> used = sizes.first(n);
    // The first picture stays first, the others tallest shapes first.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Height per 200 of width: 100 x 200 gives 400, 200 x 100 gives 100. The stable sort leaves
    // equal shapes in display order.
    const auto tallness = [&](std::size_t i) { return mul_div(used[i].cy, 200, used[i].cx); };
    std::stable_sort(order.begin() + 1, order.end(),
                     [&](std::size_t a, std::size_t b) { return tallness(a) > tallness(b); });

    // Three pictures try only 2 columns; sixteen or more try 2 to 15.
    const int last_count = static_cast<int>(std::min<std::size_t>(n, 16)) - 1;
    grid_try chosen;
    bool fitted = false;
    for (int columns = 2; columns <= last_count; ++columns) {
        grid_try candidate = grid_for(used, order, columns, r.width());
        if (candidate.height < r.height() && candidate.area > chosen.area) {
            chosen = std::move(candidate);
            // While nothing has fitted, the last count is taken regardless. If it is too tall, dy
            // below turns negative and the grid overhangs the area evenly at top and bottom.
            fitted = true;
        } else if (!fitted && columns == last_count) {
            chosen = std::move(candidate);
        }
    }
    const int dx = r.left + (r.width() - chosen.width) / 2;
    const int dy = r.top + (r.height() - chosen.height) / 2;
    std::vector<pix::recti> rects(n);
    for (std::size_t i = 0; i < n; ++i) {
        const pix::recti& placed = chosen.rects[i];
        // Undoes the sort: with order {0, 2, 1} the second rectangle placed belongs to picture 2.
        rects[order[i]] = {placed.left + dx, placed.top + dy, placed.right + dx, placed.bottom + dy};
    }
    return made(std::move(rects));
}

arrangement arrange_display(std::span<const pix::sizei> sizes, const pix::recti& content, const display_fit& f)
{
    const std::size_t n = sizes.size();
    if (n == 0)
        return {};
    if (n == 1 && f.zooming) {
        const pix::sizei s = sizes[0];
        // Half the part that does not fit limits the offset. A 1600 x 1200 picture in a 1000 x 800
        // view may move 300 and 200 pixels; at x offset 300 its left edge meets the view's left
        // edge. A picture smaller than the view gets limit 0 and stays centred.
        const int half_x = std::max(s.cx - f.view.cx, 0) / 2;
        const int half_y = std::max(s.cy - f.view.cy, 0) / 2;
        const int ox = std::clamp(f.zoom_point.x, -half_x, half_x);
        const int oy = std::clamp(f.zoom_point.y, -half_y, half_y);
        return made({at(f.view.cx / 2 + ox - s.cx / 2, f.view.cy / 2 + oy - s.cy / 2, s)});
    }
    if (n == 1) {
        const pix::sizei s = fit(sizes[0], content.width(), content.height(), f.scale_up);
        return made({at((content.left + content.right) / 2 - s.cx / 2, (content.top + content.bottom) / 2 - s.cy / 2,
                        s)});
    }
    if (n == 2)
        return arrange_pair(sizes[0], f.scale_up, sizes[1], f.scale_up, content);
    if (n <= 4)
        return arrange_strip(sizes, content, f.scale_up);
    if (n == 5) {
        arrangement strip = arrange_strip(sizes, content, f.scale_up);
        arrangement grid = arrange_grid(sizes, content);
        return grid.area > strip.area ? grid : strip;
    }
    arrangement grid = arrange_grid(sizes, content);
    return grid.area > 0 ? grid : arrangement{};
}

std::vector<pix::sizei> display_sizes(std::span<const std::shared_ptr<texture_state>> elements, bool show_rotated)
{
    std::vector<pix::sizei> sizes;
    sizes.reserve(elements.size());
    for (const auto& element : elements) {
        pix::sizei size = element->full_size;
        if (show_rotated && element->orientation >= 5 && element->orientation <= 8)
            size = {size.cy, size.cx};
        // Comes after the turn, so the size taken from the picture is not swapped. An element that
        // is no placeholder keeps its 0 x 0 entry, so positions still match the elements.
        if (size.cx == 0 && size.cy == 0 && element->placeholder)
            size = {static_cast<int>(element->picture.width()), static_cast<int>(element->picture.height())};
        sizes.push_back(size);
    }
    return sizes;
}

arrangement lay_out_display(std::span<const std::shared_ptr<texture_state>> elements, element_services& services,
                            const pix::recti& content, display_fit fit, bool show_rotated)
{
    for (const auto& element : elements)
        if (element->placeholder || element->visualisation)
            fit.scale_up = false;
    const std::vector<pix::sizei> sizes = display_sizes(elements, show_rotated);
    arrangement placed = arrange_display(sizes, content, fit);
    // The grid stops at 64 pictures, so for 65 elements the counts differ and each keeps the
    // rectangle it had.
    if (placed.rects.size() == elements.size())
        for (std::size_t i = 0; i < elements.size(); ++i)
            elements[i]->set_layout_rect(services, placed.rects[i]);
    return placed;
}

}  // namespace te
