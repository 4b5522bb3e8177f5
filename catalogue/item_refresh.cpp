// catalogue/item_refresh.cpp: item_loader's jobs for the items on screen:
// the refresh of shown files and folder summaries, and thumbnail loads.
// Shown items are written only on the user-interface thread: these jobs
// read only the snapshots taken when they were posted, compute on the
// worker and post every assignment.
#include "catalogue/item_loader.h"

#include "catalogue/async_strategy.h"
#include "catalogue/cloud_thumbnail_source.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/file_name_facts.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_assembler.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_snapshot.h"
#include "foundation/error_log.h"
#include "foundation/no_copy.h"
#include "foundation/run_on_threads.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "metadata/shell_properties.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace te {

namespace {

constexpr char refresh_place[] = "void __thiscall item_loader::refresh_files(void)";
constexpr char thumbnails_place[] = "void __thiscall item_loader::load_thumbnails(void)";

using item_ptr = std::shared_ptr<file_item>;
using items_by_folder = std::vector<std::pair<folder_path, std::vector<const file_snapshot*>>>;

std::int64_t whole_seconds(date_t time)
{
    return static_cast<std::int64_t>(time.value() / 10'000'000);
}

// The entries of `properties` that a read of the file does not make anew.
prop::set preserved_values(const prop::set& properties)
{
    prop::set out;
    for (const prop::key_val& value : properties)
        if (value.key->is_preserved())
            out.insert(value);
    return out;
}

// The values and signature a refresh of `shown` starts from: its stored
// `row` (when it has one) with the item's preserved values and its
// signature (when it has one) over them.
std::pair<prop::set, image_signature> values_to_refresh(std::optional<stored_row> row, const file_snapshot& shown)
{
    std::pair<prop::set, image_signature> out;
    if (row)
        out = {std::move(row->properties), row->signature};
    for (const prop::key_val& value : shown.properties)
        if (value.key->is_preserved())
            out.first.insert(value);
    if (!shown.signature.is_empty())
        out.second = shown.signature;
    return out;
}

bool has_signature(file_kind kind)
{
    return kind == file_kind::photo || kind == file_kind::video;
}

// The items of `items` (cloud listing items left out) grouped by folder,
// folders and items in the order met, so that each folder is listed once.
items_by_folder group_local_items(const std::vector<file_snapshot>& items)
{
    items_by_folder out;
    std::unordered_map<folder_path, std::size_t> where;
    for (const file_snapshot& item : items) {
        if (item.origin == origin_cloud_listing || item.folder.is_empty())
            continue;
        const auto [found, added] = where.try_emplace(item.folder, out.size());
        if (added)
            out.emplace_back(item.folder, std::vector<const file_snapshot*>());
        out[found->second].second.push_back(&item);
    }
    return out;
}

// Adds to `properties` the values of `key`'s stored row for the keys it
// has none of (every tag of the row when it has no tag).
void fill_from_stored(const item_index_state& index, const item_row_key& key, prop::set& properties)
{
    const auto stored = index.find_stored_row(key);
    if (!stored)
        return;
    const prop::set own = properties;
    for (const prop::key_val& entry : stored->properties)
        if (!entry.is_empty() && own.is_null(entry.key))
            properties.insert(entry);
}

// True for a file the program must not open itself: a cloud placeholder
// (opening it downloads it) or a file that crashed the program before.
bool asks_the_desktop(const file_snapshot& item, const file_path& path, const crash_file_list& crashes)
{
    return item.origin == origin_cloud_placeholder || crashes.contains(path);
}

// Asks the database thread, in one read task, for the stored flags of
// `items`; one user-interface task gives each to its item and signals the
// refresh event when one changed. One task for a folder, not one per file:
// a folder of thousands would otherwise queue thousands of tasks on both
// threads ahead of the thumbnails the grid waits for.
// The most flags one task reads: enough to keep the task count low, few
// enough that the flags of the first files come soon on a slow refresh.
constexpr std::size_t flag_reads_per_task = 256;

// The files a refresh hands each reading thread between two givings: enough
// that a batch keeps every thread busy past one slow file, few enough that
// the first thumbnails show soon.
constexpr std::size_t refresh_batch_per_thread = 8;

void post_flag_loads(async_strategy& async, global_events& events, const std::vector<const file_snapshot*>& items)
{
    if (items.empty())
        return;
    std::vector<std::pair<std::weak_ptr<file_item>, std::string>> wanted;
    wanted.reserve(items.size());
    for (const file_snapshot* item : items)
        wanted.emplace_back(item->item, item->path().str());
    async.queue_database_read([&async, &events, wanted = std::move(wanted)](database& db) {
        std::vector<std::pair<std::weak_ptr<file_item>, std::int32_t>> flags;
        flags.reserve(wanted.size());
        for (const auto& [item, path] : wanted)
            flags.emplace_back(item, db.load_item_flag(path));
        async.queue_ui([&events, flags = std::move(flags)] {
            bool changed = false;
            for (const auto& [weak, flag] : flags) {
                const std::shared_ptr<file_item> shown = weak.lock();
                if (!shown || shown->flag == flag)
                    continue;
                shown->flag = flag;
                changed = true;
            }
            if (changed)
                events.refresh.set();
        });
    });
}

}  // namespace

// What the refresh of one shown file found, read on a reading thread and
// given on the refresh's own thread in the order of the shown files.
struct item_loader::refreshed_file {
    listed_file listed;
    item_row_key key;
    prop::set properties;
    pix::image picture;
    image_signature signature;
    bool read = false;
    bool new_thumbnail = false;
};

// The codecs of a refresh's reading threads, one each, made when a thread
// first reads and kept for the whole refresh.
class item_loader::refresh_readers : public no_copy {
public:
    refresh_readers(std::size_t threads, std::stop_token closing) : m_readers(threads), m_closing(std::move(closing)) {}

    std::size_t threads() const { return m_readers.size(); }

    // The codecs of reading thread `k` (< threads()); only that thread uses them.
    pix::codecs& of(std::size_t k)
    {
        if (!m_readers[k])
            m_readers[k] = std::make_unique<pix::codecs>(m_closing);
        return *m_readers[k];
    }

private:
    std::vector<std::unique_ptr<pix::codecs>> m_readers;
    std::stop_token m_closing;
};

void item_loader::refresh_items(const te::index_folders& folders, const shown_snapshot& shown,
                                const std::atomic<std::uint32_t>* generation, std::uint32_t generation_value,
                                bool show_hidden)
{
    global_events& events = m_index.context().events;
    const scope_locked_inc scanning(m_index.context().jobs.scanning_items);
    // A repaint, not a reload: a reload shows the items anew, and showing
    // items starts a refresh, which would start over for ever.
    events.repaint.set();
    (void)refresh_files(shown.files, generation, generation_value, show_hidden);
    refresh_summaries(folders, shown.folders, generation, generation_value, show_hidden);
    events.database_maintenance.set();
    events.summaries.set();
}

std::int32_t item_loader::refresh_files(const std::vector<file_snapshot>& files,
                                        const std::atomic<std::uint32_t>* generation,
                                        std::uint32_t generation_value, bool show_hidden)
{
    refresh_readers readers(m_reading_threads, m_index.context().closing_token());
    const std::int64_t deadline = whole_seconds(m_clock.now()) + refresh_seconds;
    std::int32_t read = 0;
    for (const auto& [folder, items] : group_local_items(files)) {
        if (!is_current(generation, generation_value))
            break;
        const item_assembler assembler(m_index, folder, show_hidden);
        const folder_refreshed done = refresh_folder(assembler, folder, items, readers, deadline, generation,
                                                     generation_value);
        read += done.read;
        if (done.stopped)
            break;
    }
    return read;
}

item_loader::folder_refreshed item_loader::refresh_folder(const item_assembler& assembler, folder_path folder,
                                                          const std::vector<const file_snapshot*>& items,
                                                          refresh_readers& readers, std::int64_t deadline,
                                                          const std::atomic<std::uint32_t>* generation,
                                                          std::uint32_t generation_value)
{
    std::int32_t read = 0;
    const std::size_t batch = readers.threads() * refresh_batch_per_thread;
    std::vector<const file_snapshot*> listed;  // refreshed, their flags not yet asked for
    std::atomic<bool> stopped{false};
    for (std::size_t first = 0; first < items.size() && !stopped; first += batch) {
        const std::size_t count = std::min(batch, items.size() - first);
        std::vector<std::optional<refreshed_file>> found(count);
        std::atomic<std::size_t> next{0};
        run_on_threads(std::min(readers.threads(), count), [&](std::size_t k) {
            const shown_folder job{assembler, readers.of(k), folder};
            for (std::size_t i = next++; i < count && !stopped; i = next++) {
                if (!is_current(generation, generation_value) || whole_seconds(m_clock.now()) > deadline) {
                    stopped = true;
                    return;
                }
                try {
                    found[i] = refresh_file(job, *items[first + i]);
                } catch (const std::exception& error) {
                    log_exception(refresh_place, error);
                }
            }
        });
        for (std::size_t i = 0; i < count; ++i) {
            if (!found[i])
                continue;
            give_refreshed(folder, *items[first + i], *found[i]);
            read += found[i]->read ? 1 : 0;
            listed.push_back(items[first + i]);
            if (listed.size() >= flag_reads_per_task) {
                post_flag_loads(m_async, m_index.context().events, listed);
                listed.clear();
            }
        }
    }
    post_flag_loads(m_async, m_index.context().events, listed);
    return {read, stopped.load()};
}

std::optional<item_loader::refreshed_file> item_loader::refresh_file(const shown_folder& job,
                                                                    const file_snapshot& shown)
{
    const file_path path = shown.path();
    auto listing = job.assembler.find(path);
    if (!listing)
        return std::nullopt;
    refreshed_file found;
    found.listed = std::move(*listing);
    const listed_file& listed = found.listed;
    found.key = {shown.name, listed.modified.value(), static_cast<std::int64_t>(listed.size)};
    std::optional<stored_row> row = m_index.find_stored_row(found.key);
    const bool stored = row.has_value();
    std::tie(found.properties, found.signature) = values_to_refresh(std::move(row), shown);
    prop::set& properties = found.properties;
    image_signature& signature = found.signature;

    // The file or its XMP sidecar written after the last read: the values
    // are read anew from both, so that one taken out of either (a removed
    // tag) goes too; only the program's own stamps carry over.
    const std::int32_t modified = listed.modified.to_seconds_since_2000();
    const std::int32_t scanned = properties.get_date(prop::last_scan, date_t()).to_seconds_since_2000();
    const bool changed =
        scanned < modified || scanned < job.assembler.xmp_written(path).to_seconds_since_2000();
    if (changed) {
        properties = preserved_values(properties);
        scan_info_from_title(properties, shown.name.c_str());
        // The ".thm" picture stays as loaded; its values come again.
        job.assembler.merge_thumbnail_values(path, properties);
    }
    // A thumbnail loaded before this refresh, not the ".thm" it loads now.
    const std::int32_t thumbnail_loaded = properties.get_date(prop::last_thumbnail_load, date_t()).to_seconds_since_2000();
    pix::image& picture = found.picture;
    bool sidecar_loaded = false;
    job.assembler.merge_scan_result(path, properties, picture, sidecar_loaded);

    // A file the running indexing pass will read is left to it: the pass
    // gives the item what it read.
    const bool left_to_pass = !stored && changed && !asks_the_desktop(shown, path, m_index.context().crash_files)
                              && await_pass(shown, found.key);
    if ((sidecar_loaded || changed) && !left_to_pass) {
        if (auto again = read_again(job, shown, path, {properties, picture})) {
            properties = std::move(again->properties);
            picture = std::move(again->picture);
            found.read = true;
        }
    }

    // The thumbnail is replaced only when the item has none of this version
    // of the file, none was loaded since the file changed, and the read gave
    // one.
    found.new_thumbnail =
        found.read && shown.thumbnail_stamp != listed.modified.value()
        && thumbnail_loaded < modified
        && picture.is_complete() && (!shown.has_thumbnail || changed);
    if (found.new_thumbnail && has_signature(shown.kind))
        signature = job.reader.image_signature(picture);
    return found;
}

std::optional<item_loader::file_read> item_loader::read_again(const shown_folder& job, const file_snapshot& shown,
                                                              const file_path& path, file_read before)
{
    prop::set& properties = before.properties;
    properties.set_date(prop::last_scan, m_clock.now());
    crash_file_list& crashes = m_index.context().crash_files;
    if (asks_the_desktop(shown, path, crashes)) {
        if (prop::shell_properties::read(path.str(), properties, before.picture) != prop::shell_properties::done)
            return std::nullopt;
        properties.set_date(prop::last_scan, m_clock.now());
        return before;
    }
    const crash_file_list::scope reading(crashes, path);
    pix::image embedded;
    const bool read = job.reader.scan_metadata(path, embedded, properties).ok();
    if (embedded.is_complete())
        before.picture = embedded;
    // The ".xmp" sidecar's values stand over the file's own, as in the
    // indexing pass's read.
    job.assembler.merge_listing(path, properties);
    if (!read)
        return std::nullopt;
    return before;
}

void item_loader::give_refreshed(folder_path folder, const file_snapshot& shown, const refreshed_file& found)
{
    m_async.queue_ui([item = shown.item, listed = found.listed, read = found.read,
                      new_thumbnail = found.new_thumbnail, picture = found.picture, signature = found.signature] {
        item->assign_listed_file(listed);
        if (new_thumbnail)
            item->set_thumbnail(picture, listed.modified.value());
        if (read)
            item->signature = signature;
    });
    if (!found.read)
        return;
    const pix::image stored_picture = found.new_thumbnail ? found.picture : pix::image();
    with_place_names(found.properties, [this, item = shown.item, folder, key = found.key,
                                        signature = found.signature, stored_picture](const prop::set& done) {
        m_async.queue_ui([item, done] { item->set_properties(done); });
        m_index.update_properties(folder, key, done, signature, stored_picture);
    });
}

void item_loader::refresh_summaries(const te::index_folders& folders,
                                    const std::vector<folder_snapshot>& shown,
                                    const std::atomic<std::uint32_t>* generation, std::uint32_t generation_value,
                                    bool show_hidden)
{
    for (const folder_snapshot& folder_shown : shown) {
        if (!is_current(generation, generation_value))
            return;
        item_summary summary;
        entered_folders entered;
        std::vector<folder_path> stack{folder_shown.folder};
        while (!stack.empty() && is_current(generation, generation_value)) {
            const folder_path folder = stack.back();
            stack.pop_back();
            if (!is_indexed(folders, folder) || !entered.enter(folder))
                continue;
            const folder_contents listing = list_folder_contents(folder, show_hidden);
            for (const listed_folder& sub : listing.folders)
                if (stack.size() < max_waiting_folders)
                    stack.push_back(sub.folder);
            for (const listed_file& file : listing.files) {
                const auto facts = m_index.summary_info(
                    {file.path.name(), file.modified.value(), static_cast<std::int64_t>(file.size)});
                summary.add_listed_file(file, facts.created, facts.duration);
            }
        }
        m_async.queue_ui([item = folder_shown.item, summary] {
            item->summary = summary;
            item->summary_known = true;
            item->touch_group();
        });
    }
}

std::int32_t item_loader::load_thumbnails(const std::vector<file_snapshot>& items,
                                          const std::atomic<std::uint32_t>* generation,
                                          std::uint32_t generation_value, const thumbnail_options& options)
{
    pix::codecs reader(m_index.context().closing_token());
    std::int32_t loaded = 0;
    const auto load_each = [&](const std::vector<const file_snapshot*>& group, auto&& load_one) {
        for (const file_snapshot* item : group) {
            if (!is_current(generation, generation_value))
                return false;
            if (!item->needs_thumbnail())
                continue;
            try {
                loaded += load_one(*item) ? 1 : 0;
            } catch (const std::exception& error) {
                log_exception(thumbnails_place, error);
            }
        }
        return true;
    };
    bool going = true;
    for (const auto& [folder, group] : group_local_items(items)) {
        const item_assembler assembler(m_index, folder, options.show_hidden);
        const shown_folder job{assembler, reader, folder};
        going = load_each(group, [&](const file_snapshot& item) { return load_file_thumbnail(job, item, options); });
        if (!going)
            break;
    }
    if (going) {
        std::vector<const file_snapshot*> cloud;
        for (const file_snapshot& item : items)
            if (item.origin == origin_cloud_listing)
                cloud.push_back(&item);
        load_each(cloud, [&](const file_snapshot& item) { return load_cloud_thumbnail(reader, item, options); });
    }
    if (loaded > 0) {
        m_index.context().events.database_maintenance.set();
        m_index.context().events.refresh.set();
    }
    return loaded;
}

bool item_loader::load_file_thumbnail(const shown_folder& job, const file_snapshot& shown,
                                      const thumbnail_options& options)
{
    const file_path path = shown.path();
    if (!job.assembler.find(path))
        return false;
    file_item& flags = *shown.item;  // only its atomic thumbnail-load flags
    const thumbnail_loading_scope loading(shown.item);
    prop::set properties = shown.properties;
    // An item shown before its file was indexed lacks what the index
    // stored since (a looked-up place, LastScan): the row stored below
    // keeps it.
    fill_from_stored(m_index, {shown.name, shown.modified, static_cast<std::int64_t>(shown.size)}, properties);
    image_signature signature = shown.signature;
    pix::image picture;
    crash_file_list& crashes = m_index.context().crash_files;
    if (asks_the_desktop(shown, path, crashes)) {
        const int result = prop::shell_properties::thumbnail(path.str(), picture);
        if (result == prop::shell_properties::pending) {
            flags.thumbnail_pending = true;
            return false;
        }
        if (result != prop::shell_properties::done || !picture.is_complete()) {
            flags.thumbnail_failed = true;
            return false;
        }
        if (has_signature(shown.kind))
            signature = job.reader.image_signature(picture);
    } else {
        prop::set read;
        const platform::result<pix::surface> decoded = [&] {
            const crash_file_list::scope reading(crashes, path);
            return job.reader.thumbnail(path, read, {options.width, options.height});
        }();
        if (decoded)
            picture = job.reader.surface_to_image(*decoded);
        if (!picture.is_complete()) {
            flags.thumbnail_failed = true;
            return false;
        }
        if (has_signature(shown.kind))
            signature = pix::codecs::surface_signature(*decoded);
        properties.merge(read);
    }
    pix::image sidecar;
    bool sidecar_loaded = false;
    job.assembler.merge_scan_result(path, properties, sidecar, sidecar_loaded);
    give_thumbnail(shown, picture, signature, std::move(properties));
    return true;
}

platform::result<void> item_loader::load_cloud_thumbnail(pix::codecs& reader, const file_snapshot& shown,
                                                         const thumbnail_options& options)
{
    using outcome = platform::result<void>;
    const thumbnail_loading_scope loading(shown.item);
    const std::string place = "cloud: " + std::string(shown.name.c_str()) + ": ";
    if (!options.cloud) {
        shown.item->thumbnail_failed = true;
        return outcome::failure(ENOTSUP, place + "no thumbnail source");
    }
    const pix::image picture = options.cloud->load(shown, options.width, options.height);
    if (!picture.is_complete()) {
        shown.item->thumbnail_failed = true;
        return outcome::failure(ENOENT, place + "the service gave no thumbnail");
    }
    const image_signature signature = has_signature(shown.kind) ? reader.image_signature(picture) : shown.signature;
    give_thumbnail(shown, picture, signature, shown.properties);
    return outcome::success();
}

void item_loader::give_thumbnail(const file_snapshot& shown, const pix::image& picture,
                                 const image_signature& signature, prop::set properties)
{
    properties.set_date(prop::last_thumbnail_load, m_clock.now());
    const std::uint64_t stamp = shown.modified;
    m_async.queue_ui([item = shown.item, picture, stamp, signature, properties] {
        item->set_thumbnail(picture, stamp);
        item->signature = signature;
        item->set_properties(properties);
    });
    const item_row_key key = stored_key_of(shown.origin, shown.name, shown.modified, shown.size, properties);
    m_index.update_properties(shown.folder, key, properties, signature, picture);
}

}  // namespace te
