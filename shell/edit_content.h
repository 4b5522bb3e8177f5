// shell/edit_content.h: the photo editor as the frame holds it: the edit
// values, the edit view and its side panel, and the editor's side of the
// browsing state (edit_host_i): the focused item, playback, what is shown
// after a save, the save settings, the message texts, the run's worker
// queues and the release of the shown media while a save writes.
// Made with the frame's content; attach() makes the panel's windows'
// parent known. User-interface thread only, except the queues.
#pragma once

#include "foundation/no_copy.h"
#include "views/edit_host.h"
#include "views/edit_state.h"
#include "views/edit_view.h"

#include <memory>

class QWidget;

namespace te {

class edit_panel;
class settings;
class view_state;

class edit_content final : public edit_host_i, public no_copy {
public:
    // Everything outlives the object.
    edit_content(view_state& state, settings& values);
    ~edit_content() override;

    // The panel's windows become children of `frame` when the editor is
    // first shown.
    void attach(QWidget& frame);

    edit_view& view() { return m_view; }
    // Null before attach().
    edit_panel* panel() { return m_panel.get(); }

    // ---- edit_host_i.
    void post_job(std::function<void()> job) override;
    void post_ui(std::function<void()> task) override;
    [[nodiscard]] std::optional<edit_item> focused_item() override;
    pix::image placeholder(int kind) override;
    bool media_open() const override;
    void toggle_play() override;
    void stop_playing() override;
    void reopen() override;
    void open_path(const file_path& path) override;
    [[nodiscard]] bool move_focus(bool forward) override;
    bool create_originals() const override;
    int quality() const override;
    void set_save_options(bool create_originals, int quality) override;
    void record_features(std::uint64_t bits) override;
    std::string message_text(int id) const override;
    QWidget* dialog_parent() override { return m_frame; }
    const app_context& context() override;
    std::shared_ptr<void> release_file() override;

private:
    view_state& m_state;
    settings& m_values;
    edit_state m_edit_state;
    edit_view m_view;
    std::unique_ptr<edit_panel> m_panel;
    QWidget* m_frame = nullptr;
};

}  // namespace te
