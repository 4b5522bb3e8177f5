// commands/results_popup.h: a command's pop-up while its worker runs over
// items: the title, the progress line with its bars and the Cancel button,
// which becomes Close when the run is over (commands/item_results.h). And
// the road every such command takes once its dialog is confirmed: post the
// work to an async worker, wait in the pop-up until the run is complete,
// then let the user read a summary. User-interface thread only.
#pragma once

#include "catalogue/item_set.h"
#include "commands/results_display.h"
#include "foundation/file_path.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Close;
class Progress;
class messge_popup;
}  // namespace ui

namespace te {

class item_results;
class view_state;

class results_popup final : public results_display_i {
public:
    // Fills `popup` with [title (`icon`, `title`), progress, Cancel] 360
    // wide; `popup` outlives this.
    results_popup(::ui::messge_popup& popup, int icon, const std::string& title);

    // What the button runs while the run goes on.
    void on_cancel(std::function<void()> cancel) { m_cancel = std::move(cancel); }
    // After the run: waits until the user closes a summary the pop-up shows.
    void wait_for_close();

    void show_progress(std::string_view text, int number, int count) override;
    void show_bar(int per_mille) override;
    void set_button_text(std::string_view text) override;
    void close() override;
    void run_modal_round() override;

private:
    ::ui::messge_popup& m_popup;
    std::shared_ptr<::ui::Progress> m_progress;
    std::shared_ptr<::ui::Close> m_close;
    std::function<void()> m_cancel;
    bool m_closed = false;  // the summary closed the pop-up
};

// Runs `work` on an async worker through run_item_worker, over a results
// pop-up in `popup` for `total` items, and waits until the run is complete,
// `work` has returned (what it wrote may be read then) and the summary, if
// any, has been closed. `work` must hold copies of what it reads.
void run_over_items(view_state& state, ::ui::messge_popup& popup, int icon, const std::string& title, int total,
                    std::function<void(item_results&)> work);
// Shows `text` as the closing message of a run of `total` items that did
// not start (a folder that could not be made) and waits until it is closed.
void close_run_with_message(view_state& state, ::ui::messge_popup& popup, int icon, const std::string& title,
                            int total, const std::string& text);
// Makes `folder` with its missing parents (else the run of `total` items
// closes with "Failed to create folder: FOLDER"), runs `work` as
// run_over_items does and, with `show_results`, shows the folder of the
// file `work` returns: the first it wrote (none: the view stays).
void run_into_folder(view_state& state, ::ui::messge_popup& popup, int icon, const std::string& title, int total,
                     const std::string& folder, bool show_results,
                     std::function<std::optional<file_path>(item_results&)> work);

// The selection of `state` when `check` (the command's own check) accepts
// it; otherwise the reason of its failure is shown under `title` in `popup`
// and none is returned.
[[nodiscard]] std::optional<item_set> checked_selection(const view_state& state, ::ui::messge_popup& popup,
                                          const std::string& title,
                                          const std::function<platform::result<void>(const item_set&)>& check);
// `format` with its "%s" replaced by the summary of `selected` (folders'
// contents not counted): the text under a dialog's pictures.
std::string selection_text(const item_set& selected, const char* format);
// The items of `selected`, folders and files.
int item_count(const item_set& selected);

}  // namespace te
