// shell/view_state.h: the browsing state, the one state every view and
// command works on, made of parts that each keep their own invariants:
//  - selection(): what is listed, grouped and summarised, and what of it
//    is selected and focused (shell/selection_state.h);
//  - navigation(): the current search, the shown view, the history and
//    the loads in flight (shell/navigation_state.h);
//  - media(): the media display, playback and the slideshow
//    (shell/media_display.h), and playback(): what is done with them over
//    time (shell/media_playback.h);
//  - fades(): the fades and the zoom inset the views draw
//    (shell/view_fades.h);
//  - window(): full screen, a disabled main window, idle time
//    (shell/window_status.h);
//  - recents(): the recent folders, programs, tags and places
//    (shell/recent_state.h);
//  - spelling(): the run's spelling dictionary, which the text fields of
//    the edit panel, the settings page and the dialogs and the search
//    suggestions check words with (ui/spell_check.h);
// and the item index. A command or view takes the parts it uses; the few
// questions that span parts are answered here. The main frame owns exactly
// one for the whole run.
//
// Threads: user-interface thread, except what navigation_state says of its
// loads. The frame destroys the state only after every worker thread has
// been joined.
#pragma once

#include "catalogue/browse_actions.h"
#include "foundation/no_copy.h"
#include "shell/media_display.h"
#include "shell/media_playback.h"
#include "shell/navigation_state.h"
#include "shell/recent_state.h"
#include "shell/selection_state.h"
#include "shell/view_fades.h"
#include "shell/window_status.h"
#include "ui/spell_check.h"
#include "views/view_host.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace te {
class av_clock;
}
namespace te {
class av_player_i;
}

namespace te {

class app_context;
class async_strategy;
class drawable_item;
class file_path;
class item_index_state;
class media_queues_i;
class settings;
class state_strategy;
struct search_t;

class view_state final : public no_copy, public view_host_i {
public:
    static constexpr std::int32_t controls_idle_ticks = media_playback::controls_idle_ticks;

    // A state for the run `context` that reacts through `state`, posts work
    // through `async`, plays through `player` on `clock` (its commands and
    // the previews go through `queues`), lists from `index`
    // and reads "ShowRotated" and "Hidden" from `options`; all must outlive
    // it; its groups keep their display modes in the settings' section
    // modes. Its fades' paces and its zoom inset's step factor are drawn from a
    // generator seeded with `seed` (view_fades says the order), which also
    // serves random(). Fades jump while the run does not animate.
    view_state(app_context& context, settings& options, state_strategy& state, async_strategy& async,
               av_player_i& player, av_clock& clock, media_queues_i& queues, item_index_state& index,
               std::uint32_t seed);
    // Empties the display and the list (focus and anchor with it).
    ~view_state() override;

    // ---- The parts.

    selection_state& selection() { return m_selection; }
    const selection_state& selection() const { return m_selection; }
    navigation_state& navigation() { return m_navigation; }
    const navigation_state& navigation() const { return m_navigation; }
    media_display& media() { return m_media; }
    const media_display& media() const { return m_media; }
    media_playback& playback() { return m_playback; }
    const media_playback& playback() const { return m_playback; }
    view_fades& fades() { return m_fades; }
    const view_fades& fades() const { return m_fades; }
    window_status& window() { return m_window; }
    const window_status& window() const { return m_window; }
    // The run this state belongs to.
    app_context& context() { return m_context; }
    recent_lists& recents() { return m_recents; }
    const recent_lists& recents() const { return m_recents; }
    // The run's spelling dictionary, loaded on its first request (its own
    // lock: any thread).
    spell_checker& spelling() { return m_spelling; }
    // The run's item index (its own lock).
    item_index_state& index() { return m_index; }
    // What items and group headers ask of this state.
    browse_actions_i& actions() { return m_actions; }
    // How this state tells the shell what changed.
    state_strategy& shell() const { return m_shell; }
    // The run's context, the settings the state was made with, and how it
    // posts work.
    app_context& context() const { return m_context; }
    settings& options() const { return m_options; }
    async_strategy& async() const { return m_async; }

    // ---- Questions and services across the parts.

    // The next number 0..32767 of the state's generator.
    std::int32_t random();
    // Posts `task` to the user-interface thread / the async workers.
    void queue_ui(std::function<void()> task);
    void queue_async(std::function<void()> task);
    // True when exactly one item is selected and the shown item is a local
    // photo, video or audio file (not a cloud listing item) that is not on
    // the crash list.
    bool can_edit_selection() const;
    // Whether the media controls are shown: for controls_idle_ticks after the
    // last mouse input, while a command or menu runs, while an audio file is
    // shown, and while a dialog has disabled the main window.
    bool controls_visible() const;
    // Mouse (or key) input: the idle time starts again and the controls
    // fade in, with a repaint when they were fading out.
    void note_input();
    // Whether the screen saver and the display's power saving may run: not
    // in full screen, not during a slideshow, and not while media with
    // video or sound plays.
    bool screen_saver_allowed() const;

    // ---- view_host_i: what the views ask.

    // The current opacity of a fade, and a new target for it (reached at
    // once while animations are off).
    int fade(view_fade which) const override { return m_fades.current(which); }
    void aim_fade(view_fade which, int target) override { m_fades.aim(which, target); }
    bool animates() const override;
    // Signals the run's repaint / layout event (coalesced by the frame).
    void request_repaint() override;
    void request_layout() override;
    // The shown view, and a switch to `mode` (the shell is told even when
    // it is shown already: titles and panels are refreshed).
    int shown_view() const override { return m_navigation.shown_view(); }
    void show_view(int mode) override { m_navigation.show_view(mode); }
    bool has_view(int mode) const override;

private:
    class browse_adapter final : public browse_actions_i {
    public:
        explicit browse_adapter(view_state& owner) : m_owner(owner) {}
        void navigate(const search_t& target) override;
        void select_items(const std::vector<std::shared_ptr<drawable_item>>& items) override;
        void open_with_desktop(const file_path& path) override;
        void request_layout() override;
        // Switches to the media view.
        void show_media() override;

    private:
        view_state& m_owner;
    };

    // Declaration order is construction order: the generator before the
    // fades that draw from it, the parts before the navigation that uses
    // them. The playback keeps references to the selection and the
    // navigation made after it and uses them only once all are made.
    app_context& m_context;
    settings& m_options;
    state_strategy& m_shell;
    async_strategy& m_async;
    item_index_state& m_index;
    std::minstd_rand m_random;
    browse_adapter m_actions{*this};
    view_fades m_fades;
    window_status m_window;
    media_display m_media;
    media_playback m_playback;
    selection_state m_selection;
    navigation_state m_navigation;
    recent_lists m_recents;
    spell_checker m_spelling;
};

}  // namespace te
