// shell/frame_context.h: what the roles of the main window's content share.
// frame_content owns one; each role holds a reference to it and reaches the
// others through it:
//  - reactions: the browsing state's listener (shell/frame_reactions.h);
//  - thumbnails: the grid's thumbnail requests (shell/frame_thumbnails.h);
//  - views: the grid, the viewer, the editor, the pages and which one shows
//    (shell/frame_views.h);
//  - navigation: the navigation panel and its strip (shell/frame_navigation.h);
//  - hooks: what the window asks, and the window's toolbars, titles, layout
//    and screen saver brought up to date (shell/frame_content_hooks.h);
//  - keys: the keys the window hands on (shell/frame_keys.h).
// Members are made in the order listed and destroyed in reverse; the run's
// workers stop first (the destructor), so none outlives what it reads.
// User-interface thread only, except reactions.request_indexing.
#pragma once

#include "foundation/no_copy.h"
#include "shell/frame_content.h"
#include "shell/frame_content_hooks.h"
#include "shell/frame_keys.h"
#include "shell/frame_navigation.h"
#include "shell/frame_reactions.h"
#include "shell/frame_thumbnails.h"
#include "shell/frame_views.h"
#include "shell/run_services.h"
#include "shell/view_state.h"
#include "views/items_metrics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;

namespace te {

class app_frame;
class items_source_i;
class release_wait_i;
class search_auto_complete;
class search_places_i;
class state_items_actions;
class window_commands_i;

struct frame_context final : public no_copy {
    // The browsing state (its randomness seeded with `seed`), the services,
    // the views and the roles; no thread runs and nothing is shown until a
    // frame is attached. Everything in `with` outlives the object.
    frame_context(frame_content::parts with, std::uint32_t seed);
    // Stops the run's workers before any member goes.
    ~frame_context();

    // Shows the content in `frame` (which must outlive its attachment).
    void attach(app_frame& frame);

    app_context& context;
    settings& values;
    const platform::removable_volumes_i& volumes;
    frame_reactions reactions;    // before the state, which tells it
    frame_thumbnails thumbnails;  // before the grid, which asks it
    run_services run;             // before the state, which uses its index, clock and player
    view_state state;
    font_items_metrics metrics;
    std::string missing;  // a shown folder that no longer exists, else empty
    std::unique_ptr<items_source_i> source;  // what the grid reads of the state
    frame_views views;
    frame_navigation navigation;
    frame_content_hooks hooks;
    frame_keys keys;
    std::unique_ptr<search_places_i> places;
    std::shared_ptr<search_auto_complete> suggestions;
    std::unique_ptr<state_items_actions> actions;     // made by attach
    std::unique_ptr<QObject> input;                  // made by attach: notes input in the render window
    std::unique_ptr<release_wait_i> release_wait;   // made by attach
    app_frame* frame = nullptr;
    window_commands_i* commands = nullptr;
    // Says `text` to the user in the window; attach makes it the program's
    // message box over the frame, run from the window's queue. Empty
    // before: the text is only logged.
    std::function<void(const std::string& text)> notice;
};

}  // namespace te
