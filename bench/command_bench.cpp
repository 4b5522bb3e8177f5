// bench/command_bench.cpp: the state pass that runs after every batch of
// events: the enabled and checked states of the four toolbars' buttons and
// of every item of the main menu, with 100,000 photos selected. The
// commands bound answer with the shared enabled queries their commands use;
// the peer, measured in the same run, answers the same queries by walking
// the selection with the item set's own checks for every query. Neither
// touches the file system but the one stat of revert's query.
#include "catalogue/item_set.h"
#include "commands/app_commands.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/menu_layout.h"
#include "render/command_ids.h"
#include "tests/browsing/browsing_fixture.h"
#include "views/view_base.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace id = te::command_id;

constexpr int selected_count = 100000;

// The buttons of the browse, folder, media and view toolbars.
const int toolbar_ids[] = {
    id::browse_back, id::browse_forward, id::show_nav_bar, id::upgrade, id::test_menu,
    id::browse_parent, id::previous_folder, id::next_folder, id::main_menu,
    id::previous_item, id::next_item, id::open_menu, id::edit, id::rotate_anticlockwise, id::rotate_clockwise,
    id::tag_menu, id::tools_menu, id::play, id::repeat_toggle, id::volume, id::full_screen, id::scale_up,
    id::show_thumbnails,
    id::new_folder, id::item_count_menu, id::sort_menu, id::toggle_layout_scale,
};

enum class query { files, files_or_folders, photos, modifiable, images, focus, folder_view, revert };

struct bound_query {
    int id;
    query kind;
};

// The ids whose commands answer with a shared query, and revert's.
const bound_query bound[] = {
    {id::email, query::files}, {id::flag_action, query::files}, {id::flag_delete, query::files},
    {id::open_with, query::files},
    {id::copy_to_folder, query::files_or_folders}, {id::move_to_folder, query::files_or_folders},
    {id::copy, query::files_or_folders}, {id::cut, query::files_or_folders},
    {id::file_properties, query::files_or_folders}, {id::rename, query::files_or_folders},
    {id::combine, query::photos}, {id::convert, query::photos}, {id::print, query::photos}, {id::resize, query::photos},
    {id::adjust_date, query::modifiable}, {id::batch_edit, query::modifiable}, {id::locate, query::modifiable},
    {id::tag, query::modifiable}, {id::rate_1, query::modifiable}, {id::rate_2, query::modifiable},
    {id::rate_3, query::modifiable}, {id::rate_4, query::modifiable}, {id::rate_5, query::modifiable},
    {id::remove_rating, query::modifiable},
    {id::rotate_anticlockwise, query::images}, {id::rotate_clockwise, query::images},
    {id::containing_folder, query::focus}, {id::related, query::focus},
    {id::new_folder, query::folder_view}, {id::show_flatten, query::folder_view},
    {id::revert, query::revert},
};

// A command answering `kind` over the state, by the shared queries (or,
// with `walk`, by the item set's checks over the whole selection).
class query_command final : public te::command_i {
public:
    query_command(query kind, bool walk) : m_kind(kind), m_walk(walk) {}
    void invoke(te::view_state&) override {}
    bool enabled(const te::view_state& state) const override
    {
        return m_walk ? walked(state) : shared(state);
    }

private:
    bool shared(const te::view_state& state) const
    {
        switch (m_kind) {
        case query::files: return te::enabled_for_files(state);
        case query::files_or_folders: return te::enabled_for_files_or_folders(state);
        case query::photos: return te::enabled_for_photos(state);
        case query::modifiable: return te::enabled_for_modifiable(state);
        case query::images: return te::enabled_for_modifiable_images(state);
        case query::focus: return te::enabled_for_focus(state);
        case query::folder_view: return te::enabled_for_folder_view(state);
        case query::revert: return backup_exists(state);
        }
        return false;
    }
    bool walked(const te::view_state& state) const
    {
        const te::item_set& selected = state.selection().selected();
        const bool any = !selected.folders.empty() || !selected.files.empty();
        switch (m_kind) {
        case query::files: return any && selected.can_process("", te::accept_all, false);
        case query::files_or_folders: return any && selected.can_process("", te::accept_all, true);
        case query::photos: return any && selected.can_process("", te::accept_photos, false);
        case query::modifiable: return any && selected.can_modify(false);
        case query::images: return selected.can_modify_images().ok();
        default: return shared(state);
        }
    }
    // Revert's one stat: the focus photo's backup beside it.
    static bool backup_exists(const te::view_state& state)
    {
        const auto& focus = state.selection().focus();
        std::error_code error;
        return focus && std::filesystem::exists("/tmp/tsv-command-bench/.original." + std::string(focus->name.c_str()),
                                                error);
    }

    query m_kind;
    bool m_walk;
};

struct scene {
    browsing_test::browsing world;
    te::null_view items{world.state};
    te::app_commands commands{world.state};
    te::menu_entry main_menu;

    explicit scene(bool walk)
    {
        te::item_set listed;
        std::vector<std::shared_ptr<te::drawable_item>> all;
        for (int i = 0; i < selected_count; ++i) {
            auto file = browsing_test::make_file("IMG_" + std::to_string(i) + ".jpg");
            all.push_back(file);
            listed.files.push_back(std::move(file));
        }
        world.state.selection().show(listed, te::search_t{});
        world.state.selection().select_items(all, /*extend=*/false);
        for (const bound_query& entry : bound)
            items.add_command(entry.id, std::make_shared<query_command>(entry.kind, walk));
        commands.set_active_view(&items);
        te::taken_mnemonics taken;
        main_menu = te::build_menu(100, taken);
    }

    // One state pass: the toolbars' buttons, then the main menu.
    int pass()
    {
        int enabled = 0;
        for (const int button : toolbar_ids)
            enabled += commands.enabled(button) + commands.checked(button);
        te::update_menu_state(main_menu, commands);
        return enabled;
    }
};

void run(benchmark::State& state, bool walk)
{
    scene s(walk);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.pass());
}

void BM_StatePass(benchmark::State& state)
{
    run(state, /*walk=*/false);
}

void BM_StatePassWalkingTheSelectionPerQuery(benchmark::State& state)
{
    run(state, /*walk=*/true);
}

BENCHMARK(BM_StatePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatePassWalkingTheSelectionPerQuery)->Unit(benchmark::kMicrosecond);

}  // namespace
