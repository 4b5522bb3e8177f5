// shell/state_media_panel.h: the media panel's host over the browsing
// state: what it reads of the shown item, the selection and the open
// media, and what its clicks do (play, search, select, flag, rate through
// the window commands, seek and preview through the player and preview
// queues). The frame makes one beside its media panel.
// User-interface thread only.
#pragma once

#include "views/media_panel_host.h"

#include <functional>

namespace te {

class media_queues_i;
class settings;
class view_state;
class window_commands_i;

class state_media_panel final : public media_panel_host_i {
public:
    // Reads and changes `state`, reads `values`, posts seeks to `queues`
    // and runs window commands through what `commands` returns at the time
    // (null: none); all outlive it.
    state_media_panel(view_state& state, settings& values, media_queues_i& queues,
                      std::function<window_commands_i*()> commands);

    std::shared_ptr<file_item> shown_item() const override;
    const item_set& selected_items() const override;
    std::shared_ptr<drawable_item> focused_item() const override;
    const av_media_info& media_info() const override;
    double media_time() const override;
    bool media_plays() const override;
    bool slideshow() const override;
    int slideshow_ticks() const override;
    int slideshow_delay() const override;
    bool full_screen() const override;
    int selected_rating() const override;
    bool selection_has_location() const override;
    marker_settings markers() const override;
    bool show_rotated() const override;

    void toggle_play() override;
    void navigate(const search_t& target) override;
    void select(const std::shared_ptr<drawable_item>& item) override;
    std::shared_ptr<drawable_item> next_item(const drawable_item* from, bool forward) const override;
    // Stored on the item at once and for its path on the database thread.
    void store_flag(file_item& item, int flag) override;
    // The rate commands (1..5) or the remove-rating command (0).
    void rate_selection(int stars) override;
    void run_command(int id) override;
    void toggle_full_screen() override;
    void toggle_media_tools() override;
    void edit_shown_item() override;
    void show_in_folder(const file_path& path) override;
    // The clock's stream choice becomes (best video, `id`); open media is
    // opened again where it stood, playing when it played.
    void choose_audio_track(int id) override;
    // A seek keeps playing media playing and paused media paused.
    void seek(double seconds, bool preview) override;
    void request_preview(int offset, int width, std::function<void()> done) override;
    const pix::surface& preview_frame() const override;
    void release_preview_decoder() override;
    void command_tooltip(ui::ui_elements& out, int id) override;
    // The shell makes the balloon anew (state_strategy::tooltip_changed).
    void tooltip_changed() override;

private:
    view_state& m_state;
    settings& m_values;
    media_queues_i& m_queues;
    std::function<window_commands_i*()> m_commands;
};

}  // namespace te
