// tools/tsv-probe/navigate_command.cpp: `tsv-probe navigate FOLDER ['QUERY']
// [--db FILE] [--focus NAME] [--sort ORDER]` runs the browsing state's
// navigation headlessly: FOLDER is the indexed folder and the first search;
// QUERY, when given, is typed next as in the search box (relative to the
// folder: "**", "*.jpg", "..", or a new query, which without folders
// searches the indexed folder). The item flags are read on a database
// thread (from the metadata database FILE, its extension made ".db", whose
// rows fill the item index; none without --db), the query runs on a worker
// thread over the item index, and the result is applied on this thread,
// which plays the user-interface thread. Prints the groups with their items
// as JSON lines, then one line with the search, the focused item, the
// selection and the history. --focus NAME focuses that item of FOLDER once
// it is listed. A missing folder changes nothing, says so and exits with 1.
#include "probe.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/drawable_item.h"
#include "catalogue/item_index_state.h"
#include "catalogue/search.h"
#include "foundation/task_queue.h"
#include "media/av_player.h"
#include "platform/event.h"
#include "shell/database_tasks.h"
#include "shell/media_queues.h"
#include "shell/settings_values.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace navigate_probe {

// The shell as the probe plays it: counts the results shown, indexes FOLDER.
class probe_shell final : public te::null_state_strategy {
public:
    explicit probe_shell(te::folder_path indexed) { m_folders.included.insert(indexed); }
    void items_changed(const te::search_t&, bool) override { ++results_shown; }
    te::index_folders index_folders() override { return m_folders; }

    int results_shown = 0;

private:
    te::index_folders m_folders;
};

// A thread that runs `queue` until the run closes.
class queue_thread {
public:
    queue_thread(te::app_context& context, platform::task_queue& queue)
        : m_thread([&context, &queue] {
              platform::event* const events[] = {&context.events.exit, &queue.wake_event()};
              while (platform::wait_any(events) == 1)
                  queue.run();
          })
    {
    }
    ~queue_thread() { m_thread.join(); }

private:
    std::thread m_thread;
};

// Posts database work to the database queue, queries to the worker queue and
// results to the user-interface queue that main's loop serves.
class probe_async final : public te::async_strategy {
public:
    probe_async(te::app_context& context, te::database& db)
        : database_queue(context.closing_token()), ui_queue(context.closing_token()),
          async_queue(context.closing_token()), m_tasks(db, database_queue, ui_queue, async_queue)
    {
    }
    void queue_database(std::function<void(te::database&)> task) override { m_tasks.post(std::move(task)); }
    void queue_location(std::function<void(te::location_cache&)>) override {}
    void queue_ui(std::function<void()> task) override { ui_queue.enqueue(task); }
    void queue_async(std::function<void()> task) override { async_queue.enqueue(task); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override
    {
        m_tasks.load_item_flags(std::move(done));
    }

    platform::task_queue database_queue;
    platform::task_queue ui_queue;
    platform::task_queue async_queue;

private:
    te::database_tasks m_tasks;
};

struct options {
    std::string folder;
    std::string query;
    std::string db_file;
    std::string focus;
    te::sort_order order = te::sort_order::standard;
};

int usage()
{
    std::fprintf(stderr, "usage: tsv-probe navigate FOLDER ['QUERY'] [--db FILE] [--focus NAME] [--sort ORDER]\n");
    return 2;
}

std::optional<options> parse(std::span<char*> args)
{
    options out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--db" && has_value)
            out.db_file = args[++i];
        else if (arg == "--focus" && has_value)
            out.focus = args[++i];
        else if (arg == "--sort" && has_value)
            out.order = static_cast<te::sort_order>(std::atoi(args[++i]) % 10);
        else if (out.folder.empty())
            out.folder = arg;
        else if (out.query.empty())
            out.query = arg;
        else
            return std::nullopt;
    }
    if (out.folder.empty())
        return std::nullopt;
    return out;
}


// Serves the user-interface queue until `shell` saw `wanted` results.
void serve_until_shown(te::app_context& context, probe_async& async, const probe_shell& shell, int wanted)
{
    platform::event* const events[] = {&context.events.exit, &async.ui_queue.wake_event()};
    while (shell.results_shown < wanted && platform::wait_any(events) == 1)
        async.ui_queue.run();
}

std::string names_of(const std::vector<std::shared_ptr<te::drawable_item>>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ",") + probe::json_quote(item->name.c_str());
    return "[" + out + "]";
}

int run(std::span<char*> args)
{
    const std::optional<options> wanted = parse(args);
    if (!wanted)
        return usage();
    const te::folder_path folder(probe::absolute_path(wanted->folder.c_str()));
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index(context);
    te::database db(index, context);
    if (!wanted->db_file.empty() && !probe::open_database(db, wanted->db_file))
        return 1;
    context.events.database_ready.set();

    te::settings values;
    probe_shell shell(folder);
    probe_async async(context, db);
    te::null_player player;
    te::av_clock clock;
    te::null_media_queues queues;
    te::view_state state(context, values, shell, async, player, clock, queues, index, /*seed=*/1);
    te::navigation_state& navigation = state.navigation();
    const te::selection_state& listing = state.selection();
    state.selection().set_order(wanted->order, navigation.search());
    int code = 0;
    {
        const queue_thread database_thread(context, async.database_queue);
        const queue_thread worker(context, async.async_queue);
        te::search_t first;
        first.selectors.push_back(te::item_selector{folder});
        const bool moved = wanted->focus.empty() ? navigation.navigate(first)
                                                 : navigation.open_path(te::file_path(folder, wanted->focus));
        if (!moved) {
            std::fprintf(stderr, "tsv-probe navigate: %s is missing or not a folder; nothing changed\n",
                         wanted->folder.c_str());
            code = 1;
        } else {
            serve_until_shown(context, async, shell, 1);
            if (!wanted->query.empty()) {
                const te::search_t typed = navigation.search().parse_relative(wanted->query);
                if (!navigation.navigate(typed)) {
                    std::fprintf(stderr, "tsv-probe navigate: a folder of %s is missing; nothing changed\n",
                                 wanted->query.c_str());
                    code = 1;
                } else {
                    serve_until_shown(context, async, shell, 2);
                }
            }
        }
        context.begin_closing();
        context.events.exit.set();
    }
    probe::print_group_list(listing.groups());
    std::printf("{\"search\":%s,\"focus\":%s,\"selected\":%s,\"history\":%zu,\"pending_focus\":%s}\n",
                probe::json_quote(navigation.search().text()).c_str(),
                listing.focus() ? probe::json_quote(listing.focus()->name.c_str()).c_str() : "null",
                names_of(listing.selected().items()).c_str(), navigation.history().entries().size(),
                probe::json_quote(navigation.pending_focus_name()).c_str());
    return code;
}

const probe::registration reg{
    "navigate", "FOLDER ['QUERY'] [--db FILE] [--focus NAME] [--sort ORDER]  navigate the browsing state headlessly",
    &run};

}  // namespace navigate_probe
