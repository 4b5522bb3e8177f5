// metadata/metadata_edits.h: a change of metadata that a command asks for.
//
// `values` holds the values to set (every key present is written; its Tag
// entries are tags to add); `removed` holds what to remove (a present key
// removes that property; its Tag entries are tags to remove); beside them a
// chosen place. A plain value: copied when a command hands it to a worker.
#pragma once

#include "metadata/property_set.h"
#include "metadata/tag_list.h"

#include <cstdint>

namespace prop {

struct metadata_edits {
    prop::set values;
    prop::set removed;
    std::int32_t place_id = 0;         // chosen place, 0 for none
    str::cached city;                  // empty for none
    str::cached state;
    str::cached country;
    double latitude = 180.0;           // decimal degrees, 180 = unset
    double longitude = 180.0;

    // True when nothing is to change: both sets empty, no place id, no
    // place names, and not both coordinates set (one alone is no place).
    bool is_empty() const;
};

}  // namespace prop

namespace te {

// Inserts every tag of `removed` as a Tag entry of edits.removed, then every
// tag of `added` as a Tag entry of edits.values; each set then holds every
// tag once (case-insensitively), the later spelling winning.
void add_tag_props(prop::metadata_edits& edits, const tag_list& added, const tag_list& removed);

}  // namespace te
