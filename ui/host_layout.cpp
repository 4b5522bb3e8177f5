// ui/host_layout.cpp: the dialog host's arithmetic.
#include "ui/host_layout.h"

#include <algorithm>

namespace ui {

// Computes positions from plain numbers and keeps no state between calls. The stack's content
// height feeds the scroll clamp and the thumb, and goes back into the next stacking as
// previous_content.
stacked_controls stack_controls(int count, const std::function<bool(int)>& visible,
                                const std::function<pix::sizei(int, int)>& measure, int client_width,
                                int previous_content, int page_height)
{
    // This pass's height is known only after measuring, so the previous one decides. A client 400
    // wide offers 368 with the strip, 384 without.
    const int reserve = previous_content > page_height ? scroll_strip_width : host_margin;
    const int available = client_width - reserve - host_margin;
    stacked_controls result;
    int y = host_margin;
    for (int i = 0; i < count; ++i) {
        if (!visible(i))
            continue;
        const pix::sizei size = measure(i, available);
        result.bounds.push_back({host_margin, y, host_margin + size.cx, y + size.cy});
        y += size.cy + host_spacing;
        result.widest = std::max(result.widest, size.cx + reserve + host_margin);
    }
    // Includes the spacing after the last control: heights 20 and 30 give 8 + 24 + 34 = 66.
    result.content_height = y;
    return result;
}

int clamp_scroll(int offset, int content, int page)
{
    if (content - page <= 0 || offset < 0)
        return 0;
    return std::min(offset, content - page);
}

int centring_offset(int widest, int client_width)
{
    return widest < client_width ? (widest - client_width) / 2 : 0;
}

pix::recti scroll_thumb(int offset, int content, int page, int client_width, bool hot)
{
    if (page >= content || content <= 0)
        return {};
    // Multiplied as long long so that large values do not overflow. With content 1000 and page
    // 400, offset 600 gives top 240 and height 160, ending exactly at the page's bottom.
    const int top = static_cast<int>(static_cast<long long>(offset) * page / content);
    const int height = static_cast<int>(static_cast<long long>(page) * page / content);
    const int width = hot ? 16 : 8;
    return {client_width - 4 - width, top, client_width - 4, top + height};
}

pix::recti popup_rect(pix::sizei size, const pix::recti& reference, const pix::recti& work)
{
    int x = (reference.left + reference.right) / 2 - size.cx / 2;
    int y = (reference.top + reference.bottom) / 2 - size.cy / 2;
    if (x + size.cx > work.right)
        x = work.right - size.cx;
    if (x < work.left)
        x = work.left;
    if (y + size.cy > work.bottom)
        y = work.bottom - size.cy;
    // Tested last, so the top edge wins when the pop-up is taller than the work area.
    if (y < work.top)
        y = work.top;
    return {x, y, x + size.cx, y + size.cy};
}

}  // namespace ui
