// catalogue/header_elements.h: a list of header elements (texts and icons of
// the icon strip, each with an optional click action and tooltip) that the
// grouping builds and the items view lays out and draws. A plain recorder:
// it holds what was added, in order, and knows nothing of fonts or drawing
// (the user interface's own element list, ui/ui_elements.h, lays out and
// draws; the items view copies a header's tooltip into one).
// Owned by one thread at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace te {

class header_elements;

// Element flags.
namespace header_element_flags {
inline constexpr std::uint32_t keep_on_line = 0x2;  // the next element stays on this line
inline constexpr std::uint32_t right_aligned = 0x8;
inline constexpr std::uint32_t new_line = 0x200;
}  // namespace header_element_flags

struct header_element {
    enum class type { text, icon };

    type kind = type::text;
    std::string text;           // text elements
    std::int32_t font_kind = 0; // 0 normal, 1 title
    std::int32_t alignment = 0;
    std::uint32_t flags = 0;    // header_element_flags
    std::uint32_t colour = 0;   // 0x00BBGGRR; 0 for the default colour
    std::int32_t icon = 0;      // icon elements: number in the icon strip
    bool small = false;         // icon elements: the 16-pixel strip
    std::function<void()> click;                  // empty: not clickable
    std::function<void(header_elements&)> tooltip;  // fills a tooltip's elements; empty: none

    // Sets the tooltip builder and returns this element.
    header_element& set_tooltip(std::function<void(header_elements&)> builder);
};

class header_elements {
public:
    // Appends a text element and returns it; the reference stays valid
    // while the list lives.
    header_element& add_text(std::string text, std::int32_t font_kind, std::int32_t alignment,
                             std::uint32_t flags, std::uint32_t colour);

    // Appends an icon element and returns it.
    header_element& add_icon(std::int32_t icon, bool small, std::uint32_t flags);

    const std::deque<header_element>& elements() const { return m_elements; }
    bool empty() const { return m_elements.empty(); }
    void clear() { m_elements.clear(); }

private:
    std::deque<header_element> m_elements;
};

}  // namespace te
