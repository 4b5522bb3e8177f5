// catalogue/item_queries.cpp: answering a search from the folder listings,
// the item index's stored rows and its cloud entries (the query operations
// of item_index_state).
#include "catalogue/item_index_state.h"

#include "catalogue/duplicate_finder.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/index_folders.h"
#include "catalogue/item_path_index.h"
#include "catalogue/query_result.h"
#include "catalogue/search.h"
#include "catalogue/match_memo.h"
#include "catalogue/search_matcher.h"
#include "foundation/fold.h"
#include "foundation/item_selector.h"
#include "foundation/run_on_threads.h"
#include "foundation/wildcard.h"
#include "media/codecs.h"
#include "platform/event.h"
#include "platform/file_system.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <set>

namespace te {

namespace {

bool needs_properties(const search_t& query)
{
    if (query.has_related())
        return true;
    return std::any_of(query.terms.begin(), query.terms.end(), [](const search_term& t) {
        return t.kind == term_kind::text || t.kind == term_kind::property || t.kind == term_kind::presence;
    });
}

bool has_wildcard(const item_selector& selector)
{
    return !selector.wildcard.empty() && str::icmp(selector.wildcard.c_str(), "*.*") != 0;
}

bool is_dots(const char* name)
{
    if (!*name)
        return true;
    for (; *name; ++name)
        if (*name != '.')
            return false;
    return true;
}

const std::int32_t* flag_of(const query_inputs& inputs, const std::string& path, std::int32_t& storage)
{
    storage = 0;
    if (inputs.flags)
        if (const auto found = inputs.flags->find(path); found != inputs.flags->end())
            storage = found->second;
    return &storage;
}

item_row_key key_of(const listed_file& file)
{
    return {file.path.name(), file.modified.value(), static_cast<std::int64_t>(file.size)};
}

// Rows per part of a walk over every path row or cloud entry; each part
// but the first runs on a helper thread.
constexpr std::size_t rows_per_part = 25'000;

// Runs `run(first, last, part)` over `parts` consecutive slices of
// [0, rows), part 0 on this thread (te::run_on_threads).
template <class Run>
void run_in_parts(std::size_t rows, std::size_t parts, Run run)
{
    run_on_threads(parts, [&](std::size_t part) { run(rows * part / parts, rows * (part + 1) / parts, part); });
}

// How many rows ahead a walk over every row asks for the memory it will
// read: such walks wait on cache misses (rows, hash-map nodes and property
// entries lie all over the heap), not on the tests, unless the misses are
// started early and overlap.
constexpr std::size_t rows_ahead = 8;

// Long walks over the rows look at the closing flag this often: a few
// microseconds of work apart, so that closing never waits on them.
constexpr std::size_t rows_between_exit_checks = 4096;
// The rows one thread of the duplicate look-up reads at least, so that
// small libraries stay on the calling thread.
constexpr std::size_t rows_per_duplicate_part = 16384;

// Looks up rows [first, last) of a path snapshot in `finder`: the rows
// that `filter` lets through and that are not missing, by name and size
// and by their stored keys; appends to `found` what matched. Stops early
// once the program is closing. Any thread, the rows lock held shared.
template <class Rows>
void look_up_duplicate_rows(const Rows& rows, std::size_t first, std::size_t last, const duplicate_filter& filter,
                            const duplicate_finder& finder, const app_context& context,
                            std::vector<duplicate_finder::found_candidate>& found)
{
    static const prop::set no_properties;
    static const image_signature no_signature;
    for (std::size_t i = first; i < last; ++i) {
        if ((i - first) % rows_between_exit_checks == 0 && context.is_closing())
            return;
        if (i + rows_ahead < last && rows[i + rows_ahead].stored)
            __builtin_prefetch(&rows[i + rows_ahead].stored->keys);
        const auto& row = rows[i];
        const auto* stored = row.stored;
        const auto size = static_cast<std::uint64_t>(row.key.size);
        const bool same_name = filter.may_share_name(row.key.name, size);
        const bool candidate =
            stored != nullptr && filter.may_match(stored->keys.get(stored->properties, stored->signature));
        if ((!same_name && !candidate) || row.value->missing.load(std::memory_order_relaxed))
            continue;
        duplicate_finder::found_candidate match =
            finder.look_up(row.path, same_name, row.key.name, size, candidate,
                           candidate ? stored->properties : no_properties,
                           candidate ? stored->signature : no_signature);
        if (!match.is_empty())
            found.push_back(std::move(match));
    }
}

// True when the path row lies where `selector` looks.
bool selects(const item_selector& selector, folder_path folder, str::cached name)
{
    if (selector.recursive ? !folder_contains(selector.folder, folder) : !(selector.folder == folder))
        return false;
    return !has_wildcard(selector) || str::wildcard_match(name.c_str(), selector.wildcard.c_str());
}

}  // namespace

// One query's walk of the folders it names.
class query_walk {
public:
    query_walk(item_index_state& index, const search_t& query, const search_matcher& matcher,
               const query_inputs& inputs, const std::unordered_set<folder_path>& excluded, query_result& result)
        : m_index(index), m_query(query), m_matcher(matcher), m_inputs(inputs), m_excluded(excluded),
          m_result(result), m_needs_properties(needs_properties(query))
    {
    }

    bool is_cancelled() const
    {
        return m_index.context().is_closing() ||
               (m_inputs.generation && m_inputs.generation->load() != m_inputs.generation_value);
    }

    void walk(const item_selector& selector)
    {
        std::vector<folder_path> stack{selector.folder};
        std::set<std::pair<std::uint64_t, std::uint64_t>> visited;  // (device, inode)
        while (!stack.empty() && !is_cancelled()) {
            const folder_path folder = stack.back();
            stack.pop_back();
            const auto info = platform::file_attributes_ex(folder.str());
            if (!info || !visited.insert({info->device, info->inode}).second)
                continue;
            if (is_excluded(m_excluded, folder))
                continue;
            const item_assembler assembler(m_index, folder, m_inputs.show_hidden);
            add_folders(selector, assembler, stack);
            add_files(selector, assembler);
        }
    }

private:
    void add_folders(const item_selector& selector, const item_assembler& assembler, std::vector<folder_path>& stack)
    {
        for (const auto& [folder, listed] : assembler.folders()) {
            if (listed.attributes == platform::invalid_file_attributes ||
                !(listed.attributes & platform::attribute_directory) || is_excluded(m_excluded, folder))
                continue;
            if (selector.recursive) {
                stack.push_back(folder);
                continue;
            }
            const folder_snapshot* shown = m_inputs.shown ? m_inputs.shown->find_folder(folder) : nullptr;
            std::shared_ptr<folder_item> item = shown ? shown->item : std::make_shared<folder_item>(listed);
            std::int32_t flag = 0;
            if (m_matcher.needs_flags)
                (void)flag_of(m_inputs, folder.str(), flag);
            if (m_matcher.has_terms && !match_folder(shown ? shown->name : item->name, flag))
                continue;
            if (shown)
                m_result.stage_folder_flag(shown->item, flag);  // a shown item changes on the UI thread only
            else
                item->flag = flag;
            m_result.items.folders.push_back(std::move(item));
        }
    }

    bool match_folder(str::cached folder_name, std::int32_t flag) const
    {
        prop::set name;
        name.set_text(prop::file_name, folder_name);
        return match_terms(name, m_query.terms, file_kind::folder, flag, m_matcher.today);
    }

    void add_files(const item_selector& selector, const item_assembler& assembler)
    {
        for (const auto& [path, listed] : assembler.files()) {
            if (is_cancelled())
                return;
            const char* name = path.name().c_str();
            if (is_dots(name) || listed.attributes == platform::invalid_file_attributes ||
                (listed.attributes & platform::attribute_directory))
                continue;
            if (has_wildcard(selector) && !str::wildcard_match(name, selector.wildcard.c_str()))
                continue;
            const file_kind kind = file_type::find(name).kind;
            if (is_sidecar(kind) || is_edit_backup(name))
                continue;
            add_file(assembler, path, listed, kind);
        }
    }

    void add_file(const item_assembler& assembler, const file_path& path, const listed_file& listed, file_kind kind)
    {
        prop::set properties;
        image_signature signature;
        auto row = m_index.find_stored_row(key_of(listed));
        const bool stored = row.has_value();
        if (stored) {
            properties = std::move(row->properties);
            signature = row->signature;
        }
        if (!stored && should_read(listed, kind))
            read_now(assembler, path, kind, properties, signature);
        std::int32_t flag_storage = 0;
        const std::int32_t* flag = m_matcher.needs_flags ? flag_of(m_inputs, path.str(), flag_storage) : nullptr;
        const int matched = m_matcher.match(path, kind, properties, signature, flag, &m_memo);
        if (matched == match_none)
            return;
        const file_snapshot* shown = m_inputs.shown ? m_inputs.shown->find_file(path) : nullptr;
        std::shared_ptr<file_item> item;
        if (shown) {
            item = m_result.stage_file(*shown, &listed);  // keeps its own properties
        } else {
            item = std::make_shared<file_item>(listed);
            if (!properties.empty())
                item->set_properties(properties);
            item->signature = signature;
        }
        item->match_kind = matched;
        m_result.items.files.push_back(std::move(item));
    }

    bool should_read(const listed_file& listed, file_kind kind) const
    {
        return m_needs_properties && is_media_kind(kind) && m_index.context().jobs.indexing_count.load() == 0 &&
               !(listed.attributes & cloud_placeholder_attributes) && !m_index.context().crash_files.contains(listed.path);
    }

    // Reads a file the index does not know, for this query only.
    void read_now(const item_assembler& assembler, const file_path& path, file_kind kind, prop::set& properties,
                  image_signature& signature)
    {
        if (!m_codecs)
            m_codecs.emplace(m_index.context().closing_token());
        pix::image picture;
        (void)m_codecs->scan_metadata(path, picture, properties);  // an unreadable file is tested as listed
        assembler.merge_listing(path, properties);
        if (is_pictured_kind(kind) && picture.is_complete())
            signature = m_codecs->image_signature(picture);
    }

    item_index_state& m_index;
    const search_t& m_query;
    const search_matcher& m_matcher;
    const query_inputs& m_inputs;
    const std::unordered_set<folder_path>& m_excluded;
    query_result& m_result;
    const bool m_needs_properties;
    std::optional<pix::codecs> m_codecs;  // made on the first read; one per walk
    match_memo m_memo;               // the texts this walk has searched
};

void item_index_state::load_related(const search_t& query, const query_inputs&, search_matcher& matcher)
{
    const file_path path(query.related_folder, query.related_name.range().view());
    if (path.name().empty())
        return;
    const auto info = platform::file_attributes_ex(path.str());
    if (!info)
        return;
    // A fresh item: a shown one belongs to the user-interface thread.
    const listed_file listed = listing_of(path, *info);
    file_item item(listed);
    prop::set properties = item.properties;
    image_signature signature;
    pix::image thumbnail;
    if (const auto stored = find_stored_row(key_of(listed))) {
        properties.merge(stored->properties);
        signature = stored->signature;
    } else if (item.origin == origin_local && !m_context.crash_files.contains(path)) {
        pix::codecs reader(m_context.closing_token());
        prop::set read;
        if (reader.scan_metadata(path, thumbnail, read)) {
            properties.merge(read);
            if (is_pictured_kind(item.kind) && thumbnail.is_complete())
                signature = reader.image_signature(thumbnail);
        }
    }
    update_properties(item.folder, key_of(listed), properties, signature, thumbnail);
    matcher.related_properties = properties;
    matcher.related_signature = signature;
}

std::size_t item_index_state::parts_for(std::size_t rows) const
{
    const std::size_t helpers = m_query_helpers.load(std::memory_order_relaxed);
    return std::clamp<std::size_t>(rows / rows_per_part, 1, helpers + 1);
}

void item_index_state::add_cloud_matches(const search_matcher& matcher, const query_inputs& inputs,
                                         query_result& out) const
{
    const platform::thread_read_lock hold(m_rows_lock);
    // Many entries are tested in parts on several threads, each with its
    // own memo; the items of the matches are made here, in entry order.
    const std::size_t count = m_cloud.size();
    const std::size_t parts = parts_for(count);
    std::vector<std::vector<std::pair<std::size_t, int>>> found(parts);  // (entry, match result)
    run_in_parts(count, parts, [&](std::size_t first, std::size_t last, std::size_t part) {
        const image_signature none;
        match_memo memo;
        for (std::size_t i = first; i < last; ++i) {
            if ((i - first) % rows_between_exit_checks == 0 && m_context.is_closing())
                return;
            if (i + rows_ahead < last)
                m_cloud.properties(i + rows_ahead).prefetch();
            std::int32_t flag_storage = 0;
            const std::int32_t* flag =
                matcher.needs_flags ? flag_of(inputs, m_cloud.listed(i).str(), flag_storage) : nullptr;
            const int matched = matcher.match(m_cloud.tested(i), m_cloud.properties(i), none, flag, &memo);
            if (matched != match_none)
                found[part].emplace_back(i, matched);
        }
    });
    for (const auto& part : found)
        for (const auto& [i, matched] : part) {
            const file_snapshot* shown = inputs.shown ? inputs.shown->find_file(m_cloud.listed(i)) : nullptr;
            std::shared_ptr<file_item> item =
                shown ? out.stage_file(*shown, nullptr) : std::make_shared<file_item>(m_cloud.info(i));
            item->match_kind = matched;
            out.items.files.push_back(std::move(item));
        }
}

namespace {

// The feature bits of what `query` names: folders, recursive ones, a
// related file.
std::uint64_t query_features(const search_t& query)
{
    std::uint64_t bits = 0;
    if (!query.selectors.empty())
        bits |= item_index_state::feature_names_folders;
    if (std::any_of(query.selectors.begin(), query.selectors.end(), [](const item_selector& s) { return s.recursive; }))
        bits |= item_index_state::feature_recursive_folder;
    if (query.has_related())
        bits |= item_index_state::feature_related_file;
    return bits;
}

// The feature bits of the kinds of `query`'s terms.
std::uint64_t term_features(const search_t& query)
{
    std::uint64_t bits = 0;
    for (const search_term& term : query.terms) {
        if (term.kind == term_kind::text)
            bits |= item_index_state::feature_text_term;
        else if (term.kind == term_kind::property)
            bits |= item_index_state::feature_property_term;
        else if (term.kind == term_kind::presence)
            bits |= item_index_state::feature_presence_term;
    }
    return bits;
}

// Whether one of `selectors` selects the file `path`.
bool selected_by(const std::vector<item_selector>& selectors, const file_path& path)
{
    return std::any_of(selectors.begin(), selectors.end(),
                       [&](const item_selector& s) { return selects(s, path.folder(), path.name()); });
}

// Adds the files of `cloud` that `matcher` matches to `summary`; stops early
// when `context` is closing.
void add_cloud_files(const cloud_entries& cloud, const search_matcher& matcher, const app_context& context,
                     item_summary& summary)
{
    const image_signature none;
    match_memo memo;
    for (std::size_t i = 0; i < cloud.size(); ++i) {
        if (i % rows_between_exit_checks == 0 && context.is_closing())
            return;
        if (i + rows_ahead < cloud.size())
            cloud.properties(i + rows_ahead).prefetch();
        if (matcher.match(cloud.tested(i), cloud.properties(i), none, nullptr, &memo) != match_none)
            summary.add_file(cloud.tested(i), cloud.properties(i));  // its file name tells the kind
    }
}

}  // namespace

query_result item_index_state::query_items(const search_t& query, const query_inputs& inputs)
{
    search_matcher matcher(query);
    query_result result;
    m_context.feature_usage.fetch_or(query_features(query), std::memory_order_relaxed);
    if (needs_properties(query)) {
        std::array<platform::event*, 2> waited{&m_context.events.database_ready, &m_context.events.exit};
        if (platform::wait_any(waited) != 0)
            return result;
    }
    if (query.has_related())
        load_related(query, inputs, matcher);

    std::vector<item_selector> selectors = query.selectors;
    std::unordered_set<folder_path> excluded;
    if (selectors.empty() && inputs.folders) {
        std::vector<folder_path> included(inputs.folders->included.begin(), inputs.folders->included.end());
        std::sort(included.begin(), included.end());
        for (const folder_path& folder : included)
            selectors.push_back(item_selector{folder, str::string_pool::instance().intern_static("*.*"), true});
        excluded = inputs.folders->excluded;
    }
    query_walk walk(*this, query, matcher, inputs, excluded, result);
    for (const item_selector& selector : selectors) {
        if (walk.is_cancelled())
            return result;
        walk.walk(selector);
    }
    m_context.feature_usage.fetch_or(term_features(query), std::memory_order_relaxed);
    if (query.selectors.empty())
        add_cloud_matches(matcher, inputs, result);
    if (walk.is_cancelled())
        return result;  // dropped by the caller; counting duplicates would only delay it

    item_set& found = result.items;
    found.remove_duplicates(/*by_path=*/query.has_related());
    if (query.has_related()) {
        for (const auto& file : found.files)
            file->duplicates = 0;
    } else {
        find_duplicates(found.files);
    }
    for (const auto& file : found.files) {
        std::int32_t flag = 0;
        (void)flag_of(inputs, file->path().str(), flag);
        file->flag = flag;
    }
    return result;
}

void item_index_state::find_duplicates(const std::vector<std::shared_ptr<file_item>>& files) const
{
    duplicate_finder finder(files, m_context.closing_token());
    // Most indexed files match no result file; the filter passes over them
    // without making their paths or reading their properties.
    const duplicate_filter filter(files);
    {
        const platform::thread_read_lock hold(m_rows_lock);
        const std::shared_ptr<const path_snapshot> snapshot = snapshot_of_paths();
        const path_snapshot& rows = *snapshot;
        finder.expect_candidates(std::min(rows.size(), 2 * files.size()));
        // The rows are looked up on every core, in parts filed in order.
        const std::size_t parts = std::clamp<std::size_t>(rows.size() / rows_per_duplicate_part, 1,
                                                          std::max(1u, std::thread::hardware_concurrency()));
        std::vector<std::vector<duplicate_finder::found_candidate>> found(parts);
        run_on_threads(parts, [&](std::size_t part) {
            look_up_duplicate_rows(rows, rows.size() * part / parts, rows.size() * (part + 1) / parts, filter, finder,
                                   m_context, found[part]);
        });
        if (m_context.is_closing())
            return;
        for (const auto& part : found)
            finder.add_found(part);
        for (const std::size_t i : m_cloud.duplicate_candidates(filter))
            finder.add_candidate(m_cloud.listed(i), m_cloud.properties(i), m_cloud.signature(i));
    }
    finder.add_result_files();
    finder.apply();
}

item_summary item_index_state::summary_of(const search_t& query, const index_folders* scope) const
{
    item_summary summary;
    if (query.selectors.empty() && !query.has_related() && query.terms.empty())
        return summary;
    if (std::any_of(query.terms.begin(), query.terms.end(), [](const search_term& t) { return t.kind == term_kind::flag; }))
        return summary;
    // The counters hold every file: a count kept to the indexed folders
    // walks the rows instead.
    const bool scoped = scope != nullptr && query.selectors.empty();
    if (!scoped && query.terms.size() == 1 && query.terms[0].kind == term_kind::year)
        return counter_summary(prop::year->name, std::to_string(query.terms[0].number).c_str());
    if (!scoped && query.terms.size() == 1 && query.terms[0].kind == term_kind::property) {
        const auto [name, value] = query.terms[0].value.value_key();
        return name && value ? counter_summary(name, value) : summary;
    }
    // The terms alone: a summary tests no relation to a related file.
    search_t terms;
    terms.terms = query.terms;
    const search_matcher matcher(terms);
    const image_signature none;
    const platform::thread_read_lock hold(m_rows_lock);
    const std::shared_ptr<const path_snapshot> snapshot = snapshot_of_paths();
    const path_snapshot& rows = *snapshot;
    const auto sum_rows = [&](std::size_t first, std::size_t last, item_summary& part) {
        match_memo memo;
        for (std::size_t i = first; i < last; ++i) {
            if ((i - first) % rows_between_exit_checks == 0 && m_context.is_closing())
                return;
            // The stored row two steps ahead, its property entries one step.
            if (i + 2 * rows_ahead < last && rows[i + 2 * rows_ahead].stored)
                __builtin_prefetch(rows[i + 2 * rows_ahead].stored);
            if (i + rows_ahead < last && rows[i + rows_ahead].stored)
                rows[i + rows_ahead].stored->properties.prefetch();
            const path_snapshot_row& row = rows[i];
            if (row.stored == nullptr)
                continue;
            if (!query.selectors.empty() && !selected_by(query.selectors, row.path))
                continue;
            if (scoped && !is_indexed(*scope, row.path.folder()))
                continue;
            if (matcher.has_terms && matcher.match(row.path, row.stored->properties, none, nullptr, &memo) == match_none)
                continue;
            part.add_file(row.path, row.stored->properties);
        }
    };
    // Large collections are summed in parts on several threads, which read
    // the rows under this thread's hold of rows_lock; the parts' sums do
    // not depend on the order in which they are merged.
    const std::size_t parts = parts_for(rows.size());
    std::vector<item_summary> sums(parts);
    run_in_parts(rows.size(), parts,
                 [&](std::size_t first, std::size_t last, std::size_t part) { sum_rows(first, last, sums[part]); });
    for (const item_summary& part : sums)
        summary.merge(part);
    if (!query.selectors.empty() || query.terms.empty())
        return summary;
    add_cloud_files(m_cloud, matcher, m_context, summary);
    return summary;
}

}  // namespace te
