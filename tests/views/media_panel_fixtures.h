// tests/views/media_panel_fixtures.h: a media panel host for the suites
// that draw the panel or the media view without driving it.
#pragma once

#include "catalogue/item_set.h"
#include "views/media_panel_host.h"

#include <functional>
#include <memory>

namespace media_panel_test {

// A host over no open media: nothing shown or focused, nothing plays, no
// slideshow, not full screen, no rating or location, photos shown turned;
// every action does nothing. The selection is `selected`; a suite that
// shows an item overrides the first three.
class still_panel_host : public te::media_panel_host_i {
public:
    std::shared_ptr<te::file_item> shown_item() const override { return nullptr; }
    const te::item_set& selected_items() const override { return selected; }
    std::shared_ptr<te::drawable_item> focused_item() const override { return nullptr; }
    const te::av_media_info& media_info() const override { return info; }
    double media_time() const override { return 0; }
    bool media_plays() const override { return false; }
    bool slideshow() const override { return false; }
    int slideshow_ticks() const override { return 0; }
    int slideshow_delay() const override { return 3; }
    bool full_screen() const override { return false; }
    int selected_rating() const override { return 0; }
    bool selection_has_location() const override { return false; }
    te::marker_settings markers() const override { return {}; }
    bool show_rotated() const override { return true; }
    void toggle_play() override {}
    void navigate(const te::search_t&) override {}
    void select(const std::shared_ptr<te::drawable_item>&) override {}
    std::shared_ptr<te::drawable_item> next_item(const te::drawable_item*, bool) const override { return nullptr; }
    void store_flag(te::file_item&, int) override {}
    void rate_selection(int) override {}
    void run_command(int) override {}
    void toggle_full_screen() override {}
    void toggle_media_tools() override {}
    void edit_shown_item() override {}
    void show_in_folder(const te::file_path&) override {}
    void choose_audio_track(int) override {}
    void seek(double, bool) override {}
    void request_preview(int, int, std::function<void()>) override {}
    const pix::surface& preview_frame() const override { return frame; }
    void release_preview_decoder() override {}
    void command_tooltip(ui::ui_elements&, int) override {}

    te::item_set selected;
    te::av_media_info info;
    pix::surface frame;
};

}  // namespace media_panel_test
