// metadata/metadata_edits.cpp: emptiness of edits and tags into edits.
#include "metadata/metadata_edits.h"

namespace prop {

bool metadata_edits::is_empty() const
{
    const bool no_place_names = str::is_empty(city) && str::is_empty(state) && str::is_empty(country);
    // One unset coordinate is enough: latitude 48.1 with longitude still 180.0 counts as no place.
    const bool no_coordinates = latitude == 180.0 || longitude == 180.0;
    return values.empty() && removed.empty() && place_id == 0 && no_place_names && no_coordinates;
}

}  // namespace prop

namespace te {

// The two lists fill separate sets, so a tag in both ends up in both edits.removed and
// edits.values.
void add_tag_props(prop::metadata_edits& edits, const tag_list& added, const tag_list& removed)
{
    for (str::cached t : removed)
        edits.removed.set_text(prop::tag, t);
    for (str::cached t : added)
        edits.values.set_text(prop::tag, t);
}

}  // namespace te
