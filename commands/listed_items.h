// commands/listed_items.h: a walk over the items the browsing state lists,
// group by group in display order. User-interface thread only.
#pragma once

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "shell/view_state.h"

namespace te {

// Calls `visit` with the shared pointer of every item of every group of
// `state`.
template <class Visit>
void for_each_listed_item(view_state& state, Visit&& visit)
{
    for (const auto& group : state.selection().groups())
        for (const auto& item : group->items)
            visit(item);
}

}  // namespace te
