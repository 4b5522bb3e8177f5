/*
 * Gives the do-nothing actions' empty zoom subject.
 */
#include "views/items_actions.h"

#include "views/zoom_inset.h"

namespace te {

// Defined here because the header only forward-declares zoom_subject.
zoom_subject null_items_actions::zoomed_photo() const
{
    return {};
}

}  // namespace te
