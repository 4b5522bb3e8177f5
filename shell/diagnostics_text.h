// shell/diagnostics_text.h: the logo's tooltip: the program's name, build,
// memory use and internal counters as name/value lines. The figures are
// gathered apart from the text, so that the text is a pure function of
// them. User-interface thread (the gathering reads atomics and the item
// index under its own lock).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pix {
struct surface;
}

namespace ui {
class ui_elements;
}

namespace te {

class app_context;
class item_index_state;

struct diagnostics_figures {
    std::string build_date;                     // the compiler's date of the build
    std::optional<std::uint64_t> heap_memory;   // resident bytes; absent when unread
    std::uint64_t static_memory = 0;            // the string pool's arenas
    std::int32_t items_refreshed = 0;           // read by the indexer since start
    std::int32_t exceptions = 0;                // logged since start
    std::uint64_t cached_items = 0;             // the index's stored rows and cloud entries
    std::uint64_t indexed_folders = 0;          // folders holding the index's path rows
    std::int64_t cache_size = 0;                // the database file, bytes
    std::int32_t items_saved = 0;               // written to the database since start
    std::int32_t running_jobs = 0;
};

// The figures of the run `context` over `index`.
diagnostics_figures gather_diagnostics(const app_context& context, const item_index_state& index);

// The picture that opens the balloon (the renderer's
// "diagnostics_logo.png"), decoded on first use; invalid when it cannot be.
const pix::surface& diagnostics_picture();

// Replaces the entries of `out` (its rectangles stay) with `picture` (when
// valid, never scaled down) and "Tessavorin" centred on one line, then
// "Build:", "Platform:", "Heap Memory:" (when read), "Static
// Memory:", "Items refreshed:", "Exceptions:", "Cached items:", "Indexed
// folders:", "Cache size:", "Items saved:" (only above 0) and "Running
// jobs:".
void diagnostics_text(ui::ui_elements& out, const diagnostics_figures& figures, const pix::surface& picture);

}  // namespace te
