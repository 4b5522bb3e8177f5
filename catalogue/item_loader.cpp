#include "catalogue/item_loader.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/file_name_facts.h"
#include "catalogue/item_snapshot.h"
#include "catalogue/item_assembler.h"
#include "catalogue/item_index_state.h"
#include "catalogue/location_cache.h"
#include "foundation/error_log.h"
#include "foundation/run_on_threads.h"
#include "metadata/file_source.h"
#include "metadata/file_type.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "platform/file_system.h"
#include "platform/process_lock.h"
#include "platform/temp_names.h"
#include "platform/threads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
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

// The grid's thumbnail of a photo that carries no picture of its own (no
// EXIF thumbnail) and its signature, both from one decode made as the
// grid's thumbnail load makes it (a JPEG reduced by DCT scaling, turned
// upright, fitted into the thumbnail size and stored as the load stores
// it), so that the grid finds the thumbnail stored and the index knows
// every photo's signature once the pass has read it. Both are left empty
// when the file does not decode; `picture` alone when it cannot be stored.
// The file is read through `file`, opened once for the whole read.
void picture_of_photo(pix::codecs& reader, const file_path& path, const file_source& file, pix::image& picture,
                      image_signature& signature)
{
    prop::set ignored;
    const thumbnail_options defaults;
    const auto decoded = reader.thumbnail(path, file, ignored, {defaults.width, defaults.height});
    if (!decoded)
        return;
    signature = pix::codecs::surface_signature(*decoded);
    picture = reader.surface_to_image(*decoded);
}

}  // namespace

bool item_loader::scan_file(const shown_folder& job, str::cached name)
{
    const item_assembler& assembler = job.assembler;
    pix::codecs& reader = job.reader;
    const file_path path(job.folder, name.c_str());
    const auto found = assembler.find(path);
    if (!found)
        return false;
    const listed_file& listed = *found;
    prop::set properties;
    pix::image picture;
    scan_info_from_title(properties, name.c_str());
    crash_file_list& crashes = m_index.context().crash_files;
    const bool readable = !is_cloud_placeholder(listed.attributes) && !crashes.contains(path);
    // Opened once: a photo without a picture of its own is decoded from it too.
    std::optional<file_source> file;
    if (readable) {
        const crash_file_list::scope reading(crashes, path);
        file.emplace(path.str());
        (void)reader.scan_metadata(path, *file, picture, properties);
        // The refresh of shown items reads it again only once it is
        // written after this: this read stores what that one would.
        properties.set_date(prop::last_scan, m_clock.now());
    }
    pix::image sidecar;
    bool sidecar_loaded = false;
    assembler.merge_scan_result(path, properties, sidecar, sidecar_loaded);
    if (!picture.is_complete())
        picture = sidecar;
    image_signature signature;
    if (picture.is_complete()) {
        signature = reader.image_signature(picture);
    } else if (readable && file_type::find(name.c_str()).kind == file_kind::photo) {
        const crash_file_list::scope reading(crashes, path);
        picture_of_photo(reader, path, *file, picture, signature);
        // The grid's own thumbnail, made: an item with these values and the
        // stored thumbnail needs no load of its file.
        if (picture.is_complete())
            properties.set_date(prop::last_thumbnail_load, m_clock.now());
    }
    const item_row_key key{name, listed.modified.value(), static_cast<std::int64_t>(listed.size)};
    with_place_names(std::move(properties), [this, path, key, signature, picture](const prop::set& done) {
        m_index.update_properties(path.folder(), key, done, signature, picture);
        give_awaited(path, key, done, signature, picture);
    });
    return true;
}

void item_loader::set_pass_folders(const te::index_folders* folders)
{
    const date_t now = m_clock.now();
    const std::lock_guard hold(m_awaiting_mutex);
    m_pass_folders = folders;
    m_pass_began = now;
    if (!folders)
        m_awaiting.clear();  // what this pass did not read, the refresh after it reads
}

bool item_loader::await_pass(const file_snapshot& shown, const item_row_key& key)
{
    if (shown.origin != origin_local || !is_indexed_kind(shown.kind))
        return false;
    const std::lock_guard hold(m_awaiting_mutex);
    if (!m_pass_folders || !is_indexed(*m_pass_folders, shown.folder) || m_index.has_stored_properties(key))
        return false;
    if (key.modified >= m_pass_began.value()) {
        m_awaiting.erase(shown.path());  // read now: what the pass gives for it is older
        return false;
    }
    m_awaiting.insert_or_assign(shown.path(), awaited_item{key, shown.item});
    return true;
}

void item_loader::give_awaited(const file_path& path, const item_row_key& key, const prop::set& properties,
                               const image_signature& signature, const pix::image& picture)
{
    std::shared_ptr<file_item> item;
    {
        const std::lock_guard hold(m_awaiting_mutex);
        const auto found = m_awaiting.find(path);
        if (found == m_awaiting.end())
            return;
        if (found->second.key == key)
            item = found->second.item.lock();
        m_awaiting.erase(found);
    }
    if (!item)
        return;
    const std::uint64_t stamp = key.modified;
    m_async.queue_ui([item, properties, signature, picture, stamp] {
        if (picture.is_complete() && item->thumbnail_outdated())
            item->set_thumbnail(picture, stamp);
        item->signature = signature;
        item->set_properties(properties);
    });
}

// The files of one scan, handed out one at a time to the reading threads in
// the order their folders were added. A folder comes with the walk's
// listing, or without one: then the first thread that takes one of its
// files lists it (its assembler made). The thread that finishes a folder's
// last file lets the listing go and signals the database maintenance event.
// No thread waits at the end of a folder for the others: each takes the next
// file, of whichever folder it is. While the feed is open a take with no file
// left waits for the walk to add a folder or close it.
class item_loader::scan_feed final : public no_copy {
public:
    struct folder_job {
        folder_path folder;
        std::vector<str::cached> names;
        std::mutex mutex;  // guards tried and assembler
        bool tried = false;
        std::shared_ptr<const item_assembler> assembler;
        std::atomic<std::size_t> left{0};  // files not yet done
    };

    // One file taken: its folder's job and its place among the job's names.
    struct ticket {
        std::shared_ptr<folder_job> job;
        std::size_t index = 0;
    };

    scan_feed(item_index_state& index, bool show_hidden) : m_index(index), m_show_hidden(show_hidden) {}

    // Queues `names` (not empty) of `folder`, listed as `assembler`, or
    // listed by the first reader when null.
    void add(folder_path folder, std::shared_ptr<const item_assembler> assembler, std::vector<str::cached> names)
    {
        if (names.empty())
            return;
        auto job = std::make_shared<folder_job>();
        job->folder = folder;
        job->left = names.size();
        job->names = std::move(names);
        job->tried = assembler != nullptr;
        job->assembler = std::move(assembler);
        {
            const std::lock_guard hold(m_mutex);
            m_added += job->names.size();
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

    // No folder comes any more: takes no longer wait.
    void close()
    {
        {
            const std::lock_guard hold(m_mutex);
            m_closed = true;
        }
        m_wake.notify_all();
    }

    // Waits until the feed is closed or `stop` says so (checked at each
    // wake-up).
    template <typename Stop>
    void wait_closed(const Stop& stop)
    {
        std::unique_lock hold(m_mutex);
        while (!m_closed && !stop())
            m_wake.wait_for(hold, std::chrono::milliseconds(200));
    }

    std::size_t added() const
    {
        const std::lock_guard hold(m_mutex);
        return m_added;
    }

    // The next file into `out`, waiting while the feed is open and empty;
    // false once it is closed with every file taken, or when `stop` says so
    // (checked at each wake-up; close() or a new folder wakes the waiters).
    template <typename Stop>
    bool take(ticket& out, const Stop& stop)
    {
        std::unique_lock hold(m_mutex);
        for (;;) {
            if (stop())
                return false;
            while (!m_jobs.empty() && m_next >= m_jobs.front()->names.size()) {
                m_jobs.pop_front();
                m_next = 0;
            }
            if (!m_jobs.empty()) {
                out = {m_jobs.front(), m_next++};
                return true;
            }
            if (m_closed)
                return false;
            m_wake.wait_for(hold, std::chrono::milliseconds(200));
        }
    }

    // The listing of the ticket's folder, made on first use; null when
    // listing the folder failed (logged once).
    const item_assembler* assembler_of(const ticket& file)
    {
        folder_job& job = *file.job;
        const std::lock_guard hold(job.mutex);
        if (!job.tried) {
            job.tried = true;
            try {
                job.assembler = std::make_shared<const item_assembler>(m_index, job.folder, m_show_hidden);
            } catch (const std::exception& error) {
                log_exception(scan_place, error);
            }
        }
        return job.assembler.get();
    }

    // Counts the ticket's file done; the last file of its folder lets the
    // listing go and has the database write the folder's rows.
    void finish(const ticket& file)
    {
        folder_job& job = *file.job;
        if (--job.left != 0)
            return;
        {
            const std::lock_guard hold(job.mutex);
            job.assembler.reset();
        }
        m_index.context().events.database_maintenance.set();
    }

private:
    item_index_state& m_index;
    bool m_show_hidden;
    mutable std::mutex m_mutex;  // guards the members below
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<folder_job>> m_jobs;  // the front one is being handed out
    std::size_t m_next = 0;                          // of the front job's names
    std::size_t m_added = 0;
    bool m_closed = false;
};

item_loader::item_loader(item_index_state& index, async_strategy& async, unsigned reading_threads,
                         const clock_i& clock)
    : m_index(index), m_async(async),
      m_reading_threads(reading_threads ? reading_threads : platform::usable_cores()),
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
    walk(folders, generation, generation_value, show_hidden, nullptr);
}

void item_loader::walk(const te::index_folders& folders, const std::atomic<std::uint32_t>* generation,
                       std::uint32_t generation_value, bool show_hidden, scan_feed* feed)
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
            auto assembler = std::make_shared<const item_assembler>(m_index, folder, show_hidden);
            // A write killed in this folder left its full-size private copy.
            if (assembler->has_temp_names())
                (void)platform::sweep_stale_temps(platform::system_write_fs(), folder.str());
            for (const auto& [sub, listed] : assembler->folders()) {
                if (!is_current(generation, generation_value))
                    break;
                if (stack.size() >= max_waiting_folders || visited.contains(sub) || is_excluded(folders.excluded, sub))
                    continue;
                stack.push_back(sub);
                visited.insert(sub);
                ++m_progress.folder_count;
            }
            std::vector<item_row_key> listed_keys;
            for (const auto& [path, listed] : assembler->files()) {
                if (!is_indexed_kind(file_type::find(path.name().c_str()).kind) || is_edit_backup(path.name().c_str()))
                    continue;
                const item_row_key key{path.name(), listed.modified.value(), static_cast<std::int64_t>(listed.size)};
                listed_keys.push_back(key);
                rows.emplace_back(folder, key);
            }
            // One look at the stored rows per folder: the readers write them meanwhile.
            std::vector<str::cached> unread = feed ? m_index.names_to_read(listed_keys) : std::vector<str::cached>();
            if (feed && !unread.empty()) {
                m_progress.scan_total += static_cast<std::int32_t>(unread.size());
                feed->add(folder, std::move(assembler), std::move(unread));
            }
        } catch (const std::exception& error) {
            log_exception(walk_place, error);
        }
    }
    // Stopped part way (closing, or by a newer pass), the walk saw only some
    // folders: its rows would drop the others' paths and their stored rows.
    if (!is_current(generation, generation_value))
        return;
    m_index.replace_paths(rows);
    std::vector<item_row_key> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows)
        keys.push_back(row.second);
    // Maintenance: the database thread serves the reads of the shown items
    // first, and lets them run between the cleanup's steps.
    m_async.queue_database_maintenance([keys = std::move(keys)](database& db) { db.cleanup(keys); });
}

std::int32_t item_loader::scan_files(scan_feed& feed, std::size_t threads, const std::atomic<std::uint32_t>* generation,
                                     std::uint32_t generation_value, bool beside_walk)
{
    std::atomic<std::int32_t> stored{0};
    std::atomic<bool> stop{false};
    const auto stopping = [&] { return stop || !is_current(generation, generation_value); };
    auto read_files = [&] {
        try {
            pix::codecs reader(m_index.context().closing_token());
            scan_feed::ticket file;
            while (feed.take(file, stopping)) {
                if (const item_assembler* assembler = feed.assembler_of(file)) {
                    ++m_index.context().jobs.items_indexed;
                    try {
                        if (scan_file({*assembler, reader, file.job->folder}, file.job->names[file.index]))
                            ++stored;
                    } catch (const std::exception& error) {
                        log_exception(scan_place, error);
                    }
                    if (m_progress.index_later)
                        stop = true;
                    else
                        ++m_progress.scan_done;
                }
                feed.finish(file);
            }
        } catch (const std::exception& error) {
            log_exception(scan_place, error);
        }
    };
    threads = std::max<std::size_t>(threads, 1);
    run_on_threads(threads, [&](std::size_t k) {
        // Beside the walk, the last reader leaves its core to the walk (at
        // the same idle priority) until the walk is done.
        if (beside_walk && threads > 1 && k == threads - 1)
            feed.wait_closed(stopping);
        read_files();
    });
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
    if (is_current(generation, generation_value) && waiting > 0) {
        scan_feed feed(m_index, show_hidden);
        for (const auto& [folder, names] : todo)
            feed.add(folder, nullptr, names);
        feed.close();
        stored = scan_files(feed, std::min<std::size_t>(m_reading_threads, waiting), generation, generation_value);
    }
    end_scan(stored);
    return stored;
}

std::int32_t item_loader::index_and_scan(const te::index_folders& folders, const std::atomic<std::uint32_t>* generation,
                                         std::uint32_t generation_value, bool show_hidden)
{
    scan_feed feed(m_index, show_hidden);
    m_progress.scan_total = 0;
    m_progress.scan_done = 0;
    set_pass_folders(&folders);
    std::int32_t stored = 0;
    // The reading threads start at once and wait for the folders the walk
    // lists; the walk runs beside them on a thread of its own.
    std::thread walker([&] {
        struct closer {
            scan_feed& feed;
            ~closer() { feed.close(); }
        } const close_feed{feed};
        try {
            walk(folders, generation, generation_value, show_hidden, &feed);
        } catch (const std::exception& error) {
            log_exception(walk_place, error);
        }
    });
    try {
        stored = scan_files(feed, m_reading_threads, generation, generation_value, /*beside_walk=*/true);
    } catch (...) {
        walker.join();
        set_pass_folders(nullptr);
        throw;
    }
    walker.join();
    set_pass_folders(nullptr);
    end_scan(stored);
    return stored;
}

void item_loader::end_scan(std::int32_t stored)
{
    m_index.context().events.database_maintenance.set();
    m_progress.files_read += stored;
    m_progress.scan_total = 0;
    m_progress.scan_done = 0;
}

std::int32_t item_loader::run_pass(const te::index_folders& folders, platform::process_lock& lock,
                                   int lock_timeout_ms, bool show_hidden)
{
    app_context& context = m_index.context();
    const scope_locked_inc running(context.jobs.running_jobs);
    const scope_locked_inc indexing(context.jobs.indexing_count);
    const std::uint32_t generation = ++m_pass_generation;
    std::int32_t stored = 0;
    if (lock.try_lock_for(lock_timeout_ms)) {
        struct release {
            platform::process_lock& held;
            ~release() { held.unlock(); }
        } const guard{lock};
        stored = index_and_scan(folders, &m_pass_generation, generation, show_hidden);
    } else {
        index_folders(folders, &m_pass_generation, generation, show_hidden);
    }
    context.events.layout.set();
    return stored;
}

}  // namespace te
