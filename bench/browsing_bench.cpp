// bench/browsing_bench.cpp: the browsing state over a folder of 5,000
// photos: a navigation (listing, query, grouping, applying the result), a
// reload that hands every listed object back, and a Shift-click range over
// the whole list. The peer lists the same folder and sorts the names as
// people count them (`ls -1v`), the least any browser of the folder does.
// The stages of a load run at once on the calling thread. The folder is
// made once under $TMPDIR.
#include "catalogue/async_strategy.h"
#include "catalogue/item_index_state.h"
#include "catalogue/search.h"
#include "media/av_player.h"
#include "platform/file_system.h"
#include "shell/settings_values.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int photo_count = 5'000;

const std::string& sample_folder()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string made = std::string(tmp ? tmp : "/tmp") + "/tessavorin-browsing-bench";
        (void)platform::create_folder(made);
        for (int i = 0; i < photo_count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/IMG_%d.JPG", i);
            if (!platform::file_exists(made + name))
                (void)platform::write_file_atomic(made + name, "jpeg", 4);
        }
        return made;
    }();
    return path;
}

// Runs every stage of a load at once, on the calling thread.
class immediate_async final : public te::async_strategy {
public:
    void queue_database(std::function<void(te::database&)>) override {}
    void queue_location(std::function<void(te::location_cache&)>) override {}
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_async(std::function<void()> task) override { task(); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override { done({}); }
};

struct browsing {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings options;
    te::null_player player;
    te::null_state_strategy shell;
    immediate_async async;
    te::av_clock clock;
    te::item_index_state index{context};
    te::view_state state{context, options, shell, async, player, clock, index, 1};

    te::search_t folder() const
    {
        te::search_t made;
        made.selectors.push_back(te::item_selector{te::folder_path(sample_folder())});
        return made;
    }
};

void navigate_5000(benchmark::State& state)
{
    (void)sample_folder();  // made before the clock runs
    for (auto _ : state) {
        browsing b;
        if (!b.state.navigation().navigate(b.folder()) || b.state.selection().items().files.size() != photo_count)
            state.SkipWithError("the folder did not load");
    }
}
BENCHMARK(navigate_5000)->Unit(benchmark::kMillisecond);

void reload_5000(benchmark::State& state)
{
    browsing b;
    (void)b.state.navigation().navigate(b.folder());
    for (auto _ : state)
        b.state.navigation().reopen();
}
BENCHMARK(reload_5000)->Unit(benchmark::kMillisecond);

void shift_click_range_5000(benchmark::State& state)
{
    browsing b;
    (void)b.state.navigation().navigate(b.folder());
    const auto first = b.state.selection().groups().front()->items.front();
    const auto last = b.state.selection().groups().back()->items.back();
    for (auto _ : state) {
        b.state.selection().select(first, /*toggle=*/false, /*extend=*/false);
        b.state.selection().select(last, /*toggle=*/false, /*extend=*/true);
    }
    if (b.state.selection().selected().files.size() != photo_count)
        state.SkipWithError("the range is not the whole list");
}
BENCHMARK(shift_click_range_5000)->Unit(benchmark::kMillisecond);

void peer_ls_natural_sort_5000(benchmark::State& state)
{
    const std::string folder = sample_folder();
    for (auto _ : state) {
        const auto listed = test_support::run_program({"ls", "-1v", folder});
        if (listed.status != 0)
            state.SkipWithError("ls failed");
    }
}
BENCHMARK(peer_ls_natural_sort_5000)->Unit(benchmark::kMillisecond);

}  // namespace
