// catalogue/selection_traits.h: what the shared enabled queries need to know
// of a selection, counted in one walk over it. The state pass of the menus
// and toolbars asks dozens of queries after every batch of events; each
// reads these counts, and the browsing state's selection keeps the counts
// of its selection until it changes (selection_state::traits), so a pass
// costs no walk over a large selection. Any thread that owns the set.
#pragma once

namespace te {

class item_set;

struct selection_traits {
    int folders = 0;
    int files = 0;
    int photos = 0;             // files of kind photo
    int media = 0;              // files of kind photo, video or audio
    int cloud = 0;              // items of an online service's listing
    int read_only = 0;          // read-only files
    int unwritable_pictures = 0;  // files the picture encoders do not write

    bool empty() const { return folders == 0 && files == 0; }
};

// The counts of `selected`.
selection_traits traits_of(const item_set& selected);

}  // namespace te
