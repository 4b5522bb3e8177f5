#include "commands/results_popup.h"

#include "commands/item_results.h"
#include "shell/view_state.h"
#include "ui/close.h"
#include "ui/display_controls.h"
#include "ui/host_button.h"
#include "ui/message_popup.h"
#include "ui/title.h"


namespace te {
namespace {

constexpr int results_width = 360;

}  // namespace

results_popup::results_popup(::ui::messge_popup& popup, int icon, const std::string& title) : m_popup(popup)
{
    ::ui::control_host& host = popup.host();
    m_progress = std::make_shared<::ui::Progress>(host, title);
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
    m_closed = true;
    m_popup.host().close_dialog();
}

void results_popup::run_modal_round()
{
    (void)m_popup.run_modal();
}

void results_popup::wait_for_close()
{
    m_cancel = {};
    if (!m_closed && !m_popup.host().is_closed())
        (void)m_popup.run_modal();
}

void run_over_items(view_state& state, ::ui::messge_popup& popup, int icon, const std::string& title, int total,
                    std::function<void(item_results&)> work)
{
    results_popup display(popup, icon, title);
    const auto results = item_results::make(state.async(), display, total);
    display.on_cancel([results] { results->cancel(); });
    state.queue_async([results, work = std::move(work)] { run_item_worker(results, work); });
    results->wait_until_complete();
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

}  // namespace te
