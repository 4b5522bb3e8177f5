// commands/item_results.h: the collector between a command's worker and
// its pop-up. The worker reports each item's start and outcome from its
// thread; the counts are kept under a lock and every visible change is
// posted to the user-interface thread; at the end the closing summary is
// shown, or the pop-up closes by itself when every item was processed.
//
// Rules: the counts, the failed names and the kept message change only
// under the lock; display tasks run in the order the worker made them and
// do nothing once the summary closed the pop-up; a failure's system text
// is the one handed to record_failure, captured at the failing call.
#pragma once

#include "commands/results_summary.h"
#include "foundation/status.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

namespace te {

class async_strategy;
class results_display_i;

class item_results final : public std::enable_shared_from_this<item_results>, public status_i, public results_i {
public:
    // A run of `total` items shown on `display`, posting through `async`;
    // both must outlive every posted task. Labels the button "&Cancel".
    static std::shared_ptr<item_results> make(async_strategy& async, results_display_i& display, int total);

    item_results(async_strategy& async, results_display_i& display, int total);

    void progress(int position, int total) override;
    void message(std::string_view text) override;
    void complete_with_message(std::string_view text) override;
    bool is_cancelled() override;
    void start_item(std::string_view text) override;
    void record(std::string_view text, item_outcome outcome) override;
    void record_success(std::string_view text, bool ok) override;
    bool has_failures() override;
    void complete() override;
    void item_progress(std::string_view text, int number, int count, int position, int total) override;

    // Records `text` as failed with `system_text`, the error text of the
    // failing call; the first such text is kept, heads the summary and
    // stops the run (is_cancelled turns true).
    void record_failure(std::string_view text, std::string_view system_text) override;
    // Sets the number of items the run expects (known only once it runs).
    void set_total(int total);
    // The user pressed Cancel. User-interface thread.
    void cancel();
    // Requested once the user pressed Cancel: work that waits on a server
    // ends its wait with it. Any thread.
    std::stop_token cancel_token() const { return m_cancel.get_token(); }
    // Runs rounds of the pop-up's modal loop until the summary has been
    // shown or has closed the pop-up, so no posted display task is left to
    // reach a pop-up the command destroys after this. User-interface thread.
    void wait_until_complete();

    bool finished() const { return m_finished.load(); }
    // The counts so far (under the lock).
    results_tally tally() const;
    // The name of the item last started (under the lock).
    std::string current_item() const;

private:
    void post(std::function<void(item_results&)> task);
    void show_summary();
    // Moves the bar to `position` of `total` unless it is there already.
    void show_bar(int position, int total);

    async_strategy& m_async;
    results_display_i& m_display;
    mutable std::recursive_mutex m_lock;
    results_tally m_tally;
    std::string m_current;  // the item last started
    std::atomic<bool> m_cancelled{false};
    std::stop_source m_cancel;
    std::atomic<bool> m_finished{false};
    bool m_closed = false;      // user-interface thread
    bool m_summarised = false;  // user-interface thread
    int m_started = 0;      // user-interface thread
    int m_bar = -2;         // user-interface thread; -2 before the first position
};

// Runs `work` with `results`; an exception records the item last started
// as failed, is logged and completes the run with its text, so the run
// always completes. Any thread.
void run_item_worker(const std::shared_ptr<item_results>& results, const std::function<void(item_results&)>& work);

}  // namespace te
