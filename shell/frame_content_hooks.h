// shell/frame_content_hooks.h: what the main window asks of its content
// (frame_hooks.h): the start location, the address saved at exit, the
// ticks, tooltips, menus and commands, the keys (shell/frame_keys.h); and
// how the window's chrome follows the browsing state: the layout, the
// toolbars and their texts, the title, the media panel and the screen
// saver. The timer tick rebuilds the media panel when the shown item's
// properties were read anew since the panel was built.
// User-interface thread only.
#pragma once

#include "foundation/no_copy.h"
#include "shell/frame_hooks.h"

#include <cstdint>
#include <memory>
#include <string>

namespace te {

class file_item;
struct frame_context;

class frame_content_hooks final : public frame_hooks, public no_copy {
public:
    // Acts on `parts`, which outlives the object and need not be made yet.
    explicit frame_content_hooks(frame_context& parts) : m_parts(parts) {}

    // ---- frame_hooks.
    void open_start_location(const std::string& argument, const start_settings& start) override;
    // The toolbar texts, the frame's layout, the shown view's rectangle and
    // its groups laid out again, and a repaint.
    void update_layout() override;
    void reopen() override;
    void summaries_changed() override;
    void refresh_navigation() override;
    // The toolbars' states from the commands and the browsing state.
    void update_toolbar() override;
    void follow_player_state() override;
    void close_media() override;
    bool keep_open_for_unsaved_changes() override;
    [[nodiscard]] bool address(std::string& out) const override;
    void load_recents(const platform::registry& store) override;
    void save_recents(platform::registry& store) const override;
    std::shared_ptr<search_auto_complete> search_suggestions() override;
    int view_mode() const override;
    bool full_screen() const override;
    bool view_uses_render() const override;
    bool tests_offered() const override;
    void timer_tick() override;
    pix::recti video_area() const override;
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
    [[nodiscard]] bool view_tooltip(te::view_tooltip& out, QPoint render_point) override;
    void diagnostics_tooltip(::ui::ui_elements& out) override;
    bool scrubbing() const override;
    // Asks for an indexing pass (a drive may have come) and lists the
    // drives in the navigation panel anew.
    void devices_changed() override;
    // The fonts measured anew, the panel refilled, everything laid out and
    // drawn again.
    void desktop_changed() override;
    void folder_vanished(const folder_path& folder) override;

    // ---- The window's chrome.
    // Opens a folder, or a file in its folder; an empty or missing
    // `argument` changes nothing. True when something was opened.
    [[nodiscard]] bool open_argument(const std::string& argument);
    // Tells the user, in the window, that `argument` names nothing to open.
    void tell_missing(const std::string& argument);
    // The search box's title text and icon for the shown view.
    void update_titles();
    // Rebuilds the media panel and lays the shown view out again.
    void refresh_panel();
    // The screen saver may run unless media plays, a slideshow runs or the
    // window is full screen.
    void apply_screen_saver();

private:
    // The count and sort texts and the update and tests buttons.
    void update_toolbar_texts();
    // Opens the start location (the argument, the saved address, Pictures
    // or home); false when none opened.
    [[nodiscard]] bool open_start_place(const std::string& argument, const start_settings& start);

    frame_context& m_parts;
    const file_item* m_signed_item = nullptr;  // the shown item whose properties were summed last
    std::uint64_t m_shown_signature = 0;
    bool m_moving = false;           // the last animation tick moved something
    bool m_toolbar_playing = false;  // the play button last showed "pause" (as the side panel's does)
};

}  // namespace te
