// ui/busy.h: a waiting panel: an optional 32-pixel icon, a text, and a bar
// at the bottom in which a block moves one pixel every 20 ms, repainted on
// the host's timer. User-interface thread only.
#pragma once

#include "ui/control_base.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ui {

// The left edge of the moving block, relative to the panel's left, at
// `milliseconds`: (ms / 20) mod (width - 4); nothing when the panel is 4
// pixels wide or less (as happens mid-resize), so no block is drawn.
[[nodiscard]] std::optional<int> busy_block_left(std::uint64_t milliseconds, int width);

class Busy : public control_base, public std::enable_shared_from_this<Busy> {
public:
    // `icon` of the large list (-1 for none) and `text` (UTF-8).
    Busy(control_host& host, int icon, std::string text);

    // Repaints the host on each of its timer ticks. Throws
    // std::bad_weak_ptr when not owned by a shared_ptr.
    void bind(control_host& host) override;
    // Width: as offered; height: the text wrapped at width - 32 plus 8, at
    // least 64.
    pix::sizei measure(const measure_context& context, int available) override;
    void draw(draw_context& context, QPoint offset) override;

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    int m_icon;
    pix::sizei m_text_size;
    int m_measured_width = 0;
};

}  // namespace ui
