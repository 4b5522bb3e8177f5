/*
 * Shows a worker's progress in a pop-up and holds the calling command until the run is over and
 * its summary is closed. run_over_items joins the display to an item_results: it sets the cancel
 * callback, posts the work, then waits for completion, for the work's return and for the user, in
 * that order. run_into_folder wraps this with making the folder and opening the first file, and
 * close_run_with_message takes a run without work through the same closing steps.
 */
#include "commands/results_popup.h"

#include "catalogue/item_summary.h"
#include "commands/item_results.h"
#include "foundation/folder_path.h"
#include "render/icon_numbers.h"
#include "shell/view_state.h"
#include "ui/close.h"
#include "ui/display_controls.h"
#include "ui/host_button.h"
#include "ui/message_popup.h"
#include "ui/title.h"

#include <QMetaObject>

#include <future>

namespace te {
namespace {

constexpr int results_width = 360;

}  // namespace

results_popup::results_popup(::ui::messge_popup& popup, int icon, const std::string& title) : m_popup(popup)
{
    ::ui::control_host& host = popup.host();
    m_progress = std::make_shared<::ui::Progress>(host, title);
    // One button serves both stages: during the run a press cancels and ends the modal round, and
    // once wait_for_close has emptied m_cancel it only closes. The callback holds `this`, so it
    // must not be pressed after this object is gone.
    m_close = std::make_shared<::ui::Close>(
        host,
        [this] {
            if (m_cancel)
                m_cancel();
            m_popup.host().close_dialog();
        },
        "&Cancel");
    popup.show_controls({std::make_shared<::ui::Title>(host, icon, title), m_progress, m_close}, results_width);
}

void results_popup::show_progress(std::string_view text, int number, int count)
{
    m_progress->update(std::string(text), number, count);
    m_popup.host().relayout_and_refit();
}

void results_popup::show_bar(int per_mille)
{
    // A negative value, meaning no position, becomes 0.
    m_progress->second = per_mille < 0 ? 0 : per_mille;
    m_progress->layout_parts();
}

void results_popup::set_button_text(std::string_view text)
{
    if (auto* button = dynamic_cast<::ui::host_button*>(m_close->button()))
        button->set_caption(std::string(text));
}

void results_popup::close()
{
    // Remembered so that wait_for_close does not start another modal loop for a pop-up closed
    // without a summary.
    m_closed = true;
    m_popup.host().close_dialog();
    // The loop notices the set event when it looks at its sockets again:
    // an event posted now makes it go round without waiting for input.
    QMetaObject::invokeMethod(&m_popup, [] {}, Qt::QueuedConnection);
}

void results_popup::run_modal_round()
{
    (void)m_popup.run_modal();
}

void results_popup::wait_for_close()
{
    // Dropped first, so that pressing Close on the summary does not cancel a run that is over.
    m_cancel = {};
    if (!m_closed && !m_popup.host().is_closed())
        (void)m_popup.run_modal();
}

void run_over_items(view_state& state, ::ui::messge_popup& popup, int icon, const std::string& title, int total,
                    std::function<void(item_results&)> work)
{
    // Lives in this frame; the waits below keep the frame in place until the work has returned.
    results_popup display(popup, icon, title);
    const auto results = item_results::make(state.async(), display, total);
    display.on_cancel([results] { results->cancel(); });
    // Shared because a promise cannot be copied, while a lambda holding a pointer to it can.
    auto returned = std::make_shared<std::promise<void>>();
    std::future<void> work_returned = returned->get_future();
    state.queue_async([results, work = std::move(work), returned] {
        run_item_worker(results, work);
        returned->set_value();
    });
    // Has to come before the wait on the future: this one waits in the pop-up, where Cancel can be
    // pressed, while the future simply blocks the thread.
    results->wait_until_complete();
    // A work completes its run before it returns: what it hands back is
    // read only once it has returned.
    work_returned.wait();
    display.wait_for_close();
}

void close_run_with_message(view_state& state, ::ui::messge_popup& popup, int icon, const std::string& title,
                            int total, const std::string& text)
{
    results_popup display(popup, icon, title);
    const auto results = item_results::make(state.async(), display, total);
    results->complete_with_message(text);
    results->wait_until_complete();
    display.wait_for_close();
}

void run_into_folder(view_state& state, ::ui::messge_popup& popup, int icon, const std::string& title, int total,
                     const std::string& folder, bool show_results,
                     std::function<std::optional<file_path>(item_results&)> work)
{
    // Tried before anything is posted, so on failure `work` is never called.
    if (!folder_path(folder).ensure_exists()) {
        close_run_with_message(state, popup, icon, title, total, "Failed to create folder: " + folder);
        return;
    }
    // Written by the worker and read here only after run_over_items has returned, so it needs no
    // lock. It stays empty when `work` returns no file.
    auto first = std::make_shared<std::optional<file_path>>();
    run_over_items(state, popup, icon, title, total,
                   [work = std::move(work), first](item_results& results) { *first = work(results); });
    if (show_results && *first)
        (void)state.navigation().open_path(**first);
}

std::optional<item_set> checked_selection(const view_state& state, ::ui::messge_popup& popup,
                                          const std::string& title,
                                          const std::function<platform::result<void>(const item_set&)>& check)
{
    item_set selected = state.selection().selected();
    const platform::result<void> allowed = check(selected);
    // The object that was checked is the one returned; the selection is not read a second time.
    if (allowed)
        return selected;
    popup.show_message(icon::program, title, allowed.text());
    return std::nullopt;
}

std::string selection_text(const item_set& selected, const char* format)
{
    const std::string summary = selected.summary(/*include_folder_contents=*/false).to_string();
    std::string out = format;
    // A plain replacement of the first "%s", not printf formatting: other percent signs stay as
    // they are, and a format without "%s" comes back unchanged.
    if (const auto at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, summary);
    return out;
}

// A folder counts as one item whatever it contains.
int item_count(const item_set& selected)
{
    return static_cast<int>(selected.folders.size() + selected.files.size());
}

}  // namespace te
