// tools/tsv-probe/command_state.h: a threadless browsing state with the
// frame's and the items view's commands registered and the items view
// active, for the probe commands that ask the command table what it would
// show or allow.
#pragma once

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/item_index_state.h"
#include "catalogue/location_cache.h"
#include "commands/app_commands.h"
#include "commands/command_registration.h"
#include "foundation/app_context.h"
#include "media/av_player.h"
#include "shell/media_queues.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "views/view_base.h"

#include <memory>

namespace probe {

// Members in the order they are made; the state and the commands refer to
// the ones above them.
struct command_state {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::database db{index, context};
    te::location_cache places;
    te::direct_async_strategy async{db, places};
    te::settings values;
    te::null_state_strategy shell;
    te::null_player player;
    te::av_clock clock;
    te::null_media_queues queues;
    te::view_state state{context, values, shell, async, player, clock, queues, index, /*seed=*/1};
    te::app_commands commands{state};
    te::null_view items{state};

    command_state()
    {
        te::register_frame_commands(commands);
        te::register_view_commands('I', items);
        commands.set_active_view(&items);
    }
};

}  // namespace probe
