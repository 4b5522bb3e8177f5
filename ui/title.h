// ui/title.h: the heading of a dialog or of a section, in the larger font,
// with an optional 32-pixel icon in a 48-pixel column or horizontal rules
// left and right of the text, and optional child controls stacked under it
// (indented 8, 8 apart). User-interface thread only.
#pragma once

#include "ui/control_base.h"

#include <string>

namespace ui {

class Title : public control_base, public std::enable_shared_from_this<Title> {
public:
    // A heading with icon `icon` of the large list (-1 for none).
    Title(control_host& host, int icon, std::string text);
    // A section heading, with rules when `rules` is set; no icon.
    Title(control_host& host, std::string text, bool rules);

    // The controls under the heading; filled by the owner.
    control_list children;

    void set_bounds(const pix::recti& r) override;
    void bind(control_host& host) override;
    // Width: the text wrapped at available - 48, plus 48, or the widest
    // visible child plus 8; height: the text, each visible child plus 8,
    // and 8.
    pix::sizei measure(const measure_context& context, int available) override;
    void position_windows(const measure_context& context, window_pos& batch) override;
    void draw(draw_context& context, QPoint offset) override;

    const std::string& text() const { return m_text; }
    // Replaces the heading's text (the host lays out again on relayout()).
    void set_text(std::string text) { m_text = std::move(text); }
    int icon() const { return m_icon; }

private:
    std::string m_text;
    int m_icon = -1;
    bool m_rules = false;
    pix::sizei m_text_size;
    std::vector<pix::sizei> m_child_sizes;
};

}  // namespace ui
