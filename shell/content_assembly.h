// shell/content_assembly.h: the parts of the main window's content made in
// order and joined to each other; frame_content (shell/frame_content.h)
// owns one and hands its parts out. Each role is given, when it is made,
// only the parts it uses:
//  - reactions: how the content follows the browsing state
//    (shell/frame_reactions.h);
//  - thumbnails: the grid's thumbnail requests (shell/frame_thumbnails.h);
//  - views: the grid, the viewer, the editor, the pages and which one shows
//    (shell/frame_views.h);
//  - chrome: the window's layout, toolbars, title, media panel and screen
//    saver kept up to date (shell/frame_chrome.h);
//  - navigation: the navigation panel and its strip (shell/frame_navigation.h);
//  - keys: the keys the window hands on (shell/frame_keys.h);
//  - delegate: the answers to what the window asks
//    (shell/content_delegate.h).
// The roles call each other one way only: the delegate answers the window
// (and the settings page as it is left) and no role calls it; the chrome
// calls no other role; the views lay the window out through the function
// the reactions hand them. Members are made in the order listed
// and destroyed in reverse; the run's workers stop first (the destructor),
// so none outlives what it reads.
// User-interface thread only, except reactions().request_indexing.
#pragma once

#include "foundation/no_copy.h"
#include "shell/command_slot.h"
#include "shell/content_delegate.h"
#include "shell/frame_chrome.h"
#include "shell/frame_content.h"
#include "shell/frame_keys.h"
#include "shell/frame_navigation.h"
#include "shell/frame_reactions.h"
#include "shell/frame_thumbnails.h"
#include "shell/frame_views.h"
#include "shell/run_services.h"
#include "shell/state_items_source.h"
#include "shell/view_state.h"
#include "views/items_metrics.h"

#include <cstdint>
#include <memory>

class QObject;

namespace te {

class app_frame;
class release_wait_i;
class search_auto_complete;
class search_places_i;
class state_items_actions;

class content_assembly final : public no_copy {
public:
    // The browsing state (its randomness seeded with `seed`), the services,
    // the views and the roles; no thread runs and nothing is shown until a
    // frame is attached. Everything in `with` outlives the object.
    content_assembly(frame_content::parts with, std::uint32_t seed);
    // Stops the run's workers before any member goes.
    ~content_assembly();

    // Shows the content in `frame` (which must outlive its attachment).
    void attach(app_frame& frame);
    // The commands that keys and menus reach (null: none).
    void set_commands(window_commands_i* commands) { m_commands.set(commands); }

    content_delegate& delegate() { return m_delegate; }
    frame_reactions& reactions() { return m_reactions; }
    frame_thumbnails& thumbnails() { return m_thumbnails; }
    run_services& run() { return m_run; }
    view_state& state() { return m_state; }
    frame_views& views() { return m_views; }
    const frame_views& views() const { return m_views; }
    const frame_navigation& navigation() const { return m_navigation; }
    const state_items_source& source() const { return m_source; }

private:
    // The settings page's requests: the shown search reopened and the
    // cloud accounts listed when it is left; an indexing pass.
    frame_views::page_requests page_requests();

    app_context& m_context;
    settings& m_values;
    command_slot m_commands;
    frame_reactions m_reactions;  // before the state, which tells it
    run_services m_run;           // before the state, which uses its index, clock and player
    frame_thumbnails m_thumbnails;  // before the grid, which asks it
    view_state m_state;
    font_items_metrics m_metrics;
    state_items_source m_source;  // what the grid reads of the state
    frame_views m_views;
    frame_chrome m_chrome;
    frame_navigation m_navigation;
    frame_keys m_keys;
    std::unique_ptr<search_places_i> m_places;
    std::shared_ptr<search_auto_complete> m_suggestions;
    content_delegate m_delegate;
    std::unique_ptr<state_items_actions> m_actions;  // made by attach
    std::unique_ptr<QObject> m_input;                // made by attach: notes input in the render window
    std::unique_ptr<release_wait_i> m_release_wait;  // made by attach
};

}  // namespace te
