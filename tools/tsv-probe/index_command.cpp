// tools/tsv-probe/index_command.cpp: `tsv-probe index FOLDER --db FILE
// [--threads N]` runs one indexing pass over FOLDER into the metadata
// database FILE (its extension becomes ".db"): files the database already
// knows are not read again. Prints a line per commit and a closing line
// with the files read, listed and stored (the rows the file holds once
// the pass is over); why rows could not be stored goes to standard error.
//
// `tsv-probe refresh FOLDER --db FILE` shows FOLDER's photo, video and
// audio files as the grid would (each with its stored properties and
// thumbnail), refreshes them against their files, loads the thumbnails
// they lack and writes what changed to FILE; prints a line per file (its
// LastScan, thumbnail size, whether the thumbnail failed, flag) and a
// closing line with the files read and thumbnails made. Run twice on
// unchanged files, the second run reads nothing.
//
// `tsv-probe query --db FILE [--folder FOLDER]... [--sort ORDER] 'QUERY'`
// loads the database and answers QUERY from it (FOLDERs are the indexed
// folders searched when the query names none), printing the groups and
// their items as JSON lines.
//
// `tsv-probe suggest --db FILE [--folder FOLDER]... 'TEXT'` loads the
// database, runs an indexing pass over the FOLDERs (so that the index knows
// where its files lie; new files are read) and prints what the search box
// offers for TEXT: a line with the sizes of the suggestion tables, then
// one JSON line per suggestion (its visible text, score, the search text
// Enter would go to, and its parts). The FOLDERs are the root locations,
// weight 1 each; a typed folder's sub-folders and spelling suggestions are
// looked up at once.
#include "probe.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/index_folders.h"
#include "catalogue/item_assembler.h"
#include "catalogue/search.h"
#include "catalogue/item_loader.h"
#include "catalogue/item_snapshot.h"
#include "catalogue/location_cache.h"
#include "foundation/folder_listing.h"
#include "foundation/task_queue.h"
#include "metadata/property_key.h"
#include "platform/event.h"
#include "platform/process_lock.h"
#include "platform/user_folders.h"
#include "shell/search_suggestions.h"
#include "shell/suggestion_tables.h"
#include "ui/spell_check.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace index_probe {

// One run of the probe over a metadata database.
struct database_run {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::database db{index, context};

    // Opens the database FILE for `command` working on `folder`; false, with
    // a message, when the folder is missing or the database stays closed.
    bool open_over(te::folder_path folder, const char* command, const std::string& file)
    {
        if (folder.exists())
            return probe::open_database(db, file);
        std::fprintf(stderr, "tsv-probe %s: %s is not a folder\n", command, folder.c_str());
        return false;
    }
};

// The database thread of the probe: writes the index's pending rows each
// time the maintenance event is signalled (the indexer signals it after each
// folder) and runs the posted database tasks, until `done` is set; then
// writes what is left. Prints one line per commit with the rows written so
// far, flushed, so that a script that kills the probe knows what was
// committed before the kill.
class database_thread {
public:
    database_thread(te::app_context& context, te::database& db)
        : m_context(context), m_db(db), m_thread([this] { serve(); })
    {
    }
    ~database_thread()
    {
        m_done.set();
        m_thread.join();
        flush();
    }
    void post(std::function<void(te::database&)> task)
    {
        m_tasks.enqueue([this, task = std::move(task)] { task(m_db); });
    }

private:
    void serve()
    {
        platform::event* const events[] = {&m_done, &m_context.events.database_maintenance, &m_tasks.wake_event()};
        while (platform::wait_any(events) != 0) {
            m_tasks.run();
            flush();
        }
    }
    void flush()
    {
        m_tasks.run();
        const std::int32_t before = m_context.jobs.items_saved.load();
        m_db.flush_writes();
        if (m_context.jobs.items_saved.load() == before)
            return;
        std::printf("{\"committed\":%d}\n", m_context.jobs.items_saved.load());
        std::fflush(stdout);
    }

    te::app_context& m_context;
    te::database& m_db;
    platform::event m_done{platform::reset_mode::manual};
    platform::task_queue m_tasks;
    std::thread m_thread;
};

// Posts database tasks to the probe's database thread, and place lookups
// to the calling thread. Made before the database thread it posts to and
// attached to it, so that it outlives the tasks that thread still runs as
// it ends (a flag load posts to the user-interface queue from there).
class probe_async final : public te::async_strategy {
public:
    explicit probe_async(te::location_cache& places) : m_places(places) {}
    void attach(database_thread& db) { m_db = &db; }
    void queue_database(std::function<void(te::database&)> task) override { m_db->post(std::move(task)); }
    void queue_location(std::function<void(te::location_cache&)> task) override
    {
        const std::lock_guard hold(m_mutex);
        task(m_places);
    }
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_async(std::function<void()> task) override { task(); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override
    {
        m_db->post([done = std::move(done)](te::database& db) {
            te::item_flag_map flags;
            done(db.load_item_flags(flags));
        });
    }

private:
    database_thread* m_db = nullptr;
    te::location_cache& m_places;
    std::mutex m_mutex;
};

int index_usage()
{
    std::fprintf(stderr, "usage: tsv-probe index FOLDER --db FILE [--threads N]\n");
    return 2;
}

int run_index(std::span<char*> args)
{
    if ((args.size() != 3 && args.size() != 5) || std::strcmp(args[1], "--db") != 0)
        return index_usage();
    unsigned threads = 0;
    if (args.size() == 5) {
        if (std::strcmp(args[3], "--threads") != 0)
            return index_usage();
        threads = static_cast<unsigned>(std::max(1, std::atoi(args[4])));
    }
    const te::folder_path root(probe::absolute_path(args[0]));
    database_run run;
    if (!run.open_over(root, "index", args[2]))
        return 1;
    te::app_context& context = run.context;
    te::item_index_state& index = run.index;
    te::database& db = run.db;
    te::location_cache places;
    std::int32_t read = 0;
    {
        probe_async async(places);
        database_thread writer(context, db);
        async.attach(writer);
        te::item_loader loader(index, async, threads);
        te::index_folders folders;
        folders.included.insert(root);
        platform::process_lock lock(db.path().folder().str() + "/" + te::indexing_lock_name);
        read = loader.run_pass(folders, lock, te::indexing_lock_timeout_ms);
    }
    if (const std::string failure = db.write_failure(); !failure.empty())
        std::fprintf(stderr, "tsv-probe index: %s\n", failure.c_str());
    std::printf("{\"read\":%d,\"listed\":%zu,\"stored\":%lld,\"errors\":%d}\n", read, index.path_count(),
                static_cast<long long>(db.stored_rows()), db.errors());
    return db.errors() == 0 ? 0 : 1;
}

// The media files of `folder` as shown items: each with the properties of
// its stored row, as a query gives them, then its stored thumbnail.
std::vector<std::shared_ptr<te::file_item>> shown_files(te::folder_path folder, te::item_index_state& index,
                                                        te::database& db)
{
    te::item_set shown;
    for (const te::listed_file& file : te::list_folder_contents(folder, false).files) {
        const auto item = std::make_shared<te::file_item>(file);
        if (item->kind != te::file_kind::photo && item->kind != te::file_kind::video && item->kind != te::file_kind::audio)
            continue;
        if (auto stored = index.find_stored_row({item->name, item->modified, static_cast<std::int64_t>(item->size)})) {
            item->properties = std::move(stored->properties);
            item->signature = stored->signature;
        } else {
            item->signature = te::image_signature{};
        }
        shown.files.push_back(item);
    }
    for (const auto& found : db.load_thumbnails(shown)) {
        found.item->thumbnail = found.thumbnail;
        found.item->thumbnail_stamp = found.stamp;
    }
    return shown.files;
}

int run_refresh(std::span<char*> args)
{
    if (args.size() != 3 || std::strcmp(args[1], "--db") != 0) {
        std::fprintf(stderr, "usage: tsv-probe refresh FOLDER --db FILE\n");
        return 2;
    }
    const te::folder_path root(probe::absolute_path(args[0]));
    database_run run;
    if (!run.open_over(root, "refresh", args[2]))
        return 1;
    te::app_context& context = run.context;
    te::item_index_state& index = run.index;
    te::database& db = run.db;
    const auto items = shown_files(root, index, db);
    te::location_cache places;
    std::int32_t read = 0;
    std::int32_t made = 0;
    {
        probe_async async(places);
        database_thread writer(context, db);
        async.attach(writer);
        te::item_loader loader(index, async, 1);
        read = loader.refresh_files(te::snapshots_of(items), nullptr, 0);
        made = loader.load_thumbnails(te::snapshots_of(items), nullptr, 0, te::thumbnail_options{});
    }
    for (const auto& item : items) {
        std::printf("{\"name\":%s,\"last_scan\":%d,\"thumbnail\":[%u,%u],\"failed\":%s,\"flag\":%d}\n",
                    probe::json_quote(item->name.c_str()).c_str(),
                    item->properties.get_date(prop::last_scan, te::date_t()).to_seconds_since_2000(),
                    item->thumbnail.width(), item->thumbnail.height(), item->thumbnail_failed ? "true" : "false",
                    item->flag);
    }
    std::printf("{\"read\":%d,\"thumbnails\":%d,\"errors\":%d}\n", read, made, db.errors());
    return db.errors() == 0 ? 0 : 1;
}

int query_usage()
{
    std::fprintf(stderr, "usage: tsv-probe query --db FILE [--folder FOLDER]... [--sort ORDER] QUERY\n");
    return 2;
}

int run_query(std::span<char*> args)
{
    std::string file;
    te::index_folders folders;
    te::sort_order order = te::sort_order::standard;
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string option = args[i];
        if (option == "--db" && i + 1 < args.size()) {
            file = args[++i];
        } else if (option == "--folder" && i + 1 < args.size()) {
            folders.included.insert(te::folder_path(probe::absolute_path(args[++i])));
        } else if (option == "--sort" && i + 1 < args.size()) {
            order = static_cast<te::sort_order>(std::atoi(args[++i]) % 10);
        } else if (text.empty()) {
            text = option;
        } else {
            return query_usage();
        }
    }
    if (file.empty())
        return query_usage();
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index(context);
    te::database db(index, context);
    if (!probe::open_database(db, file))
        return 1;
    const te::search_t query = te::search_t::parse(text);
    te::query_inputs inputs;
    inputs.folders = &folders;
    te::item_flag_map flags;
    inputs.flags = &db.load_item_flags(flags);
    const te::item_set result = index.query_items(query, inputs).items;
    std::printf("{\"query\":%s,\"folders\":%zu,\"files\":%zu}\n", probe::json_quote(query.text()).c_str(),
                result.folders.size(), result.files.size());
    probe::print_groups(result, query, order);
    return 0;
}

int suggest_usage()
{
    std::fprintf(stderr, "usage: tsv-probe suggest --db FILE [--folder FOLDER]... TEXT\n");
    return 2;
}

std::string describe_parts(const te::text_parts& line)
{
    static const char* const kinds[] = {"key", "plain", "matched", "gap"};
    std::string out = "[";
    for (const te::text_part& part : line.parts) {
        const char* kind = part.kind >= 0 && part.kind <= 3 ? kinds[part.kind] : "other";
        out += (out.size() > 1 ? ",[\"" : "[\"") + std::string(kind) + "\"," + probe::json_quote(part.text) + "]";
    }
    return out + "]";
}

int run_suggest(std::span<char*> args)
{
    std::string file;
    te::index_folders folders;
    std::string text;
    bool text_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string option = args[i];
        if (option == "--db" && i + 1 < args.size())
            file = args[++i];
        else if (option == "--folder" && i + 1 < args.size())
            folders.included.insert(te::folder_path(probe::absolute_path(args[++i])));
        else if (!text_given) {
            text = option;
            text_given = true;
        } else
            return suggest_usage();
    }
    if (file.empty() || !text_given)
        return suggest_usage();
    database_run run;
    if (!probe::open_database(run.db, file))
        return 1;
    te::location_cache places;
    {
        probe_async async(places);
        database_thread writer(run.context, run.db);
        async.attach(writer);
        te::item_loader loader(run.index, async, 0);
        platform::process_lock lock(run.db.path().folder().str() + "/" + te::indexing_lock_name);
        (void)loader.run_pass(folders, lock, te::indexing_lock_timeout_ms);
    }
    te::folder_weights roots;
    for (const te::folder_path& folder : folders.included)
        ++roots[folder];
    const auto civil = te::date_t::now().to_civil();
    const te::suggestion_tables tables =
        te::make_suggestion_tables(roots, te::make_index_tables(run.index, civil ? civil->year : 0));
    std::printf("{\"values\":%zu,\"words\":%zu,\"folders\":%zu}\n", tables.index->values.size(),
                tables.index->words.size(), tables.folders.size());

    te::suggestion_extras extras;
    extras.home = platform::home_folder();
    std::vector<te::folder_path> sub_folders;
    if (const te::folder_path typed = te::typed_folder(text, extras.home); !typed.is_empty())
        for (const te::listed_folder& found : te::item_selector{typed}.list_folders(false))
            sub_folders.push_back(found.folder);
    extras.sub_folders = &sub_folders;
    te::spell_checker spelling;
    const std::vector<std::string> spellings = spelling.suggest(str::trim(text).str());
    extras.spellings = &spellings;
    for (const te::text_parts& line : te::suggest_searches(tables, text, extras).lines)
        std::printf("{\"text\":%s,\"score\":%d,\"query\":%s,\"parts\":%s}\n",
                    probe::json_quote(line.visible_text()).c_str(), line.score,
                    probe::json_quote(te::search_text_of(line)).c_str(), describe_parts(line).c_str());
    return 0;
}

const probe::registration index_reg{"index", "FOLDER --db FILE [--threads N]  index a folder into the metadata database", &run_index};
const probe::registration refresh_reg{"refresh", "FOLDER --db FILE  refresh a folder's files as shown items; load their thumbnails",
                                      &run_refresh};
const probe::registration suggest_reg{
    "suggest", "--db FILE [--folder FOLDER]... TEXT  what the search box offers for TEXT", &run_suggest};
const probe::registration query_reg{"query", "--db FILE [--folder FOLDER]... [--sort N] QUERY  answer a query from the database",
                                    &run_query};

}  // namespace index_probe

bool probe::open_database(te::database& db, const std::string& file)
{
    const te::file_path path(probe::absolute_path(file.c_str()));
    try {
        db.open(path.folder().is_empty() ? te::folder_path(".") : path.folder(), path.name().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tsv-probe: %s: %s\n", file.c_str(), error.what());
        return false;
    }
    if (const std::string notice = db.take_salvage_notice(); !notice.empty())
        std::fprintf(stderr, "tsv-probe: %s\n", notice.c_str());
    if (db.is_open())
        return true;
    if (db.open_failure().empty())
        std::fprintf(stderr, "tsv-probe: %s cannot be opened\n", file.c_str());
    else
        std::fprintf(stderr, "tsv-probe: %s\n", db.open_failure().c_str());
    return false;
}
