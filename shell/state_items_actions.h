// shell/state_items_actions.h: the thumbnail grid's input acting on the
// browsing state: what it selects, focuses, opens and browses, where the
// grid's two settings are stored, how a drag of files leaves the window,
// and the zoom inset's 100 % view of the shown photo. The frame makes one
// beside the grid and hands it to items_view::set_actions.
// User-interface thread only.
#pragma once

#include "ui/data_client.h"
#include "views/items_actions.h"

#include <atomic>
#include <cstdint>

class QWidget;

namespace te {

class file_path;
class settings;
class view_state;

class state_items_actions final : public items_actions_i {
public:
    // Acts on `state`, stores in `values` and drags out of `drag_source`
    // (the render window); all outlive it. Drop failures are told through
    // `tell` (empty: the program's message box over the window).
    state_items_actions(view_state& state, settings& values, QWidget& drag_source, ui::message_sink tell = {});

    const item_set& shown_items() const override;
    const item_set& selected_items() const override;
    std::shared_ptr<drawable_item> focused_item() const override;
    bool focus_unvisited() const override;
    std::shared_ptr<drawable_item> displayed_item() const override;
    void select(const std::shared_ptr<drawable_item>& item, bool toggle, bool extend) override;
    void select_items(const std::vector<std::shared_ptr<drawable_item>>& items) override;
    std::shared_ptr<drawable_item> next_item(const drawable_item* from, bool forward) const override;
    // Clears the slideshow flag and its tick count.
    void stop_slideshow() override;
    void open(drawable_item& item) override;
    void toggle_play() override;
    void stop_playing() override;
    bool playing() const override;
    // The display's pictures arranged in the side panel (scaled up by
    // "ScaleUp", turned by "ShowRotated").
    std::vector<pix::recti> place_media(const pix::recti& content, pix::sizei view) override;
    void render_media(render::canvas& canvas) override;
    pix::recti media_rect() const override;
    // Only for local videos.
    void preview_hover(const std::shared_ptr<drawable_item>& item, int offset, int width) override;
    void release_preview_decoder() override;
    bool browse(bool forward) override;
    // "ItemsScale", "ItemSplitter", "ShowDuplicateMarkers",
    // "ShowSidecarMarkers" and "HighlightLargeItems".
    items_view_settings items_settings() const override;
    void store_items_settings(int items_scale, int item_splitter) override;
    int drag_out(std::unique_ptr<QMimeData> data, int effects) override;
    bool search_names_folders() const override;
    // The files go in while a media_release_guard holds; the shown search
    // is then read again.
    int drop_files(const QMimeData& data, const std::string& folder, int effect) override;
    // The saved picture is focused once listed when the search is its
    // folder alone; otherwise the shown search is read again.
    bool drop_picture(const QMimeData& data) override;
    // A listed file is selected plainly; any other is shown with its
    // folder, focused and selected once that is listed.
    void show_dropped_file(const QMimeData& data) override;
    void count_tool_drag(int delta) override { m_tool_drags += delta; }
    zoom_inset* zoom() override;
    // A photo shown (with its place, size, orientation and picture) when
    // the shown item is a photo and the display holds it.
    zoom_subject zoomed_photo() const override;
    bool zooming() const override { return m_zooming; }
    void set_zooming(bool on) override;
    bool full_screen() const override;
    void set_zoom_point(pix::pointi offset) override;
    pix::pointi zoom_point() const override { return m_zoom_point; }

    // Tool drags running now (the frame shows no hover tooltip meanwhile).
    int tool_drags() const { return m_tool_drags.load(); }

private:
    // Focuses `file`, new in the current folder, once listed (see
    // drop_picture).
    void show_new_file(const file_path& file);

    view_state& m_state;
    settings& m_values;
    QWidget& m_drag_source;
    ui::message_sink m_tell;
    std::atomic<std::int32_t> m_tool_drags{0};
    bool m_zooming = false;
    pix::pointi m_zoom_point;
};

}  // namespace te
