// shell/content_delegate.h: the content's answer to what the main window
// asks (shell/frame_delegate.h): the start location, the address and
// recent lists saved at exit, the ticks, keys (shell/frame_keys.h),
// commands, menus and tooltips, the desktop's and the folder watch's
// notices. Keeping the window's chrome up to date is frame_chrome's
// (shell/frame_chrome.h); the answers that change it go through it. The
// timer tick rebuilds the media panel when the shown item's properties
// were read anew since the panel was built. Nothing else in the content
// calls this object: it only answers the window.
// User-interface thread only.
#pragma once

#include "foundation/no_copy.h"
#include "shell/frame_delegate.h"
#include "shell/render_fades.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace te {

class app_context;
class app_frame;
class command_slot;
class file_item;
class frame_chrome;
class frame_keys;
class frame_navigation;
class frame_views;
class run_services;
class state_items_source;
class state_strategy;
class view_state;

class content_delegate final : public frame_delegate, public no_copy {
public:
    // What the answers read and act on; all of it is made first and
    // outlives the object.
    struct parts {
        app_context& context;
        view_state& state;
        run_services& run;
        frame_views& views;
        frame_navigation& navigation;
        frame_keys& keys;
        state_strategy& reactions;   // indexing, cloud listings, fonts
        frame_chrome& chrome;
        state_items_source& source;  // told of a shown folder that is gone
        const command_slot& commands;
        std::shared_ptr<search_auto_complete> suggestions;
    };
    explicit content_delegate(parts with) : m_parts(std::move(with)), m_window_fades(m_parts.state) {}

    // Answers for `frame` (which must outlive its attachment) from now on.
    void attach(app_frame& frame) { m_frame = &frame; }

    // ---- frame_delegate.
    void open_start_location(const std::string& argument, const start_settings& start) override;
    void update_layout() override;
    void reopen() override;
    void summaries_changed() override;
    void refresh_navigation() override;
    void update_toolbar() override;
    void follow_player_state() override;
    void close_media() override;
    bool keep_open_for_unsaved_changes() override;
    [[nodiscard]] std::optional<std::string> address() const override;
    void load_recents(const platform::registry& store) override;
    void save_recents(platform::registry& store) const override;
    std::shared_ptr<search_auto_complete> search_suggestions() override;
    int view_mode() const override;
    bool full_screen() const override;
    bool view_uses_render() const override;
    bool tests_offered() const override;
    void timer_tick() override;
    render::window_state_i* window_fades() override { return &m_window_fades; }
    // The browsing state's controls_visible.
    bool pointer_wanted() const override;
    void note_pointer_input() override;
    // Steps the browsing state's fades and every listed item's fade and
    // place; a change asks for a paint and a short period.
    void animation_tick() override;
    int animation_period() const override;
    bool animating() const override { return m_moving; }
    bool timers_wanted() const override;
    bool on_special_key(int key) override;
    bool on_key(int qt_key, int qt_modifiers) override;
    void run_command(int id) override;
    void show_options_menu(int id, const QRect& button, QWidget* parent) override;
    int context_menu_id(QPoint render_point) override;
    void show_context_menu(int menu, QPoint global, QWidget* parent) override;
    void button_tooltip(::ui::ui_elements& out, int id) override;
    // While the scrubber is dragged: its preview, wherever the pointer is.
    te::view_tooltip view_tooltip_at(QPoint render_point) override;
    void diagnostics_tooltip(::ui::ui_elements& out) override;
    bool scrubbing() const override;
    // Asks for an indexing pass (a drive may have come) and lists the
    // drives in the navigation panel anew.
    void devices_changed() override;
    // The fonts measured anew, the panel refilled, everything laid out and
    // drawn again.
    void desktop_changed() override;
    void folder_vanished(const folder_path& folder) override;

    // ---- Opening what another start of the program hands on.
    // Opens a folder, or a file in its folder; an empty or missing
    // `argument` changes nothing. True when something was opened.
    [[nodiscard]] bool open_argument(const std::string& argument);
    // Tells the user, in the window, that `argument` names nothing to open.
    void tell_missing(const std::string& argument);
    // Replaces how the user is told something in the window (empty, as
    // before the content is attached: nothing is shown).
    void set_notice(std::function<void(const std::string& text)> notice) { m_notice = std::move(notice); }

private:
    // Opens the start location (the argument, the saved address, Pictures
    // or home); false when none opened.
    [[nodiscard]] bool open_start_place(const std::string& argument, const start_settings& start);
    // The media panel rebuilt when the shown item's properties changed
    // since it was built.
    void follow_shown_properties();

    parts m_parts;
    render_fades m_window_fades;
    app_frame* m_frame = nullptr;
    std::function<void(const std::string& text)> m_notice;
    const file_item* m_signed_item = nullptr;  // the shown item whose properties were summed last
    std::uint64_t m_shown_signature = 0;
    bool m_moving = false;  // the last animation tick moved something
};

}  // namespace te
