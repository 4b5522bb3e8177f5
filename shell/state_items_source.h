// shell/state_items_source.h: what the grid reads of the browsing state (its
// groups, focus, order and whether a search is answered), and what it says
// while it lists nothing: "Empty", or that the shown folder no longer
// exists. User-interface thread only.
#pragma once

#include "views/items_source.h"

#include <string>

namespace te {

class navigation_state;
class selection_state;

class state_items_source final : public items_source_i {
public:
    // Reads `listing` and `navigation`, which outlive the object.
    state_items_source(const selection_state& listing, const navigation_state& navigation);

    std::span<const std::shared_ptr<item_break>> groups() const override;
    bool has_items() const override;
    std::shared_ptr<drawable_item> focused_item() const override;
    sort_order order() const override;
    bool searching() const override;
    bool answered() const override;
    std::string empty_text() const override;

    // A shown folder that no longer exists (empty: none), named by
    // empty_text.
    void set_missing(std::string folder) { m_missing = std::move(folder); }

private:
    const selection_state& m_listing;
    const navigation_state& m_navigation;
    std::string m_missing;
};

}  // namespace te
