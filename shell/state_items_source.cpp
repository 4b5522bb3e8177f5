// shell/state_items_source.cpp: the grid's view of the browsing state.
#include "shell/state_items_source.h"

#include "shell/navigation_state.h"
#include "shell/selection_state.h"

namespace te {

// Answers the grid's questions by asking the selection and navigation objects at each call, so no
// copy of their state is kept here that could go stale. The one thing stored is the name of a
// missing folder, which only the text for an empty grid uses.
state_items_source::state_items_source(const selection_state& listing, const navigation_state& navigation)
    : m_listing(listing), m_navigation(navigation)
{
}

std::span<const std::shared_ptr<item_break>> state_items_source::groups() const
{
    return m_listing.groups();
}

bool state_items_source::has_items() const
{
    return m_listing.has_items();
}

std::shared_ptr<drawable_item> state_items_source::focused_item() const
{
    return m_listing.focus();
}

sort_order state_items_source::order() const
{
    return m_listing.order();
}

bool state_items_source::searching() const
{
    return m_navigation.searching();
}

bool state_items_source::answered() const
{
    return m_navigation.answered();
}

std::string state_items_source::empty_text() const
{
    // Nothing here clears m_missing: the message stays until set_missing is given an empty string.
    return m_missing.empty() ? "Empty" : "The folder " + m_missing + " no longer exists.";
}

}  // namespace te
