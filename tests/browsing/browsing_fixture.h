// tests/browsing/browsing_fixture.h: a browsing state with a recording shell
// and staged work posting: flag reads, worker tasks and user-interface tasks
// wait in queues until the test runs them, in any order it likes, so the
// stages of a load and races between loads are played out one step at a
// time on the test's thread.
#pragma once

#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "media/audio_output.h"
#include "media/av_clock.h"
#include "media/av_player.h"
#include "render/media_canvas.h"
#include "shell/media_queues.h"
#include "shell/settings_values.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace browsing_test {

// Counts what the browsing state tells the shell.
class recording_state final : public te::null_state_strategy {
public:
    bool prompt_unsaved_changes(const te::search_t&) override { return refuse_to_leave; }
    void focus_changed() override { ++focus_changes; }
    void view_changed(int mode) override { views.push_back(mode); }
    void items_changed(const te::search_t& shown, bool reset) override
    {
        items_shown.push_back(shown.text());
        resets.push_back(reset);
    }
    void selection_changed() override { ++selection_changes; }
    void display_changed(bool shown_item_changed, bool elements_changed) override
    {
        display_changes.emplace_back(shown_item_changed, elements_changed);
    }
    te::index_folders index_folders() override { return indexed; }
    te::folder_weights root_folders() const override { return roots; }
    int navigation_section() const override { return section; }
    void show_navigation_section(int shown) override { sections.push_back(section = shown); }
    void beep() override { ++beeps; }

    bool refuse_to_leave = false;
    int section = 1;            // the navigation panel's section
    std::vector<int> sections;  // the sections shown, in order
    te::index_folders indexed;
    te::folder_weights roots;  // the navigation panel's root locations
    int focus_changes = 0;
    int beeps = 0;
    int selection_changes = 0;
    std::vector<int> views;
    std::vector<std::pair<bool, bool>> display_changes;  // (shown item, elements) per report
    std::vector<std::string> items_shown;  // the searches' texts, in order
    std::vector<bool> resets;
};

// Keeps every posted task until the test runs it.
class staged_async final : public te::async_strategy {
public:
    void queue_database(std::function<void(te::database&)> task) override
    {
        ++database_tasks;
        database_work.push_back(std::move(task));
    }
    // Kept for the test to run on a place table of its own (run_all leaves them).
    void queue_location(std::function<void(te::location_cache&)> task) override
    {
        location_work.push_back(std::move(task));
    }
    // The locations thread's part: runs each waiting task on `places`, in
    // posting order.
    void run_locations(te::location_cache& places)
    {
        while (!location_work.empty()) {
            auto task = std::move(location_work.front());
            location_work.pop_front();
            task(places);
        }
    }
    void queue_ui(std::function<void()> task) override { ui.push_back(std::move(task)); }
    void queue_async(std::function<void()> task) override { workers.push_back(std::move(task)); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override { flag_reads.push_back(std::move(done)); }

    // The database thread's part: answers every waiting flag read with
    // `flags`, handing each answer to the user-interface queue.
    void answer_flag_reads(const te::item_flag_map& flags = {})
    {
        for (auto& done : flag_reads)
            ui.push_back([done = std::move(done), flags] { done(flags); });
        flag_reads.clear();
    }

    // The database thread's part for the other tasks: runs each waiting
    // one on `db`, in posting order.
    void run_database(te::database& db)
    {
        while (!database_work.empty()) {
            auto task = std::move(database_work.front());
            database_work.pop_front();
            task(db);
        }
    }

    // Runs the worker task at `index` (tasks may run in any order).
    void run_worker(std::size_t index)
    {
        auto task = std::move(workers.at(index));
        workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(index));
        task();
    }

    // Runs the user-interface tasks, also those they post, until none wait.
    void run_ui()
    {
        while (!ui.empty()) {
            auto task = std::move(ui.front());
            ui.pop_front();
            task();
        }
    }

    // Every stage of every load, in posting order.
    void run_all()
    {
        while (!flag_reads.empty() || !workers.empty() || !ui.empty()) {
            answer_flag_reads();
            run_ui();
            while (!workers.empty())
                run_worker(0);
            run_ui();
        }
    }

    int database_tasks = 0;
    std::deque<std::function<void(te::database&)>> database_work;
    std::deque<std::function<void(te::location_cache&)>> location_work;
    std::vector<std::function<void(te::item_flag_map)>> flag_reads;
    std::deque<std::function<void()>> workers;
    std::deque<std::function<void()>> ui;
};

// Keeps the player commands and the preview requests until the test runs
// them: the commands on a real player that plays into a fake device, the
// requests with one decoder slot, as the preview thread keeps it.
class staged_media final : public te::media_queues_i {
public:
    void queue_player(te::av_player::command command) override { commands.push_back(std::move(command)); }
    void queue_media_preview(te::latest_preview::request request) override { previews.push_back(std::move(request)); }

    // Runs the waiting player commands on `player`, in order.
    void run_commands(te::av_player& player)
    {
        while (!commands.empty()) {
            auto command = std::move(commands.front());
            commands.pop_front();
            command(player);
        }
    }
    // Runs the waiting preview requests in order.
    void run_previews()
    {
        while (!previews.empty()) {
            auto request = std::move(previews.front());
            previews.pop_front();
            request(slot);
        }
    }

    std::deque<te::av_player::command> commands;
    std::deque<te::latest_preview::request> previews;
    te::latest_preview::decoder_slot slot;
};

// A browsing state over the fakes above, seeded with 1. Its clock runs on
// the hand-moved `now`.
struct browsing {
    double now = 1000.0;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings options;
    te::null_player player;
    recording_state shell;
    staged_async async;
    te::av_clock clock{[this] { return now; }};
    staged_media queues;
    te::item_index_state index{context};
    te::view_state state{context, options, shell, async, player, clock, queues, index, 1};
};

// A browsing state over a real player that plays into the fake device; its
// clock runs on the hand-moved `now`.
struct playing_state {
    double now = 1000.0;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings options;
    recording_state shell;
    staged_async async;
    te::av_clock clock{[this] { return now; }};
    staged_media queues;
    te::item_index_state index{context};
    te::app_context player_context{std::make_unique<platform::null_secret_backend>()};
    te::fake_audio_output device;
    te::av_player player{player_context, clock, [] {}, device};
    te::view_state state{context, options, shell, async, player, clock, queues, index, 1};

    // `seconds` pass: the device plays as much sound when it is open.
    void move_on(double seconds)
    {
        now += seconds;
        if (device.is_open())
            device.play(static_cast<std::size_t>(seconds * device.rate()) * 4);
    }

    // Shows `files` in the items view and selects the first: the player is
    // asked to open it. With `opened`, the player runs the open and what it
    // posts back reaches the state.
    void show(const std::vector<std::shared_ptr<te::file_item>>& files, bool opened = true)
    {
        te::item_set listed;
        listed.files = files;
        state.selection().show(listed, te::search_t{});
        state.navigation().show_view(te::view_mode::items);
        state.selection().select(listed.files.front(), false, false);
        if (!opened)
            return;
        queues.run_commands(player);
        async.run_ui();
    }

    // One pass of each of the player's threads: reading, pictures, sound.
    void player_passes()
    {
        player.read_pass();
        player.video_pass();
        player.audio_pass();
    }

    // `seconds` pass and the display shows one frame: the player's passes,
    // an animation tick at 60 Hz and the shown picture drawn at `size`.
    void play_frame(double seconds, render::media_canvas& sink, pix::sizei size)
    {
        move_on(seconds);
        player_passes();
        state.playback().animation_tick(60);
        state.playback().update_video_frame(sink, size);
    }
};

// A file item of `name` in `folder` (its kind from the name).
inline std::shared_ptr<te::file_item> make_file(const std::string& name, const std::string& folder = "/pictures")
{
    te::listed_file listed;
    listed.path = te::file_path(te::folder_path(folder), name);
    return std::make_shared<te::file_item>(listed);
}

}  // namespace browsing_test
