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
#include "platform/temp_names.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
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

// The files of one scan, handed out one at a time to the reading threads in
// folder order. A folder is listed (its assembler made) by the first thread
// that takes one of its files, and let go by the thread that finishes its
// last one, which signals the database maintenance event. No thread waits
// at the end of a folder for the others: each takes the next file, of
// whichever folder it is.
class item_loader::scan_queue final : public no_copy {
public:
    scan_queue(item_index_state& index, const item_index_state::files_by_folder& todo, bool show_hidden)
        : m_index(index), m_todo(todo), m_folders(todo.size()), m_show_hidden(show_hidden)
    {
        m_starts.reserve(todo.size());
        for (std::size_t f = 0; f < todo.size(); ++f) {
            m_starts.push_back(m_total);
            m_total += todo[f].second.size();
            m_folders[f].left = todo[f].second.size();
        }
    }

    std::size_t total() const { return m_total; }

    // The next file to read; false when every file was taken.
    bool take(std::size_t& file)
    {
        file = m_next++;
        return file < m_total;
    }

    folder_path folder_of(std::size_t file) const { return m_todo[folder_index(file)].first; }
    str::cached name_of(std::size_t file) const
    {
        const std::size_t f = folder_index(file);
        return m_todo[f].second[file - m_starts[f]];
    }

    // The assembled listing of the folder of `file`, made on first use;
    // null when listing the folder failed (logged once).
    const item_assembler* assembler_of(std::size_t file)
    {
        const std::size_t f = folder_index(file);
        folder_state& state = m_folders[f];
        const std::lock_guard hold(state.mutex);
        if (!state.tried) {
            state.tried = true;
            try {
                state.assembler = std::make_unique<const item_assembler>(m_index, m_todo[f].first, m_show_hidden);
            } catch (const std::exception& error) {
                log_exception(scan_place, error);
            }
        }
        return state.assembler.get();
    }

    // Counts `file` done; the last file of its folder lets the listing go
    // and has the database write the folder's rows.
    void finish(std::size_t file)
    {
        folder_state& state = m_folders[folder_index(file)];
        if (--state.left != 0)
            return;
        {
            const std::lock_guard hold(state.mutex);
            state.assembler.reset();
        }
        m_index.context().events.database_maintenance.set();
    }

private:
    struct folder_state {
        std::mutex mutex;  // guards tried and assembler
        bool tried = false;
        std::unique_ptr<const item_assembler> assembler;
        std::atomic<std::size_t> left{0};  // files not yet done
    };

    std::size_t folder_index(std::size_t file) const
    {
        return static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), file) - m_starts.begin()) -
               1;
    }

    item_index_state& m_index;
    const item_index_state::files_by_folder& m_todo;
    std::vector<folder_state> m_folders;  // by folder of m_todo
    std::vector<std::size_t> m_starts;    // by folder: the number of its first file
    std::size_t m_total = 0;
    std::atomic<std::size_t> m_next{0};
    bool m_show_hidden;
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
            // A write killed in this folder left its full-size private copy.
            if (assembler.has_temp_names())
                (void)platform::sweep_stale_temps(platform::system_write_fs(), folder.str());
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
                if (is_indexed_kind(file_type::find(path.name().c_str()).kind) && !is_edit_backup(path.name().c_str()))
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
    // Maintenance: the database thread serves the reads of the shown items
    // first, and lets them run between the cleanup's steps.
    m_async.queue_database_maintenance([keys = std::move(keys)](database& db) { db.cleanup(keys); });
}

std::int32_t item_loader::scan_files(scan_queue& queue, const std::atomic<std::uint32_t>* generation,
                                     std::uint32_t generation_value)
{
    std::atomic<std::int32_t> stored{0};
    std::atomic<bool> stop{false};
    auto read_files = [&] {
        try {
            pix::codecs reader(m_index.context().closing_token());
            std::size_t file = 0;
            while (!stop && is_current(generation, generation_value) && queue.take(file)) {
                if (const item_assembler* assembler = queue.assembler_of(file)) {
                    ++m_index.context().jobs.items_indexed;
                    try {
                        if (scan_file(reader, *assembler, queue.folder_of(file), queue.name_of(file)))
                            ++stored;
                    } catch (const std::exception& error) {
                        log_exception(scan_place, error);
                    }
                    if (m_progress.index_later)
                        stop = true;
                    else
                        ++m_progress.scan_done;
                }
                queue.finish(file);
            }
        } catch (const std::exception& error) {
            log_exception(scan_place, error);
        }
    };
    const std::size_t helpers = std::min<std::size_t>(m_reading_threads, queue.total());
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
    if (is_current(generation, generation_value)) {
        scan_queue queue(m_index, todo, show_hidden);
        stored = scan_files(queue, generation, generation_value);
    }
    m_index.context().events.database_maintenance.set();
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
