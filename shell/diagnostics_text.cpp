// shell/diagnostics_text.cpp: the logo's diagnostics tooltip.
#include "shell/diagnostics_text.h"

#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "foundation/error_log.h"
#include "foundation/string_pool.h"
#include "media/codecs.h"
#include "metadata/property_format.h"
#include "platform/process.h"
#include "render/resources.h"
#include "shell/crash_handler.h"
#include "ui/ui_elements.h"

#include <fstream>
#include <limits>
#include <set>

namespace te {

namespace {

// Collects memory figures, counters and index sizes into a plain struct, then turns that struct
// into the lines of a balloon. The figures are read one after another while other threads may
// still change them, so they need not belong to one moment. A figure that could not be read
// travels as an empty optional, and its line is left out instead of showing a false 0.
std::string size_text(std::uint64_t bytes)
{
    char out[64];
    return prop::format_size(bytes, out, sizeof out, /*approximate=*/false);
}

// The resident size of this process from /proc/self/statm; absent when it
// cannot be read.
std::optional<std::uint64_t> resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages_total = 0, pages_resident = 0;
    // The first two fields of statm are the total and the resident size, both in pages; the total
    // is read only to get past it.
    if (!(statm >> pages_total >> pages_resident))
        return std::nullopt;
    const std::uint64_t page = platform::memory_page_size();
    if (page == 0)
        return std::nullopt;
    // For example, 2560 resident pages of 4096 bytes give 10485760 bytes.
    return pages_resident * page;
}

std::uint64_t folder_count(const item_index_state& index)
{
    // The set folds rows of the same folder together: three rows in two folders count as 2.
    std::set<folder_path> folders;
    for (const item_index_state::path_entry& row : index.path_rows())
        folders.insert(row.folder);
    return folders.size();
}

}  // namespace

diagnostics_figures gather_diagnostics(const app_context& context, const item_index_state& index)
{
    diagnostics_figures out;
    out.build_date = __DATE__;
    out.heap_memory = resident_bytes();
    out.static_memory = str::string_pool::arena_bytes();
    out.items_refreshed = context.jobs.items_indexed.load();
    out.exceptions = exception_count.load();
    out.cached_items = index.stored_count() + index.cloud_count();
    out.indexed_folders = folder_count(index);
    out.cache_size = context.jobs.cache_size.load();
    out.items_saved = context.jobs.items_saved.load();
    out.running_jobs = context.jobs.running_jobs.load();
    return out;
}

const pix::surface& diagnostics_picture()
{
    // Runs once, on the first call. A failed read or decode is kept as well: the invalid surface
    // is returned from then on and no second attempt is made.
    static const pix::surface picture = [] {
        const QByteArray bytes = render::read_resource("diagnostics_logo.png");
        if (bytes.isEmpty())
            return pix::surface{};
        pix::codecs codecs;
        return codecs.decode_to_surface(
            pix::const_buffer(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size())));
    }();
    return picture;
}

void diagnostics_text(ui::ui_elements& out, const diagnostics_figures& figures, const pix::surface& picture)
{
    out.entries.clear();
    if (picture.is_valid())
        out.add_surface(picture, ui::centre_line, std::numeric_limits<int>::max());
    out.add_text("Tessavorin", 1, 4, ui::break_after | ui::centre_line);
    out.add_name_value("Build:", std::string(program_version) + " (" + figures.build_date + ")");
    out.add_name_value("Platform:", sizeof(void*) == 8 ? "64-bit" : "32-bit");
    if (figures.heap_memory)
        out.add_name_value("Heap Memory:", size_text(*figures.heap_memory));
    out.add_name_value("Static Memory:", size_text(figures.static_memory));
    out.add_name_value("Items refreshed:", std::to_string(figures.items_refreshed));
    out.add_name_value("Exceptions:", std::to_string(figures.exceptions));
    out.add_name_value("Cached items:", std::to_string(figures.cached_items));
    out.add_name_value("Indexed folders:", std::to_string(figures.indexed_folders));
    // A negative size is raised to 0 before the cast; -1 would otherwise become
    // 18446744073709551615 bytes.
    out.add_name_value("Cache size:", size_text(static_cast<std::uint64_t>(std::max<std::int64_t>(figures.cache_size, 0))));
    if (figures.items_saved > 0)
        out.add_name_value("Items saved:", std::to_string(figures.items_saved));
    out.add_name_value("Running jobs:", std::to_string(figures.running_jobs));
}

}  // namespace te
