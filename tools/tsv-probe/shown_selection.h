// tools/tsv-probe/shown_selection.h: a browsing state without threads whose
// list and selection are the files named on the command line, for the probe
// commands that print what the display or a view makes of a selection.
#pragma once

#include "probe.h"

#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "catalogue/load_item_thumbnail.h"
#include "foundation/app_context.h"
#include "media/av_player.h"
#include "media/codecs.h"
#include "platform/secret_store.h"
#include "shell/media_queues.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

#include <cstdio>
#include <memory>
#include <span>

namespace probe {

// Runs user-interface tasks at once, drops the rest.
class ui_only_async final : public te::async_strategy {
public:
    void queue_database(std::function<void(te::database&)>) override {}
    void queue_location(std::function<void(te::location_cache&)>) override {}
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_async(std::function<void()>) override {}
    void load_item_flags(std::function<void(te::item_flag_map)>) override {}
};

// Counts the player commands and drops them.
class counting_queues final : public te::media_queues_i {
public:
    void queue_player(te::av_player::command) override { ++commands; }
    void queue_media_preview(te::latest_preview::request) override {}
    int commands = 0;
};

struct shown_selection {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings values;
    te::null_state_strategy shell;
    ui_only_async async;
    te::null_player player;
    te::av_clock clock;
    counting_queues queues;
    te::item_index_state index{context};
    te::view_state state{context, values, shell, async, player, clock, queues, index, /*seed=*/1};

    // Loads each of `paths` with its thumbnail, then lists and selects them
    // all. False, said on stderr under `command`, when one cannot be read.
    bool select(std::span<char*> paths, const char* command)
    {
        pix::codecs reader(context.closing_token());
        te::item_set listed;
        for (char* path : paths) {
            auto item = te::load_item_thumbnail(te::file_path(absolute_path(path)), index, reader);
            if (!item) {
                std::fprintf(stderr, "tsv-probe %s: cannot read the attributes of %s\n", command, path);
                return false;
            }
            item->add_to(listed);
        }
        state.selection().show(listed, te::search_t{});
        state.selection().select_items(listed.items(), /*extend=*/false);
        return true;
    }
};

}  // namespace probe
