#include "catalogue/item_loader.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/file_name_facts.h"
#include "catalogue/item_assembler.h"
#include "catalogue/item_index_state.h"
#include "catalogue/location_cache.h"
#include "foundation/error_log.h"
#include "foundation/run_on_threads.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "platform/file_system.h"
#include "platform/process_lock.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace te {

namespace {

constexpr char walk_place[] = "void __thiscall item_loader::index_folders(void)";
constexpr char scan_place[] = "void __thiscall item_loader::scan_pending(void)";

bool is_indexed_kind(file_kind kind)
{
    return kind == file_kind::photo || kind == file_kind::video || kind == file_kind::audio;
}

// True for a file whose content lives online: opening it would download it.
bool is_cloud_placeholder(std::uint32_t attributes)
{
    return attributes != platform::invalid_file_attributes && (attributes & cloud_placeholder_attributes) != 0;
}

}  // namespace

// Reads the file `name` of the listed folder into the index; false when it
// is no longer listed.
bool item_loader::scan_file(pix::codecs& reader, const item_assembler& assembler, folder_path folder, str::cached name)
{
    const file_path path(folder, name.c_str());
    listed_file listed;
    if (!assembler.find(path, listed))
        return false;
    prop::set properties;
    pix::image picture;
    scan_info_from_title(properties, name.c_str());
    crash_file_list& crashes = m_index.context().crash_files;
    if (!is_cloud_placeholder(listed.attributes) && !crashes.contains(path)) {
        const crash_file_list::scope reading(crashes, path);
        (void)reader.scan_metadata(path, picture, properties);
    }
    pix::image sidecar;
    bool sidecar_loaded = false;
    assembler.merge_scan_result(path, properties, sidecar, sidecar_loaded);
    if (!picture.is_complete())
        picture = sidecar;
    image_signature signature;
    if (picture.is_complete())
        signature = reader.image_signature(picture);
    const item_row_key key{name, listed.modified.value(), static_cast<std::int64_t>(listed.size)};
    with_place_names(std::move(properties), [this, folder, key, signature, picture](const prop::set& done) {
        m_index.update_properties(folder, key, done, signature, picture);
    });
    return true;
}

namespace {


}  // namespace

struct item_loader::folder_scan {
    folder_path folder;
    const std::vector<str::cached>& names;
    const std::atomic<std::uint32_t>* generation;
    std::uint32_t generation_value;
    bool show_hidden;
};

item_loader::item_loader(item_index_state& index, async_strategy& async, unsigned reading_threads,
                         const clock_i& clock)
    : m_index(index), m_async(async),
      m_reading_threads(reading_threads ? reading_threads : std::max(1u, std::thread::hardware_concurrency())),
      m_clock(clock)
{
}

void item_loader::with_place_names(prop::set properties, std::function<void(const prop::set&)> then)
{
    if (!properties.needs_location()) {
        then(properties);
        return;
    }
    m_async.queue_location([properties, then = std::move(then)](location_cache& places) mutable {
        const place_record place = places.find_closest(properties.get_real(prop::latitude, 180.0f),
                                                       properties.get_real(prop::longitude, 180.0f));
        properties.set_text(prop::city, place.name);
        properties.set_text(prop::state, place.state);
        properties.set_text(prop::country, place.country);
        then(properties);
    });
}

bool item_loader::is_current(const std::atomic<std::uint32_t>* generation, std::uint32_t value) const
{
    if (m_index.context().is_closing())
        return false;
    return !generation || generation->load() == value;
}

void item_loader::index_folders(const te::index_folders& folders, const std::atomic<std::uint32_t>* generation,
                                std::uint32_t generation_value, bool show_hidden)
{
    std::vector<folder_path> stack;
    std::unordered_set<folder_path> visited;
    entered_folders entered;
    for (const folder_path& folder : folders.included)
        if (!folder.is_empty() && visited.insert(folder).second)
            stack.push_back(folder);
    m_progress.folder_count = static_cast<std::int32_t>(visited.size());
    std::vector<std::pair<folder_path, item_row_key>> rows;
    while (!stack.empty() && is_current(generation, generation_value)) {
        const folder_path folder = stack.back();
        stack.pop_back();
        if (is_excluded(folders.excluded, folder))
            continue;
        if (!entered.enter(folder))
            continue;  // reached again through a link
        try {
            const item_assembler assembler(m_index, folder, show_hidden);
            for (const auto& [sub, listed] : assembler.folders()) {
                if (!is_current(generation, generation_value))
                    break;
                if (stack.size() >= max_waiting_folders || visited.contains(sub) || is_excluded(folders.excluded, sub))
                    continue;
                stack.push_back(sub);
                visited.insert(sub);
                ++m_progress.folder_count;
            }
            for (const auto& [path, listed] : assembler.files())
                if (is_indexed_kind(file_type::find(path.name().c_str()).kind))
                    rows.emplace_back(folder, item_row_key{path.name(), listed.modified.value(),
                                                           static_cast<std::int64_t>(listed.size)});
        } catch (const std::exception& error) {
            log_exception(walk_place, error);
        }
    }
    m_index.replace_paths(rows);
    std::vector<item_row_key> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows)
        keys.push_back(row.second);
    m_async.queue_database([keys = std::move(keys)](database& db) { db.cleanup(keys); });
}

std::int32_t item_loader::scan_folder(const folder_scan& job)
{
    const item_assembler assembler(m_index, job.folder, job.show_hidden);
    std::atomic<std::size_t> next{0};
    std::atomic<std::int32_t> stored{0};
    std::atomic<bool> stop{false};
    auto read_files = [&] {
        try {
            pix::codecs reader(m_index.context().closing_token());
            for (;;) {
                if (stop || !is_current(job.generation, job.generation_value))
                    return;
                const std::size_t i = next++;
                if (i >= job.names.size())
                    return;
                ++m_index.context().jobs.items_indexed;
                try {
                    if (scan_file(reader, assembler, job.folder, job.names[i]))
                        ++stored;
                } catch (const std::exception& error) {
                    log_exception(scan_place, error);
                }
                if (m_progress.index_later)
                    stop = true;
                else
                    ++m_progress.scan_done;
            }
        } catch (const std::exception& error) {
            log_exception(scan_place, error);
        }
    };
    const std::size_t helpers = std::min<std::size_t>(m_reading_threads, job.names.size());
    run_on_threads(helpers, [&](std::size_t) { read_files(); });
    return stored;
}

std::int32_t item_loader::scan_pending(const std::atomic<std::uint32_t>* generation, std::uint32_t generation_value,
                                       bool show_hidden)
{
    const item_index_state::files_by_folder todo = m_index.files_to_scan();
    std::size_t waiting = 0;
    for (const auto& folder : todo)
        waiting += folder.second.size();
    const std::size_t total = m_index.path_count();
    m_progress.scan_total = static_cast<std::int32_t>(total);
    m_progress.scan_done = static_cast<std::int32_t>(total - std::min(total, waiting));
    std::int32_t stored = 0;
    for (const auto& [folder, names] : todo) {
        if (!is_current(generation, generation_value))
            break;
        try {
            stored += scan_folder({folder, names, generation, generation_value, show_hidden});
        } catch (const std::exception& error) {
            log_exception(scan_place, error);
        }
        m_index.context().events.database_maintenance.set();
        if (m_progress.index_later)
            break;  // each scan reads one file from now on
    }
    m_progress.files_read += stored;
    m_progress.scan_total = 0;
    m_progress.scan_done = 0;
    return stored;
}

std::int32_t item_loader::run_pass(const te::index_folders& folders, platform::process_lock& lock,
                                   int lock_timeout_ms, bool show_hidden)
{
    app_context& context = m_index.context();
    const scope_locked_inc running(context.jobs.running_jobs);
    const scope_locked_inc indexing(context.jobs.indexing_count);
    const std::uint32_t generation = ++m_pass_generation;
    index_folders(folders, &m_pass_generation, generation, show_hidden);
    std::int32_t stored = 0;
    if (lock.try_lock_for(lock_timeout_ms)) {
        struct release {
            platform::process_lock& held;
            ~release() { held.unlock(); }
        } const guard{lock};
        stored = scan_pending(&m_pass_generation, generation, show_hidden);
    }
    context.events.layout.set();
    return stored;
}

}  // namespace te
