/*
 * Appends text and icon elements to a list and returns a reference to the new one, so that a
 * caller can chain set_tooltip() onto the call that adds it.
 */
#include "catalogue/ui_elements.h"

#include <utility>

namespace te {

// Only stores the builder, replacing an earlier one; nothing is built here.
ui_element& ui_element::set_tooltip(std::function<void(ui_elements&)> builder)
{
    tooltip = std::move(builder);
    return *this;
}

ui_element& ui_elements::add_text(std::string text, std::int32_t font_kind, std::int32_t alignment,
                                  std::uint32_t flags, std::uint32_t colour)
{
    ui_element& e = m_elements.emplace_back();
    e.kind = ui_element::type::text;
    e.text = std::move(text);
    e.font_kind = font_kind;
    e.alignment = alignment;
    e.flags = flags;
    e.colour = colour;
    return e;
}

// Fields that are not set here, such as the text, keep their initial values.
ui_element& ui_elements::add_icon(std::int32_t icon, bool small, std::uint32_t flags)
{
    ui_element& e = m_elements.emplace_back();
    e.kind = ui_element::type::icon;
    e.icon = icon;
    e.small = small;
    e.flags = flags;
    return e;
}

}  // namespace te
