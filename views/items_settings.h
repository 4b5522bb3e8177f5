// views/items_settings.h: the settings the thumbnail grid reads, as plain
// values: the thumbnail size step, the border between side panel and grid
// and the markers drawn on cells. The frame fills them from the program's
// settings (items_actions_i::items_settings); defaults are the settings'
// defaults. Any thread.
#pragma once

namespace te {

// Which marker settings are on.
struct marker_settings {
    bool duplicates = true;       // "ShowDuplicateMarkers"
    bool sidecars = true;         // "ShowSidecarMarkers"
    bool highlight_large = true;  // "HighlightLargeItems"
};

// The settings the grid reads.
struct items_view_settings {
    int items_scale = 5;       // "ItemsScale"
    int item_splitter = 5000;  // "ItemSplitter", ten-thousandths of the width
    marker_settings markers;
};

}  // namespace te
