/*
 * Turns a worker's reports into counts and pop-up updates. The tally changes at once, under the
 * lock, on the reporting thread, while display updates during the run go through post and happen
 * later on the user-interface thread. Both completion calls end in show_summary, which sets the
 * flag that wait_until_complete polls, so that wait ends only if the run completes.
 * run_item_worker wraps the worker's body and turns an escaping exception into such a completion.
 */
#include "commands/item_results.h"

#include "catalogue/async_strategy.h"
#include "commands/results_display.h"
#include "foundation/error_log.h"

#include <exception>
#include <utility>

namespace te {

std::shared_ptr<item_results> item_results::make(async_strategy& async, results_display_i& display, int total)
{
    return std::make_shared<item_results>(async, display, total);
}

item_results::item_results(async_strategy& async, results_display_i& display, int total)
    : m_async(async), m_display(display)
{
    m_tally.total = total;
    m_display.set_button_text("&Cancel");
}

void item_results::post(std::function<void(item_results&)> task)
{
    // The task holds its own shared pointer, so it can still run after the worker has dropped its
    // reference. shared_from_this needs an object already owned by a shared_ptr, which make
    // provides. m_closed is tested when the task runs, not when it is queued, so tasks still
    // waiting when the pop-up closes are dropped.
    m_async.queue_ui([self = shared_from_this(), task = std::move(task)] {
        if (!self->m_closed)
            task(*self);
    });
}

void item_results::progress(int position, int total)
{
    post([position, total](item_results& self) { self.show_bar(position, total); });
}

void item_results::show_bar(int position, int total)
{
    const int bar = per_mille(position, total);
    // Positions that give the same per_mille value reach the display only once.
    if (bar == m_bar)
        return;
    m_bar = bar;
    m_display.show_bar(bar);
}

void item_results::message(std::string_view text)
{
    post([text = std::string(text)](item_results& self) {
        self.m_display.show_progress(text, self.m_started, self.tally().total);
    });
}

void item_results::start_item(std::string_view text)
{
    {
        const std::lock_guard hold(m_lock);
        // Set here rather than in the posted task, so that run_item_worker can name the right item
        // even if the display has not caught up.
        m_current = text;
    }
    post([text = std::string(text)](item_results& self) {
        // Shows how many items were started before this one: with a total of 5, the first start
        // shows 0 and the second shows 1.
        const int before = self.m_started++;
        self.m_display.show_progress(text, before, self.tally().total);
    });
}

void item_results::item_progress(std::string_view text, int number, int count, int position, int total)
{
    post([text = std::string(text), number, count, position, total](item_results& self) {
        self.m_display.show_progress(text, number, count);
        self.show_bar(position, total);
    });
}

void item_results::record(std::string_view text, item_outcome outcome)
{
    const std::lock_guard hold(m_lock);
    switch (outcome) {
    case item_outcome::processed:
        ++m_tally.processed;
        break;
    case item_outcome::failed:
        m_tally.failed.emplace_back(text);
        break;
    case item_outcome::ignored_existing:
        ++m_tally.ignored;
        break;
    case item_outcome::read_only:
        ++m_tally.read_only;
        break;
    }
}

void item_results::record_failure(std::string_view text, std::string_view system_text)
{
    const std::lock_guard hold(m_lock);
    m_tally.failed.emplace_back(text);
    // Only an empty message is filled: failures with the texts "", "Disk full" and "No access" in
    // turn leave "Disk full". is_cancelled tests this message, so a failure reported through
    // record, which sets none, lets the run go on.
    if (m_tally.message.empty())
        m_tally.message = system_text;
}

void item_results::record_success(std::string_view text, bool ok)
{
    record(text, ok ? item_outcome::processed : item_outcome::failed);
}

bool item_results::has_failures()
{
    const std::lock_guard hold(m_lock);
    return !m_tally.failed.empty();
}

bool item_results::is_cancelled()
{
    const std::lock_guard hold(m_lock);
    return !m_tally.message.empty() || m_cancelled.load();
}

void item_results::set_total(int total)
{
    const std::lock_guard hold(m_lock);
    m_tally.total = total;
}

void item_results::cancel()
{
    m_cancelled.store(true);
    m_cancel.request_stop();
}

void item_results::complete()
{
    post([](item_results& self) {
        self.m_finished.store(true);
        self.show_summary();
    });
}

void item_results::complete_with_message(std::string_view text)
{
    m_finished.store(true);
    post([text = std::string(text)](item_results& self) {
        {
            const std::lock_guard hold(self.m_lock);
            // A text given here replaces one kept by record_failure; an empty text leaves the kept
            // one for the summary.
            if (!text.empty())
                self.m_tally.message = text;
        }
        self.show_summary();
    });
}

void item_results::show_summary()
{
    m_summarised = true;
    results_tally now = tally();
    // The cancel flag goes into this copy only, so a tally() taken elsewhere does not carry it.
    now.cancelled = m_cancelled.load();
    m_display.set_button_text("&Close");
    const auto text = closing_text(now);
    if (!text) {
        m_closed = true;
        m_display.close();
        return;
    }
    m_display.show_progress(display_text(*text), 0, 0);
}

void item_results::wait_until_complete()
{
    while (!m_summarised)
        m_display.run_modal_round();
}

results_tally item_results::tally() const
{
    const std::lock_guard hold(m_lock);
    return m_tally;
}

std::string item_results::current_item() const
{
    const std::lock_guard hold(m_lock);
    return m_current;
}

// A normal return completes nothing here: `work` must itself have called complete or
// complete_with_message.
void run_item_worker(const std::shared_ptr<item_results>& results, const std::function<void(item_results&)>& work)
{
    try {
        work(*results);
    } catch (const std::exception& error) {
        log_exception("item worker", error);
        results->record(results->current_item(), item_outcome::failed);
        results->complete_with_message(error.what());
    } catch (...) {
        log_line("item worker: unknown exception");
        results->record(results->current_item(), item_outcome::failed);
        results->complete_with_message("The operation failed.");
    }
}

}  // namespace te
