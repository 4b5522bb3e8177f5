/*
 * Answers for null_grid_actions with a default-made zoom_subject, whatever the state.
 */
#include "views/grid_actions.h"

#include "views/zoom_inset.h"

namespace te {

zoom_subject null_grid_actions::zoomed_photo() const
{
    return {};
}

}  // namespace te
