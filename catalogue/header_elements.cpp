/*
 * Records text and icon elements in the order they are added and hands back a reference to the new
 * one, so that the caller can go on to set a click action or chain set_tooltip.
 */
#include "catalogue/header_elements.h"

#include <utility>

namespace te {

header_element& header_element::set_tooltip(std::function<void(header_elements&)> builder)
{
    tooltip = std::move(builder);
    return *this;
}

header_element& header_elements::add_text(std::string text, std::int32_t font_kind, std::int32_t alignment,
                                          std::uint32_t flags, std::uint32_t colour)
{
    // Appending to a deque does not move its elements, so references returned earlier stay valid
    // until the list is cleared or destroyed.
    header_element& e = m_elements.emplace_back();
    e.kind = header_element::type::text;
    e.text = std::move(text);
    e.font_kind = font_kind;
    e.alignment = alignment;
    e.flags = flags;
    e.colour = colour;
    return e;
}

header_element& header_elements::add_icon(std::int32_t icon, bool small, std::uint32_t flags)
{
    header_element& e = m_elements.emplace_back();
    e.kind = header_element::type::icon;
    e.icon = icon;
    e.small = small;
    e.flags = flags;
    return e;
}

}  // namespace te
